// A small module for the loader tests: a greeter, a second class in another category, and a class
// whose constructor fails.
#include <new>

#include "com/module.h"
#include "greeter.h"

namespace {

class Greeter : public com::Object<ITestGreeter> {
 public:
  explicit Greeter(std::u16string greeting) : greeting_(std::move(greeting)) {}
  std::u16string Greeting() const override { return greeting_; }
  std::string ModuleDirectory() const override {
    // The address of a function in this module lets the lookup find the file that this code was
    // loaded from, whichever program loaded it.
    return com::ModuleDirectoryOf(reinterpret_cast<const void*>(&Make));
  }

  static HRESULT Make(std::u16string greeting, const IID& iid, void** out) {
    // The temporary pointer holds the object during the lookup and lets go at the end of the
    // statement. On success the caller's reference keeps the object alive; if the interface is not
    // offered, the object is destroyed here and the error is returned.
    return com::ComPtr<Greeter>(new Greeter(std::move(greeting)))->QueryInterface(iid, out);
  }

 private:
  std::u16string greeting_;
};

const std::vector<com::ModuleClass>& Classes() {
  // Built on the first call and kept, so the returned reference stays valid for later callers.
  static const std::vector<com::ModuleClass> classes{
      {{CLSID_TestGreeter,
        u"KrnComTest.Greeter.1",
        u"KrnComTest.Greeter",
        u"Greeter",
        u"Apartment",
        {com::CATID_FDT_DTM, com::CATID_FDT_DEVICE_DTM},
        {}},
       [](const IID& iid, void** out) { return Greeter::Make(u"Hello from the module", iid, out); }},
      {{CLSID_TestListener,
        u"KrnComTest.Listener.1",
        u"KrnComTest.Listener",
        u"Listener",
        u"Apartment",
        {com::CATID_FDT_DTM, CATID_TEST_ONLY},
        {}},
       [](const IID& iid, void** out) { return Greeter::Make(u"Listening", iid, out); }},
      {{CLSID_TestBroken, u"KrnComTest.Broken.1", u"KrnComTest.Broken", u"Broken", u"Apartment", {}, {}},
       [](const IID&, void**) -> HRESULT { throw std::bad_alloc(); }},
  };
  return classes;
}

}  // namespace

KRN_DEFINE_MODULE(Classes)
