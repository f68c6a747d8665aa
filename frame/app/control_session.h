// A control opened on a DTM as a user-interface control opens itself: the data set locked, the
// control registered for the replies; both undone when the session ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frame/host/console_control.h"
#include "frame/host/frame_host.h"

namespace frame {

class ControlSession {
 public:
  // Throws FrameError when the DTM offers no user-interface services or refuses the control.
  ControlSession(CFrameHost& host, DtmInstance& instance, bool echo);
  ~ControlSession();
  ControlSession(const ControlSession&) = delete;
  ControlSession& operator=(const ControlSession&) = delete;

  // Sends the request; the HRESULT of RequestRead or RequestWrite.
  HRESULT Send(bool write, const std::u16string& code, const std::vector<std::u16string>& values);
  // Sends the request and waits for its reply: a read's code times 100, a write's 0. nullopt when the
  // DTM refused it or no reply came in time.
  std::optional<UiReply> Request(bool write, int code, const std::vector<std::u16string>& values);
  CConsoleControl& Control() { return *control_; }

 private:
  CFrameHost& host_;
  com::ComPtr<IDTMBaseServices> services_;
  com::ComPtr<IUIServices> ui_;
  com::ComPtr<CConsoleControl> control_;
  VARIANT_BOOL locked_ = VARIANT_FALSE;
};

}  // namespace frame
