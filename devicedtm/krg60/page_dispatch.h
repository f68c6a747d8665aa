// The code-to-page step of the KRG60 dispatchers: the core holds DeviceAccessLock and hands on the
// reply; RunReadPage / RunWritePage find the page of the command's code and run it on the side's
// page-access object. Defined with the pages, in pages/page_dispatch.cpp.
#pragma once

#include "devicedtm/krn40/shared/block_access.h"
#include "devicedtm/krn40/shared/command_request.h"
#include "devicedtm/krn40/shared/page_engine.h"

namespace krg60 {

using krn40::BlockAccess;
using krn40::PageReply;

struct PageCall {
  BlockAccess& access;        // reads and writes the device through its PA utilities
  const UIRequest& request;   // the command's own copy: code and its attributes
  const std::u16string& tag;  // the DTM's tag, the name failed writes are logged under
};

// Runs the page of call.request.m_nCode; answers false when no page serves the code. Single
// parameter accesses fail inside the page; anything else escapes to the worker's guard.
bool RunReadPage(const PageCall& call, PageReply& reply);
bool RunWritePage(const PageCall& call, PageReply& reply);

}  // namespace krg60
