// CDTMBase: the DTM part of the base library that every DTM core derives from. It answers the FDT
// entries that CDTMCore forwards, runs the state machine, calls the core back through the hooks of
// IDTMBaseCallback, and hands the core its managers and notifications.
//
// Every entry (a method starting with '_') runs inside the guard: whatever escapes is logged and
// answered with a failing HRESULT, and out results start as FALSE / empty. An entry that the state
// does not accept fails before any hook runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/stream.h"
#include "com/variant.h"
#include "dtmbase/apartment.h"
#include "dtmbase/callback.h"
#include "dtmbase/documents/parameter_document.h"
#include "dtmbase/dtm_status.h"
#include "dtmbase/notification.h"
#include "dtmbase/state_machine.h"
#include "fdt/channel.h"
#include "fdt/frame.h"

class CDTMBaseImpl;
class CPersistenceManager;
class CFunctionManagerImpl;
class CUIManager;

class CDTMBase : public IDTMBaseCallback,
                 public IDTMStatus,
                 public IDTMNotification,
                 public IContainerServices,
                 private IParameterDocumentSource {
 public:
  CDTMBase();
  ~CDTMBase() override;
  CDTMBase(const CDTMBase&) = delete;
  CDTMBase& operator=(const CDTMBase&) = delete;

  // Once, right after construction: keeps a reference to the object's controlling IUnknown, takes the
  // apartment of the calling thread for the decoupled release, calls slot 7, creates the base part,
  // then sets the language (the library's current one or "1033") through slot 1. False when a step
  // before the base part exists fails; a failing slot 1 is logged and still succeeds.
  // `module` is any address inside the DTM's module (its logger and language support are per module).
  bool Initialize(const void* module, com::IUnknown* controllingUnknown);

  // The entries the COM objects forward to, named as the base library names them: an underscore and a
  // capital, a name reserved to the implementation that it does not use.
  // NOLINTBEGIN(bugprone-reserved-identifier)
  // --- IPersistStreamInit
  HRESULT _PersistInitNew();
  HRESULT _Load(com::IStream* stream);
  HRESULT _Save(com::IStream* stream, bool clearDirty);
  HRESULT _IsDirty();
  HRESULT _GetSizeMax(std::uint64_t* size);
  HRESULT _GetClassID(CLSID* classId);
  // --- IDtm
  HRESULT _Environment(const std::u16string& systemTag, fdt::IFdtContainer* container, VARIANT_BOOL* result);
  HRESULT _InitNew(const std::u16string& deviceType, VARIANT_BOOL* result);
  HRESULT _Config(const std::u16string& userInformation, VARIANT_BOOL* result);
  HRESULT _SetLanguage(long languageId, VARIANT_BOOL* result);
  HRESULT _GetFunctions(const std::u16string& operationState, std::u16string* functions);
  HRESULT _InvokeFunctionRequest(const std::u16string& invokeId, const std::u16string& functionCall,
                                 VARIANT_BOOL* result);
  HRESULT _SetCommunication(fdt::IFdtCommunication* communication, VARIANT_BOOL* result);
  HRESULT _PrepareToReleaseCommunication(VARIANT_BOOL* result);
  HRESULT _ReleaseCommunication(VARIANT_BOOL* result);
  HRESULT _PrepareToRelease(VARIANT_BOOL* result);
  HRESULT _PrepareToDelete(VARIANT_BOOL* result);
  // --- IDtmInformation, IDtmParameter, IDtmActiveXInformation
  HRESULT _GetInformation(const std::u16string& selection, std::u16string* information);
  HRESULT _GetParameters(const std::u16string& parameterPath, std::u16string* parameters);
  HRESULT _SetParameters(const std::u16string& parameterPath, const std::u16string& parameters,
                         VARIANT_BOOL* result);
  HRESULT _GetActiveXGuid(const std::u16string& functionCall, std::u16string* classId);
  HRESULT _GetActiveXProgId(const std::u16string& functionCall, std::u16string* progId);
  // --- IDTMBaseServices
  HRESULT _GetItem(const std::u16string& name, com::Variant* value);
  HRESULT _SetItem(const std::u16string& name, const com::Variant& value, VARIANT_BOOL* result);
  HRESULT _LockDataSet(VARIANT_BOOL* granted);
  HRESULT _UnlockDataSet(VARIANT_BOOL* result);
  HRESULT _RegisterActiveXControl(const std::u16string& name, const std::u16string& invokeId,
                                  fdt::IDtmActiveXControl* control, long reserved, VARIANT_BOOL* result);
  HRESULT _UnregisterActiveXControl(fdt::IDtmActiveXControl* control);
  HRESULT _CloseRequest(const std::u16string& invokeId);
  // --- IFdtEvents: the frame took or gave back the data set; a child's parameters changed.
  HRESULT _OnLockDataSet();
  HRESULT _OnUnlockDataSet();
  HRESULT _OnChildParameterChanged(const std::u16string& systemTag);
  // NOLINTEND(bugprone-reserved-identifier)

  // --- Entries of the core that CDTMCore forwards unchanged; a core overrides what it serves.
  virtual HRESULT UIWriteRequest(const std::u16string& code, const std::u16string& request,
                                 std::u16string* reply);
  virtual HRESULT UIReadRequest(const std::u16string& code, const std::u16string& request,
                                std::u16string* reply);
  virtual HRESULT RequestDownloadAll(const std::u16string& invokeId, const std::u16string& parameterPath,
                                     VARIANT_BOOL* result);
  virtual HRESULT RequestUploadAll(const std::u16string& invokeId, const std::u16string& parameterPath,
                                   VARIANT_BOOL* result);

  // The apartment of the thread that created the DTM, the frame's.
  const CApartment& GetApartment() const { return apartment_; }

  // Stops and joins every thread of the core that calls into it (on one of those threads, lets it
  // go instead: it only has its return left). The object's last release calls it before any
  // destructor begins; calling it again does nothing. Never raises.
  virtual void StopThreads() noexcept {}
  // The object's last release, on the frame's thread: a core whose threads may still wait on device
  // or driver work takes the object's end over (true). It ends those threads on a thread of its own
  // and calls `destroy` there afterwards, so the frame's thread never waits for them. By default
  // (false) the threads are stopped at once (StopThreads).
  virtual bool EndOnOwnThread(std::function<void()> destroy) noexcept {
    (void)destroy;
    return false;
  }

  // The channels of a communication DTM, which the frame reaches through IDtmChannel; a DTM without
  // channels offers no IDtmChannel.
  virtual std::vector<com::ComPtr<fdt::IFdtChannel>> GetChannels() { return {}; }

  // --- The base part and its managers. Each raises CBaseException 528 once the base part is
  // terminated (or before it exists). A manager handed out before the termination stays valid until
  // the DTM is destroyed, so a thread of the DTM that holds one may finish with it.
  CDTMBaseImpl& GetBaseImpl();
  CPersistenceManager& GetPersistenceManager();
  CFunctionManagerImpl& GetFunctionManager();
  CUIManager& GetUIManager();
  bool IsTerminated() const;
  CStateTracker& GetStateTracker() { return tracker_; }

  // --- State
  DtmState GetState() override;
  // Moves to `state`. Without force only the steps of the online road are taken (CommunicationSet ->
  // GoingOnline -> Online -> GoingOffline -> CommunicationSet, GoingOnline -> CommunicationSet);
  // answers whether the state is `state` afterwards. Observers hear of every change, in order and
  // with no lock of the state held, as the call's last act (or, while another thread tells them of
  // an earlier change, from that thread right after).
  bool SetState(DtmState state) override { return SetState(state, false, {}); }
  bool SetState(DtmState state, bool force, const std::u16string& detail);
  // Moves to `state` only from one of the states `from`, checked and moved as one step, so that a
  // frame's call changing the state meanwhile is never undone; answers whether it moved.
  bool SetStateFrom(std::initializer_list<DtmState> from, DtmState state, const std::u16string& detail);
  // The same moves, whose observers are told only by TellStateChanges: a caller that decides under
  // a lock of its own tells them after letting it go, since an observer may call the frame and the
  // frame may call in again from another thread.
  bool ChangeState(DtmState state, bool force, const std::u16string& detail);
  bool ChangeStateFrom(std::initializer_list<DtmState> from, DtmState state, const std::u16string& detail);
  // Tells the observers of every change not told yet, in order; call holding no lock.
  void TellStateChanges() noexcept;
  // How often the frame has set the communication, counted as its call begins, before any observer
  // hears of the new state: a release that ends late sees a set still under way and does not tell
  // the frame it is prepared (the frame no longer waits for that).
  std::uint64_t CommunicationsSet() const { return communicationsSet_; }
  // Raises CBaseException 525 naming the condition and the state when the state forbids it.
  void VerifyCondition(DtmEntry condition);

  // --- IDTMStatus: the tag (slot 9, any thread) and the channel.
  std::u16string GetTag() override;
  com::ComPtr<fdt::IFdtCommunication> GetCommunication() override;
  std::u16string GetLanguage() const;

  // --- IDTMNotification (no effect once the base part is terminated)
  void SignalProgress(const std::u16string& title, short percent, bool show) override;
  void SignalError(const std::u16string& text) override;
  void SignalUploadFinished(const std::u16string& invokeId, bool success) override;
  void SignalDownloadFinished(const std::u16string& invokeId, bool success) override;
  // Only the frame's finished notice, for a core whose transfer set the data-set state and the
  // modified-in-device flag with its store, under the data set's hold: a frame that saves on hearing
  // it then finds the state that store left, never allDataLoaded beside a value still marked.
  void TellUploadFinished(const std::u16string& invokeId, bool success);
  void TellDownloadFinished(const std::u16string& invokeId, bool success);
  void SignalFunctionChanged() override;
  void SignalFunctionFinished(const std::u16string& invokeId, bool success) override;
  void SignalPreparedToReleaseCommunication() override;

  // --- Status setters: act only on a change, then send a code-1 note to the controls.
  void SetDataSetState(std::uint32_t state);
  void SetIsModifiedInDevice(bool modified);
  void SetIsCommunicating(bool communicating);

  // --- IContainerServices
  std::u16string GetSystemTag() override;
  com::ComPtr<fdt::IFdtContainer> GetFdtContainer() override;
  com::ComPtr<fdt::IDtmEvents> GetDtmEvents() override;
  com::ComPtr<fdt::IFdtDialog> GetFdtDialog() override;

  // Logs with this instance's tag.
  void Log(int level, const std::u16string& text, const std::u16string& detail = {});

 private:
  friend class CDTMBaseImpl;
  // IParameterDocumentSource
  std::uint32_t GetDataSetState() override;
  bool IsDataSetDirty() override;
  CDeviceType GetDeviceType() override;
  std::vector<std::u16string> GetChannelIds() override;
  void GetParameters(CDTMParameterDocumentImpl& document) override;

  std::shared_ptr<CDTMBaseImpl> Impl() const;  // empty once terminated
  // The body of every FDT entry: guard, out result reset, base part required, state check.
  template <class Body>
  HRESULT Entry(DtmEntry entry, VARIANT_BOOL* result, Body&& body);
  void AsynchronousReleaseDTM();
  void TerminateBasePart();

  mutable std::mutex implMutex_;
  std::shared_ptr<CDTMBaseImpl> impl_;
  std::shared_ptr<CDTMBaseImpl> terminated_;  // the base part once terminated, kept to the end
  std::atomic<DtmState> state_{DtmState::Up};
  std::atomic<std::uint64_t> communicationsSet_{0};
  std::recursive_mutex stateMutex_;  // serialises state changes
  // The changes observers have yet to hear of, queued in the order made; one thread tells at a time.
  struct StateChange {
    DtmState left;
    DtmState entered;
    std::u16string detail;
  };
  std::mutex changesMutex_;
  std::deque<StateChange> untold_;
  bool telling_ = false;
  CStateTracker tracker_;
  com::ComPtr<com::IUnknown> self_;  // the controlling IUnknown, from Initialize to the release
  CApartment apartment_ = CApartment::Current();
  // Kept per instance; filled under the data set's hold, as a frame may ask from two threads at once.
  std::unique_ptr<CDTMParameterDocumentImpl> parameterDocument_;
};
