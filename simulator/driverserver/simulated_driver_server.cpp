/*
 * Answers the driver server's calls from a simulated bus borrowed from the host. Every call but
 * accessError passes the host's gate and ends in Answer, which records it and sets *success; in
 * between, those that need the bus borrow it by ticket. connect leaves the slave address and
 * ticket that read and write depend on, and both connect and liveList leave the interface name
 * later calls pass the gate with. mutex_ guards the connection, that name and the last access
 * error, and is not held during bus traffic.
 */
#include "simulator/driverserver/simulated_driver_server.h"

#include "com/text.h"

namespace sim {

namespace {

// Only digits get as far as the range test, so an empty text, a sign or a blank fails: with 0 to
// 126, "126" passes, "127" and "+5" do not.
bool InRange(const std::u16string& text, std::int64_t min, std::int64_t max) {
  if (text.empty() || text.find_first_not_of(u"0123456789") != std::u16string::npos) return false;
  return com::ParseDecimalStrict(text, min, max).has_value();
}

bool SoundInterfaceName(const std::u16string& name) {
  // The size counts UTF-16 units, so a character outside the BMP takes two of the 64.
  if (name.empty() || name.size() > 64) return false;
  for (const char16_t c : name)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

std::u16string Hex2(unsigned value) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

}  // namespace

// Tells the host whether a connection ends with the object, as no Bind will report it any more. It
// needs no lock, since nobody else holds the object by now.
CSimulatedDriverServer::~CSimulatedDriverServer() {
  host_.ObjectGone(bound_.has_value());
}

CDriverServerHost::BusUse CSimulatedDriverServer::Interface(CDriverServerHost::BusTicket ticket,
                                                            const std::u16string& serialPort,
                                                            const std::u16string& interfaceName,
                                                            const std::u16string& masterAddress,
                                                            const std::u16string& slotTime,
                                                            const std::u16string& connectTime) const {
  // An empty BusUse tests false, which is how connect and liveList see a refusal.
  if (!host_.Reachable()) return {};
  if (!InRange(serialPort, 1, 255) || !InRange(masterAddress, 0, CSimulatedBus::kHighestAddress) ||
      !InRange(slotTime, 0, 0xFFFFFFFF) || !InRange(connectTime, 0, 0xFFFFFFFF) ||
      !SoundInterfaceName(interfaceName))
    return {};
  return host_.UseBus(ticket);
}

std::optional<CSimulatedDriverServer::Connection> CSimulatedDriverServer::Bound() const {
  std::lock_guard lock(mutex_);
  return bound_;
}

std::u16string CSimulatedDriverServer::InterfaceName() const {
  std::lock_guard lock(mutex_);
  return interfaceName_;
}

void CSimulatedDriverServer::OpenGate(DriverMethod method, const std::u16string& interfaceName) {
  {
    // The lock ends before the gate, so time spent there does not keep other calls from the
    // object's state.
    std::lock_guard lock(mutex_);
    interfaceName_ = interfaceName;
  }
  host_.PassGate(method, interfaceName);
}

void CSimulatedDriverServer::Bind(std::optional<Connection> connection) {
  std::lock_guard lock(mutex_);
  // +1 for a new connection, -1 for a lost one, 0 when one slave replaces another. The host hears
  // of it under mutex_, so its updates keep the order of the changes to bound_; it must not call
  // back into this object from there, as the mutex is not recursive.
  const int delta = int(connection.has_value()) - int(bound_.has_value());
  bound_ = connection;
  if (delta) host_.ConnectedChanged(delta);
}

HRESULT CSimulatedDriverServer::Answer(DriverMethod method, std::vector<std::u16string> arguments,
                                       bool result, VARIANT_BOOL* success) {
  // A failure the host asks for changes only what is recorded and reported: bus work, binding and
  // access error are already done by now.
  if (host_.Fails(method)) result = false;
  host_.Record({id_, method, std::move(arguments), result, std::this_thread::get_id()});
  // A failed call also returns S_OK and leaves *success as the caller set it.
  if (result && success) *success = VARIANT_TRUE;
  return S_OK;
}

HRESULT CSimulatedDriverServer::connect(const std::u16string& serialPort, const std::u16string& address,
                                        const std::u16string& interfaceName,
                                        const std::u16string& masterAddress, const std::u16string& slotTime,
                                        const std::u16string& connectTime, VARIANT_BOOL* success) {
  // Taken before the gate, so a bus set while the call is in there is not the one it works on.
  const CDriverServerHost::BusTicket ticket = host_.CurrentBus();
  OpenGate(DriverMethod::Connect, interfaceName);
  std::vector<std::u16string> arguments{serialPort,    address,  interfaceName,
                                        masterAddress, slotTime, connectTime};
  const auto bus = Interface(ticket, serialPort, interfaceName, masterAddress, slotTime, connectTime);
  bool ok = false;
  // Only the exact text "00" means a scan; "0" goes on to the branch below as slave 0.
  if (bus && address == u"00") {
    // The scan's connect reaches the interface only; no slave is bound.
    Bind(std::nullopt);
    ok = true;
  } else if (bus && InRange(address, 0, CSimulatedBus::kHighestAddress)) {
    // The dereference relies on InRange having accepted the same text, so 126 must not fall below
    // kHighestAddress.
    const auto slave = static_cast<std::uint8_t>(*com::ParseDecimalStrict(address, 0, 126));
    ok = bus->Connect(slave, bus.Stop()).Ok();
    // A slave that refuses also ends an earlier connection, while texts refused above leave it
    // bound.
    Bind(ok ? std::optional<Connection>(Connection{slave, ticket}) : std::nullopt);
  }
  return Answer(DriverMethod::Connect, std::move(arguments), ok, success);
}

HRESULT CSimulatedDriverServer::disconnect(VARIANT_BOOL* success) {
  host_.PassGate(DriverMethod::Disconnect, InterfaceName());
  // Read before Bind clears it: disconnecting with nothing bound, as after a connect to "00",
  // reports failure.
  const bool ok = Bound().has_value();
  Bind(std::nullopt);
  return Answer(DriverMethod::Disconnect, {}, ok, success);
}

HRESULT CSimulatedDriverServer::read(std::uint16_t index, std::uint16_t slot, std::u16string* data,
                                     VARIANT_BOOL* success) {
  host_.PassGate(DriverMethod::Read, InterfaceName());
  bool ok = false;
  const auto connection = Bound();
  const auto bus = connection ? host_.UseBus(connection->bus) : CDriverServerHost::BusUse();
  // Stays NoSlave when the bus is not asked: without a usable connection, or with an index or slot
  // above 255, which the casts would cut (256 to 0).
  BusStatus status = BusStatus::NoSlave;
  if (bus && index <= 255 && slot <= 255) {
    BusReply reply = bus->Read(connection->address, static_cast<std::uint8_t>(slot),
                               static_cast<std::uint8_t>(index), bus.Stop());
    status = reply.status;
    ok = reply.Ok();
    if (ok && data) *data = std::move(reply.data);
  }
  // Runs after success too, so an older error does not outlive the next read.
  KeepAccessError(status, AccessKind::Read);
  return Answer(DriverMethod::Read, {com::FormatDecimal(index), com::FormatDecimal(slot)}, ok, success);
}

HRESULT CSimulatedDriverServer::write(std::uint16_t index, std::uint16_t slot, const std::u16string& data,
                                      VARIANT_BOOL* success) {
  host_.PassGate(DriverMethod::Write, InterfaceName());
  bool ok = false;
  const auto connection = Bound();
  const auto bus = connection ? host_.UseBus(connection->bus) : CDriverServerHost::BusUse();
  BusStatus status = BusStatus::NoSlave;
  // Malformed hex stops here and never reaches the slave.
  if (bus && index <= 255 && slot <= 255 && com::IsWellFormedHex(data))
    status = bus->Write(connection->address, static_cast<std::uint8_t>(slot),
                        static_cast<std::uint8_t>(index), data, bus.Stop())
                 .status;
  KeepAccessError(status, AccessKind::Write);
  ok = status == BusStatus::Ok;
  return Answer(DriverMethod::Write, {com::FormatDecimal(index), com::FormatDecimal(slot), data}, ok,
                success);
}

void CSimulatedDriverServer::KeepAccessError(BusStatus status, AccessKind kind) {
  const auto refusal = RefusalOf(status, kind);
  std::lock_guard lock(mutex_);
  accessError_ = refusal ? ErrorCodeText(*refusal) : std::u16string();
}

HRESULT CSimulatedDriverServer::accessError(std::u16string* errorCode) {
  // The one call that insists on its pointer; it neither passes the gate nor is recorded.
  if (!errorCode) return E_POINTER;
  std::lock_guard lock(mutex_);
  *errorCode = accessError_;
  return S_OK;
}

HRESULT CSimulatedDriverServer::liveList(const std::u16string& serialPort, const std::u16string& address,
                                         const std::u16string& interfaceName,
                                         const std::u16string& masterAddress, const std::u16string& slotTime,
                                         const std::u16string& connectTime, std::u16string* list,
                                         VARIANT_BOOL* success) {
  const CDriverServerHost::BusTicket ticket = host_.CurrentBus();
  OpenGate(DriverMethod::LiveList, interfaceName);
  std::vector<std::u16string> arguments{serialPort,    address,  interfaceName,
                                        masterAddress, slotTime, connectTime};
  const auto bus = Interface(ticket, serialPort, interfaceName, masterAddress, slotTime, connectTime);
  // The address is only recorded, and a scan neither makes nor drops a connection.
  if (!bus) return Answer(DriverMethod::LiveList, std::move(arguments), false, success);
  std::u16string text;
  // An override replaces the whole text, closing OK included.
  if (auto raw = host_.LiveListOverride()) {
    text = std::move(*raw);
  } else {
    // The ident number goes low byte first: address 5 with ident 0x1A2E gives "05:2E:1A;". An
    // empty list leaves just the closing line.
    for (const LiveEntry& entry : bus->QueryLiveList())
      text += Hex2(entry.address) + u":" + Hex2(entry.identNumber & 0xFF) + u":" +
              Hex2(entry.identNumber >> 8) + u";";
    text += u"\r\nOK";
  }
  if (list) *list = std::move(text);
  return Answer(DriverMethod::LiveList, std::move(arguments), true, success);
}

}  // namespace sim
