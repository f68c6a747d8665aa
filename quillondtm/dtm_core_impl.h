// CDTMCoreImpl: the core of QuillonDTM, the communication DTM of the Quillon PROFIBUS interface.
// The base library answers the FDT interfaces and calls the core back through its hooks; the core
// keeps the interface settings, offers the channel "Profibus Channel" to the device DTMs below it,
// runs their requests as jobs on its job handler and reaches the bus through the driver server.
//
// Threads: hooks on the frame's thread; jobs (and so the driver links) on the job handler's thread of
// their communication; each release of the communication on a thread of its own, joined before the
// core goes; the object's end, once the frame has let it go, on a thread of the library
// (dtmbase/closing_threads.h), so that no frame call waits for device or driver work. The settings are read
// on the job thread while the frame's thread may change them: every access holds the settings lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dtmbase/channel/channel.h"
#include "dtmbase/channel/channel_callback_base.h"
#include "dtmbase/dtm_base.h"
#include "dtmbase/persistence/string_object.h"
#include "dtmbase/state_machine.h"
#include "quillondtm/communication_session.h"
#include "quillondtm/driver/quillon_communication.h"
#include "quillondtm/driver/simple_quillon_driver.h"
#include "quillondtm/jobs/job_handler.h"
#include "quillondtm/quillon_description.h"

