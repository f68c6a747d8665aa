// CChannelCallbackBase: the decisions a channel leaves to its DTM. Every operation has a default;
// a DTM overrides what it decides itself.
#pragma once

#include <string>

#include "dtmbase/channel/device_list.h"

class CChannel;

class CChannelCallbackBase {
 public:
  virtual ~CChannelCallbackBase() = default;
  // The channel parameters of a protocol; empty: the channel describes its protocols itself.
  virtual std::u16string OnGetChannelParameters(CChannel& /*channel*/, const std::u16string& /*protocol*/) {
    return {};
  }
  virtual bool OnSetChannelParameters(CChannel& /*channel*/, const std::u16string& /*protocol*/,
                                      const std::u16string& /*parameters*/) {
    return true;
  }
  // A child was added (true) or removed (false).
  virtual void OnChildChanged(CChannel& /*channel*/, const std::u16string& /*child*/, bool /*added*/) {}
  virtual bool OnValidateChildChange(CChannel& /*channel*/, const std::u16string& /*child*/,
                                     bool /*adding*/) {
    return true;
  }
  // Serves each entry of the list; an entry not served carries its error afterwards.
  virtual void OnSetChildrenAddresses(CChannel& /*channel*/, CDtmDeviceList& /*devices*/) {}
};
