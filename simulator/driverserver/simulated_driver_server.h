// One server object of the driver-server stand-in: at most one connection, to the slave of its
// last connect on the bus set then (a bus set since has no such connection: its reads and writes fail).
// Connection texts are checked as a careful server checks what a project file may hold: a serial port 1 to
// 255, a master address 0 to 126, slot and connect time as decimals, an interface name of 1 to 64 printable
// characters; anything else is refused.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "com/object.h"
#include "quillondtm/driver/quillon_driver_server.h"
#include "simulator/driverserver/driver_server_host.h"

namespace sim {

class CSimulatedDriverServer final : public com::Object<quillon::IQuillonDriverServer> {
 public:
  CSimulatedDriverServer(CDriverServerHost& host, int id) : host_(host), id_(id) {}

  HRESULT connect(const std::u16string& serialPort, const std::u16string& address,
                  const std::u16string& interfaceName, const std::u16string& masterAddress,
                  const std::u16string& slotTime, const std::u16string& connectTime,
                  VARIANT_BOOL* success) override;
  HRESULT disconnect(VARIANT_BOOL* success) override;
  HRESULT read(std::uint16_t index, std::uint16_t slot, std::u16string* data, VARIANT_BOOL* success) override;
  HRESULT liveList(const std::u16string& serialPort, const std::u16string& address,
                   const std::u16string& interfaceName, const std::u16string& masterAddress,
                   const std::u16string& slotTime, const std::u16string& connectTime, std::u16string* list,
                   VARIANT_BOOL* success) override;
  HRESULT write(std::uint16_t index, std::uint16_t slot, const std::u16string& data,
                VARIANT_BOOL* success) override;
  HRESULT accessError(std::u16string* errorCode) override;

 private:
  ~CSimulatedDriverServer() override;
  // A connection: the slave's address on the bus set when it was made.
  struct Connection {
    std::uint8_t address = 0;
    CDriverServerHost::BusTicket bus = 0;
  };

  // The bus the call began on, held for the call, when the interface is reachable and the connection
  // texts are sound.
  CDriverServerHost::BusUse Interface(CDriverServerHost::BusTicket ticket, const std::u16string& serialPort,
                                      const std::u16string& interfaceName,
                                      const std::u16string& masterAddress, const std::u16string& slotTime,
                                      const std::u16string& connectTime) const;
  std::optional<Connection> Bound() const;
  // The interface name of the object's last connect or live list, for the calls after it.
  std::u16string InterfaceName() const;
  // A connect or live list: takes its interface name and passes the host's gate with it.
  void OpenGate(DriverMethod method, const std::u16string& interfaceName);
  void Bind(std::optional<Connection> connection);
  // Keeps the DP-V1 error of a refusal the slave answered, for accessError.
  void KeepAccessError(BusStatus status, AccessKind kind);
  HRESULT Answer(DriverMethod method, std::vector<std::u16string> arguments, bool result,
                 VARIANT_BOOL* success);

  CDriverServerHost& host_;
  const int id_;
  mutable std::mutex mutex_;
  std::optional<Connection> bound_;
  std::u16string interfaceName_;
  std::u16string accessError_;  // of the latest read or write
};

}  // namespace sim
