// What a deliverable module declares about its classes; KRN_DEFINE_MODULE generates the exported
// in-process server entry points from it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/registry.h"

namespace com {

struct ModuleClass {
  ClassEntry entry;  // modulePath is filled in at registration
  // Creates a new object with its first reference taken; returns E_OUTOFMEMORY / E_FAIL on failure.
  std::function<HRESULT(const IID& iid, void** out)> create;
};

// The path of the module file that contains `addressInModule` (dladdr).
std::string ModulePathOf(const void* addressInModule);
// That module's directory with a trailing '/'.
std::string ModuleDirectoryOf(const void* addressInModule);

namespace detail {
HRESULT GetClassObject(const std::vector<ModuleClass>& classes, const GUID* clsid, const IID* iid,
                       void** out);
HRESULT RegisterClasses(const std::vector<ModuleClass>& classes, const void* addressInModule);
HRESULT UnregisterClasses(const std::vector<ModuleClass>& classes);
}  // namespace detail

// The entry point a device DTM module may export beside the four of an in-process server: it hands
// the page list of its DTM (the request codes it answers, an XML document) to `write` in one call. A
// frame finds it with FindModuleEntry.
inline constexpr char kPageListEntry[] = "KrnWritePageList";
using PageListWriter = void(void* context, const char16_t* text, std::size_t length);
using PageListEntry = HRESULT(PageListWriter* write, void* context);

// The entry point a DTM module exports beside them: it waits up to `milliseconds` for the module's
// closing threads, on which the DTMs its frame let go end; S_OK when none runs any more, else
// S_FALSE. A frame waits through it before it tears down what those threads may reach.
inline constexpr char kClosingThreadsEntry[] = "KrnWaitForClosingThreads";
using ClosingThreadsEntry = HRESULT(unsigned milliseconds);

}  // namespace com

// Exports the four entry points for the classes returned by `classesFn` (a function returning
// const std::vector<com::ModuleClass>&).
#define KRN_DEFINE_MODULE(classesFn)                                                                     \
  extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(                           \
      const com::GUID* clsid, const com::GUID* iid, void** out) {                                        \
    return com::detail::GetClassObject(classesFn(), clsid, iid, out);                                    \
  }                                                                                                      \
  extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {                          \
    return S_FALSE;                                                                                      \
  }                                                                                                      \
  extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {                        \
    return com::detail::RegisterClasses(classesFn(), reinterpret_cast<const void*>(&DllGetClassObject)); \
  }                                                                                                      \
  extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {                      \
    return com::detail::UnregisterClasses(classesFn());                                                  \
  }
