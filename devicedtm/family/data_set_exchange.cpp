#include "devicedtm/family/data_set_exchange.h"

#include <optional>

#include "com/variant.h"
#include "devicedtm/family/data_set_changes.h"
#include "devicedtm/family/data_set_values.h"
#include "devicedtm/family/exported_variables.h"
#include "devicedtm/family/view_data_builder.h"

void SetDataSetDefaults(const DataSetView& dataSet, CPersistenceManager& persistence) {
  IRepository& repository = persistence.GetRepository();
  for (std::size_t row = 0; row < dataSet.table.size(); ++row) {
    dataSet.variables[row].SetValue(dataSet.table[row].defaultValue);
    persistence.Register(dataSet.variables[row]);
    repository.SetValue(dataSet.table[row].key, com::Variant::Bstr(dataSet.variables[row].GetValue()));
  }
}

void ExportDataSet(const DataSetView& dataSet, const CMasterSlaveBusInfo& busInformation,
                   CDTMParameterDocumentImpl& document) {
  document.PutBusInformation(busInformation);
  for (std::size_t row = 0; row < dataSet.table.size(); ++row)
    AddExportedVariable(document.GetDOM(), dataSet.table[row].name, dataSet.variables[row].GetValue());
}

void ImportDataSet(const family::DataSetChanges& changes, CDTMParameterDocumentImpl& document,
                   CStringObject& tag, CMasterSlaveBusInfo& busInformation) {
  const DataSetView& dataSet = changes.DataSet();
  // Everything is read and checked before anything is applied, so a failed import changes nothing.
  OfferedValues offered;
  offered.reserve(dataSet.table.size());
  for (const auto& variable : dataSet.table)
    offered.push_back(ReadExportedVariable(document.GetDOM(), variable.name));
  CheckOfferedValues(dataSet, offered);  // refused values are named before a refused bus address
  const std::u16string newTag = document.GetTag();
  // A document without bus information leaves the bus address as it is; one with an address the
  // connect command could not use is refused, or every later command would fail.
  std::optional<std::u16string> newBusInformation;
  if (document.GetDOM().SelectSingleNode(u"//BusInformation")) {
    CMasterSlaveBusInfo taken;
    document.TakeBusInformation(taken);
    taken.GetBusAddress();
    newBusInformation = taken.SaveToString();
  }

  // The values are checked again and stored as one step with the data set (an upload may have
  // stored meanwhile); only a refused value can fail it, and then nothing is applied. What follows
  // takes texts already parsed once.
  changes.Change(offered, true);
  if (newBusInformation) busInformation.Parse(*newBusInformation);
  tag.SetValue(newTag);
}

std::u16string OfflineViewDocument(const DataSetView& dataSet, const std::vector<bool>& modified) {
  CViewDataBuilder builder;
  for (std::size_t row = 1; row < dataSet.table.size(); ++row)
    builder.AddControlData(dataSet.table[row].name, dataSet.variables[row].GetValue(), {}, true,
                           row < modified.size() && modified[row]);
  return builder.GetXML();
}
