/*
 * Keeps the state that tests and server objects share: the current bus, the injected faults, the
 * call log and the object counters, all under one mutex. A call takes a ticket with CurrentBus as
 * it begins, may be held in PassGate, and then asks UseBus for the bus with that ticket. Waiting
 * functions share one condition variable, so a change that can end a wait must notify all.
 */
#include "simulator/driverserver/driver_server_host.h"

#include <algorithm>
#include <utility>

#include "simulator/driverserver/simulated_driver_server.h"

namespace sim {

CDriverServerHost& CDriverServerHost::Instance() {
  // Never destroyed: a call QuillonDTM abandoned may return after main has, and its server object
  // then reports to the host while the process's statics are going.
  static CDriverServerHost* const host = new CDriverServerHost();
  return *host;
}

// Clearing the source's host makes its destructor return early, so one use lowers inBus_ once
// however often it is moved.
CDriverServerHost::BusUse::BusUse(BusUse&& other) noexcept
    : host_(std::exchange(other.host_, nullptr)),
      bus_(std::exchange(other.bus_, nullptr)),
      stop_(std::move(other.stop_)) {}

CDriverServerHost::BusUse::~BusUse() {
  if (!host_) return;
  std::lock_guard lock(host_->mutex_);
  --host_->inBus_;
  host_->changed_.notify_all();
}

// The wait releases the mutex, so bus_ is cleared first to keep new calls out. A stop request
// cannot be withdrawn, hence the fresh stop source for the next bus. A thread that holds a BusUse
// must not call this: it would wait for itself.
void CDriverServerHost::SetBus(CSimulatedBus* bus) {
  std::unique_lock lock(mutex_);
  // No new call takes the old bus; those inside it stop waiting there and are waited for.
  bus_ = nullptr;
  busStop_.request_stop();
  changed_.wait(lock, [&] { return inBus_ == 0; });
  busStop_ = std::stop_source();
  bus_ = bus;
  ++busTicket_;
}

CDriverServerHost::BusTicket CDriverServerHost::CurrentBus() const {
  std::lock_guard lock(mutex_);
  return busTicket_;
}

// Check and count happen under one lock, so SetBus either waits for this use or the use comes back
// empty. A call that began under ticket 3 gets nothing once SetBus has moved on to 4.
CDriverServerHost::BusUse CDriverServerHost::UseBus(BusTicket ticket) {
  std::lock_guard lock(mutex_);
  if (!bus_ || ticket != busTicket_) return {};
  ++inBus_;
  return BusUse(this, bus_, busStop_.get_token());
}

std::size_t CDriverServerHost::CallsInBus() const {
  std::lock_guard lock(mutex_);
  return inBus_;
}

CSimulatedBus* CDriverServerHost::Bus() const {
  std::lock_guard lock(mutex_);
  return bus_;
}

// The bus and its ticket stay. hung_ stays too, because each released call lowers it itself on
// leaving PassGate.
void CDriverServerHost::Reset() {
  std::lock_guard lock(mutex_);
  reachable_ = true;
  failCreations_ = 0;
  fail_.clear();
  hang_.clear();
  hungInterfaces_.clear();
  ++generation_;
  liveList_.reset();
  calls_.clear();
  changed_.notify_all();
}

void CDriverServerHost::FailCreations(int count) {
  std::lock_guard lock(mutex_);
  failCreations_ = count;
}

void CDriverServerHost::SetReachable(bool reachable) {
  std::lock_guard lock(mutex_);
  reachable_ = reachable;
}

bool CDriverServerHost::Reachable() const {
  std::lock_guard lock(mutex_);
  return reachable_ && bus_;
}

void CDriverServerHost::FailMethod(DriverMethod method, bool fail) {
  std::lock_guard lock(mutex_);
  fail_[method] = fail;
}

bool CDriverServerHost::Fails(DriverMethod method) const {
  std::lock_guard lock(mutex_);
  const auto it = fail_.find(method);
  return it != fail_.end() && it->second;
}

void CDriverServerHost::HangMethod(DriverMethod method) {
  std::lock_guard lock(mutex_);
  hang_[method] = true;
}

void CDriverServerHost::ReleaseMethod(DriverMethod method) {
  std::lock_guard lock(mutex_);
  hang_[method] = false;
  changed_.notify_all();
}

void CDriverServerHost::HangInterface(const std::u16string& interfaceName) {
  std::lock_guard lock(mutex_);
  hungInterfaces_.insert(interfaceName);
}

void CDriverServerHost::ReleaseInterface(const std::u16string& interfaceName) {
  std::lock_guard lock(mutex_);
  hungInterfaces_.erase(interfaceName);
  changed_.notify_all();
}

// A call passes when neither its method nor its interface is held. The generation taken on entry
// covers a Reset followed at once by a new HangMethod: a call that entered at 4 sees 5 and leaves,
// though the method is held again. After ReleaseMethod there is no such mark, so a call that has
// not yet woken stays held.
void CDriverServerHost::PassGate(DriverMethod method, const std::u16string& interfaceName) {
  std::unique_lock lock(mutex_);
  const std::uint64_t generation = generation_;
  const auto held = [&] { return hang_[method] || hungInterfaces_.contains(interfaceName); };
  if (!held()) return;
  ++hung_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return !held() || generation_ != generation; });
  --hung_;
}

