// The data set of the KHX70 core: defaults of a new instance, export and import through the FDT
// parameter document, the offline view (read 91) and the offline save (write 92).
#include "devicedtm/khx70/device_access_lock.h"
#include "devicedtm/khx70/device_description.h"
#include "devicedtm/khx70/dtm_core_impl.h"
#include "devicedtm/krn40/shared/data_set_exchange.h"
#include "dtmbase/function_manager.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/ui_manager.h"

namespace khx70 {

namespace {
constexpr long kOfflineViewReplyCode = 9100;
constexpr std::uint8_t kNewBusAddress = 0;
}  // namespace

void CDTMCoreImpl::Callback_InitNew(CDeviceType& /*deviceType*/) {
  CPersistenceManager& persistence = GetPersistenceManager();
  m_oTag.SetValue(std::u16string(kModelString));
  persistence.Register(m_oTag);
  m_busInfo.SetBusAddress(kNewBusAddress);
  persistence.Register(m_busInfo);
  SetDataSetDefaults({DataSetTable(), m_dtmVariables}, persistence);
  for (int id : {kOnlineParameterize, kOfflineParameterize})
    GetFunctionManager().RegisterFunction(
        std::make_unique<CFunctionActiveX>(id, kControlProgId, GetUIManager()));
  DeviceAccessLock();  // exists from the first new instance on
  m_stateText.Reset();
}

void CDTMCoreImpl::Callback_GetParameters(CDTMParameterDocumentImpl& document) {
  ExportDataSet({DataSetTable(), m_dtmVariables}, m_busInfo, document);
}

bool CDTMCoreImpl::Callback_SetParameters(CDTMParameterDocumentImpl& document) {
  ImportDataSet({DataSetTable(), m_dtmVariables}, document, m_oTag, m_busInfo,
                GetPersistenceManager().GetRepository());
  return true;
}

void CDTMCoreImpl::GetOfflineViewData() {
  GetUIManager().NotifyAll(kOfflineViewReplyCode, OfflineViewDocument({DataSetTable(), m_dtmVariables}));
}

void CDTMCoreImpl::StoreOfflineValues(const UIRequest& request) {
  // Attribute k is variable k, stored as the control sent it ("None" included).
  for (std::size_t k = 1; k <= kDeviceVariableCount; ++k) m_dtmVariables[k].SetValue(request.Value(k));
  GetPersistenceManager().NotifyModified();
}

}  // namespace khx70
