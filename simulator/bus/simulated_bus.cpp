/*
 * Simulates the bus as a map from address to a slot holding an optional slave, its log and its
 * injected faults. Read and Write take the same path: Pass applies the faults of the whole
 * address, Fault those of one parameter or a spent answer count, then the slave answers, Record
 * logs and, with timing on, Occupy waits. mutex_ guards the slots, observers and sums, while
 * segment_ guards only the medium and is taken after mutex_ is released. Slots are never erased,
 * so an address without a slave can carry injections too.
 */
#include "simulator/bus/simulated_bus.h"

#include <stdexcept>
#include <string>
#include <thread>

#include "timing/clock.h"

namespace sim {

// Used by calls that set up an address. Traffic to an address above 126 doesn't throw but is
// answered NoSlave.
void CSimulatedBus::CheckAddress(std::uint8_t address) {
  if (address > kHighestAddress) {
    throw std::out_of_range("PROFIBUS address " + std::to_string(address) + " is above 126");
  }
}

void CSimulatedBus::Plug(std::uint8_t address, CSimulatedSlave slave) {
  CheckAddress(address);
  std::lock_guard lock(mutex_);
  // Only the slave is replaced. The log and the injections of the address stay, so a delay set
  // before plugging still applies.
  slots_[address].slave = std::move(slave);
}

void CSimulatedBus::Plug(std::uint8_t address, const DeviceProfile& profile) {
  Plug(address, CSimulatedSlave::FromProfile(profile));
}

bool CSimulatedBus::Unplug(std::uint8_t address) {
  std::lock_guard lock(mutex_);
  const auto it = slots_.find(address);
  if (it == slots_.end() || !it->second.slave) return false;
  it->second.slave.reset();
  return true;
}

bool CSimulatedBus::IsPlugged(std::uint8_t address) const {
  std::lock_guard lock(mutex_);
  const auto it = slots_.find(address);
  return it != slots_.end() && it->second.slave;
}

std::vector<LiveEntry> CSimulatedBus::LiveList() const {
  std::lock_guard lock(mutex_);
  std::vector<LiveEntry> entries;
  for (const auto& [address, slot] : slots_) {
    // An address that fails or hangs is still listed, as only the slave and its answer count are
    // looked at.
    if (slot.slave && !Vanished(slot)) entries.push_back({address, slot.slave->IdentNumber()});
  }
  return entries;
}

std::vector<LiveEntry> CSimulatedBus::QueryLiveList() {
  // LiveList locks mutex_ itself and the mutex isn't recursive, so this call has to come before
  // the lock. The log, the observer and the caller all get this one snapshot.
  std::vector<LiveEntry> entries = LiveList();
  std::lock_guard lock(mutex_);
  liveListQueries_.push_back(entries);
  if (liveListObserver_) liveListObserver_(entries);
  return entries;
}

std::vector<std::vector<LiveEntry>> CSimulatedBus::LiveListQueries() const {
  std::lock_guard lock(mutex_);
  return liveListQueries_;
}

bool CSimulatedBus::Vanished(const Slot& slot) {
  // An unset count is unequal to 0, so a slave without a limit doesn't vanish.
  return slot.injection.answersLeft == std::size_t{0};
}

// The spent count is tested first, so a vanished slave gives NoSlave even for a failing parameter.
// With a count of 2, two accesses bring it to 1 and then 0, and the third gets NoSlave. A Refused
// access uses up an answer as well.
std::optional<BusStatus> CSimulatedBus::Fault(Injection& injection, std::uint8_t slot, std::uint8_t index) {
  if (injection.answersLeft) {
    if (*injection.answersLeft == 0) return BusStatus::NoSlave;
    --*injection.answersLeft;
  }
  if (injection.failing.contains({slot, index})) return BusStatus::Refused;
  return std::nullopt;
}

BusStatus CSimulatedBus::Pass(std::unique_lock<std::mutex>& lock, std::uint8_t address,
                              std::stop_token stop) {
  // A copy, because the lock is released during the delay and another thread may change the
  // injection meanwhile.
  const Injection injection = slots_[address].injection;
  if (injection.fail) return BusStatus::Failed;
  if (injection.delay.count() > 0) {
    // The condition is never true, so a notification meant for a hang doesn't cut the delay short.
    timing::WaitUntil(changed_, lock, stop, timing::Now() + injection.delay, [] { return false; });
  }
  // Looked up again instead of read from the copy, so a hang set or released during the delay
  // counts.
  if (slots_[address].injection.hang) {
    ++hung_;
    // Wakes WaitForHungAccesses, which waits on the same condition variable for hung_ to rise.
    changed_.notify_all();
    changed_.wait(lock, stop, [&] { return !slots_[address].injection.hang; });
    --hung_;
  }
  // A stop ends the waits without an error of its own, so it is read here. A stop requested before
  // the access gives Cancelled too, even without a delay or hang, unless fail was set.
  return stop.stop_requested() ? BusStatus::Cancelled : BusStatus::Ok;
}

void CSimulatedBus::Record(Slot& slot, AccessRecord record) {
  slot.log.push_back(std::move(record));
  // The reference points into the log, where a later access can move the record, so an observer
  // that keeps it needs a copy.
  if (observer_) observer_(slot.log.back());
}

void CSimulatedBus::SetAccessObserver(std::function<void(const AccessRecord&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

void CSimulatedBus::SetLiveListObserver(std::function<void(const std::vector<LiveEntry>&)> observer) {
  std::lock_guard lock(mutex_);
  liveListObserver_ = std::move(observer);
}

// Goes through Pass but neither Fault nor Record, so connecting uses up no answer and leaves no
// log entry.
BusReply CSimulatedBus::Connect(std::uint8_t address, std::stop_token stop) {
  if (address > kHighestAddress) return {BusStatus::NoSlave, {}};
  std::unique_lock lock(mutex_);
  if (const auto status = Pass(lock, address, stop); status != BusStatus::Ok) return {status, {}};
  const Slot& place = slots_[address];
  return {place.slave && !Vanished(place) ? BusStatus::Ok : BusStatus::NoSlave, {}};
}

BusReply CSimulatedBus::Read(std::uint8_t address, std::uint8_t slot, std::uint8_t index,
                             std::stop_token stop) {
  if (address > kHighestAddress) return {BusStatus::NoSlave, {}};
  std::unique_lock lock(mutex_);
  if (const auto status = Pass(lock, address, stop); status != BusStatus::Ok) return {status, {}};
  // Looked up only after Pass, since the slave may be plugged or unplugged while the lock is
  // released there.
  Slot& place = slots_[address];
  if (!place.slave) return {BusStatus::NoSlave, {}};
  if (const auto fault = Fault(place.injection, slot, index)) {
    Record(place, {AccessKind::Read, address, slot, index, {}, *fault});
    return {*fault, {}};
  }
  std::optional<com::Bytes> value = place.slave->Value(slot, index);
  // Injected bytes replace only a value the slave has, so an unknown parameter stays unknown.
  if (const auto answer = place.injection.answers.find({slot, index});
      value && answer != place.injection.answers.end())
    value = answer->second;
  if (!value) {
    Record(place, {AccessKind::Read, address, slot, index, {}, BusStatus::UnknownParameter});
    return {BusStatus::UnknownParameter, {}};
  }
  Record(place, {AccessKind::Read, address, slot, index, *value, BusStatus::Ok});
  // The text of AnswerReadsWith shows only in the reply; the log keeps the bytes. The reply is
  // built before Occupy gives up the lock that guards the slot.
  BusReply reply{BusStatus::Ok, place.injection.answer.value_or(com::BytesToHex(*value))};
  // At 31250 bit/s a read of 4 bytes takes 18 octets for the request (4.608 ms) and 22 for the
  // response (5.632 ms), 10.24 ms in all.
  if (timing_) Occupy(lock, timing_->Telegram(0), timing_->Telegram(value->size()));
  return reply;
}

BusReply CSimulatedBus::Write(std::uint8_t address, std::uint8_t slot, std::uint8_t index,
                              std::u16string_view data, std::stop_token stop) {
  if (address > kHighestAddress) return {BusStatus::NoSlave, {}};
  std::unique_lock lock(mutex_);
  if (const auto status = Pass(lock, address, stop); status != BusStatus::Ok) return {status, {}};
  Slot& place = slots_[address];
  if (!place.slave) return {BusStatus::NoSlave, {}};
  // Converted before Fault so that a faulted write is logged with its bytes. Malformed hex is
  // logged with none.
  const auto bytes = com::HexToBytes(data);
  if (const auto fault = Fault(place.injection, slot, index)) {
    Record(place, {AccessKind::Write, address, slot, index, bytes.value_or(com::Bytes{}), *fault});
    return {*fault, {}};
  }
  const BusStatus status = bytes ? place.slave->Write(slot, index, *bytes) : BusStatus::BadData;
  Record(place, {AccessKind::Write, address, slot, index, bytes.value_or(com::Bytes{}), status});
  // A write the slave turns down takes segment time as well, and malformed hex counts as no data
  // bytes.
  if (timing_) Occupy(lock, timing_->Telegram(bytes ? bytes->size() : 0), timing_->Telegram(0));
  return {status, {}};
}

std::optional<CSimulatedSlave> CSimulatedBus::Slave(std::uint8_t address) const {
  std::lock_guard lock(mutex_);
  const auto it = slots_.find(address);
  if (it == slots_.end()) return std::nullopt;
  return it->second.slave;
}

std::optional<com::Bytes> CSimulatedBus::Value(std::uint8_t address, std::uint8_t slot,
                                               std::uint8_t index) const {
  std::lock_guard lock(mutex_);
  const auto it = slots_.find(address);
  if (it == slots_.end() || !it->second.slave) return std::nullopt;
  // Asks the slave itself, so bytes injected by AnswerParameterWith don't show here.
  return it->second.slave->Value(slot, index);
}

std::vector<AccessRecord> CSimulatedBus::AccessLog(std::uint8_t address) const {
  std::lock_guard lock(mutex_);
  const auto it = slots_.find(address);
  return it == slots_.end() ? std::vector<AccessRecord>{} : it->second.log;
}

void CSimulatedBus::ClearAccessLogs() {
  std::lock_guard lock(mutex_);
  for (auto& [address, slot] : slots_) slot.log.clear();
}

void CSimulatedBus::FailAccesses(std::uint8_t address, bool fail) {
  CheckAddress(address);
  std::lock_guard lock(mutex_);
  slots_[address].injection.fail = fail;
}

void CSimulatedBus::AnswerReadsWith(std::uint8_t address, std::u16string text) {
  CheckAddress(address);
  std::lock_guard lock(mutex_);
  slots_[address].injection.answer = std::move(text);
}

void CSimulatedBus::DelayAccesses(std::uint8_t address, std::chrono::milliseconds delay) {
  CheckAddress(address);
  std::lock_guard lock(mutex_);
  slots_[address].injection.delay = delay;
}

void CSimulatedBus::HangAccesses(std::uint8_t address) {
  CheckAddress(address);
  std::lock_guard lock(mutex_);
  slots_[address].injection.hang = true;
}

void CSimulatedBus::ReleaseHang(std::uint8_t address) {
  {
    std::lock_guard lock(mutex_);
    if (const auto it = slots_.find(address); it != slots_.end()) it->second.injection.hang = false;
  }
  // Notified after the lock is released, so a woken access can take it at once.
  changed_.notify_all();
}

void CSimulatedBus::FailParameter(std::uint8_t address, std::uint8_t slot, std::uint8_t index) {
  CheckAddress(address);
  std::lock_guard lock(mutex_);
  slots_[address].injection.failing.insert({slot, index});
}

void CSimulatedBus::AnswerParameterWith(std::uint8_t address, std::uint8_t slot, std::uint8_t index,
                                        com::Bytes bytes) {
  CheckAddress(address);
  std::lock_guard lock(mutex_);
  slots_[address].injection.answers[{slot, index}] = std::move(bytes);
}

void CSimulatedBus::VanishAfter(std::uint8_t address, std::size_t count) {
  CheckAddress(address);
  std::lock_guard lock(mutex_);
  // Replaces a count still running; 0 makes the slave vanish at once.
  slots_[address].injection.answersLeft = count;
}

void CSimulatedBus::ClearInjection(std::uint8_t address) {
  {
    std::lock_guard lock(mutex_);
    // This ends a hang too, which is why the waiting accesses are notified below. A vanished slave
    // answers again.
    if (const auto it = slots_.find(address); it != slots_.end()) it->second.injection = Injection{};
  }
  changed_.notify_all();
}

void CSimulatedBus::SetSegmentTiming(std::optional<SegmentTiming> timing) {
  std::lock_guard lock(mutex_);
  // segmentTime_ is kept, so the sum runs on when the timing is changed or switched off.
  timing_ = timing;
}

std::chrono::nanoseconds CSimulatedBus::SegmentTime() const {
  std::lock_guard lock(mutex_);
  return segmentTime_;
}

void CSimulatedBus::Occupy(std::unique_lock<std::mutex>& lock, std::chrono::nanoseconds request,
                           std::chrono::nanoseconds response) {
  // Added while mutex_ is still held. The sum is the time the model gives, not the time slept.
  segmentTime_ += request + response;
  // Released before segment_ is taken, or the sleep of one exchange would block every other call
  // to the bus.
  lock.unlock();
  std::lock_guard medium(segment_);
  // Each telegram ends at an absolute deadline on the segment's own time line. The slave answers at
  // once, so only the response's end is waited for. A wake-up later than the deadline is the
  // simulation's, not the requester's: the next exchange starts as long after the last deadline as
  // the requester took since that wake-up, so that late wake-ups add nothing to the time measured.
  const auto now = timing::Now();
  // If the last exchange was to end at 100 ms, woke at 103 and the next comes at 105, that one
  // starts at 102; with 10 ms of telegrams it ends at 112. The first exchange starts now.
  const auto start = medium_ ? medium_->end + (now - medium_->woken) : now;
  const auto end = start + request + response;
  timing::SleepUntil(end);
  medium_ = Medium{end, timing::Now()};
}

bool CSimulatedBus::WaitForHungAccesses(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The count is tested before waiting, so accesses already held give true even with a timeout of
  // 0.
  return changed_.wait_for(lock, timeout, [&] { return hung_ >= count; });
}

}  // namespace sim
