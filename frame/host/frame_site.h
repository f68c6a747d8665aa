// The frame's side of FDT as one object handed to every DTM with IDtm Environment: the events a DTM
// raises (IDtmEvents), the data-set lock and save requests (IFdtContainer) and user dialogs
// (IFdtDialog). DTMs call it from any of their threads, so everything it keeps is under one lock, and
// a waiter on the frame's thread is woken on every change. A DTM also finds here the DTMs of the
// project by system tag and where each is placed (IFdtTopology).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "com/object.h"
#include "fdt/channel_services.h"
#include "fdt/dtm.h"
#include "fdt/frame.h"
#include "fdt/topology_nodes.h"
#include "frame/host/console.h"

namespace frame {

class CFrameSite
    : public com::Object<fdt::IDtmEvents, fdt::IFdtContainer, fdt::IFdtDialog, fdt::IFdtTopology> {
 public:
  using DtmResolver = std::function<com::ComPtr<fdt::IDtm>(const std::u16string& systemTag)>;
  // The DTM the DTM `systemTag` is placed below (`below` false) or those placed below it (true);
  // nullopt for an unknown tag.
  using NodesResolver = std::function<std::optional<std::vector<fdt::TopologyNode>>(
      const std::u16string& systemTag, bool below)>;
  static com::ComPtr<CFrameSite> Create(Console& console);

  // How IFdtTopology finds a DTM of the project; none set: every tag is unknown.
  void SetResolver(DtmResolver resolver);
  // How IFdtTopology finds where a DTM is placed; none set: every tag is unknown.
  void SetNodesResolver(NodesResolver resolver);
  // How messages name a DTM: its system tag is mapped to a readable label ("DTM1 KRN40").
  void SetLabel(const std::u16string& systemTag, const std::string& label);
  // The answer document every user dialog gets; empty: the dialog's default.
  void SetDialogAnswer(std::u16string answer);
  // Whether function changes and parameter changes are printed (they are frequent).
  void SetVerbose(bool verbose);
  // Whether a DTM's save request is noted as it comes (on by default); a frame that keeps no project
  // says once at the end instead.
  void SetSaveRequestNotes(bool notes);

  // --- What the frame waits for and reads back (frame thread).
  // Called right before the frame asks for a release: only a notice that comes from now on answers
  // it, never the one an earlier release of the same DTM left.
  void AwaitPreparedToReleaseCommunication(const std::u16string& systemTag);
  void AwaitPreparedToRelease(const std::u16string& systemTag);
  // Whether the DTM told the notice since the frame last asked.
  bool IsPreparedToReleaseCommunication(const std::u16string& systemTag) const;
  bool IsPreparedToRelease(const std::u16string& systemTag) const;
  // The success flag of a finished upload, download or function, by invoke id.
  std::optional<bool> TransferResult(const std::u16string& invokeId) const;
  std::optional<bool> FunctionResult(const std::u16string& invokeId) const;
  std::vector<std::pair<std::u16string, std::u16string>> Errors() const;  // (system tag, text)
  std::vector<std::u16string> SaveRequests() const;                       // system tags, in order
  std::vector<std::u16string> Dialogs() const;                            // the documents shown
  bool IsLocked(const std::u16string& systemTag) const;
  // The release events in arrival order: "OnPreparedToReleaseCommunication DTM1", "OnPreparedToRelease DTM1".
  std::vector<std::string> ReleaseEvents() const;
  // Forgets what a released instance left (a new one may take its system tag).
  void Forget(const std::u16string& systemTag);
  // Waits until something changes or `timeout` passes.
  void WaitForChange(std::chrono::milliseconds timeout) const;

  // --- IDtmEvents
  HRESULT OnFunctionChanged(const std::u16string& systemTag) override;
  HRESULT OnPreparedToReleaseCommunication(const std::u16string& systemTag) override;
  HRESULT OnPreparedToRelease(const std::u16string& systemTag) override;
  HRESULT OnInvokedFunctionFinished(const std::u16string& invokeId, VARIANT_BOOL success) override;
  HRESULT OnProgress(const std::u16string& systemTag, const std::u16string& title, short percent,
                     VARIANT_BOOL show) override;
  HRESULT OnErrorMessage(const std::u16string& systemTag, const std::u16string& errorMessage) override;
  HRESULT OnUploadFinished(const std::u16string& invokeId, VARIANT_BOOL success) override;
  HRESULT OnDownloadFinished(const std::u16string& invokeId, VARIANT_BOOL success) override;
  HRESULT OnParameterChanged(const std::u16string& systemTag, const std::u16string& parameters) override;
  // --- IFdtContainer: one holder of a data set at a time; every save request is accepted and kept.
  HRESULT LockDataSet(const std::u16string& systemTag, VARIANT_BOOL* granted) override;
  HRESULT UnlockDataSet(const std::u16string& systemTag, VARIANT_BOOL* result) override;
  HRESULT SaveRequest(const std::u16string& systemTag, VARIANT_BOOL* accepted) override;
  // --- IFdtDialog: prints the message and answers with the set answer at once.
  HRESULT UserDialog(const std::u16string& systemTag, const std::u16string& userMessage,
                     std::u16string* answer) override;
  // --- IFdtTopology
  HRESULT GetDtmForSystemTag(const std::u16string& systemTag, fdt::IDtm** dtm) override;
  HRESULT GetParentNodes(const std::u16string& systemTag, std::u16string* nodes) override;
  HRESULT GetChildNodes(const std::u16string& systemTag, std::u16string* nodes) override;

 private:
  explicit CFrameSite(Console& console) : console_(console) {}
  std::string Label(const std::u16string& systemTag) const;  // under mutex_
  void Changed();                                            // under mutex_
  HRESULT TransferFinished(const char* kind, const std::u16string& invokeId, VARIANT_BOOL success);
  HRESULT Nodes(const std::u16string& systemTag, bool below, std::u16string* nodes);
  HRESULT ReleasePrepared(std::set<std::u16string>& prepared, const char* event,
                          const std::u16string& systemTag);

  Console& console_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::u16string, std::string> labels_;
  DtmResolver resolver_;
  NodesResolver nodesResolver_;
  std::u16string dialogAnswer_;
  bool verbose_ = false;
  bool saveRequestNotes_ = true;
  std::set<std::u16string> preparedCommunication_, prepared_, locked_;
  std::map<std::u16string, bool> transfers_, functions_;
  std::vector<std::pair<std::u16string, std::u16string>> errors_;
  std::vector<std::u16string> saveRequests_, dialogs_;
  std::vector<std::string> releaseEvents_;
};

// The readable lines of an FDT user message: its title and message texts; the whole document when it
// cannot be read as XML.
std::vector<std::string> UserMessageLines(const std::u16string& userMessage);

}  // namespace frame
