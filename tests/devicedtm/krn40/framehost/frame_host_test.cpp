// KRN40DTM driven by the frame host as a user's frame drives it: found in the registry by ProgID,
// created, connected to its simulated device, uploaded, saved in a project and reopened from it.
#include "frame/host/frame_host.h"

#include <gtest/gtest.h>

#include <sstream>

#include "frame/host/console.h"
#include "frame/host/registration.h"

namespace {

constexpr char16_t kProgId[] = u"KRN40DTM.DTMCore.1";

class Krn40InTheFrame : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Other modules of the folder are not this test's concern; KRN40DTM must register.
    const frame::RegistrationResult result = frame::RegisterModules(KRN40DTM_MODULE_DIR);
    for (const auto& [module, reason] : result.failures) ASSERT_NE(module, KRN40DTM_MODULE) << reason;
  }

  std::ostringstream out_, err_;
  frame::Console console_{out_, err_, false};
};

TEST_F(Krn40InTheFrame, IsCreatedByProgIdConnectedUploadedAndRestoredFromTheProject) {
  frame::Project project;
  {
    frame::CFrameHost host(console_, frame::FrameOptions{.timeout = std::chrono::seconds(10)});
    frame::DtmInstance& instance = host.CreateNew(kProgId);
    ASSERT_TRUE(instance.dtm);
    host.SetCommunication(instance);
    EXPECT_TRUE(host.Upload(instance)) << err_.str();
    project = host.SaveProject();
    host.ReleaseAll();
  }
  ASSERT_EQ(project.entries.size(), 1u);
  frame::CFrameHost host(console_, frame::FrameOptions{.timeout = std::chrono::seconds(10)});
  host.OpenProject(project);
  ASSERT_EQ(host.Instances().size(), 1u);
  EXPECT_EQ(host.CurrentDataSet(*host.Instances()[0]), project.entries[0].dataSet);
  host.ReleaseAll();
}

}  // namespace
