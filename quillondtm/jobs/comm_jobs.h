// QuillonDTM's communication jobs on the base library's job handler: connect, disconnect,
// transaction and scan. Each is made and initialised on the thread of the request and runs its
// DoExecute on the handler's thread, reaching the bus through ISimpleQuillonDriver.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "com/errors.h"
#include "dtmbase/jobs.h"
#include "quillondtm/driver/simple_quillon_driver.h"
#include "quillondtm/jobs/pending_transactions.h"

class IDTMNotification;

namespace quillon {

// Connection properties every connect stores, as decimal texts.
inline constexpr char16_t kBusAddressProperty[] = u"busAddress";
inline constexpr char16_t kApiProperty[] = u"api";
// Set ("1") on a connection the child aborted.
inline constexpr char16_t kAbortedProperty[] = u"aborted";

class CCommJobConnect final : public CJobConnectBase {
 public:
  CCommJobConnect(IJobEnvironment& environment, ISimpleQuillonDriver* driver)
      : CJobConnectBase(environment), driver_(driver) {}
  void Initialize(const std::u16string& invokeId, com::ComPtr<fdt::IFdtCommunicationEvents> callback,
                  const std::u16string& document);

 protected:
  void DoExecute() override;

 private:
  ISimpleQuillonDriver* driver_;
};

class CCommJobDisconnect final : public CJobDisconnectBase {
 public:
  CCommJobDisconnect(IJobEnvironment& environment, ISimpleQuillonDriver* driver)
      : CJobDisconnectBase(environment), driver_(driver) {}
  void Initialize(const std::u16string& invokeId, const std::u16string& document);

 protected:
  void DoExecute(IConnection& connection) override;

 private:
  ISimpleQuillonDriver* driver_;
};

class CCommJobTransaction final : public CJobTransactionBase {
 public:
  CCommJobTransaction(IJobEnvironment& environment, ISimpleQuillonDriver* driver)
      : CJobTransactionBase(environment), driver_(driver) {}
  // Refuses (raises) a document with neither a ReadRequest nor a WriteRequest, and a request that
  // finds the limit of pending transactions reached (code 538, "busy").
  void Initialize(const std::u16string& invokeId, const std::u16string& document);
  // Hands the job's read or write to its connection's link thread, where the job then ends with the
  // driver's outcome; false when the connection has no link (the job is then not run).
  static bool Submit(const std::shared_ptr<CCommJobTransaction>& job);

 protected:
  void DoExecute(IConnection& connection) override;

 private:
  struct Outcome {
    bool done = false;
    std::u16string data;  // a read's data; when not done, the DP-V1 error the device answered, if any
  };
  // The read or write answer that carries the device's DP-V1 error; empty when `errorCode` is none.
  std::u16string RefusalAnswer(const std::u16string& reference, const std::u16string& errorCode) const;
  ISimpleQuillonDriver* driver_;
  std::optional<Outcome> outcome_;  // the driver's, when the link thread already has it
  std::u16string writeData_;
  bool isRead_ = true;
  std::uint8_t index_ = 0;
  std::uint8_t slot_ = 0;
  CPendingTransaction pending_;  // given back when DoExecute ends, or with the job
};

class CCommJobScan final : public CJobScanBase {
 public:
  CCommJobScan(IJobEnvironment& environment, IDTMNotification& progress, ISimpleQuillonDriver* driver)
      : CJobScanBase(environment), progress_(progress), driver_(driver) {}
  void Initialize(const std::u16string& invokeId, const std::u16string& document);

 protected:
  void DoExecute() override;

 private:
  IDTMNotification& progress_;
  ISimpleQuillonDriver* driver_;
};

// An answer of the connection (connect, disconnect) or of an address on it (read, write), with no error.
template <class Answer>
Answer ConnectionAnswer(const std::u16string& reference, std::uint8_t busAddress, std::uint8_t api) {
  Answer answer;
  answer.communicationReference = reference;
  answer.busAddress = busAddress;
  answer.api = api;
  return answer;
}
template <class Answer>
Answer AddressAnswer(const std::u16string& reference, std::uint8_t slot, std::uint8_t index) {
  Answer answer;
  answer.communicationReference = reference;
  answer.slot = slot;
  answer.index = index;
  return answer;
}

// Throws the base library's exception that carries a ready CommunicationError answer (code 563).
[[noreturn]] void ThrowCommunicationError(const std::u16string& answer, const SourceLocation& where);

}  // namespace quillon
