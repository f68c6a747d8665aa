// The registry file and the module loader, with a real module registered into a temporary registry.
#include "com/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "com/text.h"
#include "support/scoped_environment.h"
#include "test_module/greeter.h"

namespace com {
namespace {

namespace fs = std::filesystem;

// A fresh directory with the registry file in it; KRN_REGISTRY points there for the test.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs this writable string and not a
    // temporary.
    std::string pattern = (fs::temp_directory_path() / "krn-registry-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "registry.xml").string();
    // Set last, once the path is known; from here on a Registry built without a path uses the
    // temporary file.
    registry_.emplace("KRN_REGISTRY", path_);
  }
  void TearDown() override {
    // The override ends before the directory it points into is deleted.
    registry_.reset();
    fs::remove_all(dir_);
  }
  std::string FileText() const {
    std::ifstream in(path_);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The temporary stream closes at the end of the statement, so the whole text is in the file
  // before the caller goes on to read it.
  void WriteFile(const std::string& text) const { std::ofstream(path_) << text; }

  fs::path dir_;
  std::string path_;
  // Optional, so that the override can start in SetUp after the path exists and end in TearDown at
  // a chosen point.
  std::optional<krn::test::ScopedEnvironment> registry_;
};

// Builds an entry whose versioned ProgID is the given one plus ".1", so "X" gives "X.1" and "X".
// The module path holds a space, an accented letter and the characters &, < and >, which survive
// the XML file only if they are escaped and encoded properly. The threading field keeps its
// default.
ClassEntry Entry(const char* clsid, const std::u16string& progId, std::vector<GUID> categories) {
  ClassEntry e;
  e.clsid = MakeGuid(clsid);
  e.progId = progId + u".1";
  e.versionIndependentProgId = progId;
  e.name = u"DTMCore";
  e.categories = std::move(categories);
  e.modulePath = "/opt/dtm/módulo & <1>.so";
  return e;
}

// Compares field by field, including the order of the categories, so a reordered list counts as a
// different entry.
bool SameEntry(const ClassEntry& a, const ClassEntry& b) {
  return a.clsid == b.clsid && a.progId == b.progId &&
         a.versionIndependentProgId == b.versionIndependentProgId && a.name == b.name &&
         a.threading == b.threading && a.categories == b.categories && a.modulePath == b.modulePath;
}

TEST_F(RegistryTest, KeepsEntriesInTheFile) {
  Registry registry;
  EXPECT_EQ(registry.path(), path_);
  EXPECT_TRUE(registry.All().empty());  // no file yet

  const ClassEntry device = Entry("39E53A6C-E36F-4192-8B98-74708957E255", u"KRN40DTM.DTMCore",
                                  {CATID_FDT_DTM, CATID_FDT_DEVICE_DTM});
  // The ProgID contains both kinds of quote, so neither choice of attribute delimiter would do
  // without escaping.
  ClassEntry comm = Entry("11111111-2222-3333-4444-555555555555", u"Quillon\"'DTM.DTMCore", {CATID_FDT_DTM});
  registry.Add(device);
  registry.Add(comm);

  // A second object opened on the same path must find the entries in the file; it shares no memory
  // with the first. The order is the order of adding.
  const auto all = Registry(path_).All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_TRUE(SameEntry(all[0], device));
  EXPECT_TRUE(SameEntry(all[1], comm));
  EXPECT_TRUE(SameEntry(*registry.FindByProgId(u"krn40dtm.dtmcore.1"), device));  // any case
  EXPECT_TRUE(SameEntry(*registry.FindByProgId(u"Quillon\"'DTM.DTMCore"), comm));
  EXPECT_TRUE(SameEntry(*registry.FindByClsid(comm.clsid), comm));
  // A leading part of a ProgID is no match, and the empty text finds nothing.
  EXPECT_FALSE(registry.FindByProgId(u"KRN40DTM").has_value());
  EXPECT_FALSE(registry.FindByProgId(u"").has_value());
  EXPECT_EQ(registry.ListByCategory(CATID_FDT_DTM).size(), 2u);
  ASSERT_EQ(registry.ListByCategory(CATID_FDT_DEVICE_DTM).size(), 1u);
  EXPECT_EQ(registry.ListByCategory(CATID_FDT_DEVICE_DTM)[0].clsid, device.clsid);

  comm.name = u"Replaced";
  registry.Add(comm);  // same CLSID: replaced in place
  ASSERT_EQ(registry.All().size(), 2u);
  // The changed entry still sits at index 1, after the device entry, so replacing does not reorder
  // the list.
  EXPECT_EQ(registry.All()[1].name, u"Replaced");

  registry.Remove(device.clsid);
  ASSERT_EQ(registry.All().size(), 1u);
  EXPECT_FALSE(registry.FindByClsid(device.clsid).has_value());

  // Written atomically: only the registry and its lock file are left in the directory.
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(dir_)) names.push_back(f.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"registry.xml", "registry.xml.lock"}));
}

