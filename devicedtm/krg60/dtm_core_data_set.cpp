// The data set of the KRG60 core: defaults of a new instance, export and import through the FDT
// parameter document, the offline view (read 91) and the offline save (write 92).
#include "devicedtm/krg60/device_access_lock.h"
#include "devicedtm/krg60/device_description.h"
#include "devicedtm/krg60/dtm_core_impl.h"
#include "devicedtm/krn40/shared/data_set_exchange.h"
#include "dtmbase/function_manager.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/ui_manager.h"

namespace krg60 {

namespace {
constexpr long kOfflineViewReplyCode = 9100;
constexpr std::uint8_t kNewBusAddress = 0;
}  // namespace

DataSetView CDTMCoreImpl::DataSet() {
  return {DataSetTable(), m_dtmVariables};
}

void CDTMCoreImpl::Callback_InitNew(CDeviceType& /*deviceType*/) {
  CPersistenceManager& persistence = GetPersistenceManager();
  // Registration order is the stored order: tag, bus information, then the table.
  m_oTag.SetValue(std::u16string(kModelString));
  persistence.Register(m_oTag);
  m_oBusInformation.SetBusAddress(kNewBusAddress);
  persistence.Register(m_oBusInformation);
  SetDataSetDefaults(DataSet(), persistence);
  for (int id : {kOnlineParameterize, kOfflineParameterize})
    GetFunctionManager().RegisterFunction(
        std::make_unique<CFunctionActiveX>(id, kControlProgId, GetUIManager()));
  DeviceAccessLock();  // exists from the first new instance on
  m_bstrStateText.Reset();
}

void CDTMCoreImpl::Callback_GetParameters(CDTMParameterDocumentImpl& document) {
  ExportDataSet(DataSet(), m_oBusInformation, document);
}

bool CDTMCoreImpl::Callback_SetParameters(CDTMParameterDocumentImpl& document) {
  ImportDataSet(DataSet(), document, m_oTag, m_oBusInformation, GetPersistenceManager().GetRepository());
  return true;
}

long CDTMCoreImpl::GetOfflineViewData() {
  GetUIManager().NotifyAll(kOfflineViewReplyCode, OfflineViewDocument(DataSet()));
  return 0;
}

long CDTMCoreImpl::StoreOfflineValues(const UIRequest& request) {
  // Attribute k carries data-set row k; PVTypeTRD (row 0) is not the control's to change.
  for (std::size_t k = 1; k <= kDeviceVariableCount; ++k) m_dtmVariables[k].SetValue(request.Value(k));
  GetPersistenceManager().NotifyModified();
  return 0;
}

}  // namespace krg60
