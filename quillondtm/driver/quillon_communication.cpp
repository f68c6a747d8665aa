#include "quillondtm/driver/quillon_communication.h"

#include <memory>

#include "com/registry.h"
#include "com/text.h"
#include "timing/clock.h"

namespace quillon {

com::ComPtr<CQuillonCommunication> CQuillonCommunication::Create() {
  return com::ComPtr<CQuillonCommunication>(new CQuillonCommunication());
}

std::chrono::milliseconds CQuillonCommunication::TimeLimit(const ConnectionTexts& texts) {
  const auto ms = com::ParseDecimalStrict(texts.connectTime, 1, 24 * 3600 * 1000);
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
  // Shared with the call: an abandoned call still writes its answer.
  auto shared = std::make_shared<CallResult>();
  const bool ended = thread_.Run(
      [shared, held = com::ComPtr<IQuillonDriverServer>(server), call] {
        try {
          call(*held, *shared);
        } catch (...) {
          shared->flag = VARIANT_FALSE;
        }
      },
      timing::Now() + limit);
  if (!ended) {
    // The server does not answer: the call keeps its own reference; this link lets the object go.
    std::lock_guard own(mutex_);
    if (server_ == server) {
      server_.reset();
      lost_ = connected_;
    }
    return false;
  }
  result = std::move(*shared);
  return result.flag == VARIANT_TRUE;
}

bool CQuillonCommunication::Start(const ConnectionTexts& texts, const ServerCall& first, CallResult& result) {
  {
    std::lock_guard lock(mutex_);
    texts_ = texts;
    server_.reset();
    connected_ = lost_ = false;
  }
  const auto server = com::CreateInstance<IQuillonDriverServer>(kDriverServerClassId);
  if (!server) return false;  // the server is not called
  {
    std::lock_guard lock(mutex_);
    server_ = server;
  }
  return Call(server, first, result);
}

bool CQuillonCommunication::Open(const ConnectionTexts& texts) {
  CallResult result;
  const bool ok = Start(
      texts,
      [t = texts](IQuillonDriverServer& s, CallResult& r) {
        s.connect(t.serialPort, t.address, t.interfaceName, t.masterAddress, t.slotTime, t.connectTime,
                  &r.flag);
      },
      result);
  std::lock_guard lock(mutex_);
  connected_ = ok;
  return ok;
}

bool CQuillonCommunication::Connect(const ConnectionTexts& texts) {
  return Open(texts);
}

bool CQuillonCommunication::LiveList(const ConnectionTexts& texts, std::u16string& list) {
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
}

com::ComPtr<IQuillonDriverServer> CQuillonCommunication::Current() {
  ConnectionTexts texts;
  {
    std::lock_guard lock(mutex_);
    if (server_ || !lost_) return server_;
    texts = texts_;
  }
  // The last call timed out: the same connection on a fresh server object.
  if (!Open(texts)) return {};
  std::lock_guard lock(mutex_);
  return server_;
}

bool CQuillonCommunication::Disconnect() {
  const auto server = Current();
  if (!server) return false;
  CallResult result;
  const bool ok = Call(
      server, [](IQuillonDriverServer& s, CallResult& r) { s.disconnect(&r.flag); }, result);
  ReleaseServer();
  return ok;
}

bool CQuillonCommunication::Read(std::uint8_t index, std::uint8_t slot, std::u16string& data) {
  data.clear();
  const auto server = Current();
  CallResult result;
  const bool ok = Call(
      server,
      [index, slot](IQuillonDriverServer& s, CallResult& r) {
        s.read(std::uint16_t{index}, std::uint16_t{slot}, &r.text, &r.flag);
      },
      result);
  data = std::move(result.text);
  return ok;
}

bool CQuillonCommunication::Write(std::uint8_t index, std::uint8_t slot, const std::u16string& data) {
  const auto server = Current();
  CallResult result;
  return Call(
      server,
      [index, slot, data](IQuillonDriverServer& s, CallResult& r) {
        s.write(std::uint16_t{index}, std::uint16_t{slot}, data, &r.flag);
      },
      result);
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
