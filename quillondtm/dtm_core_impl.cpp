// QuillonDTM's core: construction and release, the hooks that describe the DTM and prepare a new
// instance (settings, functions, state observation, channel).
#include "quillondtm/dtm_core_impl.h"

#include "com/module.h"
#include "dtmbase/closing_threads.h"
#include "dtmbase/documents/information_document.h"
#include "dtmbase/function_manager.h"
#include "dtmbase/language_support.h"
#include "dtmbase/logger.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/user_dialog.h"

namespace quillon {

CDTMCoreImpl::CDTMCoreImpl() : m_jobHandler(*this, *this) {}

CDTMCoreImpl::~CDTMCoreImpl() {
  StopThreads();
  CloseAllLinks();
  GetStateTracker().Unregister(*this);
}

void CDTMCoreImpl::StopThreads() noexcept {
  std::vector<Shutdown> shutdowns;
  {
    std::lock_guard lock(m_shutdownLock);
    shutdowns.swap(m_shutdowns);
  }
  for (Shutdown& shutdown : shutdowns) {
    if (!shutdown.thread.joinable()) continue;
    // Reached from within a release's own notice: that thread only has its return left.
    if (shutdown.thread.get_id() == std::this_thread::get_id())
      shutdown.thread.detach();
    else
      shutdown.thread.join();
  }
  // The channel is cut off first, so that no device DTM below queues a job the handler then refuses.
  if (m_channel) m_channel->Detach();
  m_jobHandler.StopAll();
}

bool CDTMCoreImpl::EndOnOwnThread(std::function<void()> destroy) noexcept {
  // Cut off at once: a frame or child that still holds the channel reaches nothing from now on.
  if (m_channel) m_channel->Detach();
  return dtmbase::StartClosingThread([this, destroy = std::move(destroy)] {
    StopThreads();
    CloseAllLinks();  // a link held up by a hung driver call waits here, within the call's limit
    destroy();
  });
}

void CDTMCoreImpl::WaitForEndedInstances() {
  dtmbase::WaitForClosingThreads();
}

void CDTMCoreImpl::JoinShutdown() {
  std::vector<Shutdown> finished;
  {
    std::lock_guard lock(m_shutdownLock);
    for (auto it = m_shutdowns.begin(); it != m_shutdowns.end();) {
      if (it->thread.get_id() == std::this_thread::get_id()) {
        ++it;
        continue;
      }
      finished.push_back(std::move(*it));
      it = m_shutdowns.erase(it);
    }
  }
  for (Shutdown& shutdown : finished)
    if (shutdown.thread.joinable()) shutdown.thread.join();
}

void CDTMCoreImpl::Callback_SetLanguage(const std::u16string& language) {
  CLanguageSupportImpl& languages = CLanguageSupportImpl::Instance();
  if (languages.CurrentLanguage() != language)
    languages.SetLanguageFromString(LocalizationDocument(), language, false);
}

bool CDTMCoreImpl::Callback_VerifyDeviceType(CDeviceType& deviceType) {
  return deviceType.GetVerInfo_Name() == kModelName;
}

void CDTMCoreImpl::Callback_GetDtmInformation(CDTMInformationDocumentImpl& document) {
  document.LoadTemplate(InformationTemplate());
  document.SetFdtVersion(1, 2, 0, 0);
  document.SetVersionInformation(u"Quillon DTM", u"Korlen", u"1.00", u"2025-07-21");
  CDeviceType deviceType;
  if (document.DeviceTypeCount() < 1 || !document.GetDeviceType(0, deviceType)) return;
  deviceType.SetVersionInfo(std::u16string(kModelName), u"Korlen", u"1.00", u"2025-07-21");
  deviceType.AddBusCategory(std::u16string(kBusCategory), std::u16string(kBusCategoryName),
                            CDeviceType::kSupported);
}

CLSID CDTMCoreImpl::Callback_GetClassId() {
  return kClassId;
}

void CDTMCoreImpl::Callback_GetLoggerConfiguration() {
  // The library's own directory: any address inside this module finds it.
  const std::string directory = com::ModuleDirectoryOf(reinterpret_cast<const void*>(&InformationTemplate));
  CLogger::Instance().Configure(LoggerConfigurationFor(directory));
}

void CDTMCoreImpl::Callback_InitNew(CDeviceType& /*deviceType*/) {
  CPersistenceManager& persistence = GetPersistenceManager();
  m_oDeviceTag.SetValue(std::u16string(kDefaultTag));
  persistence.Register(m_oDeviceTag);
  {
    std::lock_guard lock(m_settingsLock);
    for (std::size_t row = 0; row < kSettingCount; ++row) {
      m_dtmVariables[row].SetValue(std::u16string(kSettings[row].defaultValue));
      persistence.GetRepository().SetValue(std::u16string(kSettings[row].key),
                                           com::Variant::Bstr(m_dtmVariables[row].GetValue()));
    }
  }
  // Registered outside the settings' lock: an export takes that lock under the data set's hold.
  for (CStringObject& variable : m_dtmVariables) persistence.Register(variable);

  CFunctionManagerImpl& functions = GetFunctionManager();
  functions.RegisterFunction(std::make_unique<CFunctionBase>(1, u"FunctionName1"));
  functions.RegisterFunction(std::make_unique<CFunctionActiveX>(2, std::u16string(kControlProgId),
                                                                GetUIManager(), u"fdtOfflineParameterize",
                                                                [this] { return !IsCommunicationState(); }));

  GetStateTracker().Register(*this, DtmState::Configured);
  GetStateTracker().Register(*this, DtmState::CommunicationSet);

  if (!m_channel) {
    m_channel = CChannel::Create(std::u16string(kChannelId), m_jobHandler.Current()->Jobs(), *this, *this);
    m_channel->AddSupportedProtocol(std::u16string(kBusCategory), std::u16string(kBusCategoryName));
  }
}

std::u16string CDTMCoreImpl::Callback_GetTag() {
  return m_oDeviceTag.GetValue();
}

bool CDTMCoreImpl::IsCommunicationState() {
  const DtmState state = GetState();
  return state == DtmState::CommunicationSet || state == DtmState::GoingOnline || state == DtmState::Online ||
         state == DtmState::GoingOffline;
}

bool CDTMCoreImpl::Callback_InvokeFunction(int functionId, const std::u16string& /*invokeId*/,
                                           std::u16string& /*reply*/, bool* /*goesOn*/) {
  if (functionId == 1 && !IsCommunicationState())
    CUserDialog(*this).ShowDialog(CUserDialog::kExclamation, u"DTM", u"Quillon90 DTM");
  return true;
}

std::vector<com::ComPtr<fdt::IFdtChannel>> CDTMCoreImpl::GetChannels() {
  if (!m_channel) return {};
  return {com::ComPtr<fdt::IFdtChannel>(m_channel.get())};
}

}  // namespace quillon
