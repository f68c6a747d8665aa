// The stand-in for the Quillon driver server: server objects that carry out QuillonDTM's connect,
// disconnect, read, write and live-list calls on the simulated bus. One host per process, shared by
// the test program and the server module (this library is shared for that reason): the test hands it
// the bus and reads back what the servers were asked; the module creates the server objects through it.
// The host lives until the process ends, so a server object may go at any time, at exit included.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "com/hresult.h"
#include "com/object.h"
#include "simulator/bus/simulated_bus.h"

#define KRN_SIM_DRIVER_API __attribute__((visibility("default")))

namespace sim {

enum class DriverMethod { Connect, Disconnect, Read, LiveList, Write };

// One call of a server object, with its arguments as texts in call order (numbers in decimal).
struct DriverCall {
  int objectId = 0;
  DriverMethod method = DriverMethod::Connect;
  std::vector<std::u16string> arguments;
  bool result = false;
  std::thread::id thread;
};

class KRN_SIM_DRIVER_API CDriverServerHost {
 public:
  // A server call's use of the bus: while one lives, the bus it holds stays. A call abandoned by its
  // caller at a time limit may still be inside the bus when its host lets the bus go.
  class KRN_SIM_DRIVER_API BusUse {
   public:
    BusUse() = default;
    BusUse(BusUse&& other) noexcept;
    BusUse& operator=(BusUse&&) = delete;
    ~BusUse();
    CSimulatedBus* operator->() const { return bus_; }
    explicit operator bool() const { return bus_ != nullptr; }
    // Requested when the bus is let go: a wait inside it (a hang, a delay) then ends at once.
    std::stop_token Stop() const { return stop_; }

   private:
    friend class CDriverServerHost;
    BusUse(CDriverServerHost* host, CSimulatedBus* bus, std::stop_token stop)
        : host_(host), bus_(bus), stop_(std::move(stop)) {}
    CDriverServerHost* host_ = nullptr;
    CSimulatedBus* bus_ = nullptr;
    std::stop_token stop_;
  };

  // Which setting of the bus a call began under (or a connection was made on); every SetBus makes a
  // new one, also with the same bus pointer.
  using BusTicket = std::uint64_t;

  static CDriverServerHost& Instance();

  // The bus every server object drives; null makes the interface unreachable. Before the bus set
  // until now may go, the calls still inside it are cut short (their waits end) and waited for; a
  // call ends within its segment time, so this returns soon even when the calls' caller abandoned
  // them. A call not yet inside it (held before it, by a hang or a slow caller) never reaches the
  // bus set after it began: it finds no bus. Clear it (SetBus(nullptr)) before the bus goes.
  void SetBus(CSimulatedBus* bus);
  // Back to the start: no injection, empty call log (the counters of objects stay).
  void Reset();

  // --- Injection
  void FailCreations(int count);                    // the next `count` creations fail
  void SetReachable(bool reachable);                // connect and liveList of an unreachable interface fail
  void FailMethod(DriverMethod method, bool fail);  // the method answers false
  // Calls of the method wait until ReleaseMethod (or Reset); HangMethod again holds them anew.
  void HangMethod(DriverMethod method);
  void ReleaseMethod(DriverMethod method);
  // Every call of a server object for that interface name (its connect or live list, and the calls
  // after them) waits until ReleaseInterface (or Reset): a driver that hangs as a whole while the
  // drivers of other interfaces answer.
  void HangInterface(const std::u16string& interfaceName);
  void ReleaseInterface(const std::u16string& interfaceName);
  bool WaitForHungCalls(std::size_t count, std::chrono::milliseconds timeout);
  std::size_t HungCalls() const;  // held now
  // The live list answers this text as it stands (nullopt: built from the bus).
  void AnswerLiveListWith(std::optional<std::u16string> text);

  // --- Observation
  std::vector<DriverCall> Calls() const;
  // Waits until the log holds `count` calls of the method; false when `timeout` passes first.
  bool WaitForCalls(DriverMethod method, std::size_t count, std::chrono::milliseconds timeout);
  void ClearCalls();
  int LiveObjects() const;     // created and not yet released
  int CreatedObjects() const;  // since the process started
  int ConnectedObjects() const;
  std::size_t CallsInBus() const;  // server calls inside the bus now

  // --- For the server module and its objects
  HRESULT CreateServer(const IID& iid, void** out);
  void Record(DriverCall call);
  // Holds the call while the method or the object's interface hangs, or until the host is reset.
  void PassGate(DriverMethod method, const std::u16string& interfaceName);
  CSimulatedBus* Bus() const;
  // The bus setting now, taken as a call begins.
  BusTicket CurrentBus() const;
  // The bus for a call's use, when it is still the one set under `ticket` (empty otherwise, and when
  // none is set); the bus stays until the use ends.
  BusUse UseBus(BusTicket ticket);
  bool Reachable() const;
  bool Fails(DriverMethod method) const;
  std::optional<std::u16string> LiveListOverride() const;
  void ObjectGone(bool connected);
  void ConnectedChanged(int delta);

 private:
  CDriverServerHost() = default;
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  CSimulatedBus* bus_ = nullptr;
  BusTicket busTicket_ = 0;   // of bus_
  std::stop_source busStop_;  // requested when bus_ is let go
  std::size_t inBus_ = 0;     // live BusUse objects
  bool reachable_ = true;
  int failCreations_ = 0;
  std::map<DriverMethod, bool> fail_;
  std::map<DriverMethod, bool> hang_;
  std::set<std::u16string> hungInterfaces_;
  std::size_t hung_ = 0;
  std::uint64_t generation_ = 0;  // a Reset releases every held call
  std::optional<std::u16string> liveList_;
  std::vector<DriverCall> calls_;
  int live_ = 0;
  int created_ = 0;
  int connected_ = 0;
};

// "connect", "disconnect", "read", "liveList", "write".
KRN_SIM_DRIVER_API std::u16string DriverMethodName(DriverMethod method);

}  // namespace sim
