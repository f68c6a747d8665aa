// An environment variable set for as long as the object lives; the value it had before comes back.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace krn::test {

// The environment is the process's: set it only while no other thread runs (a fixture's set-up and
// tear-down, a test before it starts a DTM), never beside threads that read it.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);  // NOLINT(concurrency-mt-unsafe): no other thread runs (above)
  }
  ~ScopedEnvironment() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);  // NOLINT(concurrency-mt-unsafe): as above
    else
      unsetenv(name_.c_str());  // NOLINT(concurrency-mt-unsafe): as above
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace krn::test
