// One communication of QuillonDTM, from the frame's SetCommunication to the end of the release that
// was started for it: its own job handler, the links its connects opened, and the DTM's state as its
// jobs see it. A release that ends late thus stops, closes and moves only what belongs to its own
// communication, never one the frame set after it.
//
// CCommunicationSessions keeps the DTM's communication (the one set last) and those whose release
// still runs.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "dtmbase/connection.h"
#include "dtmbase/dtm_base.h"
#include "dtmbase/notification.h"
#include "quillondtm/driver/simple_quillon_driver.h"
#include "quillondtm/jobs/job_handler.h"

namespace quillon {

class CCommunicationSession final : public IDTMStatus, public IDTMNotification, public ISimpleQuillonDriver {
 public:
  // `stateLock` serialises the jobs' state changes with the start of a newer communication.
  CCommunicationSession(CDTMBase& dtm, ISimpleQuillonDriver& driver, std::recursive_mutex& stateLock);
  ~CCommunicationSession() override;
  CCommunicationSession(const CCommunicationSession&) = delete;
  CCommunicationSession& operator=(const CCommunicationSession&) = delete;

  CJobHandler& Jobs() { return jobs_; }
  // A release was started for this communication: the next SetCommunication starts a new one.
  void BeginRelease();
  bool IsReleasing() const;
  // A newer communication was set; from now on the DTM's state is not this one's to change. Call with
  // the state lock held.
  void Supersede() { current_ = false; }
  // Whether this is the DTM's communication (a decision that holds while the state lock is held).
  bool IsCurrent() const;
  // The connections its connects opened and no disconnect closed: their links are its own.
  std::set<std::u16string> OpenedLinks() const;
  // Their links are closed.
  void ForgetLinks(const std::set<std::u16string>& connections);
  bool HasOpened(const std::u16string& connection) const;

  // --- IDTMStatus: the DTM's, except that a superseded communication moves no state.
  std::u16string GetTag() override { return dtm_.GetTag(); }
  DtmState GetState() override { return dtm_.GetState(); }
  com::ComPtr<fdt::IFdtCommunication> GetCommunication() override { return dtm_.GetCommunication(); }
  bool SetState(DtmState state) override;

  // --- IDTMNotification: the DTM's, except that a superseded communication tells the frame nothing
  // (its notes would fall between those of the newer one).
  void SignalProgress(const std::u16string& title, short percent, bool show) override;
  void SignalError(const std::u16string& text) override;
  void SignalUploadFinished(const std::u16string& invokeId, bool success) override;
  void SignalDownloadFinished(const std::u16string& invokeId, bool success) override;
  void SignalFunctionChanged() override;
  void SignalFunctionFinished(const std::u16string& invokeId, bool success) override;
  void SignalPreparedToReleaseCommunication() override;

  // --- ISimpleQuillonDriver: the DTM's links, keeping count of the ones this communication opened.
  bool Connect(const std::u16string& connection, const std::u16string& address) override;
  bool Disconnect(const std::u16string& connection) override;
  bool Read(const std::u16string& connection, std::uint8_t index, std::uint8_t slot,
            std::u16string& data) override {
    return driver_.Read(connection, index, slot, data);
  }
  bool Write(const std::u16string& connection, std::uint8_t index, std::uint8_t slot,
             const std::u16string& data) override {
    return driver_.Write(connection, index, slot, data);
  }
  bool ReadAsync(const std::u16string& connection, std::uint8_t index, std::uint8_t slot,
                 Done done) override {
    return driver_.ReadAsync(connection, index, slot, std::move(done));
  }
  bool WriteAsync(const std::u16string& connection, std::uint8_t index, std::uint8_t slot,
                  const std::u16string& data, Done done) override {
    return driver_.WriteAsync(connection, index, slot, data, std::move(done));
  }
  bool LiveList(const std::u16string& address, std::u16string& list) override {
    return driver_.LiveList(address, list);
  }
  // The link stays counted as this communication's: its release drops what is left of it.
  void Abort(const std::u16string& connection) override { driver_.Abort(connection); }

 private:
  CDTMBase& dtm_;
  ISimpleQuillonDriver& driver_;
  std::recursive_mutex& stateLock_;
  bool current_ = true;  // guarded by stateLock_
  mutable std::mutex mutex_;
  bool releasing_ = false;
  std::set<std::u16string> opened_;
  CJobHandler jobs_;  // last: stopped before the rest of the session goes
};

class CCommunicationSessions {
 public:
  CCommunicationSessions(CDTMBase& dtm, ISimpleQuillonDriver& driver);

  std::recursive_mutex& StateLock() { return stateLock_; }
  // The DTM's communication, the one set last (or the first, not started yet).
  std::shared_ptr<CCommunicationSession> Current() const;
  // The communication the frame sets: the current one while no release was started for it, else a
  // new one (the current one is superseded and kept until its release ends). Its handler runs.
  std::shared_ptr<CCommunicationSession> Start();
  // The release started for `session` has ended.
  void Ended(const std::shared_ptr<CCommunicationSession>& session);
  // Stops the handlers of every communication (their queued jobs run first).
  void StopAll();

  // The connections whose links are still in use: open in the DTM's communication, or opened by one
  // whose release has yet to close them. A link of no such connection belongs to a connection the
  // children aborted.
  class OpenConnections {
   public:
    explicit OpenConnections(const CCommunicationSessions& sessions) : sessions_(sessions) {}
    bool Find(const std::u16string& communicationReference) const;

   private:
    const CCommunicationSessions& sessions_;
  };
  OpenConnections GetConnectionList() const { return OpenConnections(*this); }

 private:
  std::vector<std::shared_ptr<CCommunicationSession>> All() const;

  CDTMBase& dtm_;
  ISimpleQuillonDriver& driver_;
  std::recursive_mutex stateLock_;
  mutable std::mutex mutex_;
  std::shared_ptr<CCommunicationSession> current_;
  std::vector<std::shared_ptr<CCommunicationSession>> releasing_;  // superseded, release still running
};

}  // namespace quillon
