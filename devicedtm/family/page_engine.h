// The one engine that runs every page row of a device DTM: the connection test, the block
// selection, one guarded device access per parameter in row order, and for a read page the ViewData
// reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "devicedtm/family/data_set_variable.h"
#include "devicedtm/family/page_rows.h"
#include "dtmbase/dpv1/profibus_pa_utilities.h"

namespace family {

// The reply a page leaves for the controls. A read page sets code = read code x 100 and its ViewData
// text while the device is connected; otherwise, and for every write page, it stays (0, "").
struct PageReply {
  std::int32_t code = 0;
  std::u16string text;
};

}  // namespace family

namespace family::pages {

// The steps every page engine makes, also a device's own: the connection test, which counts a test
// that throws as "not connected", and a read whose failure gives the empty value. A failed read is
// logged as an error under `tag` with the page handler's name, the parameter's `name` (its reply tag,
// when it has one), the address and the reason; `bytes` is the parameter's length when known (0: any
// length is taken), and an answer of another length is a failed read.
bool Connected(CProfibusPAUtilities& device);
std::u16string ReadOrLog(CProfibusPAUtilities& device, const Address& address, std::size_t bytes,
                         std::string_view handler, const std::u16string& tag, std::u16string_view name = {});
// One write of a page; a failure is logged as an error under `tag` with the page handler's name,
// the address and the reason, and answered false.
bool WriteOrLog(CProfibusPAUtilities& device, const Address& address, const std::u16string& value,
                std::string_view handler, const std::u16string& tag);
// The one entry a write page leaves when the device is not connected: nothing was written.
void LogNotConnected(std::string_view handler, const std::u16string& tag);

// Reads the page's parameters and answers them. The reply changes only when the page completes:
// then the code (read code x 100) and the document are set together. A device that is not
// connected, or a failure outside the single reads, leaves the reply as it was. A failed read only
// empties its own element and is logged under `tag`. A read of a parameter in `known` (the data-set
// variables) must answer that variable's length. A selecting write goes just before its read; when
// it fails (logged under `tag`), that read is not made and its element goes out empty. A block
// selector that names no block of the page reads nothing (an error names the slots it may name).
void RunRead(const ReadPage& page, CProfibusPAUtilities& device, Attributes attributes, PageReply& reply,
             const std::u16string& tag, std::span<const DataSetVariable> known = {});

// Writes the page's attribute texts in row order; a failed write is logged as an error under `tag`
// and the next one still runs, and when one failed after others went through, one more error says
// which parameters were written and which not. Every value is checked before the first write: one
// that is not given ("None" on a page that writes it, or beyond the request), not hex of whole
// bytes, or of another length than its parameter's (where `bytes` knows it) writes nothing, and
// the error names each such value. A device that is not connected is not written, and that is
// logged once; a block selector that names no block of the page writes nothing (an error names the
// slots it may name). Never touches a reply. Answers the parameters a write was sent to (those that may
// have reached the device, also a failed one), in write order.
std::vector<Address> RunWrite(const WritePage& page, CProfibusPAUtilities& device, Attributes attributes,
                              const std::u16string& tag, const ParameterBytes& bytes = {});

// What a write page, also a device's own, does around its writes: every value is checked before the
// first write, and a page the bus fails after a write went through says which parameters it wrote.
struct PlannedWrite {
  Address to;
  std::u16string value;
  std::u16string source;  // what the value came from, for the log: "Attribute2"
};
// The writes the page makes of these attributes, block resolved, before any check: the values whose
// conditions hold and that are not left unwritten as "None". For a selector that names no block, the
// block `first`.
std::vector<PlannedWrite> PlanWrites(const WritePage& page, Attributes attributes);
// True when every value can be sent; otherwise one error under `tag` ("<handler>: nothing written")
// names each value that cannot, and why.
bool CheckWrites(const std::vector<PlannedWrite>& writes, std::string_view handler, const std::u16string& tag,
                 const ParameterBytes& bytes = {});

// The writes of one page as they are made (each as WriteOrLog makes it); Report then logs, when a
// write failed after another went through, which parameters were written and which not.
class WriteTally {
 public:
  WriteTally(CProfibusPAUtilities& device, std::string_view handler, const std::u16string& tag)
      : m_device(device), m_handler(handler), m_tag(tag) {}
  bool Write(const Address& to, const std::u16string& value);
  void Report() const;

 private:
  CProfibusPAUtilities& m_device;
  std::string_view m_handler;
  const std::u16string& m_tag;
  std::vector<Address> m_written;
  std::vector<Address> m_failed;
};

}  // namespace family::pages
