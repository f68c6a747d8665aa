// CQuillonCommunication: one link to the driver server, holding one server object (created by its
// Connect or LiveList) and turning each operation into exactly one server call.
//
// Every operation runs on the link's one long-lived call thread, in the order asked. The synchronous
// ones wait for it; ReadAsync and WriteAsync hand their outcome to a continuation on that thread, so
// a transaction crosses threads only there and back. A server that does not answer within the
// connection's time (the connect-time setting, in milliseconds) fails the operation: the call goes
// on alone on its abandoned thread, holding its own reference on the server object, the link drops
// that object, and its next read or write first connects a fresh one with the same texts on a new
// thread, again at each one until a server answers that connect.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "com/object.h"
#include "quillondtm/driver/call_thread.h"
#include "quillondtm/driver/quillon_driver_server.h"

namespace quillon {

// The six texts of the server's connect and live list, in the server's order.
struct ConnectionTexts {
  std::u16string serialPort, address, interfaceName, masterAddress, slotTime, connectTime;
};

class IQuillonCommunication : public virtual com::IUnknown {
 public:
  static constexpr IID kIid = com::MakeGuid("E3CC7479-1BCC-49DB-A71F-E44F615E6841");
};

inline constexpr CLSID kQuillonCommunicationClassId = com::MakeGuid("CFE64252-04AA-4049-8E88-7BE55B46A640");

class CQuillonCommunication final : public com::Object<IQuillonCommunication> {
 public:
  // `abandoned`: the bound of abandoned call threads this link shares with the other links of its
  // QuillonDTM (none: only the link's own).
  static com::ComPtr<CQuillonCommunication> Create(std::shared_ptr<CCallThread::Bound> abandoned = nullptr);

  bool Connect(const ConnectionTexts& texts);
  bool LiveList(const ConnectionTexts& texts, std::u16string& list);
  // Whether a disconnect also calls the disconnect of the server objects still inside a call
  // abandoned at its limit, whose slave connections would otherwise stay taken until the driver
  // answers that call. A driver that hangs as a whole holds such a disconnect up to the call limit:
  // only a thread of its own (a release, an abort) waits for it, never the handler's.
  enum class AbandonedCalls { Left, Closed };
  // Calls the server's disconnect, then releases the server object; false without one (also when a
  // timeout dropped it).
  bool Disconnect(AbandonedCalls abandoned);
  // Disconnect without waiting: the operations queued fail without a call, then, after the call
  // under way, the server object is disconnected and released. The link takes no server again.
  void Abort();
  bool Read(std::uint8_t index, std::uint8_t slot, std::u16string& data);
  bool Write(std::uint8_t index, std::uint8_t slot, const std::u16string& data);
  // The same without waiting: `done` gets the outcome on the link's thread, or false on the watch
  // when the call passes its time limit. With success `data` is a read's data; with failure it is the
  // DP-V1 error the server says the slave answered (six hex digits), or empty.
  using Done = std::function<void(bool ok, const std::u16string& data)>;
  void ReadAsync(std::uint8_t index, std::uint8_t slot, Done done);
  void WriteAsync(std::uint8_t index, std::uint8_t slot, std::u16string data, Done done);
  // Releases the server object without a call (a live list's object, never connected).
  void ReleaseServer();
  bool HasServer() const;

  // The time limit of every server call for these connection texts.
  static std::chrono::milliseconds TimeLimit(const ConnectionTexts& texts);
  static constexpr std::chrono::milliseconds kDefaultTimeLimit{30000};

 private:
  explicit CQuillonCommunication(std::shared_ptr<CCallThread::Bound> abandoned)
      : thread_(std::move(abandoned)) {}
  ~CQuillonCommunication() override = default;

  struct CallResult {
    VARIANT_BOOL flag = VARIANT_FALSE;
    std::u16string text;
  };
  using ServerCall = std::function<void(IQuillonDriverServer&, CallResult&)>;

  // The bodies of the operations, on the link's thread.
  // Forgets the server object held, creates a new one for these texts and makes `first` its first
  // call; false (and no call) when the object cannot be created.
  bool Start(const ConnectionTexts& texts, const ServerCall& first, CallResult& result);
  static ServerCall ConnectCall(const ConnectionTexts& texts);
  // Creates a server object and connects it; the link keeps it only when the server answered.
  bool Open(const ConnectionTexts& texts);
  // One server call within the time limit (raises CCallThread::CallAbandoned past it).
  bool Call(const com::ComPtr<IQuillonDriverServer>& server, const ServerCall& call, CallResult& result);
  // The server object for Read and Write: the one held, or a fresh one connected again
  // after a timeout dropped the old one (null while that reconnect fails).
  com::ComPtr<IQuillonDriverServer> Current();
  // A failed read or write leaves in `error` the DP-V1 error the server reports for it.
  bool ReadHere(std::uint8_t index, std::uint8_t slot, std::u16string& data);
  bool WriteHere(std::uint8_t index, std::uint8_t slot, const std::u16string& data, std::u16string& error);
  // The server's DP-V1 error of the access that just failed on `server` (empty: none reported).
  std::u16string AccessError(const com::ComPtr<IQuillonDriverServer>& server);

  // Runs `body` on the link's thread and waits for its outcome (false when its call timed out).
  bool Await(std::function<bool()> body);
  // Posts `body`, whose outcome goes to `done` (false, with no data, when its call timed out).
  void Submit(std::function<bool(std::u16string& data)> body, Done done);
  // A call timed out: the server object is let go.
  void Dropped();
  // Calls the disconnect of the server object held and, when `abandoned` says so, of every one
  // still inside a call abandoned at its time limit (the driver may serve a disconnect while a read
  // hangs), so that no slave connection of the link outlives it; false without a server object held.
  // Once per connect: a disconnect after an Abort calls nothing again.
  bool DisconnectHere(AbandonedCalls abandoned);

  // The server objects inside a call, abandoned or not. Shared with the calls, so that one returning
  // on its abandoned thread takes itself out without touching the link.
  struct InCall {
    std::mutex mutex;
    std::multiset<IQuillonDriverServer*> servers;
  };
  const std::shared_ptr<InCall> inCall_ = std::make_shared<InCall>();

  mutable std::mutex mutex_;
  com::ComPtr<IQuillonDriverServer> server_;
  ConnectionTexts texts_;
  bool connected_ = false;  // the link's connect succeeded and no disconnect followed
  bool lost_ = false;       // a timeout dropped the server object of a connected link
  bool aborted_ = false;    // no server call from now on, but the disconnect
  bool closed_ = false;     // the disconnect ran
  CCallThread thread_;      // last: it ends, running what is posted, before the rest goes
};

}  // namespace quillon
