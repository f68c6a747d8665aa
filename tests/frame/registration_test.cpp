/*
 * Checks how module files become entries of the class registry, against a temporary registry file
 * made for the test. EnsureRegistered runs over the folder of built modules, its result is
 * compared with ModuleFiles, and the registry is then asked by program id or through
 * RegisteredDtms. The fixture sets the environment variable before the test body first touches the
 * registry.
 */
#include "frame/host/registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "com/registry.h"
#include "frame/host/dtm_catalog.h"
#include "frame_test_support.h"
#include "support/scoped_environment.h"

namespace frame {
namespace {

// Each test gets a registry file of its own through KRN_REGISTRY, which the modules read as well.
class Registration : public ::testing::Test {
 protected:
  // Declaration order matters: registry_ takes its path from dir_ and the variable its value from
  // registry_, and destruction runs the other way round.
  TempDirectory dir_;
  std::string registry_ = dir_.File("registry.xml");
  krn::test::ScopedEnvironment registryVariable_{"KRN_REGISTRY", registry_};
};

TEST_F(Registration, FirstUseRegistersEveryModuleOnceAndDropsClassesWhoseModuleIsGone) {
  com::ClassEntry stale;
  stale.clsid = com::MakeGuid("11111111-2222-3333-4444-555555555555");
  stale.progId = u"Gone.DTMCore.1";
  stale.categories = {com::CATID_FDT_DTM};
  stale.modulePath = dir_.File("gone.so");
  com::Registry().Add(stale);

  const RegistrationResult first = EnsureRegistered(ModuleDirectory());
  EXPECT_TRUE(first.failures.empty());
  EXPECT_EQ(first.registered, ModuleFiles(ModuleDirectory()));
  EXPECT_EQ(first.removed, std::vector<std::string>{"Gone.DTMCore.1"});
  EXPECT_FALSE(com::Registry().FindByProgId(u"Gone.DTMCore.1"));
  ASSERT_TRUE(com::Registry().FindByProgId(u"KRN40DTM.DTMCore.1"));

  // The second run finds the registry already in step with the folder, so it reports neither
  // additions nor removals.
  const RegistrationResult second = EnsureRegistered(ModuleDirectory());
  EXPECT_TRUE(second.registered.empty());
  EXPECT_TRUE(second.removed.empty());
}

TEST_F(Registration, OnlyModuleFilesOfTheFolderCount) {
  std::ofstream(dir_.File("notes.txt")) << "not a module";
  // The ending gets this file listed, but loading it fails, so it lands in failures with its path
  // and a message.
  std::ofstream(dir_.File("broken.so")) << "not a shared object";
  EXPECT_EQ(ModuleFiles(dir_.Path()), std::vector<std::string>{dir_.File("broken.so")});
  const RegistrationResult result = RegisterModules(dir_.Path());
  EXPECT_TRUE(result.registered.empty());
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].first, dir_.File("broken.so"));
  EXPECT_FALSE(result.failures[0].second.empty());
  EXPECT_TRUE(ModuleFiles(dir_.File("absent")).empty());
}

TEST_F(Registration, DeviceDtmsAreListedWithTheirCategory) {
  EnsureRegistered(ModuleDirectory());
  const std::vector<com::ClassEntry> dtms = RegisteredDtms();
  const auto krn40 = std::find_if(dtms.begin(), dtms.end(),
                                  [](const com::ClassEntry& e) { return e.progId == u"KRN40DTM.DTMCore.1"; });
  ASSERT_NE(krn40, dtms.end());
  EXPECT_TRUE(IsDeviceDtm(*krn40));
}

}  // namespace
}  // namespace frame
