// The interface of the classes in the test module, shared by the module and the tests.
#pragma once

#include <string>

#include "com/object.h"

class ITestGreeter : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("6B0F3A52-9C1E-4D7B-A0E2-5F3C8D4B1A70");
  virtual std::u16string Greeting() const = 0;
  // The module's own view of where it lives (dladdr inside the module).
  virtual std::string ModuleDirectory() const = 0;
};

inline constexpr CLSID CLSID_TestGreeter = com::MakeGuid("0C6D2E1F-7A3B-4E58-9B16-2D4F8A6C3E01");
inline constexpr CLSID CLSID_TestListener = com::MakeGuid("0C6D2E1F-7A3B-4E58-9B16-2D4F8A6C3E02");
inline constexpr CLSID CLSID_TestBroken = com::MakeGuid("0C6D2E1F-7A3B-4E58-9B16-2D4F8A6C3E03");
// A category only the listener implements.
inline constexpr com::GUID CATID_TEST_ONLY = com::MakeGuid("0C6D2E1F-7A3B-4E58-9B16-2D4F8A6C3EFF");