namespace quillon {

class CDTMCoreImpl : public CDTMBase,
                     public ISimpleQuillonDriver,
                     public CChannelCallbackBase,
                     public IStateObserver {
 public:
  CDTMCoreImpl();
  // Stops the threads still running (StopThreads), closes every link.
  ~CDTMCoreImpl() override;
  // Joins the release threads, cuts the channel off and stops the job handlers (their queued jobs run
  // first). Again, it does nothing.
  void StopThreads() noexcept override;
  // The object's last release: StopThreads, the links closed and the object destroyed on a thread of
  // the library, so the frame's thread goes on at once.
  bool EndOnOwnThread(std::function<void()> destroy) noexcept override;
  // Waits until every DTM of this library the frame let go has ended (dtmbase/closing_threads.h).
  static void WaitForEndedInstances();

  // --- Hooks (frame's thread; Callback_GetTag any thread)
  void Callback_SetLanguage(const std::u16string& language) override;
  bool Callback_VerifyDeviceType(CDeviceType& deviceType) override;
  void Callback_GetDtmInformation(CDTMInformationDocumentImpl& document) override;
  CLSID Callback_GetClassId() override;
  void Callback_GetLoggerConfiguration() override;
  void Callback_InitNew(CDeviceType& deviceType) override;
  std::u16string Callback_GetTag() override;
  bool Callback_SetCommunication() override;
  bool Callback_PrepareToReleaseCommunication(bool* completesLater) override;
  bool Callback_InvokeFunction(int functionId, const std::u16string& invokeId, std::u16string& reply,
                               bool* goesOn) override;
  void Callback_GetParameters(CDTMParameterDocumentImpl& document) override;
  bool Callback_SetParameters(CDTMParameterDocumentImpl& document) override;
  void Callback_GetItem(const std::u16string& name, com::Variant& value) override;
  bool Callback_SetItem(const std::u16string& name, const com::Variant& value) override;

  // --- Requests of a user-interface control: accepted, and nothing is done.
  HRESULT UIWriteRequest(const std::u16string& code, const std::u16string& request,
                         std::u16string* reply) override;
  HRESULT UIReadRequest(const std::u16string& code, const std::u16string& request,
                        std::u16string* reply) override;

  // --- Channel
  std::vector<com::ComPtr<fdt::IFdtChannel>> GetChannels() override;
  void OnSetChildrenAddresses(CChannel& channel, CDtmDeviceList& devices) override;
  // A child removed from the channel: the connections it let go of are closed on the job thread.
  void OnChildChanged(CChannel& channel, const std::u16string& child, bool added) override;

  // --- State reaction
  void OnStateChanged(DtmState left, DtmState entered, const std::u16string& detail) override;

  // --- ISimpleQuillonDriver (job handler's thread; the shutdown once the handler has stopped)
  bool Connect(const std::u16string& connection, const std::u16string& address) override;
  bool Disconnect(const std::u16string& connection) override;
  void Abort(const std::u16string& connection) override;
  bool Read(const std::u16string& connection, std::uint8_t index, std::uint8_t slot,
            std::u16string& data) override;
  bool Write(const std::u16string& connection, std::uint8_t index, std::uint8_t slot,
             const std::u16string& data) override;
  bool LiveList(const std::u16string& address, std::u16string& list) override;
  bool ReadAsync(const std::u16string& connection, std::uint8_t index, std::uint8_t slot, Done done) override;
  bool WriteAsync(const std::u16string& connection, std::uint8_t index, std::uint8_t slot,
                  const std::u16string& data, Done done) override;

  // --- Settings (repository entries; any thread)
  std::u16string ReadSetting(std::size_t row) const;
  // The registered text of a setting (restored by position with the data set).
  std::u16string RegisteredSetting(std::size_t row) const { return m_dtmVariables[row].GetValue(); }
  // The six texts of the server's connect and live list, read as one.
  ConnectionTexts ConnectionTextsFor(const std::u16string& address) const;

  // The job handler of the communication set last.
  CJobHandler& JobHandler() { return m_jobHandler.Current()->Jobs(); }
  std::size_t OpenLinkCount() const;
  // Waits for the release threads of the communication.
  void JoinShutdown();
  // Test switch: while set, the shutdown thread cannot be created, as when the system has no thread
  // left to give.
  static void FailShutdownThreadForTests(bool fail);

 private:
  // A release of one communication and how far it has come.
  struct Shutdown {
    std::thread thread;
    std::shared_ptr<CCommunicationSession> session;
    std::shared_ptr<std::atomic<bool>> signalling;  // its work is done; it tells the frame, or not
    std::shared_ptr<std::atomic<bool>> ended;
  };
  // The release's work, on its own thread or, without one, on the caller's: stops the job handler of
  // `session`, closes the links its connects opened and, while it is still the DTM's communication,
  // sets the state back; never raises.
  void ShutdownThread(CCommunicationSession& session) noexcept;
  // The end of a release on its thread: the frame hears that the release may go on, unless a newer
  // communication was set, or began to be set, since the release began (`setsBefore`, counted by
  // CommunicationsSet): the notice would be taken for that one.
  void EndShutdown(const std::shared_ptr<CCommunicationSession>& session, std::uint64_t setsBefore) noexcept;
  bool IsCommunicationState();
  // Disconnects and releases every link (the job handler has stopped).
  void CloseAllLinks();
  com::ComPtr<CQuillonCommunication> TakeLink(const std::u16string& connection);
  com::ComPtr<CQuillonCommunication> FindLink(const std::u16string& connection) const;
  void WriteSettingLocked(std::size_t row, const std::u16string& value);
  // The master's own address, when the setting holds a station address.
  std::optional<std::uint8_t> MasterAddress() const;
  // Every DTM known below the channel: those the frame announced, places below the line, or the
  // channel gave an address. Under m_childAddressesLock.
  std::vector<std::u16string> KnownChildren();
  // A request made while this thread writes a child's address: only that child's request for that
  // address is served (it is the write itself); every other entry is refused.
  void ServeNestedRequest(CDtmDeviceList& devices);

  // The job handlers, one per communication: the one set last and those whose release still runs.
  CCommunicationSessions m_jobHandler;
  mutable std::mutex m_linksLock;
  std::map<std::u16string, com::ComPtr<CQuillonCommunication>> m_links;  // by connection
  // Shared by every link this QuillonDTM makes; held too by the threads abandoned inside a call.
  const std::shared_ptr<CCallThread::Bound> m_abandonedCalls =
      std::make_shared<CCallThread::Bound>(CCallThread::kMaxAbandonedShared);
  CStringObject m_oDeviceTag;
  std::array<CStringObject, kSettingCount> m_dtmVariables;
  mutable std::recursive_mutex m_settingsLock;  // every access to the settings' repository entries
  com::ComPtr<CChannel> m_channel;
  // One SetChildrenAddresses at a time: two frame threads would each find an address free and both
  // give it.
  std::mutex m_childAddressesLock;
  // The children this channel gave an address, until the frame removes them: their addresses count
  // for the next request though the frame never announced them.
  std::set<std::u16string> m_addressedChildren;
  // The thread serving SetChildrenAddresses, and the child and address it is writing: the child's
  // own request for that address, made while it takes it, is the write itself and is consented to.
  std::atomic<std::thread::id> m_addressingThread;
  std::u16string m_writingChild;
  std::uint8_t m_writingAddress = 0;
  std::mutex m_shutdownLock;  // guards m_shutdowns
  std::vector<Shutdown> m_shutdowns;
};

}  // namespace quillon