bool CDriverServerHost::WaitForHungCalls(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return hung_ >= count; });
}

std::size_t CDriverServerHost::HungCalls() const {
  std::lock_guard lock(mutex_);
  return hung_;
}

void CDriverServerHost::AnswerLiveListWith(std::optional<std::u16string> text) {
  std::lock_guard lock(mutex_);
  liveList_ = std::move(text);
}

std::optional<std::u16string> CDriverServerHost::LiveListOverride() const {
  std::lock_guard lock(mutex_);
  return liveList_;
}

std::vector<DriverCall> CDriverServerHost::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void CDriverServerHost::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

void CDriverServerHost::Record(DriverCall call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
  changed_.notify_all();
}

// Counts the calls logged since the last clear, whatever their result, and counts again at each
// wake.
bool CDriverServerHost::WaitForCalls(DriverMethod method, std::size_t count,
                                     std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(), [&](const DriverCall& call) {
             return call.method == method;
           })) >= count;
  });
}

int CDriverServerHost::LiveObjects() const {
  std::lock_guard lock(mutex_);
  return live_;
}

int CDriverServerHost::CreatedObjects() const {
  std::lock_guard lock(mutex_);
  return created_;
}

int CDriverServerHost::ConnectedObjects() const {
  std::lock_guard lock(mutex_);
  return connected_;
}

// An object that goes while connected leaves both counters here.
void CDriverServerHost::ObjectGone(bool connected) {
  std::lock_guard lock(mutex_);
  --live_;
  if (connected) --connected_;
  changed_.notify_all();
}

void CDriverServerHost::ConnectedChanged(int delta) {
  std::lock_guard lock(mutex_);
  connected_ += delta;
}

// An injected failure uses up no id, so ids run from 1 without gaps. The lock ends before the
// object is made, since ObjectGone takes the same mutex. The counters rise before QueryInterface,
// so an unsupported iid still counts as a creation.
HRESULT CDriverServerHost::CreateServer(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  int id = 0;
  {
    std::lock_guard lock(mutex_);
    if (failCreations_ > 0) {
      --failCreations_;
      return E_FAIL;
    }
    id = ++created_;
    ++live_;
  }
  com::ComPtr<CSimulatedDriverServer> server(new CSimulatedDriverServer(*this, id));
  return server->QueryInterface(iid, out);
}

std::u16string DriverMethodName(DriverMethod method) {
  switch (method) {
    case DriverMethod::Connect:
      return u"connect";
    case DriverMethod::Disconnect:
      return u"disconnect";
    case DriverMethod::Read:
      return u"read";
    case DriverMethod::LiveList:
      return u"liveList";
    case DriverMethod::Write:
      return u"write";
  }
  return u"?";
}

}  // namespace sim
