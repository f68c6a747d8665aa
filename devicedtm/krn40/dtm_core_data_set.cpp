// The data set of the KRN40 core: defaults of a new instance, export and import through the FDT
// parameter document, the offline view (read 91) and the offline save (write 92).
#include "devicedtm/krn40/device_access_lock.h"
#include "devicedtm/krn40/device_description.h"
#include "devicedtm/krn40/dtm_core_impl.h"
#include "devicedtm/krn40/shared/data_set_exchange.h"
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
  m_oTag.SetValue(std::u16string(kModelString));
  persistence.Register(m_oTag);
  m_oBusInformation.SetBusAddress(kNewBusAddress);
  persistence.Register(m_oBusInformation);
  SetDataSetDefaults({DataSetTable(), m_dtmVariables}, persistence);
  for (int id : {kOnlineParameterize, kOfflineParameterize})
    GetFunctionManager().RegisterFunction(
        std::make_unique<CFunctionActiveX>(id, kControlProgId, GetUIManager()));
  DeviceAccessLock();  // exists from the first new instance on
  m_bstrStateText.Reset();
}

void CDTMCoreImpl::Callback_GetParameters(CDTMParameterDocumentImpl& document) {
  ExportDataSet({DataSetTable(), m_dtmVariables}, m_oBusInformation, document);
}

bool CDTMCoreImpl::Callback_SetParameters(CDTMParameterDocumentImpl& document) {
  ImportDataSet({DataSetTable(), m_dtmVariables}, document, m_oTag, m_oBusInformation,
                GetPersistenceManager().GetRepository());
  return true;
}

long CDTMCoreImpl::GetOfflineViewData() {
  GetUIManager().NotifyAll(kOfflineViewReplyCode, OfflineViewDocument({DataSetTable(), m_dtmVariables}));
  return 0;
}

long CDTMCoreImpl::StoreOfflineValues(const UIRequest& request) {
  for (std::size_t k = 1; k <= kOfflineSaveValues; ++k) m_dtmVariables[k].SetValue(request.Value(k));
  GetPersistenceManager().NotifyModified();
  return 0;
}

}  // namespace krn40
