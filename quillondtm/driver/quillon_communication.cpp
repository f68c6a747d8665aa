#include "quillondtm/driver/quillon_communication.h"

#include <condition_variable>
#include <memory>
#include <optional>
#include <utility>

#include "com/registry.h"
#include "com/text.h"
#include "timing/clock.h"

namespace quillon {

com::ComPtr<CQuillonCommunication> CQuillonCommunication::Create(
    std::shared_ptr<CCallThread::Bound> abandoned) {
  return com::ComPtr<CQuillonCommunication>(new CQuillonCommunication(std::move(abandoned)));
}

std::chrono::milliseconds CQuillonCommunication::TimeLimit(const ConnectionTexts& texts) {
  constexpr std::chrono::milliseconds kDay = std::chrono::hours(24);
  const auto ms = com::ParseDecimalStrict(texts.connectTime, 1, kDay.count());
  return ms ? std::chrono::milliseconds(*ms) : kDefaultTimeLimit;
}

bool CQuillonCommunication::Call(const com::ComPtr<IQuillonDriverServer>& server, const ServerCall& call,
                                 CallResult& result) {
  if (!server) return false;
  std::chrono::milliseconds limit;
  {
    std::lock_guard lock(mutex_);
    limit = TimeLimit(texts_);
  }
  // Out again when the call returns, on whichever thread: an abandoned one reaches no more than this.
  struct Inside {
    std::shared_ptr<InCall> inCall;
    IQuillonDriverServer* server;
    ~Inside() {
      std::lock_guard lock(inCall->mutex);
      inCall->servers.erase(inCall->servers.find(server));
    }
  };
  {
    std::lock_guard lock(inCall_->mutex);
    inCall_->servers.insert(server.get());
  }
  const Inside inside{inCall_, server.get()};
  CCallThread::Call(
      [&] {
        try {
          call(*server, result);
        } catch (...) {
          result.flag = VARIANT_FALSE;
        }
      },
      timing::Now() + limit);
  return result.flag == VARIANT_TRUE;
}

void CQuillonCommunication::Dropped() {
  std::lock_guard lock(mutex_);
  server_.reset();
  lost_ = connected_;
}

namespace {

// Hands an outcome on once: from the operation or from its timeout, on whichever thread ends it, so
// that what the continuation holds never stays with an abandoned thread.
class Once {
 public:
  explicit Once(CQuillonCommunication::Done done) : done_(std::move(done)) {}
  void operator()(bool ok, const std::u16string& data) {
    CQuillonCommunication::Done done;
    {
      std::lock_guard lock(mutex_);
      done.swap(done_);
    }
    if (done) done(ok, data);
  }

