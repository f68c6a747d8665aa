// The page list a device DTM library writes of its DTM (com/module.h): every request code the DTM
// answers, what each request attribute holds and which parameter it reaches, read from the module
// itself so that the frame shows exactly the pages the DTM runs.
#pragma once

#include <string>

#include "com/registry.h"

namespace frame {

// The page list document of the registered class's module; throws FrameError when the module cannot
// be loaded, offers no page list or fails to write it.
std::u16string PageListOf(const com::ClassEntry& entry);

}  // namespace frame
