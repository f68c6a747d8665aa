// What tests of the DP-V1 access share: the little of a DTM the access asks for, and the code of
// the base library's exception a call ends with.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "com/errors.h"
#include "dtmbase/dtm_status.h"

// The code of the base library's exception the call raises; 0 when it returns.
inline std::uint16_t CodeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const CBaseException& e) {
    return e.GetErrorCode();
  }
  return 0;
}

// The DTM's tag and the channel the frame set.
class CDTMStatusStub : public IDTMStatus {
 public:
  explicit CDTMStatusStub(com::ComPtr<fdt::IFdtCommunication> channel = {}) : channel_(std::move(channel)) {}

  std::u16string GetTag() override { return u"PT 101"; }
  DtmState GetState() override { return DtmState::CommunicationSet; }
  com::ComPtr<fdt::IFdtCommunication> GetCommunication() override {
    std::lock_guard lock(mutex_);
    return channel_;
  }
  bool SetState(DtmState state) override {
    std::lock_guard lock(mutex_);
    states_.push_back(state);
    return true;
  }
  // The states the DP-V1 access moved the DTM through, in order.
  std::vector<DtmState> States() {
    std::lock_guard lock(mutex_);
    return states_;
  }
  // The frame sets or releases the channel.
  void SetCommunication(com::ComPtr<fdt::IFdtCommunication> channel) {
    std::lock_guard lock(mutex_);
    channel_ = std::move(channel);
  }

 private:
  std::mutex mutex_;
  com::ComPtr<fdt::IFdtCommunication> channel_;
  std::vector<DtmState> states_;
};
