// The simulated PROFIBUS: slaves at addresses 0 to 126 answering DP-V1 reads and writes by
// (slot, index), in the form a master interface's driver gives them (data as hex text). Every
// access that reaches a slave is logged, a refused one with its refusal; per address a test can make accesses
// fail, answer reads with another text, come late, or hang until released. Thread-safe; calls that wait (an
// injected delay or hang) hold no lock and end early, as Cancelled, when their stop token is triggered.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "com/text.h"
#include "simulator/bus/segment_timing.h"
#include "simulator/bus/simulated_slave.h"
#include "simulator/profiles/device_profile.h"

namespace sim {

struct BusReply {
  BusStatus status = BusStatus::NoSlave;
  std::u16string data;  // a read's bytes as upper-case hex, or the injected answer text
  bool Ok() const { return status == BusStatus::Ok; }
};

// One access that reached a slave: what was read (the slave's bytes) or what was to be written.
struct AccessRecord {
  AccessKind kind = AccessKind::Read;
  std::uint8_t address = 0;
  std::uint8_t slot = 0;
  std::uint8_t index = 0;
  com::Bytes bytes;
  BusStatus status = BusStatus::Ok;
  bool operator==(const AccessRecord&) const = default;
};

struct LiveEntry {
  std::uint8_t address = 0;
  std::uint16_t identNumber = 0;
  bool operator==(const LiveEntry&) const = default;
};

class CSimulatedBus {
 public:
  static constexpr std::uint8_t kHighestAddress = 126;

  CSimulatedBus() = default;
  CSimulatedBus(const CSimulatedBus&) = delete;
  CSimulatedBus& operator=(const CSimulatedBus&) = delete;

  // Puts a slave at the address, replacing one there. Throws std::out_of_range above 126.
  void Plug(std::uint8_t address, CSimulatedSlave slave);
  void Plug(std::uint8_t address, const DeviceProfile& profile);
  bool Unplug(std::uint8_t address);
  bool IsPlugged(std::uint8_t address) const;
  std::vector<LiveEntry> LiveList() const;  // by ascending address
  // The live list as a master asks for it on the bus: logged (see LiveListQueries).
  std::vector<LiveEntry> QueryLiveList();
  std::vector<std::vector<LiveEntry>> LiveListQueries() const;  // every answer, oldest first

  // Bus traffic. Connect answers Ok when a slave answers at the address.
  BusReply Connect(std::uint8_t address, std::stop_token stop = {});
  BusReply Read(std::uint8_t address, std::uint8_t slot, std::uint8_t index, std::stop_token stop = {});
  // The data as the requester gave it: the slave takes it only as hex of whole bytes.
  BusReply Write(std::uint8_t address, std::uint8_t slot, std::uint8_t index, std::u16string_view data,
                 std::stop_token stop = {});

  // The slave at the address as it stands (a copy), without traffic; nullopt when none is plugged.
  std::optional<CSimulatedSlave> Slave(std::uint8_t address) const;
  // A slave's parameter as it stands, without traffic and without a log entry.
  std::optional<com::Bytes> Value(std::uint8_t address, std::uint8_t slot, std::uint8_t index) const;
  std::vector<AccessRecord> AccessLog(std::uint8_t address) const;
  void ClearAccessLogs();
  // Called with every access as it is logged, on the accessing thread and under the bus's lock (so in
  // the order the slaves saw them); it must not call the bus. Empty: none.
  void SetAccessObserver(std::function<void(const AccessRecord&)> observer);
  // Likewise called with the answer of every live-list query (QueryLiveList).
  void SetLiveListObserver(std::function<void(const std::vector<LiveEntry>&)> observer);

  // Injection per address, in force until cleared.
  void FailAccesses(std::uint8_t address, bool fail = true);
  void AnswerReadsWith(std::uint8_t address, std::u16string text);
  void DelayAccesses(std::uint8_t address, std::chrono::milliseconds delay);
  // Accesses to the address wait until ReleaseHang (or their stop token).
  void HangAccesses(std::uint8_t address);
  void ReleaseHang(std::uint8_t address);
  // The slave at the address answers reads and writes of (slot, index) with a DP-V1 error (logged
  // Refused).
  void FailParameter(std::uint8_t address, std::uint8_t slot, std::uint8_t index);
  // The slave at the address answers reads of (slot, index) with these bytes instead of the
  // parameter's, whatever their length (a faulty device: a sound one answers the parameter's length).
  void AnswerParameterWith(std::uint8_t address, std::uint8_t slot, std::uint8_t index, com::Bytes bytes);
  // The slave at the address answers `count` more reads and writes and then nothing, as a device that
  // fell off the bus: later accesses are logged NoSlave and the live list leaves it out.
  void VanishAfter(std::uint8_t address, std::size_t count);
  void ClearInjection(std::uint8_t address);
  // Waits until at least `count` accesses are held by a hang; false when `timeout` passes first.
  bool WaitForHungAccesses(std::size_t count, std::chrono::milliseconds timeout) const;

  // Optional segment timing (off by default): every read and write a slave answers then holds the
  // segment, one exchange at a time, for as long as its telegrams need; the time is summed.
  void SetSegmentTiming(std::optional<SegmentTiming> timing);
  std::chrono::nanoseconds SegmentTime() const;

 private:
  struct Injection {
    bool fail = false;
    std::optional<std::u16string> answer;
    std::chrono::milliseconds delay{0};
    bool hang = false;
    std::set<std::pair<std::uint8_t, std::uint8_t>> failing;              // (slot, index)
    std::map<std::pair<std::uint8_t, std::uint8_t>, com::Bytes> answers;  // (slot, index) -> read answer
    std::optional<std::size_t> answersLeft;
  };
  struct Slot {
    std::optional<CSimulatedSlave> slave;
    std::vector<AccessRecord> log;
    Injection injection;
  };

  static void CheckAddress(std::uint8_t address);
  // Applies the address's injection before an access: Ok to go on, Failed or Cancelled otherwise.
  // Takes the lock held by `lock` and gives it back.
  BusStatus Pass(std::unique_lock<std::mutex>& lock, std::uint8_t address, std::stop_token stop);
  void Record(Slot& slot, AccessRecord record);
  // The fault a slave shows on purpose for an access to (slot, index); counts the access as answered.
  static std::optional<BusStatus> Fault(Injection& injection, std::uint8_t slot, std::uint8_t index);
  static bool Vanished(const Slot& slot);
  // Gives back the lock held by `lock` and holds the segment for a request and its response telegram.
  void Occupy(std::unique_lock<std::mutex>& lock, std::chrono::nanoseconds request,
              std::chrono::nanoseconds response);

  mutable std::mutex mutex_;
  mutable std::condition_variable_any changed_;
  std::map<std::uint8_t, Slot> slots_;
  std::function<void(const AccessRecord&)> observer_;
  std::function<void(const std::vector<LiveEntry>&)> liveListObserver_;
  std::vector<std::vector<LiveEntry>> liveListQueries_;
  std::size_t hung_ = 0;
  std::optional<SegmentTiming> timing_;
  std::chrono::nanoseconds segmentTime_{0};
  std::mutex segment_;  // the medium: one telegram exchange at a time
  struct Medium {
    std::chrono::steady_clock::time_point end;    // the last exchange's response telegram ended
    std::chrono::steady_clock::time_point woken;  // its exchange woke from waiting for that
  };
  std::optional<Medium> medium_;  // under segment_
};

}  // namespace sim
