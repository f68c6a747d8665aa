// A control linked to the recording stand-in, with helpers to answer as the DTM would and to read
// what the requests carried.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "krg60ui/control/user_cntrl.h"
#include "recording_dtm.h"
#include "timing/clock.h"

namespace krg60ui_test {

inline constexpr char16_t kOnline[] = u"<DTMInfo state='Online' />";
inline constexpr char16_t kOffline[] = u"<DTMInfo state='OffLine' />";

// The attributes of a request document, by name.
std::map<std::u16string, std::u16string> AttributesOf(const std::u16string& document);
// A ViewData reply of (tag, value) pairs.
using TagValues = std::vector<std::pair<std::u16string, std::u16string>>;
std::u16string Reply(const TagValues& values);
inline std::u16string Reply(std::initializer_list<std::pair<const char16_t*, const char16_t*>> values) {
  TagValues pairs;
  for (const auto& [tag, value] : values) pairs.emplace_back(tag, value);
  return Reply(pairs);
}

// The offline data set as a new KRG60PDTM holds it, in request order.
TagValues DefaultOffLineDataSet();

class ControlTest : public ::testing::Test {
 protected:
  ControlTest();
  ~ControlTest() override;

  // Answers as the DTM's user-interface manager does, then lets the control's thread run it. A
  // state answer is also what the stand-in answers the next state reads with. A page answer answers
  // the oldest page read of its code still waiting, with that read's id; none waiting, it goes
  // without an id.
  void Answer(long code, const std::u16string& text);
  void GoOnline() { Answer(0, kOnline); }
  // Lets the start-up requests go out and forgets them, for tests that run the clock.
  void PastStartUp() {
    Advance(2000);
    dtm->requests.clear();
  }
  // Moves the process clock by `ms`, then lets the control's thread run what fell due.
  void Advance(std::int64_t ms) {
    clock.Advance(std::chrono::milliseconds(ms));
    Env().Pump();
  }
  ui::Environment& Env() { return control->Window().Env(); }
  // The last request but the online-state reads that go with page reads and writes, once the
  // control's thread has run what was answered (a write goes out on the answer of its state read).
  Request LastRequest() {
    Env().Pump();
    const std::vector<Request> requests = PageRequests();
    return requests.empty() ? Request{} : requests.back();
  }
  // The requests without the online-state reads (90) that go with page reads and writes.
  std::vector<Request> PageRequests() const;
  std::u16string Attribute(const Request& request, int n) const;
  void ClickNode(const std::u16string& text) { ASSERT_TRUE(control->Tree().ClickNode(text)); }
  void SelectTab(const std::u16string& tabs, int tab) { ASSERT_TRUE(control->Tabs(tabs).SelectTab(tab)); }

  timing::ManualClock clock;  // first: the control's timers run on it from the start
  com::ComPtr<RecordingDtm> dtm;
  com::ComPtr<krg60ui::UserCntrl> control;
};

}  // namespace krg60ui_test
