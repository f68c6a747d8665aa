// The data set of the KRN40 core: defaults of a new instance, export and import through the FDT
// parameter document, the offline view (read 91) and the offline save (write 92).
#include <optional>
#include <vector>

#include "com/errors.h"
#include "com/text.h"
#include "devicedtm/krn40/device_access_lock.h"
#include "devicedtm/krn40/device_description.h"
#include "devicedtm/krn40/dtm_core_impl.h"
#include "devicedtm/krn40/shared/exported_variables.h"
#include "devicedtm/krn40/shared/view_data_builder.h"
#include "dtmbase/documents/parameter_document.h"
#include "dtmbase/function_manager.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/ui_manager.h"

namespace krn40 {

namespace {
constexpr long kOfflineViewReplyCode = 9100;
constexpr std::uint8_t kNewBusAddress = 0;
}  // namespace

void CDTMCoreImpl::Callback_InitNew(CDeviceType& /*deviceType*/) {
  CPersistenceManager& persistence = GetPersistenceManager();
  IRepository& repository = persistence.GetRepository();
  m_oTag.SetValue(std::u16string(kModelString));
  persistence.Register(m_oTag);
  m_oBusInformation.SetBusAddress(kNewBusAddress);
  persistence.Register(m_oBusInformation);
  const auto& table = DataSetTable();
  for (std::size_t row = 0; row < table.size(); ++row) {
    m_dtmVariables[row].SetValue(table[row].defaultValue);
    persistence.Register(m_dtmVariables[row]);
    repository.SetValue(table[row].key, com::Variant::Bstr(m_dtmVariables[row].GetValue()));
  }
  for (int id : {kOnlineParameterize, kOfflineParameterize})
    GetFunctionManager().RegisterFunction(
        std::make_unique<CFunctionActiveX>(id, kControlProgId, GetUIManager()));
  DeviceAccessLock();  // exists from the first new instance on
  m_bstrStateText.Reset();
}

void CDTMCoreImpl::Callback_GetParameters(CDTMParameterDocumentImpl& document) {
  document.PutBusInformation(m_oBusInformation);
  const auto& table = DataSetTable();
  for (std::size_t row = 0; row < table.size(); ++row)
    AddExportedVariable(document.GetDOM(), table[row].name, m_dtmVariables[row].GetValue());
}

bool CDTMCoreImpl::Callback_SetParameters(CDTMParameterDocumentImpl& document) {
  // Everything is read and checked before anything is applied, so a failed import changes nothing.
  const auto& table = DataSetTable();
  std::vector<std::optional<std::u16string>> values;
  values.reserve(table.size());
  for (const auto& variable : table) values.push_back(ReadExportedVariable(document.GetDOM(), variable.name));
  const std::u16string tag = document.GetTag();
  CMasterSlaveBusInfo busInformation;
  document.TakeBusInformation(busInformation);
  // An address the connect command could not use would leave every later command failing.
  busInformation.GetBusAddress();

  // The one step that parses comes first, so nothing is half applied should it fail.
  m_oBusInformation.Parse(busInformation.SaveToString());
  m_oTag.SetValue(tag);
  IRepository& repository = GetPersistenceManager().GetRepository();
  for (std::size_t row = 0; row < table.size(); ++row) {
    if (!values[row]) continue;
    m_dtmVariables[row].SetValue(*values[row]);
    repository.SetValue(table[row].key, com::Variant::Bstr(*values[row]));
  }
  return true;
}

long CDTMCoreImpl::GetOfflineViewData() {
  CViewDataBuilder builder;
  const auto& table = DataSetTable();
  for (std::size_t row = 1; row < table.size(); ++row)
    builder.AddControlData(table[row].name, m_dtmVariables[row].GetValue(), {}, true, false);
  GetUIManager().NotifyAll(kOfflineViewReplyCode, builder.GetXML());
  return 0;
}

long CDTMCoreImpl::StoreOfflineValues(const UIRequest& request) {
  for (std::size_t k = 1; k <= kOfflineSaveValues; ++k) m_dtmVariables[k].SetValue(request.Value(k));
  GetPersistenceManager().NotifyModified();
  return 0;
}

}  // namespace krn40
