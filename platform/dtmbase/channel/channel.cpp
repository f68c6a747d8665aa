/*
 * Forwards the requests made on a communication channel to the job handler, and questions about
 * parameters and children to the core's callbacks. Such a call goes through Attached, which holds
 * the channel's mutex shared, checks that the channel is still attached and runs the body through
 * GuardEntry. Detach and Attach take the same mutex exclusively, so the pointers cannot change
 * under a running request, and after Detach those calls return E_FAIL. The list of children has a
 * mutex of its own, because several requests may hold the shared lock at once.
 */
#include "dtmbase/channel/channel.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "dtmbase/channel/channel_callback_base.h"
#include "dtmbase/dtm_status.h"
#include "dtmbase/exception_guard.h"
#include "dtmbase/job_handler.h"
#include "xml/dom.h"

namespace {

void SetFlag(VARIANT_BOOL* flag, bool value) {
  if (flag) *flag = value ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace

com::ComPtr<CChannel> CChannel::Create(std::u16string channelId, CJobHandlerBase& jobs,
                                       CChannelCallbackBase& callbacks, IDTMStatus& status) {
  return com::ComPtr<CChannel>(new CChannel(std::move(channelId), jobs, callbacks, status));
}

// The job handler, callbacks and status are kept as plain pointers and not owned, so they must
// outlive the channel or Detach must run before they go.
CChannel::CChannel(std::u16string channelId, CJobHandlerBase& jobs, CChannelCallbackBase& callbacks,
                   IDTMStatus& status)
    : channelId_(std::move(channelId)), jobs_(&jobs), callbacks_(&callbacks), status_(&status) {}

// The order of the calls matters: GetChannelParameters asks the core in this order and lists the
// protocols in it. Duplicates are not filtered.
void CChannel::AddSupportedProtocol(const std::u16string& protocolId, const std::u16string& name) {
  std::unique_lock lock(mutex_);
  protocols_.emplace_back(protocolId, name);
}

// Waits for the requests in progress, so once it returns none of them still uses the three
// objects. It must not be called from inside a request on the same thread, as it would wait for
// the lock that request holds.
void CChannel::Detach() {
  std::unique_lock lock(mutex_);
  jobs_ = nullptr;
  callbacks_ = nullptr;
  status_ = nullptr;
}

void CChannel::Attach(CJobHandlerBase& jobs) {
  std::unique_lock lock(mutex_);
  // Only exchanges the handler of a channel that is still attached. After Detach the callbacks and
  // status are null too, so setting the handler alone would let requests through to null pointers.
  if (jobs_) jobs_ = &jobs;
}

namespace {
// The channels whose requests the calling thread is inside: a child the channel calls back may ask
// the same channel again on this thread (a child asked for its address takes it by asking), and the
// request it is inside already holds the channel attached.
thread_local std::vector<const CChannel*> tInside;
}  // namespace

// Common entry of the requests: body runs with the three pointers valid and fixed for its whole
// duration. Its HRESULT is passed on through GuardEntry.
template <class Body>
HRESULT CChannel::Attached(Body&& body) {
  // The test is per channel: a call from inside channel A to channel B still locks B, while a call
  // back into A does not lock again.
  const bool nested = std::find(tInside.begin(), tInside.end(), this) != tInside.end();
  std::shared_lock lock(mutex_, std::defer_lock);
  // Locking a shared mutex twice on one thread is undefined, and could hang if a Detach were
  // waiting between the two.
  if (!nested) lock.lock();
  // Read under the lock. Detach clears all three pointers together, so this one test also covers
  // callbacks_ and status_.
  if (!jobs_) return E_FAIL;
  // The destructor removes the entry even if an exception leaves the body. Nested calls end in
  // reverse order, so the last entry is this call's own. Declared after the lock, it is destroyed
  // before the lock is released.
  struct Inside {
    explicit Inside(const CChannel* channel) { tInside.push_back(channel); }
    ~Inside() { tInside.pop_back(); }
  } inside(this);
  return GuardEntry(status_, KRN_HERE, std::forward<Body>(body));
}

// Needs neither lock nor attachment: the id is set in the constructor and not changed here
// afterwards, so the path can be read after Detach too.
HRESULT CChannel::GetChannelPath(std::u16string* channelPath) {
  if (!channelPath) return E_POINTER;
  *channelPath = channelId_;
  return S_OK;
}

HRESULT CChannel::GetChannelParameters(std::u16string* parameters) {
  if (!parameters) return E_POINTER;
  // Cleared before the attachment check, so a detached channel leaves an empty text rather than
  // the caller's old one.
  parameters->clear();
  return Attached([&] {
    for (const auto& [id, name] : protocols_) {
      // The first protocol for which the core gives a non-empty text decides the whole answer, and
      // later ones are not asked. With two protocols and an answer only for the second, that
      // answer is returned; with none, the document below is built.
      std::u16string own = callbacks_->OnGetChannelParameters(*this, id);
      if (!own.empty()) {
        *parameters = std::move(own);
        return S_OK;
      }
    }
    // The channel describes itself: its path and the protocols it supports.
    xml::Document document;
    xml::Node root = document.CreateRoot(u"FDT", u"x-schema:FDTChannelParameterSchema.xml");
    xml::Node channel = root.AppendElement(u"ChannelParameters");
    channel.SetAttribute(u"channelPath", channelId_);
    for (const auto& [id, name] : protocols_) {
      xml::Node protocol = channel.AppendElement(u"fdt:BusCategory", u"x-schema:FDTDataTypesSchema.xml");
      protocol.SetAttribute(u"busCategory", id);
      protocol.SetAttribute(u"busCategoryName", name);
    }
    *parameters = document.Xml();
    return S_OK;
  });
}

HRESULT CChannel::ConnectRequest(fdt::IFdtCommunicationEvents* callback, const std::u16string& invokeId,
                                 const std::u16string& request, VARIANT_BOOL* accepted) {
  // Set before Attached, so the flag is false if the channel is detached or the handler throws.
  // S_OK means only that the handler was asked; whether it accepted is in the flag. The other
  // requests with a flag follow the same pattern.
  SetFlag(accepted, false);
  return Attached([&] {
    SetFlag(accepted,
            jobs_->ConnectRequest(com::ComPtr<fdt::IFdtCommunicationEvents>(callback), invokeId, request));
    return S_OK;
  });
}

HRESULT CChannel::DisconnectRequest(const std::u16string& invokeId, const std::u16string& request,
                                    VARIANT_BOOL* accepted) {
  SetFlag(accepted, false);
  return Attached([&] {
    SetFlag(accepted, jobs_->DisconnectRequest(invokeId, request));
    return S_OK;
  });
}

HRESULT CChannel::TransactionRequest(const std::u16string& invokeId, const std::u16string& request,
                                     VARIANT_BOOL* accepted) {
  SetFlag(accepted, false);
  return Attached([&] {
    SetFlag(accepted, jobs_->TransactionRequest(invokeId, request));
    return S_OK;
  });
}

// There is no flag here: the caller learns whether the channel was attached, but not whether the
// reference named a connection.
HRESULT CChannel::Abort(const std::u16string& communicationReference) {
  return Attached([&] {
    jobs_->AbortConnection(communicationReference);
    return S_OK;
  });
}

HRESULT CChannel::ScanRequest(fdt::IDtmScanEvents* events, const std::u16string& invokeId,
                              const std::u16string& request, VARIANT_BOOL* accepted) {
  SetFlag(accepted, false);
  return Attached([&] {
    SetFlag(accepted, jobs_->ScanRequest(com::ComPtr<fdt::IDtmScanEvents>(events), invokeId, request));
    return S_OK;
  });
}

HRESULT CChannel::CancelScan(const std::u16string& invokeId, VARIANT_BOOL* result) {
  SetFlag(result, false);
  return Attached([&] {
    SetFlag(result, jobs_->CancelScan(invokeId));
    return S_OK;
  });
}

HRESULT CChannel::ValidateChildChange(const std::u16string& childSystemTag, VARIANT_BOOL adding,
                                      VARIANT_BOOL* allowed) {
  SetFlag(allowed, false);
  return Attached([&] {
    // Any value other than VARIANT_TRUE counts as removing.
    SetFlag(allowed, callbacks_->OnValidateChildChange(*this, childSystemTag, adding == VARIANT_TRUE));
    return S_OK;
  });
}

// Returns a copy, so the caller can walk it without a lock while children come and go. It works on
// a detached channel as well.
std::vector<std::u16string> CChannel::Children() const {
  std::lock_guard lock(childrenMutex_);
  return {children_.begin(), children_.end()};
}

HRESULT CChannel::OnChildChanged(const std::u16string& childSystemTag, VARIANT_BOOL added) {
  return Attached([&] {
    {
      // The shared lock of Attached does not keep two notifications apart, so the change needs
      // this one. The block ends before the callback, which can therefore call Children() without
      // deadlock and sees the new list.
      std::lock_guard lock(childrenMutex_);
      if (added == VARIANT_TRUE)
        children_.insert(childSystemTag);
      else
        children_.erase(childSystemTag);
    }
    callbacks_->OnChildChanged(*this, childSystemTag, added == VARIANT_TRUE);
    return S_OK;
  });
}

HRESULT CChannel::SetChildrenAddresses(const std::u16string& deviceList, std::u16string* answer) {
  if (!answer) return E_POINTER;
  answer->clear();
  return Attached([&] {
    // Stands outside the inner try: if parsing throws, no list exists to return, and the exception
    // goes to GuardEntry with the answer still empty.
    CDtmDeviceList devices = CDtmDeviceList::Parse(deviceList);
    // A failure of the core is logged and not passed on, so the caller still gets S_OK and the
    // list, and reads the outcome from the entries.
    try {
      callbacks_->OnSetChildrenAddresses(*this, devices);
    } catch (...) {
      // The entries served so far keep their outcome; the rest stay as they were.
      LogCurrentException(SafeTag(status_), KRN_HERE);
    }
    *answer = devices.ToXml();
    return S_OK;
  });
}
