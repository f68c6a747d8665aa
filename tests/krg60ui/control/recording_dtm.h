// A recording stand-in of KRG60PDTM as its control sees it: the data-set lock, the registration
// and the requests, each logged in order. Answers are sent by the test through the control, except
// the answer of the online-state read (90), which goes as the DTM sends it: at once, with the state
// the test last told the control (none before that). Page reads that name themselves wait, in order,
// for the test's answer, which carries their id back; while the stand-in tells it is offline it
// drops them, as a DTM without a worker does.
#pragma once

#include <string>
#include <vector>

#include "com/object.h"
#include "com/text.h"
#include "dtmbase/request_id.h"
#include "dtmbase/services.h"
#include "fdt/dtm.h"
#include "interfaceui/stand_in_dtm.h"

namespace krg60ui_test {

struct Request {
  std::u16string kind;  // "read" or "write"
  std::u16string code;
  std::u16string document;
};

class RecordingDtm : public interfaceui_test::StubDtm<IDTMBaseServices, IUIServices> {
 public:
  bool grantsLock = true;
  bool failsRequests = false;
  std::vector<std::u16string> log;  // lock, register and unregister calls
  std::vector<Request> requests;
  fdt::IDtmActiveXControl* registered = nullptr;   // the control registered last
  std::vector<fdt::IDtmActiveXControl*> controls;  // every registered control, in order
  std::u16string stateNote;                        // what read 90 answers; empty: no answer
  struct PageRead {
    long answer;
    std::u16string id;
  };
  std::vector<PageRead> pageReads;  // taken and not yet answered, oldest first
  // Offline, yet the page reads are taken: a DTM releasing its communication still answers them.
  bool takesReadsOffline = false;

  HRESULT GetItem(const std::u16string&, com::Variant*) override { return E_NOTIMPL; }
  HRESULT SetItem(const std::u16string&, const com::Variant&, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT LockDataSet(VARIANT_BOOL* granted) override {
    log.push_back(u"LockDataSet");
    *granted = grantsLock ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT UnlockDataSet(VARIANT_BOOL*) override {
    log.push_back(u"UnlockDataSet");
    return S_OK;
  }
  HRESULT RegisterActiveXControl(const std::u16string& name, const std::u16string& invokeId,
                                 fdt::IDtmActiveXControl* control, long reserved,
                                 VARIANT_BOOL* result) override {
    log.push_back(u"Register " + name + u" " + invokeId + u" " + (reserved ? u"1" : u"0"));
    registered = control;
    controls.push_back(control);
    *result = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT UnregisterActiveXControl(fdt::IDtmActiveXControl* control) override {
    log.push_back(control == registered ? u"Unregister" : u"Unregister unknown");
    if (control == registered) registered = nullptr;
    std::erase(controls, control);
    return S_OK;
  }
  HRESULT CloseRequest(const std::u16string&) override { return E_NOTIMPL; }
  HRESULT RequestWrite(const std::u16string& code, const std::u16string& request, std::u16string*) override {
    if (failsRequests) return E_FAIL;
    requests.push_back({u"write", code, request});
    return S_OK;
  }
  HRESULT RequestRead(const std::u16string& code, const std::u16string& request, std::u16string*) override {
    if (failsRequests) return E_FAIL;
    requests.push_back({u"read", code, request});
    const std::u16string id = RequestIdOf(request);
    if (!id.empty() && (takesReadsOffline || stateNote != u"<DTMInfo state='OffLine' />"))
      pageReads.push_back({static_cast<long>(com::ParseDecimalLenient(code)) * 100, id});
    if (code == u"90" && !stateNote.empty())
      for (fdt::IDtmActiveXControl* each : controls)
        if (const auto control = com::QueryInterface<IUpdateUI>(each)) control->UpdateUI(0, stateNote);
    return S_OK;
  }
};

}  // namespace krg60ui_test
