// Creation through the class factory's work and the module table helper; the apartment post queue.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "dtm_fixture.h"
#include "dtmbase/apartment.h"

namespace krn::test {
namespace {

// Three cores that throw at different points of creation show how each failure reaches the caller.
// A throwing constructor gives E_OUTOFMEMORY, a throwing logger hook E_FAIL, and a throwing
// language hook is only logged. A module table row is then checked and used to create a DTM, and
// the last test covers the queue on which posted work waits until its apartment's thread pumps.
class ThrowingCore : public CDTMBase {
 public:
  ThrowingCore() { throw std::runtime_error("member construction failed"); }
};

class LoggerHookThrows : public CDTMBase {
 public:
  void Callback_GetLoggerConfiguration() override { throw std::runtime_error("no logger"); }
};

class LanguageHookThrows : public CDTMBase {
 public:
  void Callback_SetLanguage(const std::u16string&) override { throw std::runtime_error("no localization"); }
};

template <class Core>
HRESULT Create(com::ComPtr<fdt::IDtm>& dtm) {
  // Static, so that the address handed to Create stays valid after this function returns, however
  // long the created object lives.
  static const char anchor = 0;
  void* out = nullptr;
  const HRESULT hr = CDTMCore<Core>::Create(&anchor, fdt::IDtm::kIid, &out);
  // Attach takes over the reference that came with the pointer, without adding one. The cast from
  // void* is right only because IDtm was the interface asked for; on failure the caller's dtm is
  // expected to end up empty.
  dtm = com::ComPtr<fdt::IDtm>::Attach(static_cast<fdt::IDtm*>(out));
  return hr;
}

TEST_F(DtmTest, ACoreThatCannotBeBuiltGivesOutOfMemoryAndAFailedInitialisationGivesFail) {
  com::ComPtr<fdt::IDtm> dtm;
  EXPECT_EQ(Create<ThrowingCore>(dtm), E_OUTOFMEMORY);
  EXPECT_FALSE(dtm);
  EXPECT_EQ(Create<LoggerHookThrows>(dtm), E_FAIL);
  EXPECT_FALSE(dtm);
  EXPECT_TRUE(Logged(u"C++ Exception", LOG_LEVEL_ERROR));
}

TEST_F(DtmTest, AFailingLanguageHookAtCreationIsLoggedAndTheObjectIsCreated) {
  com::ComPtr<fdt::IDtm> dtm;
  EXPECT_EQ(Create<LanguageHookThrows>(dtm), S_OK);
  ASSERT_TRUE(dtm);
  EXPECT_TRUE(Logged(u"C++ Exception", LOG_LEVEL_ERROR));
  VARIANT_BOOL ok = VARIANT_FALSE;
  // This object does not come from NewDtm, so TearDown does not know it and it has to be released
  // here; the pump then runs the work posted to this thread.
  EXPECT_EQ(dtm->PrepareToRelease(&ok), S_OK);
  PumpApartment();
}

TEST_F(DtmTest, TheModuleTableRowCreatesTheDtmUnderItsProgIds) {
  const com::ModuleClass row = DtmModuleClass<TestCore>(MakeDtmClassEntry(kTestClassId, u"TESTDTM", true));
  EXPECT_EQ(row.entry.progId, u"TESTDTM.DTMCore.1");
  EXPECT_EQ(row.entry.versionIndependentProgId, u"TESTDTM.DTMCore");
  EXPECT_EQ(row.entry.name, u"DTMCore");
  EXPECT_EQ(row.entry.threading, u"Apartment");
  EXPECT_EQ(row.entry.categories, (std::vector<com::GUID>{com::CATID_FDT_DTM, com::CATID_FDT_DEVICE_DTM}));
  EXPECT_EQ(MakeDtmClassEntry(kTestClassId, u"COMMDTM", false).categories,
            std::vector<com::GUID>{com::CATID_FDT_DTM});

  void* out = nullptr;
  ASSERT_EQ(row.create(fdt::IPersistStreamInit::kIid, &out), S_OK);
  // The cast must name the interface whose kIid went into create; the other interfaces are then
  // reached by As.
  auto persist = com::ComPtr<fdt::IPersistStreamInit>::Attach(static_cast<fdt::IPersistStreamInit*>(out));
  CLSID id;
  EXPECT_EQ(persist->GetClassID(&id), S_OK);
  EXPECT_EQ(id, kTestClassId);
  auto dtm = persist.As<fdt::IDtm>();
  ASSERT_TRUE(dtm);
  EXPECT_TRUE(persist.As<IUIServices>());
  EXPECT_TRUE(persist.As<IDTMBaseServices>());
  EXPECT_TRUE(persist.As<fdt::IDtmOnlineParameter>());
  VARIANT_BOOL ok = VARIANT_FALSE;
  dtm->PrepareToRelease(&ok);
  PumpApartment();
}

TEST(Apartment, WorkPostedFromAnyThreadRunsWhenTheApartmentThreadPumps) {
  // Taken on the test's thread, so that Post from the other thread queues the work here and not in
  // the poster's own apartment.
  const CApartment apartment = CApartment::Current();
  std::thread::id ranOn;
  int runs = 0;
  std::thread poster([&] {
    apartment.Post([&] {
      ranOn = std::this_thread::get_id();
      ++runs;
      apartment.Post([&] { ++runs; });  // posted while pumping: runs in the same pump
    });
    EXPECT_EQ(PumpApartment(), 0u);  // this thread's own apartment holds nothing
  });
  poster.join();
  // Posting alone runs nothing, even after the poster has ended.
  EXPECT_EQ(runs, 0);
  // The count includes the inner post: one outer piece of work and the one it queued make 2.
  EXPECT_EQ(PumpApartment(), 2u);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace krn::test
