/*
 * Keeps a control open on one DTM for as long as the object lives, and pairs a numbered request
 * with its reply. The constructor locks the data set and then registers the control; the
 * destructor undoes both in reverse order. Request sends through Send, then waits on the control
 * while it pumps the host.
 */
#include "frame/app/control_session.h"

#include "com/text.h"
#include "frame/host/frame_error.h"

namespace frame {

ControlSession::ControlSession(CFrameHost& host, DtmInstance& instance, bool echo)
    : host_(host),
      services_(instance.dtm.As<IDTMBaseServices>()),
      ui_(instance.dtm.As<IUIServices>()),
      control_(CConsoleControl::Create(host.GetConsole())) {
  if (!services_ || !ui_) throw FrameError(instance.Label() + " offers no user-interface services");
  control_->SetEcho(echo);
  // A refused lock does not end the session; locked_ records the outcome, and both unlock calls
  // depend on it.
  services_->LockDataSet(&locked_);
  VARIANT_BOOL registered = VARIANT_FALSE;
  if (FAILED(services_->RegisterActiveXControl(u"dtmframe", u"request", control_.get(), 0, &registered)) ||
      registered == VARIANT_FALSE) {
    // A constructor that throws gets no destructor call, so the lock has to be undone here.
    if (locked_ != VARIANT_FALSE) services_->UnlockDataSet(&locked_);
    throw FrameError(instance.Label() + " refused to register the control");
  }
}

ControlSession::~ControlSession() {
  services_->UnregisterActiveXControl(control_.get());
  if (locked_ != VARIANT_FALSE) services_->UnlockDataSet(&locked_);
}

HRESULT ControlSession::Send(bool write, const std::u16string& code,
                             const std::vector<std::u16string>& values) {
  const std::u16string document = BuildRequestDocument(values);
  std::u16string reply;
  return write ? ui_->RequestWrite(code, document, &reply) : ui_->RequestRead(code, document, &reply);
}

std::optional<UiReply> ControlSession::Request(bool write, int code,
                                               const std::vector<std::u16string>& values) {
  // Counted before sending, so a reply that arrives during Send is seen and older replies with the
  // same code are passed over.
  const std::size_t from = control_->ReplyCount();
  if (FAILED(Send(write, com::FormatDecimal(code), values))) return std::nullopt;
  // Reading page 3 waits for reply 300.
  const long expected = write ? 0 : code * 100L;
  // The predicate is true at once, so PumpUntil returns without waiting for a condition and
  // WaitForReply keeps control of the timeout.
  return control_->WaitForReply([&](const UiReply& reply) { return reply.code == expected; }, from,
                                host_.Options().timeout, [this] { host_.PumpUntil([] { return true; }); });
}

}  // namespace frame
