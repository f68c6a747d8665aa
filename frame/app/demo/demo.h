// dtmframe demo: the whole road on a simulated bus, step by step. A step that does not do what it
// should prints what failed, and the demo ends with exit code 1.
#pragma once

#include <functional>
#include <string>

#include "frame/app/commands.h"

namespace frame {

struct DemoHooks {
  // Runs before each step with its name ("scan", "write", ...) and the frame of the moment (null
  // between the two frames): a test makes a step fail through the frame's bus here.
  std::function<void(const std::string& step, CFrameHost* host)> beforeStep;
};

// `projectPath`: the project file to write (empty: one of its own, removed at the end); an existing
// one is replaced only with `force`, and held while the demo runs.
int RunDemo(CommandContext& context, const std::string& projectPath, bool force, const DemoHooks& hooks = {});

}  // namespace frame
