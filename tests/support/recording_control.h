// A user-interface control for tests: records the notes a DTM delivers through IUpdateUI (code as
// decimal text, then the text) and the frame's / DTM's calls of IDtmActiveXControl. A control made
// without IUpdateUI shows that a DTM skips it.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "com/object.h"
#include "dtmbase/services.h"
#include "fdt/frame.h"
#include "support/call_log.h"

namespace krn::test {

class RecordingControl : public com::Object<fdt::IDtmActiveXControl, IUpdateUI> {
 public:
  explicit RecordingControl(const std::string& name = "control", bool offersUpdateUI = true,
                            std::shared_ptr<CallLog> log = std::make_shared<CallLog>());

  CallLog& Log() { return *log_; }
  // The notes received, in order, but the DTM's notes of the page answers it wrote over (reply
  // 9300), which only their own tests look at: WrittenNotes.
  std::vector<std::pair<long, std::u16string>> Updates() const;
  std::vector<std::u16string> WrittenNotes() const;
  // Waits until at least `count` notes arrived; false on timeout.
  bool WaitForUpdates(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  // Each delivery takes this long (to widen races in tests).
  void SetUpdateDelay(std::chrono::milliseconds delay);

  // Registers with the DTM's IDTMBaseServices (as a control does after Init) and records it.
  bool RegisterWith(IDTMBaseServices& services, const std::u16string& invokeId = u"invoke-1");

  HRESULT QueryInterface(const IID& iid, void** out) override;
  HRESULT Init(const std::u16string& invokeId, fdt::IDtm* dtm, VARIANT_BOOL* result) override;
  HRESULT PrepareToRelease(VARIANT_BOOL* result) override;
  HRESULT UpdateUI(long code, const std::u16string& text) override;

 private:
  std::string source_;
  bool offersUpdateUI_;
  std::shared_ptr<CallLog> log_;
  mutable std::mutex mutex_;
  std::chrono::milliseconds delay_{0};
};

}  // namespace krn::test
