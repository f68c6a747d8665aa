// CQuillonCommunication: one link to the driver server, holding one server object (created by its
// Connect or LiveList) and turning each operation into exactly one server call.
//
// Every call runs on the link's one long-lived call thread. A server that does not answer within the
// connection's time (the connect-time setting, in milliseconds) fails the operation instead of
// blocking the job thread: the call goes on alone on its abandoned thread, holding its own reference
// on the server object, the link drops that object, and its next operation first connects a fresh
// one with the same texts on a new thread.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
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
  static com::ComPtr<CQuillonCommunication> Create();

  bool Connect(const ConnectionTexts& texts);
  bool LiveList(const ConnectionTexts& texts, std::u16string& list);
  // Calls the server's disconnect, then releases the server object; false without one.
  bool Disconnect();
  bool Read(std::uint8_t index, std::uint8_t slot, std::u16string& data);
  bool Write(std::uint8_t index, std::uint8_t slot, const std::u16string& data);
  // Releases the server object without a call (a live list's object, never connected).
  void ReleaseServer();
  bool HasServer() const;

  // The time limit of every server call for these connection texts.
  static std::chrono::milliseconds TimeLimit(const ConnectionTexts& texts);
  static constexpr std::chrono::milliseconds kDefaultTimeLimit{30000};

 private:
  CQuillonCommunication() = default;
  ~CQuillonCommunication() override = default;

  struct CallResult {
    VARIANT_BOOL flag = VARIANT_FALSE;
    std::u16string text;
  };
  using ServerCall = std::function<void(IQuillonDriverServer&, CallResult&)>;

  // Forgets the server object held, creates a new one for these texts and makes `first` its first
  // call; false (and no call) when the object cannot be created.
  bool Start(const ConnectionTexts& texts, const ServerCall& first, CallResult& result);
  // Creates a server object and connects it; the link keeps it only when the server answered.
  bool Open(const ConnectionTexts& texts);
  // One server call within the time limit; false on timeout (the server object is then dropped).
  bool Call(const com::ComPtr<IQuillonDriverServer>& server, const ServerCall& call, CallResult& result);
  // The server object for Read, Write and Disconnect: the one held, or a fresh one connected again
  // after a timeout dropped the old one.
  com::ComPtr<IQuillonDriverServer> Current();

  mutable std::mutex mutex_;
  com::ComPtr<IQuillonDriverServer> server_;
  ConnectionTexts texts_;
  bool connected_ = false;  // the link's connect succeeded and no disconnect followed
  bool lost_ = false;       // a timeout dropped the server object of a connected link
  CCallThread thread_;
};

}  // namespace quillon
