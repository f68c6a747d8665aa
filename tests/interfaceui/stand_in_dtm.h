// A stand-in of the JQX interface DTM as its control uses it: named items, the PROFIBUS channel and
// the list of DTMs linked below it. Every call is logged in order.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "com/object.h"
#include "dtmbase/services.h"
#include "fdt/channel.h"
#include "fdt/dtm.h"
#include "ui/dtmui/linked_dtm_list.h"

namespace interfaceui_test {

struct LinkedDtm {
  std::u16string tag, name, busInformation;
};

std::u16string BusInformation(const std::u16string& address);

// The master interface's five items as a configured DTM keeps them: COM5, NETWORK, address 2, slot
// time 3000 and connect time 30000.
std::map<std::u16string, std::u16string> MasterSettings();

// A DTM object with the given interfaces whose IDtm methods the controls never call.
template <class... More>
class StubDtm : public com::Object<fdt::IDtm, More...> {
 public:
  HRESULT Environment(const std::u16string&, fdt::IFdtContainer*, VARIANT_BOOL*) override {
    return E_NOTIMPL;
  }
  HRESULT InitNew(const std::u16string&, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT Config(const std::u16string&, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT SetLanguage(long, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT GetFunctions(const std::u16string&, std::u16string*) override { return E_NOTIMPL; }
  HRESULT InvokeFunctionRequest(const std::u16string&, const std::u16string&, VARIANT_BOOL*) override {
    return E_NOTIMPL;
  }
  HRESULT SetCommunication(fdt::IFdtCommunication*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT PrepareToReleaseCommunication(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT ReleaseCommunication(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT PrepareToRelease(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT PrepareToDelete(VARIANT_BOOL*) override { return E_NOTIMPL; }
};

class StandInDtm : public StubDtm<IDTMBaseServices, fdt::IDtmChannel, ILinkedDTMList> {
 public:
  std::vector<std::u16string> log;
  std::map<std::u16string, std::u16string> items;  // answered by GetItem as texts, kept by SetItem
  // GetItem of these names fails.
  std::set<std::u16string> failingItems;
  // The DTMs the frame holds below the channel; Refresh builds the list from them, and a written bus
  // information reaches the DTM of that entry, as the base library's list does.
  std::vector<LinkedDtm> tree;
  // The list as the last Refresh built it: an entry number names the DTM Refresh put there.
  std::vector<LinkedDtm> linked;
  bool offersChannel = true;
  std::u16string channelName = u"Profibus Channel";
  bool refusesBusInformation = false;
  // Set by SetBusInformation: the address the DTM then reports instead of the one written.
  std::u16string reportedAddress;
  // GetBusInformation fails for the entries with these tags.
  std::set<std::u16string> unreadableTags;
  // After a SetBusInformation, GetBusInformation fails.
  bool losesBusInformation = false;
  bool busInformationWritten = false;

  // IDTMBaseServices
  HRESULT GetItem(const std::u16string& name, com::Variant* value) override;
  HRESULT SetItem(const std::u16string& name, const com::Variant& value, VARIANT_BOOL* result) override;
  HRESULT LockDataSet(VARIANT_BOOL* granted) override;
  HRESULT UnlockDataSet(VARIANT_BOOL* result) override;
  HRESULT RegisterActiveXControl(const std::u16string& name, const std::u16string& invokeId,
                                 fdt::IDtmActiveXControl* control, long, VARIANT_BOOL* result) override;
  HRESULT UnregisterActiveXControl(fdt::IDtmActiveXControl* control) override;
  HRESULT CloseRequest(const std::u16string& invokeId) override;
  // IDtmChannel
  HRESULT GetChannels(std::vector<com::ComPtr<fdt::IFdtChannel>>* channels) override;
  // ILinkedDTMList
  HRESULT Refresh(const std::u16string& channelPath, const std::u16string& protocolId) override;
  HRESULT Clear() override { return S_OK; }
  HRESULT GetTag(long index, std::u16string* tag) override;
  HRESULT GetName(long index, std::u16string* name) override;
  HRESULT GetBusInformation(long index, std::u16string* busInformation) override;
  HRESULT SetBusInformation(long index, const std::u16string& busInformation) override;
  HRESULT GetCount(long* count) override;

 private:
  bool Valid(long index) const { return index >= 0 && index < static_cast<long>(linked.size()); }
};

// A DTM that offers none of the base library's interfaces.
using BareDtm = StubDtm<>;

}  // namespace interfaceui_test