 private:
  std::mutex mutex_;
  CQuillonCommunication::Done done_;
};

}  // namespace

void CQuillonCommunication::Submit(std::function<bool(std::u16string& data)> body, Done done) {
  auto once = std::make_shared<Once>(std::move(done));
  thread_.Post({[body = std::move(body), once] {
                  std::u16string data;
                  bool ok = false;
                  try {
                    ok = body(data);
                  } catch (const CCallThread::CallAbandoned&) {
                    throw;
                  } catch (...) {
                    ok = false;
                  }
                  (*once)(ok, data);
                },
                [this, once] {
                  Dropped();
                  (*once)(false, {});
                }});
}

bool CQuillonCommunication::Await(std::function<bool()> body) {
  struct Outcome {
    std::mutex mutex;
    std::condition_variable settled;
    std::optional<bool> ok;
  };
  auto outcome = std::make_shared<Outcome>();
  Submit([body = std::move(body)](std::u16string&) { return body(); },
         [outcome](bool ok, const std::u16string&) {
           std::lock_guard lock(outcome->mutex);
           outcome->ok = ok;
           outcome->settled.notify_all();
         });
  std::unique_lock lock(outcome->mutex);
  // No time limit here: the watch ends every call of the operation within its own.
  outcome->settled.wait(lock, [&] { return outcome->ok.has_value(); });
  return *outcome->ok;
}

bool CQuillonCommunication::Start(const ConnectionTexts& texts, const ServerCall& first, CallResult& result) {
  {
    std::lock_guard lock(mutex_);
    texts_ = texts;
    server_.reset();
    connected_ = lost_ = closed_ = false;
  }
  const auto server = com::CreateInstance<IQuillonDriverServer>(kDriverServerClassId);
  if (!server) return false;  // the server is not called
  {
    std::lock_guard lock(mutex_);
    server_ = server;
  }
  return Call(server, first, result);
}

CQuillonCommunication::ServerCall CQuillonCommunication::ConnectCall(const ConnectionTexts& texts) {
  return [t = texts](IQuillonDriverServer& s, CallResult& r) {
    s.connect(t.serialPort, t.address, t.interfaceName, t.masterAddress, t.slotTime, t.connectTime, &r.flag);
  };
}

bool CQuillonCommunication::Open(const ConnectionTexts& texts) {
  CallResult result;
  const bool ok = Start(texts, ConnectCall(texts), result);
  std::lock_guard lock(mutex_);
  connected_ = ok;
  return ok;
}

bool CQuillonCommunication::Connect(const ConnectionTexts& texts) {
  return Await([this, &texts] { return Open(texts); });
}

bool CQuillonCommunication::LiveList(const ConnectionTexts& texts, std::u16string& list) {
  list.clear();
  return Await([this, &texts, &list] {
    CallResult result;
    const bool ok = Start(
        texts,
        [t = texts](IQuillonDriverServer& s, CallResult& r) {
          s.liveList(t.serialPort, t.address, t.interfaceName, t.masterAddress, t.slotTime, t.connectTime,
                     &r.text, &r.flag);
        },
        result);
    list = std::move(result.text);
    return ok;
  });
}

com::ComPtr<IQuillonDriverServer> CQuillonCommunication::Current() {
  ConnectionTexts texts;
  {
    std::lock_guard lock(mutex_);
    if (aborted_) return {};  // the slave's connection is being let go
    if (server_ || !lost_) return server_;
    texts = texts_;
  }
  // The last call timed out: the same connection on a fresh server object. The link stays connected
  // and lost until a server answers this connect, so a reconnect that is refused or hangs in its
  // turn is tried again by the next operation.
  const auto server = com::CreateInstance<IQuillonDriverServer>(kDriverServerClassId);
  CallResult result;
  if (!server || !Call(server, ConnectCall(texts), result)) return {};
  std::lock_guard lock(mutex_);
  server_ = server;
  lost_ = false;
  return server_;
}

bool CQuillonCommunication::DisconnectHere(AbandonedCalls abandoned) {
  // A link whose server object a timeout dropped is not connected anew only to be disconnected, which
  // would hold a release up on a driver that hangs; the dropped object, while its call still runs,
  // holds the slave's connection and is disconnected where the caller asks for it.
  com::ComPtr<IQuillonDriverServer> server;
  {
    std::lock_guard lock(mutex_);
    if (std::exchange(closed_, true)) return false;
    server = server_;
  }
  std::vector<com::ComPtr<IQuillonDriverServer>> hung;
  if (abandoned == AbandonedCalls::Closed) {
    // Each is alive while listed: its call holds it until after taking it out.
    std::lock_guard lock(inCall_->mutex);
    for (IQuillonDriverServer* inside : inCall_->servers)
      if (inside != server.get() && (hung.empty() || hung.back().get() != inside)) hung.emplace_back(inside);
  }
  const auto disconnect = [this](const com::ComPtr<IQuillonDriverServer>& object) {
    CallResult result;
    return Call(
        object, [](IQuillonDriverServer& s, CallResult& r) { s.disconnect(&r.flag); }, result);
  };
  for (const auto& object : hung) disconnect(object);
  return server && disconnect(server);
}

bool CQuillonCommunication::Disconnect(AbandonedCalls abandoned) {
  const bool ok = Await([this, abandoned] { return DisconnectHere(abandoned); });
  ReleaseServer();
  return ok;
}

void CQuillonCommunication::Abort() {
  {
    std::lock_guard lock(mutex_);
    aborted_ = true;
  }
  thread_.Post({[this] {
                  DisconnectHere(AbandonedCalls::Closed);
                  ReleaseServer();
                },
                [this] { Dropped(); }});
}

std::u16string CQuillonCommunication::AccessError(const com::ComPtr<IQuillonDriverServer>& server) {
  CallResult result;
  // The question is the answer: the flag only says whether the server could be asked.
  Call(
      server,
      [](IQuillonDriverServer& s, CallResult& r) {
        if (SUCCEEDED(s.accessError(&r.text))) r.flag = VARIANT_TRUE;
      },
      result);
  return result.text;
}

bool CQuillonCommunication::ReadHere(std::uint8_t index, std::uint8_t slot, std::u16string& data) {
  const auto server = Current();
  CallResult result;
  const bool ok = Call(
      server,
      [index, slot](IQuillonDriverServer& s, CallResult& r) {
        s.read(std::uint16_t{index}, std::uint16_t{slot}, &r.text, &r.flag);
      },
      result);
  data = ok ? std::move(result.text) : AccessError(server);
  return ok;
}

bool CQuillonCommunication::WriteHere(std::uint8_t index, std::uint8_t slot, const std::u16string& data,
                                      std::u16string& error) {
  const auto server = Current();
  CallResult result;
  const bool ok = Call(
      server,
      // The data goes with the call: an abandoned call may outlive whoever asked for the write.
      [index, slot, data](IQuillonDriverServer& s, CallResult& r) {
        s.write(std::uint16_t{index}, std::uint16_t{slot}, data, &r.flag);
      },
      result);
  if (!ok) error = AccessError(server);
  return ok;
}

bool CQuillonCommunication::Read(std::uint8_t index, std::uint8_t slot, std::u16string& data) {
  data.clear();
  const bool ok = Await([this, index, slot, &data] { return ReadHere(index, slot, data); });
  if (!ok) data.clear();  // the synchronous read hands on data only
  return ok;
}

bool CQuillonCommunication::Write(std::uint8_t index, std::uint8_t slot, const std::u16string& data) {
  return Await([this, index, slot, &data] {
    std::u16string error;
    return WriteHere(index, slot, data, error);
  });
}

void CQuillonCommunication::ReadAsync(std::uint8_t index, std::uint8_t slot, Done done) {
  Submit([this, index, slot](std::u16string& data) { return ReadHere(index, slot, data); }, std::move(done));
}

void CQuillonCommunication::WriteAsync(std::uint8_t index, std::uint8_t slot, std::u16string data,
                                       Done done) {
  Submit([this, index, slot,
          data = std::move(data)](std::u16string& error) { return WriteHere(index, slot, data, error); },
         std::move(done));
}

void CQuillonCommunication::ReleaseServer() {
  com::ComPtr<IQuillonDriverServer> server;
  std::lock_guard lock(mutex_);
  server = std::move(server_);
  connected_ = lost_ = false;
}

bool CQuillonCommunication::HasServer() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(server_);
}

}  // namespace quillon
