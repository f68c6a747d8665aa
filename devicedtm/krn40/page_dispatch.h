// What the KRN40 core gives its page handlers. The core's read and write dispatchers
// (CDTMCoreImpl::ReadBlock / WriteBlock) hold DeviceAccessLock, call RunReadPage / RunWritePage with
// the command's own request and the page-access object of their side, and then hand the reply to
// every registered control, also when no page serves the code: that reply is (0, "").
//
// RunReadPage and RunWritePage are defined with the pages, in pages/page_dispatch.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "devicedtm/family/command_request.h"
#include "devicedtm/family/page_engine.h"

namespace krn40 {

class BlockAccess;

struct PageCall {
  BlockAccess& access;        // reads and writes the device through its PA utilities
  const UIRequest& request;   // the command's own copy: code and Attribute1 .. Attribute20
  const std::u16string& tag;  // the DTM's tag, the name the handlers log under
};

// Runs the read (write) page of call.request.m_nCode. Answers false when no page serves the code.
// Errors of single parameter accesses stay inside the page; anything else escapes to the worker's
// guard, which logs it, and no reply is sent.
bool RunReadPage(const PageCall& call, PageReply& reply);
bool RunWritePage(const PageCall& call, PageReply& reply);

}  // namespace krn40