TEST_F(RegistryTest, ConcurrentChangesAreNotLost) {
  // Every change is a read-modify-write of the whole file; the lock keeps writers from undoing
  // one another.
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([t] {
      for (int i = 0; i < 10; ++i) {
        ClassEntry e;
        // Each entry needs its own CLSID, because adding a known one replaces it and the count
        // would then fall short of 4 x 10 = 40.
        e.clsid = GUID::New();
        e.progId = u"Writer" + FormatDecimal(t) + u"." + FormatDecimal(i);
        // A new Registry for each change means that the lock has to work between separate objects,
        // not just inside one.
        Registry().Add(e);
      }
    });
  for (auto& w : writers) w.join();
  EXPECT_EQ(Registry().All().size(), 40u);
}

TEST_F(RegistryTest, InvalidFileIsReportedAndNeverOverwritten) {
  // In turn: XML cut off in the middle, a wrong root element, a class id that is no GUID, and a
  // valid class with a category id that is no GUID.
  const std::string bad[] = {
      "<ClassRegistry><Class clsid='{39E53A6C",
      "<Other/>",
      "<ClassRegistry><Class clsid='not a guid'/></ClassRegistry>",
      "<ClassRegistry><Class clsid='{39E53A6C-E36F-4192-8B98-74708957E255}'><Category id='x'/></Class>"
      "</ClassRegistry>",
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    WriteFile(text);
    Registry registry;
    EXPECT_THROW(registry.All(), std::runtime_error);
    EXPECT_THROW(registry.Add(Entry("39E53A6C-E36F-4192-8B98-74708957E255", u"X", {})), std::runtime_error);
    // No entry has the null CLSID, yet Remove throws too, since the file must be read before
    // anything can be looked up in it.
    EXPECT_THROW(registry.Remove(GUID_NULL), std::runtime_error);
    EXPECT_EQ(FileText(), text);
    // Starts non-null so that the check below proves that the failing call cleared it.
    void* out = reinterpret_cast<void*>(1);
    // The exception does not cross this call: it comes back as E_FAIL, with the reason kept for
    // LastModuleError.
    EXPECT_EQ(CoCreateInstance(u"X", IUnknown::kIid, &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_NE(LastModuleError().find("not valid"), std::string::npos);
  }
}

TEST_F(RegistryTest, ModuleIsRegisteredListedCreatedAndUnregistered) {
  const std::string module = KRN_COM_TEST_MODULE;
  ASSERT_EQ(RegisterModule(module), S_OK) << LastModuleError();

  Registry registry;
  const auto dtms = registry.ListByCategory(CATID_FDT_DTM);
  // The module serves three classes, but the broken one lists no category, so a search by category
  // finds two, in the order of the module's own table.
  ASSERT_EQ(dtms.size(), 2u);
  EXPECT_EQ(dtms[0].progId, u"KrnComTest.Greeter.1");
  // The module's table leaves the path empty; registering fills in the canonical path of the file.
  EXPECT_EQ(dtms[0].modulePath, fs::canonical(module).string());
  const auto onlyListener = registry.ListByCategory(CATID_TEST_ONLY);
  ASSERT_EQ(onlyListener.size(), 1u);
  EXPECT_EQ(onlyListener[0].clsid, CLSID_TestListener);

  // By the version-independent ProgID, by the versioned one and by CLSID.
  HRESULT hr = E_FAIL;
  auto greeter = CreateInstance<ITestGreeter>(u"KrnComTest.Greeter", &hr);
  ASSERT_TRUE(greeter) << std::hex << hr << " " << LastModuleError();
  EXPECT_EQ(greeter->Greeting(), u"Hello from the module");
  EXPECT_EQ(greeter->ModuleDirectory(), fs::canonical(module).parent_path().string() + "/");
  EXPECT_EQ(CreateInstance<ITestGreeter>(u"KrnComTest.Listener.1")->Greeting(), u"Listening");
  EXPECT_EQ(CreateInstance<ITestGreeter>(CLSID_TestGreeter)->Greeting(), u"Hello from the module");
  // Interface lookup on the created object: IUnknown and back.
  auto unknown = greeter.As<IUnknown>();
  ASSERT_TRUE(unknown);
  EXPECT_TRUE(unknown.As<ITestGreeter>());

  // Three failures that must stay distinguishable: the class is found but making the object
  // throws, the object is made but lacks the interface, and the ProgID is not registered at all.
  EXPECT_FALSE(CreateInstance<ITestGreeter>(u"KrnComTest.Broken", &hr));
  EXPECT_EQ(hr, E_OUTOFMEMORY);  // the class's constructor threw
  EXPECT_FALSE(CreateInstance<IClassFactory>(u"KrnComTest.Greeter", &hr));
  EXPECT_EQ(hr, E_NOINTERFACE);
  EXPECT_FALSE(CreateInstance<ITestGreeter>(u"KrnComTest.Nothing", &hr));
  EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);

  ASSERT_EQ(UnregisterModule(module), S_OK);
  EXPECT_TRUE(registry.ListByCategory(CATID_FDT_DTM).empty());
  EXPECT_FALSE(CreateInstance<ITestGreeter>(u"KrnComTest.Greeter", &hr));
  EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
  // An object created before unregistering keeps working: modules stay loaded.
  EXPECT_EQ(greeter->Greeting(), u"Hello from the module");
}

TEST_F(RegistryTest, MissingOrForeignModuleFailsCleanly) {
  // The entry is added by hand, because RegisterModule itself refuses a file that is not there, as
  // checked below.
  ClassEntry missing = Entry("0C6D2E1F-7A3B-4E58-9B16-2D4F8A6C3E09", u"KrnComTest.Missing", {});
  missing.modulePath = (dir_ / "absent.so").string();
  Registry().Add(missing);
  // Starts as success so that the failing call has to write the code itself.
  HRESULT hr = S_OK;
  EXPECT_FALSE(CreateInstance<ITestGreeter>(u"KrnComTest.Missing", &hr));
  EXPECT_EQ(hr, CO_E_DLLNOTFOUND);
  EXPECT_NE(LastModuleError().find("absent.so"), std::string::npos);
  EXPECT_EQ(RegisterModule(missing.modulePath), CO_E_DLLNOTFOUND);

  // A registered CLSID that the module does not serve.
  ClassEntry stranger = Entry("0C6D2E1F-7A3B-4E58-9B16-2D4F8A6C3E0A", u"KrnComTest.Stranger", {});
  // This file exists and loads, so the lookup gets as far as the module, which has no class with
  // this CLSID. That is why the code differs from the one for an unregistered class.
  stranger.modulePath = KRN_COM_TEST_MODULE;
  Registry().Add(stranger);
  EXPECT_FALSE(CreateInstance<ITestGreeter>(u"KrnComTest.Stranger", &hr));
  EXPECT_EQ(hr, CLASS_E_CLASSNOTAVAILABLE);
}

}  // namespace
}  // namespace com
