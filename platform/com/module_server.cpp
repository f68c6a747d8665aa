// What a module's exported entry points do: hand out class objects, register and unregister.
#include <dlfcn.h>

#include <cstdlib>
#include <memory>

#include "com/module.h"

namespace com {

namespace {

// Serves a module's table of classes to its exported entry points. GetClassObject finds the row
// for a CLSID and wraps it in a ClassFactory, whose CreateInstance calls that row's create
// function. RegisterClasses writes the same rows to the registry file together with the path of
// the module containing a given address, and UnregisterClasses removes them by CLSID.
class ClassFactory : public Object<IClassFactory> {
 public:
  explicit ClassFactory(const ModuleClass& cls) : class_(cls) {}

  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
      return class_.create ? class_.create(iid, out) : E_FAIL;
    } catch (...) {
      // A constructor that throws leaves nothing behind; the caller learns only that it failed.
      return E_OUTOFMEMORY;
    }
  }

 private:
  const ModuleClass& class_;  // the module's table lives as long as the module, which stays loaded
};

}  // namespace

std::string ModulePathOf(const void* addressInModule) {
  // dladdr finds the loaded file that contains the address, so the caller must pass an address
  // inside its own module. An empty result means that no file was found.
  Dl_info info{};
  if (!dladdr(addressInModule, &info) || !info.dli_fname) return {};
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(info.dli_fname, nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string(info.dli_fname);
}

std::string ModuleDirectoryOf(const void* addressInModule) {
  const std::string path = ModulePathOf(addressInModule);
  const auto slash = path.rfind('/');
  // The slash is kept so that a file name can be appended directly: "/opt/krn/a.so" gives
  // "/opt/krn/".
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

namespace detail {

HRESULT GetClassObject(const std::vector<ModuleClass>& classes, const GUID* clsid, const IID* iid,
                       void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!clsid || !iid) return E_POINTER;
  for (const ModuleClass& cls : classes) {
    if (cls.entry.clsid != *clsid) continue;
    try {
      // The new factory starts with a count of 0. The temporary ComPtr raises it to 1 and
      // QueryInterface to 2, and the temporary's end leaves the caller's 1. If the interface is
      // refused, the same release deletes the factory.
      return ComPtr<ClassFactory>(new ClassFactory(cls))->QueryInterface(*iid, out);
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT RegisterClasses(const std::vector<ModuleClass>& classes, const void* addressInModule) {
  const std::string path = ModulePathOf(addressInModule);
  if (path.empty()) return SELFREG_E_CLASS;
  try {
    Registry registry;
    for (const ModuleClass& cls : classes) {
      ClassEntry entry = cls.entry;
      // The table is shared and const, so the path is filled into a copy of the row.
      entry.modulePath = path;
      registry.Add(entry);
    }
    return S_OK;
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}

HRESULT UnregisterClasses(const std::vector<ModuleClass>& classes) {
  try {
    Registry registry;
    // Removing a CLSID that is not registered changes no entry and is not an error.
    for (const ModuleClass& cls : classes) registry.Remove(cls.entry.clsid);
    return S_OK;
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}

}  // namespace detail

}  // namespace com
