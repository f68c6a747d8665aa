// The little of a DTM that the DP-V1 access asks for: its tag and the channel the frame set.
#pragma once

#include <mutex>
#include <string>

#include "dtmbase/dtm_status.h"

class CDTMStatusStub : public IDTMStatus {
 public:
  explicit CDTMStatusStub(com::ComPtr<fdt::IFdtCommunication> channel = {}) : channel_(std::move(channel)) {}

  std::u16string GetTag() override { return u"PT 101"; }
  DtmState GetState() override { return DtmState::CommunicationSet; }
  com::ComPtr<fdt::IFdtCommunication> GetCommunication() override {
    std::lock_guard lock(mutex_);
    return channel_;
  }
  // The frame sets or releases the channel.
  void SetCommunication(com::ComPtr<fdt::IFdtCommunication> channel) {
    std::lock_guard lock(mutex_);
    channel_ = std::move(channel);
  }

 private:
  std::mutex mutex_;
  com::ComPtr<fdt::IFdtCommunication> channel_;
};
