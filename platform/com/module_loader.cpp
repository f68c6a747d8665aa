// Loading of module files and creation of registered classes through their class objects.
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "com/module.h"
#include "com/registry.h"
#include "com/text.h"

namespace com {

namespace {

// Turns a CLSID or ProgID into an instance: the registry entry names the module, LoadModule opens
// or reuses it, and its DllGetClassObject yields the factory that creates the object. Registration
// and entry lookup go through the same LoadModule, whose map of handles is shared by the process
// under a mutex. The reason for a failure goes into this per-thread string, so it must be read on
// the thread that made the call and before that thread's next one.
thread_local std::string lastError;

// Records the reason and hands hr back, so an error path sets both in one return statement.
HRESULT Failed(HRESULT hr, std::string why) {
  lastError = std::move(why);
  return hr;
}

// The path as the loader keys it: absolute and without links, so one file loads once.
std::string CanonicalPath(const std::string& path) {
  // Given a null buffer, realpath allocates the result with malloc, hence free as the deleter. A
  // path it cannot resolve is kept as given and left for dlopen to judge.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : path;
}

// Modules stay loaded for the life of the process: objects they created may outlive every
// reference the loader could count.
struct LoadedModules {
  std::mutex mutex;
  std::map<std::string, void*> handles;
};

LoadedModules& Loaded() {
  static LoadedModules modules;
  return modules;
}

void* LoadModule(const std::string& path) {
  LoadedModules& modules = Loaded();
  auto& loaded = modules.handles;
  const std::string key = CanonicalPath(path);
  // The lock spans lookup, dlopen and insert, so two threads asking for the same new module end up
  // with one entry.
  std::lock_guard lock(modules.mutex);
  if (auto it = loaded.find(key); it != loaded.end()) return it->second;
  void* handle = dlopen(key.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // Reading dlerror also clears it, so the message is fetched once and kept.
    const char* why = dlerror();
    lastError = "Module " + path + " cannot be loaded: " + (why ? why : "unknown reason");
    return nullptr;
  }
  loaded.emplace(key, handle);
  return handle;
}

template <class Function>
Function* EntryPoint(void* module, const char* name) {
  // A missing name stays null through the cast, so callers test the result. Nothing checks the
  // signature: Function must match what the module exports.
  return reinterpret_cast<Function*>(dlsym(module, name));
}

using GetClassObjectFn = HRESULT(const GUID*, const IID*, void**);
using ServerFn = HRESULT();

HRESULT CallServerEntry(const std::string& modulePath, const char* name) {
  lastError.clear();
  void* module = LoadModule(modulePath);
  // LoadModule has already recorded the reason, and setting one here would replace the dlopen
  // message.
  if (!module) return CO_E_DLLNOTFOUND;
  auto* entry = EntryPoint<ServerFn>(module, name);
  if (!entry) return Failed(CO_E_ERRORINDLL, "Module " + modulePath + " has no " + name);
  const HRESULT hr = entry();
  if (FAILED(hr)) lastError = "Module " + modulePath + ": " + name + " failed";
  return hr;
}

HRESULT CreateFromEntry(const std::optional<ClassEntry>& entry, const std::string& what, const IID& iid,
                        void** out) {
  if (!entry) return Failed(REGDB_E_CLASSNOTREG, "Class " + what + " is not registered");
  void* module = LoadModule(entry->modulePath);
  if (!module) return CO_E_DLLNOTFOUND;
  auto* getClassObject = EntryPoint<GetClassObjectFn>(module, "DllGetClassObject");
  if (!getClassObject)
    return Failed(CO_E_ERRORINDLL, "Module " + entry->modulePath + " has no DllGetClassObject");
  void* factoryOut = nullptr;
  HRESULT hr = getClassObject(&entry->clsid, &IClassFactory::kIid, &factoryOut);
  // A success code with a null pointer is a failure too and becomes E_POINTER, because the factory
  // is dereferenced below.
  if (FAILED(hr) || !factoryOut)
    return Failed(FAILED(hr) ? hr : E_POINTER,
                  "Module " + entry->modulePath + " gives no class object for " + what);
  // Attach adopts the reference taken for the caller; the ComPtr constructor would add a second
  // one that nobody releases.
  const auto factory = ComPtr<IClassFactory>::Attach(static_cast<IClassFactory*>(factoryOut));
  hr = factory->CreateInstance(nullptr, iid, out);
  if (FAILED(hr)) lastError = "Creating " + what + " failed";
  return hr;
}

template <class Find>
HRESULT Create(Find&& find, const std::string& what, const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  lastError.clear();
  // Reading the registry throws when the file is unreadable or invalid; here that becomes E_FAIL
  // with the exception's text as the reason.
  try {
    return CreateFromEntry(find(Registry()), what, iid, out);
  } catch (const std::exception& e) {
    return Failed(E_FAIL, e.what());
  }
}

}  // namespace

std::string LastModuleError() {
  return lastError;
}

void* FindModuleEntry(const std::string& modulePath, const char* name) {
  lastError.clear();
  void* module = LoadModule(modulePath);
  if (!module) return nullptr;
  void* entry = dlsym(module, name);
  if (!entry) lastError = "Module " + modulePath + " has no " + name;
  return entry;
}

bool WaitForModuleClosingThreads(std::chrono::milliseconds limit) {
  // The handles are copied so that the waits run without the mutex and other threads can load
  // modules meanwhile. They stay valid because modules are not unloaded.
  std::vector<void*> handles;
  {
    LoadedModules& modules = Loaded();
    std::lock_guard lock(modules.mutex);
    for (const auto& [path, handle] : modules.handles) handles.push_back(handle);
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool none = true;
  for (void* handle : handles) {
    auto* wait = EntryPoint<ClosingThreadsEntry>(handle, kClosingThreadsEntry);
    if (!wait) continue;
    // The limit is shared: with 500 ms in all and 300 ms spent on the first module, the second
    // gets about 200. Once the deadline has passed the rest is negative and is raised to 0, since
    // the entry takes an unsigned count.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The wait stands left of && so that it still runs after an earlier module has reported
    // running threads.
    none = wait(static_cast<unsigned>(std::max<std::int64_t>(left.count(), 0))) == S_OK && none;
  }
  return none;
}

HRESULT RegisterModule(const std::string& modulePath) {
  return CallServerEntry(modulePath, "DllRegisterServer");
}

HRESULT UnregisterModule(const std::string& modulePath) {
  return CallServerEntry(modulePath, "DllUnregisterServer");
}

HRESULT CoCreateInstance(const GUID& clsid, const IID& iid, void** out) {
  return Create([&](const Registry& r) { return r.FindByClsid(clsid); }, Narrow(clsid.ToString()), iid, out);
}

HRESULT CoCreateInstance(const std::u16string& progId, const IID& iid, void** out) {
  return Create([&](const Registry& r) { return r.FindByProgId(progId); }, Narrow(progId), iid, out);
}

}  // namespace com
