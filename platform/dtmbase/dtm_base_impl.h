// CDTMBaseImpl: the base part of one DTM instance, created by CDTMBase::Initialize and terminated at
// the end of the release. It owns the persistence, function and user-interface managers, knows the
// frame (system tag, events, container, dialog) and the parent channel, and sends the notifications.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "com/object.h"
#include "dtmbase/dtm_state.h"
#include "dtmbase/function_manager.h"
#include "dtmbase/persistence/persistence_host.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "dtmbase/ui_manager.h"
#include "fdt/communication.h"
#include "fdt/frame.h"

class CDTMBase;

class CDTMBaseImpl : private IPersistenceHost {
 public:
  // Creates the managers and starts the user-interface manager's thread.
  explicit CDTMBaseImpl(CDTMBase& owner);
  ~CDTMBaseImpl() override;
  CDTMBaseImpl(const CDTMBaseImpl&) = delete;
  CDTMBaseImpl& operator=(const CDTMBaseImpl&) = delete;

  // Stops the user-interface manager's thread; the managers stay until destruction.
  void Terminate();

  CPersistenceManager& GetPersistenceManager() { return persistence_; }
  CFunctionManagerImpl& GetFunctionManager() { return functions_; }
  CUIManager& GetUIManager() { return ui_; }

  // The frame, as IDtm::Environment hands it over.
  void SetEnvironment(const std::u16string& systemTag, com::ComPtr<fdt::IFdtContainer> container);
  std::u16string GetSystemTag() const;
  com::ComPtr<fdt::IFdtContainer> GetContainer() const;
  com::ComPtr<fdt::IDtmEvents> GetEvents() const;
  com::ComPtr<fdt::IFdtDialog> GetDialog() const;

  void SetCommunication(com::ComPtr<fdt::IFdtCommunication> channel);
  com::ComPtr<fdt::IFdtCommunication> GetCommunication() const;

  std::u16string GetLanguage() const;
  void SetLanguage(const std::u16string& language);

  // Notifications (see IDTMNotification); synchronous, never raise.
  void SignalFunctionChanged();
  void SignalPreparedToReleaseCommunication();
  void SignalPreparedToRelease();
  void SignalProgress(const std::u16string& title, short percent, bool show);
  void SignalError(const std::u16string& text);
  void SignalUploadFinished(const std::u16string& invokeId, bool success);
  void SignalDownloadFinished(const std::u16string& invokeId, bool success);
  // The frame's notices alone: the data-set state and the modified-in-device flag stay as they are.
  void TellUploadFinished(const std::u16string& invokeId, bool success);
  void TellDownloadFinished(const std::u16string& invokeId, bool success);
  void SignalFunctionFinished(const std::u16string& invokeId, bool success);
  void SignalSaveRequest() override;
  void SignalParameterChanged() override;

  // The frame's data-set lock (IFdtContainer); false without a container or when refused.
  bool LockDataSet() override;
  bool UnlockDataSet() override;

  // Status values; each acts only on a change and then sends a code-1 note to the controls.
  void SetDataSetState(std::uint32_t state);
  void SetIsModifiedInDevice(bool modified);
  void SetIsCommunicating(bool communicating);
  bool IsCommunicating() const;

  // Library notifications the core asked for (1: every state change reaches slot 19 with 1).
  void RegisterLibraryNotification(int notification, bool on);
  bool IsLibraryNotificationRegistered(int notification) const;

 private:
  // IPersistenceHost
  DtmState GetDtmState() override;
  bool VerifyDeviceType(CDeviceType& deviceType) override;
  void InitNew(CDeviceType& deviceType) override;
  void OnStateNotification(int code) override;
  void OnDataSetStateChanged(std::uint32_t state) override;
  void OnModifiedInDeviceChanged(bool modified) override;
  bool HasContainer() override;
  void LogError(const std::u16string& text) override;
  void LogWarning(const std::u16string& text) override;

  void Log(int level, const std::u16string& text);
  // Runs a frame call; a failure (an HRESULT or an exception) is logged with `failure`.
  template <class Call>
  bool CallFrame(const char16_t* failure, Call&& call);

  CDTMBase& owner_;
  mutable std::mutex mutex_;  // the frame, the channel, the language, the flags below
  std::u16string systemTag_;
  com::ComPtr<fdt::IFdtContainer> container_;
  com::ComPtr<fdt::IDtmEvents> events_;
  com::ComPtr<fdt::IFdtDialog> dialog_;
  com::ComPtr<fdt::IFdtCommunication> channel_;
  std::u16string language_;
  bool communicating_ = false;
  std::set<int> libraryNotifications_;

  CUIManager ui_;
  CFunctionManagerImpl functions_;
  CPersistenceManager persistence_;
};
