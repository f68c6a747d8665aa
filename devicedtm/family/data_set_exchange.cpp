#include "devicedtm/family/data_set_exchange.h"

#include <optional>
#include <vector>

#include "com/variant.h"
#include "devicedtm/family/data_set_changes.h"
#include "devicedtm/family/data_set_values.h"
#include "devicedtm/family/exported_variables.h"
#include "devicedtm/family/view_data_builder.h"

namespace {

std::optional<std::uint8_t> OwnAddress(const CMasterSlaveBusInfo& busInformation) {
  try {
    return busInformation.GetBusAddress();
  } catch (...) {
    return std::nullopt;  // none usable: any address the channel gives is a move
  }
}

}  // namespace

void SetDataSetDefaults(const DataSetView& dataSet, CPersistenceManager& persistence) {
  IRepository& repository = persistence.GetRepository();
  for (std::size_t row = 0; row < dataSet.table.size(); ++row) {
    dataSet.variables[row].SetValue(dataSet.table[row].defaultValue);
    persistence.Register(dataSet.variables[row]);
    repository.SetValue(dataSet.table[row].key, com::Variant::Bstr(dataSet.variables[row].GetValue()));
  }
}

void ExportDataSet(const family::DataSetChanges& changes, const CMasterSlaveBusInfo& busInformation,
                   CDTMParameterDocumentImpl& document) {
  const DataSetView& dataSet = changes.DataSet();
  std::vector<std::u16string> texts;
  CMasterSlaveBusInfo exported;
  {
    const auto hold = changes.Hold();
    texts = changes.Texts();
    exported.TakeFrom(busInformation);
  }
  document.PutBusInformation(exported);
  for (std::size_t row = 0; row < dataSet.table.size() && row < texts.size(); ++row)
    AddExportedVariable(document.GetDOM(), dataSet.table[row].name, texts[row]);
}

std::u16string ImportDataSet(const family::DataSetChanges& changes, CDTMParameterDocumentImpl& document,
                             CStringObject& tag, CMasterSlaveBusInfo& busInformation,
                             const AddressRequest& askAddress) {
  const DataSetView& dataSet = changes.DataSet();
  // Everything is read and checked before anything is applied, so a failed import changes nothing.
  OfferedValues offered;
  offered.reserve(dataSet.table.size());
  for (const auto& variable : dataSet.table)
    offered.push_back(ReadExportedVariable(document.GetDOM(), variable.name));
  CheckOfferedValues(dataSet, offered);  // refused values are named before a refused bus address
  // A document without a tag keeps the DTM's tag, as it keeps every variable it leaves out.
  const std::optional<std::u16string> newTag = document.FindTag();
  // A document without bus information leaves the bus address as it is; one with an address the
  // connect command could not use is refused, or every later command would fail.
  const bool hasBusInformation = static_cast<bool>(document.GetDOM().SelectSingleNode(u"//BusInformation"));
  CMasterSlaveBusInfo taken;
  AddressAnswer answer;
  bool ownAddress = false;  // the document's address is the DTM's already
  if (hasBusInformation) {
    document.TakeBusInformation(taken);
    const std::uint8_t address = taken.GetBusAddress();
    ownAddress = OwnAddress(busInformation) == address;
    // Asked before the data set is held: the channel reads its children's addresses meanwhile.
    if (askAddress && !ownAddress) answer = askAddress(address);
  }

  // Applied as one step with the data set, so a save or an upload's store finds all of it or none
  // (an upload may have stored meanwhile). The values are checked again; only a refused value can
  // fail it, and then nothing is applied. The bus information and the tag are taken as changes:
  // dirty until a save writes them.
  const auto hold = changes.Hold();
  changes.Change(offered, true);
  if (hasBusInformation && answer.kind != AddressAnswer::kRefused) {
    // An address the DTM holds already, or one its channel set, is the address it holds now: the
    // channel may have moved it since, and that move stands.
    if (ownAddress || answer.kind == AddressAnswer::kSetByChannel)
      if (const auto now = OwnAddress(busInformation)) taken.SetBusAddress(*now);
    busInformation.TakeFrom(taken);
  }
  if (newTag) tag.SetValue(*newTag);
  return answer.kind == AddressAnswer::kRefused ? answer.why : std::u16string();
}

std::u16string OfflineViewDocument(const DataSetView& dataSet, const std::vector<bool>& modified) {
  CViewDataBuilder builder;
  for (std::size_t row = 1; row < dataSet.table.size(); ++row)
    builder.AddControlData(dataSet.table[row].name, dataSet.variables[row].GetValue(), {}, true,
                           row < modified.size() && modified[row]);
  return builder.GetXML();
}
