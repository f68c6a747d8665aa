// The fixture of the DTM tests: a recording frame, fresh script and language, and DTM objects that
// are released as a frame releases them when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "dtmbase/language_support.h"
#include "dtmbase/logger.h"
#include "support/recording_frame.h"
#include "test_core.h"

namespace krn::test {

class DtmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestCore::Script() = CoreScript{};
    CLanguageSupportImpl::Instance().ResetForTests();
    CLogger::Instance().ClearEntries();
    frame_ = com::ComPtr<RecordingFrame>(new RecordingFrame());
  }
  void TearDown() override {
    TestCore::Script() = CoreScript{};
    for (auto& dtm : dtms_) ReleaseInstance(*dtm);
    dtms_.clear();
    PumpApartment();
  }

  // A new DTM object, released at the end of the test.
  com::ComPtr<TestDtm> NewDtm() {
    auto dtm = CreateTestDtm();
    EXPECT_TRUE(dtm);
    if (dtm) dtms_.push_back(dtm);
    return dtm;
  }
  // A DTM driven to Configured with the recording frame.
  com::ComPtr<TestDtm> ConfiguredDtm() {
    auto dtm = NewDtm();
    StartNewInstance(*dtm, frame_.get());
    EXPECT_EQ(dtm->Core().GetState(), DtmState::Configured);
    return dtm;
  }

  com::ComPtr<RecordingFrame> frame_;
  std::vector<com::ComPtr<TestDtm>> dtms_;
};

}  // namespace krn::test
