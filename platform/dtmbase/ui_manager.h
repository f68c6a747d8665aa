// CUIManager: the registered user-interface controls of one DTM instance and the delivery of notes
// to them. NotifyAll queues and returns; the manager's own thread (started when the first control
// registers) calls each control's IUpdateUI in the order the notes were handed over, from every
// calling thread together.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "com/object.h"
#include "dtmbase/services.h"
#include "fdt/frame.h"

class CUIManager {
 public:
  CUIManager();
  ~CUIManager();  // Stop()
  CUIManager(const CUIManager&) = delete;
  CUIManager& operator=(const CUIManager&) = delete;

  // False when the control is registered already, is null, or the manager is closed.
  bool Register(const std::u16string& name, const std::u16string& invokeId,
                com::ComPtr<fdt::IDtmActiveXControl> control);
  bool Unregister(fdt::IDtmActiveXControl* control);
  // Unregisters the controls opened with `invokeId`; false when there is none.
  bool UnregisterInvokeId(const std::u16string& invokeId);
  std::size_t ControlCount() const;

  // Queues (code, text) for every registered control, in registration order, unless closed. A
  // control without IUpdateUI is skipped. The manager's lock is taken last of all locks of a caller.
  void NotifyAll(long code, const std::u16string& text);

  // Closes every open user interface: no further note is queued, pending notes are dropped, each
  // control is asked to release its DTM (IDtmActiveXControl::PrepareToRelease) and unregistered.
  void CloseAll();
  bool IsClosed() const;

  // Blocks until every note queued so far has been delivered (for tests and orderly shutdown).
  void WaitIdle();
  // Ends the delivery thread after the queued notes; later notes are dropped.
  void Stop();

 private:
  struct Registration {
    std::u16string name;
    std::u16string invokeId;
    com::ComPtr<fdt::IDtmActiveXControl> control;
    com::ComPtr<IUpdateUI> update;  // empty: the control gets no notes
  };
  struct Delivery {
    com::ComPtr<IUpdateUI> target;
    long code;
    std::u16string text;
  };
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::vector<Registration> controls_;
  std::deque<Delivery> queue_;
  bool delivering_ = false;
  bool closed_ = false;
  bool stopping_ = false;
  bool ended_ = false;  // the delivery thread has left its loop
  std::thread thread_;  // set under the lock by the first registration, never after Stop
};
