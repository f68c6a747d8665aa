// The process's listener for what the libraries log: each library keeps a logger of its own, and each
// also hands its warnings and errors here, so that the program hosting the libraries can show them
// where its user looks. Built into the process-wide library (as the apartment queues are), so every
// module reaches the same listener.
#pragma once

#include <functional>
#include <string>

namespace dtmlog {

// level: 0 error, 1 warning (as LogLevel); tag: the DTM's tag; detail may be empty.
using Listener = std::function<void(int level, const std::u16string& tag, const std::u16string& text,
                                    const std::u16string& detail)>;

// Installs the listener (an empty one removes it); it is called on the logging thread.
void SetListener(Listener listener);
void Notify(int level, const std::u16string& tag, const std::u16string& text, const std::u16string& detail);

}  // namespace dtmlog
