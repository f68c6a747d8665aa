// request, upload and download: the work on one device DTM placed online.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "com/text.h"
#include "frame/app/command_support.h"
#include "frame/app/commands.h"
#include "frame/app/control_session.h"
#include "frame/app/dtm_log_echo.h"
#include "frame/app/online_work.h"
#include "frame/host/console_control.h"
#include "frame/host/frame_error.h"

namespace frame {
namespace {

std::string FormatMilliseconds(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", ms);
  return text;
}

constexpr long kStatusNote = 1;  // a reply that tells progress, not an answer

// What a download cut short left on its device: how many of its writes the device took, from the
// access `from` of the device's log on.
std::string WrittenBeforeCut(const std::vector<sim::AccessRecord>& accesses, std::size_t from,
                             const std::string& label) {
  const auto written =
      std::count_if(accesses.begin() + static_cast<std::ptrdiff_t>(std::min(from, accesses.size())),
                    accesses.end(), [](const sim::AccessRecord& access) {
                      return access.kind == sim::AccessKind::Write && access.status == sim::BusStatus::Ok;
                    });
  if (written == 0) return "; no value reached the device";
  return "; " + std::to_string(written) + (written == 1 ? " value" : " values") +
         " reached the device before the download was cut: the device and the data set of " + label +
         " now differ (a download makes them equal again)";
}

struct HResultMeaning {
  HRESULT hr;
  const char* words;
};
constexpr HResultMeaning kMeanings[] = {
    {E_INVALIDARG, "invalid argument"},
    {E_POINTER, "no value for a required attribute"},
    {E_NOTIMPL, "not implemented"},
    {E_NOINTERFACE, "not offered"},
    {E_ABORT, "aborted"},
    {E_FAIL, "the DTM could not do it"},
    {E_UNEXPECTED, "not in a state to take it"},
    {E_OUTOFMEMORY, "out of memory"},
};

// "invalid argument (0x80070057)"
std::string Meaning(HRESULT hr) {
  for (const HResultMeaning& row : kMeanings)
    if (row.hr == hr) return std::string(row.words) + " (" + HResultText(hr) + ")";
  return HResultText(hr);
}

// Whether `reply` is the one that ends the request: the worker's reply (for the online state the
// empty one after the state), or the offline data set.
bool EndsRequest(bool write, long code, const UiReply& reply) {
  if (reply.code == kStatusNote) return false;
  return write || code != kReadOnlineState || reply.text.empty();
}

bool IsOnlineState(const UiReply& reply) {
  return reply.code == 0 && reply.text.starts_with(u"<DTMInfo");
}

// Once the reply that ends a request has come, the DTM may still send what its command queued: a read
// of the online state queued behind it closes with an empty reply once all before it ran. The
// replies that come until then are shown, the state read's own are not.
void ShowUntilQueuedWorkRan(ControlSession& session, CFrameHost& host) {
  CConsoleControl& control = session.Control();
  const std::size_t shown = control.StopEcho();
  if (FAILED(session.Send(false, com::FormatDecimal(kReadOnlineState), {}))) return;
  const auto pump = [&host] { host.PumpUntil([] { return true; }); };
  const auto indexOf = [&control](std::size_t from, const std::function<bool(const UiReply&)>& wanted) {
    const std::vector<UiReply> replies = control.Replies();
    std::size_t k = from;
    while (k < replies.size() && !wanted(replies[k])) ++k;
    return k;
  };
  const auto closing = [](const UiReply& reply) { return reply.code == 0 && reply.text.empty(); };
  // Without an answer in time, every reply that came is shown.
  std::size_t state = SIZE_MAX, end = SIZE_MAX;
  if (control.WaitForReply(IsOnlineState, shown, host.Options().timeout, pump)) {
    state = indexOf(shown, IsOnlineState);
    control.WaitForReply(closing, state + 1, host.Options().timeout, pump);
    end = indexOf(state + 1, closing);
  }
  const std::vector<UiReply> replies = control.Replies();
  for (std::size_t k = shown; k < std::min(end, replies.size()); ++k)
    if (k != state) control.Print(replies[k]);
}

// 0 when the DTM took the request; 1 when it refused it or a read found no page that answers it.
int SendRequest(CommandContext& context, OnlineWork& work, bool online, bool write, const std::string& code,
                const std::vector<std::u16string>& values) {
  CFrameHost& host = work.Host();
  ControlSession session(host, work.Instance(), true);
  const HRESULT hr = session.Send(write, com::FromUtf8(code), values);
  if (FAILED(hr)) {
    context.console.Error("dtmframe: refused: " + Meaning(hr));
    return kExitFailure;
  }
  const long number = com::ParseDecimalLenient(com::FromUtf8(code));
  if (write && number == kWriteOfflineSave) return kExitSuccess;  // stored at once; no reply follows
  const auto pump = [&host] { host.PumpUntil([] { return true; }); };
  const auto last =
      session.Control().WaitForReply([&](const UiReply& reply) { return EndsRequest(write, number, reply); },
                                     0, host.Options().timeout, pump);
  if (!last) {
    context.console.Error("dtmframe: no reply reached the control within " +
                          std::to_string(host.Options().timeout.count()) + " ms");
    return write ? kExitSuccess : kExitFailure;  // a write the DTM took may answer nothing
  }
  ShowUntilQueuedWorkRan(session, host);
  if (!write && number != kReadOnlineState && number != kReadOfflineView && last->text.empty()) {
    context.console.Error(
        online ? "dtmframe: no page of " + work.Instance().Label() + " answers read code " + code
               : "dtmframe: no page answered read code " + code + ": the device is offline");
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

int RunTransfer(CommandContext& context, const std::string& target, bool upload) {
  PrepareRegistry(context);
  DtmLogEcho logged(context.console);
  OnlineWork work(context, target);
  sim::CSimulatedBus& bus = work.Host().Bus();
  const auto address = static_cast<std::uint8_t>(work.Instance().entry.busAddress);
  const std::size_t accessesBefore = bus.AccessLog(address).size();
  const auto busBefore = bus.SegmentTime();
  const auto start = std::chrono::steady_clock::now();
  bool ok = false;
  try {
    ok = upload ? work.Host().Upload(work.Instance()) : work.Host().Download(work.Instance());
  } catch (const TransferNotEnded& cut) {
    if (upload) throw;
    const std::string label = work.Instance().Label();
    work.Host().ReleaseAll();  // its DTM makes no access after this: the count below is final
    throw FrameError(cut.what() + WrittenBeforeCut(bus.AccessLog(address), accessesBefore, label));
  }
  const std::chrono::duration<double, std::milli> total = std::chrono::steady_clock::now() - start;
  context.console.Line(std::string(upload ? "upload" : "download") + " of " + work.Instance().Label() +
                       (ok ? " succeeded" : " failed"));
  if (context.options.paSegment) {
    const std::chrono::duration<double, std::milli> bus = work.Host().Bus().SegmentTime() - busBefore;
    context.console.Line("PA segment: bus time " + FormatMilliseconds(bus.count()) + " ms, total time " +
                         FormatMilliseconds(total.count()) + " ms");
  }
  work.Finish(ok && logged.Count() == 0);
  return ok && logged.Count() == 0 ? kExitSuccess : kExitFailure;
}

int RunRequest(CommandContext& context, const std::string& target, bool write, const std::string& code,
               const std::vector<std::string>& attributes) {
  PrepareRegistry(context);
  DtmLogEcho logged(context.console);
  OnlineWork work(context, target, ProjectUse::MayOnlyRead);
  const bool online = work.WaitForConnect();
  std::vector<std::u16string> values;
  for (const std::string& attribute : attributes) values.push_back(com::FromUtf8(attribute));
  context.console.Line(std::string(write ? "write " : "read ") + code + ": " +
                       Narrow(BuildRequestDocument(values)));
  const bool succeeded = SendRequest(context, work, online, write, code, values) == kExitSuccess;
  work.Finish(succeeded && logged.Count() == 0);
  return succeeded && logged.Count() == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace frame
