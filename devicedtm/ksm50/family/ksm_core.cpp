/*
 * Runs the pages and whole-set transfers of a KSM device on top of the common device DTM core. The
 * constructor builds one page set from the device's layout, and page reads and writes are answered
 * from that set through the PA utilities. Uploads and downloads hand the data set to the shared
 * KRN40 transfer routines while they hold the device's access lock.
 */
#include "devicedtm/ksm50/family/ksm_core.h"

#include "devicedtm/krn40/shared/description_documents.h"
#include "devicedtm/krn40/shared/whole_set_transfer.h"
#include "dtmbase/dtm_base_impl.h"

namespace ksm {

namespace {
constexpr int kLibraryNotification = 1;
}  // namespace

CKsmCore::CKsmCore(const KsmDevice& device)
    : CDeviceDtmCore(device.dtm), m_device(device), m_pages(pages::BuildPageSet(device.layout)) {
  // The destructor's single Unregister call ends this registration, so the tracker is not left
  // with a reference to a destroyed core.
  for (DtmState state : {DtmState::Configured, DtmState::CommunicationSet})
    GetStateTracker().Register(*this, state);
}

CKsmCore::~CKsmCore() {
  // The worker runs this core's pages and transfers: it stops before the page set goes.
  StopThreads();
  GetStateTracker().Unregister(*this);
}

void CKsmCore::OnStateChanged(DtmState left, DtmState entered, const std::u16string& /*detail*/) {
  // Only a step between these two states counts, in either direction. Leaving CommunicationSet for
  // some other state announces nothing here.
  const bool communicationChanged = (left == DtmState::Configured && entered == DtmState::CommunicationSet) ||
                                    (left == DtmState::CommunicationSet && entered == DtmState::Configured);
  if (communicationChanged) SignalFunctionChanged();
}

void CKsmCore::Callback_InitNew(CDeviceType& deviceType) {
  CDeviceDtmCore::Callback_InitNew(deviceType);
  GetBaseImpl().RegisterLibraryNotification(kLibraryNotification, true);
}

bool CKsmCore::RunReadPage(krn40::BlockAccess& access, const UIRequest& request, krn40::PageReply& reply) {
  return pages::RunReadPage(m_pages, access.PAUtilities(), request, reply);
}

bool CKsmCore::RunWritePage(krn40::BlockAccess& access, const UIRequest& request,
                            const std::u16string& /*tag*/) {
  return pages::RunWritePage(m_pages, access.PAUtilities(), request);
}

void CKsmCore::UploadAll(const std::u16string& invokeId) {
  std::lock_guard device(m_device.dtm.accessLock());
  // PVTypeTRD (row 0) never reaches the device; transfer row k is data-set row k + 1.
  krn40::UploadWholeSet({*this, PAUtilities(), Variables().subspan(1)}, m_device.transfer, invokeId,
                        m_device.uploadOrder);
}

void CKsmCore::DownloadAll(const std::u16string& invokeId) {
  {
    // The inner braces release the lock before the functions document is published, so other
    // instances need not wait for that step.
    std::lock_guard device(m_device.dtm.accessLock());
    krn40::DownloadWholeSet({*this, PAUtilities(), Variables().subspan(1)}, m_device.transfer, invokeId);
  }
  if (PAUtilities().IsConnected()) PublishFunctionsDocument(OnlineFunctionsDocument());
}

}  // namespace ksm
