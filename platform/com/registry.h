// The class registry (the registry's CLSID and ProgID keys and component categories) kept in a file,
// and creation of registered classes from their modules, as CoCreateInstance does.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "com/guid.h"
#include "com/object.h"

namespace com {

// FDT component categories.
inline constexpr GUID CATID_FDT_DTM = MakeGuid("036D1490-387B-11D4-86E1-00E0987270B9");
inline constexpr GUID CATID_FDT_DEVICE_DTM = MakeGuid("036D1491-387B-11D4-86E1-00E0987270B9");

struct ClassEntry {
  GUID clsid;
  std::u16string progId;                    // "KRN40DTM.DTMCore.1"
  std::u16string versionIndependentProgId;  // "KRN40DTM.DTMCore"
  std::u16string name;                      // "DTMCore"
  std::u16string threading = u"Apartment";
  std::vector<GUID> categories;
  std::string modulePath;  // absolute path of the module file
};

// The registry file: an XML file of class entries. Its path comes from KRN_REGISTRY, else the
// build's default. Every call reads the file fresh and writes it atomically (temporary + rename);
// changes are serialised between processes by a lock file beside it. A file that is not a valid
// registry throws std::runtime_error and is never overwritten.
class Registry {
 public:
  explicit Registry(std::string path = DefaultPath());
  static std::string DefaultPath();
  const std::string& path() const { return path_; }

  std::vector<ClassEntry> All() const;  // an absent file is an empty registry
  void Add(const ClassEntry& entry);    // replaces an entry with the same CLSID
  void Remove(const GUID& clsid);
  std::optional<ClassEntry> FindByClsid(const GUID& clsid) const;
  // Matches the ProgID or the version-independent ProgID.
  std::optional<ClassEntry> FindByProgId(const std::u16string& progId) const;
  std::vector<ClassEntry> ListByCategory(const GUID& category) const;

 private:
  std::string path_;
};

// The class object a module hands out for one class (IClassFactory role).
class IClassFactory : public virtual IUnknown {
 public:
  static constexpr IID kIid = MakeGuid("00000001-0000-0000-C000-000000000046");
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
};

// Entry points every module exports with C linkage (see module.h):
//   HRESULT DllGetClassObject(const GUID* clsid, const GUID* iid, void** out);
//   HRESULT DllCanUnloadNow();
//   HRESULT DllRegisterServer();     // into Registry::DefaultPath()
//   HRESULT DllUnregisterServer();

// Why the last failed registry or module call of this thread failed ("" when it did not), for logs.
std::string LastModuleError();

// Loads the module file (once per process) and answers its exported entry point `name`, or null (with
// the reason in LastModuleError) when the module cannot be loaded or exports none of that name.
void* FindModuleEntry(const std::string& modulePath, const char* name);

// Waits up to `limit` in all for the closing threads of every module loaded so far that has them
// (kClosingThreadsEntry); true when none runs any more.
bool WaitForModuleClosingThreads(std::chrono::milliseconds limit);

// Loads the module file and calls its DllRegisterServer / DllUnregisterServer.
HRESULT RegisterModule(const std::string& modulePath);
HRESULT UnregisterModule(const std::string& modulePath);

// Creates a registered class by CLSID or ProgID: finds its module in the registry, loads it (once
// per process; modules stay loaded), asks for the class object and creates the instance.
HRESULT CoCreateInstance(const GUID& clsid, const IID& iid, void** out);
HRESULT CoCreateInstance(const std::u16string& progId, const IID& iid, void** out);

template <class I>
ComPtr<I> CreateInstance(const std::u16string& progId, HRESULT* result = nullptr) {
  void* out = nullptr;
  const HRESULT hr = CoCreateInstance(progId, I::kIid, &out);
  if (result) *result = hr;
  return SUCCEEDED(hr) ? ComPtr<I>::Attach(static_cast<I*>(out)) : ComPtr<I>{};
}
template <class I>
ComPtr<I> CreateInstance(const GUID& clsid, HRESULT* result = nullptr) {
  void* out = nullptr;
  const HRESULT hr = CoCreateInstance(clsid, I::kIid, &out);
  if (result) *result = hr;
  return SUCCEEDED(hr) ? ComPtr<I>::Attach(static_cast<I*>(out)) : ComPtr<I>{};
}

}  // namespace com
