// ISimpleQuillonDriver: QuillonDTM's bus, as its communication jobs see it. Every open connection has
// a link of its own, named by the connection's communication reference and bound to the slave of its
// connect, so reads and writes reach the device of the connection they were sent on. Index comes
// before slot. Out texts are replaced. Nothing raises; false means the operation failed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quillon {

class ISimpleQuillonDriver {
 public:
  virtual ~ISimpleQuillonDriver() = default;
  // Opens the connection's link to the slave at `address` (decimal text, passed on unchanged).
  // A link the connection had is closed first; a refused connect leaves the connection without one.
  virtual bool Connect(const std::u16string& connection, const std::u16string& address) = 0;
  // Disconnects and releases the connection's link; false when it has none or the server refuses.
  virtual bool Disconnect(const std::u16string& connection) = 0;
  // The connection was aborted: its link closes without anyone waiting. What is queued on it fails
  // without reaching the server; after the call under way the server is disconnected and released.
  virtual void Abort(const std::u16string& connection) = 0;
  virtual bool Read(const std::u16string& connection, std::uint8_t index, std::uint8_t slot,
                    std::u16string& data) = 0;
  virtual bool Write(const std::u16string& connection, std::uint8_t index, std::uint8_t slot,
                     const std::u16string& data) = 0;
  // Read and Write without waiting, on the connection's link thread: `done` gets the outcome there,
  // or false once the call passes its time limit. With success `data` is a read's data; with failure
  // it is the DP-V1 error the slave answered (six hex digits), or empty when there is none to tell.
  // False, and `done` never called, when the connection has no link.
  using Done = std::function<void(bool ok, const std::u16string& data)>;
  virtual bool ReadAsync(const std::u16string& connection, std::uint8_t index, std::uint8_t slot,
                         Done done) = 0;
  virtual bool WriteAsync(const std::u16string& connection, std::uint8_t index, std::uint8_t slot,
                          const std::u16string& data, Done done) = 0;
  // The live list of the bus through a link of its own, released afterwards.
  virtual bool LiveList(const std::u16string& address, std::u16string& list) = 0;
};

}  // namespace quillon
