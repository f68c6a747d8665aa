// The row format of a device DTM's pages. A page is data: which device block it addresses, the DP-V1
// parameters it reads or writes in device order, and (read pages) the reply elements in reply order.
// One engine (page_engine.h) runs every row; the order of the device accesses is what the device
// sees, so rows keep it verbatim and never sort.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace family::pages {

// Slot value of an address that takes the slot the page's block selector chose.
inline constexpr std::int32_t S = -1;

// One DP-V1 parameter address. `slot` is a fixed slot or S.
struct Address {
  std::int32_t slot = 0;
  std::int32_t index = 0;
  bool operator==(const Address&) const = default;
};

// Chooses the device block of a page from a request attribute: the attribute's text is the decimal
// number of one slot from `first` to `last` (leading zeros and surrounding blanks allowed); a text
// left out ("None" or blank) chooses `first`, and any other text names no block and is refused.
// `attribute` is the 1-based request attribute; 0 means the page addresses fixed slots only.
struct Selector {
  int attribute = 0;
  std::int32_t first = 0;
  std::int32_t last = 0;
};

// The request attribute texts of a page command, `Attribute1` first. Attributes beyond the span
// count as the empty text.
using Attributes = std::span<const std::u16string>;

// The slot whose decimal number the selector attribute holds, or nothing when it names none of the
// selector's slots.
std::optional<std::int32_t> MatchSlot(const Selector& selector, Attributes attributes);
// Why the request's selector text names no block of the page (it names a slot the page does not reach,
// or no slot), with the slots it may name; nothing when it names one or is left out.
std::optional<std::u16string> SelectorProblem(const Selector& selector, Attributes attributes);
// The slot a selector picks from the request: the matched slot, else the selector's first slot.
std::int32_t SelectSlot(const Selector& selector, Attributes attributes);
// The address with S replaced by the selected slot.
Address Resolve(Address address, std::int32_t selectedSlot);

// Read position of a reply element that no device read fills: it always goes out empty.
inline constexpr std::size_t kNoRead = static_cast<std::size_t>(-1);

// One reply element of a read page: its tag and the position (0-based) of the read whose value it
// carries, or kNoRead. Reply order and read order differ on some pages, so the element names its read.
struct ReplyElement {
  std::u16string tag;
  std::size_t read = 0;
};

// A write that selects what one read of a page returns (a table entry, a curve operation), made just
// before that read.
struct SelectWrite {
  std::size_t read = 0;  // 0-based position of the read among the page's reads
  Address to;
  std::u16string value;
};

struct ReadPage {
  std::int32_t code = 0;
  std::string_view handler;  // the page handler's name, for the log
  Selector selector;
  std::vector<Address> reads;          // in device order
  std::vector<ReplyElement> reply;     // in reply order
  std::vector<SelectWrite> selects{};  // in read order
};

// A read page whose reply follows its read order: one (slot, index, tag) row per parameter.
struct TaggedRead {
  std::int32_t slot = 0;
  std::int32_t index = 0;
  std::u16string tag;
};
ReadPage InReadOrder(std::int32_t code, std::string_view handler, Selector selector,
                     std::vector<TaggedRead> rows);

// The serial-number page every device of the family answers to read code 2: the device address in
// slot 2 is read first and answered last.
ReadPage SerialNumbersPage();

// Write side. A write page writes request attribute texts to parameters in list order. A value
// may be conditional on another attribute's text (a mode-dependent write), and a page may skip the
// values that are exactly "None", all of them or only those of single values.
struct WriteCondition {
  int attribute = 0;  // 1-based; 0: unconditional
  std::u16string_view equals;
  bool equal = true;  // false: the value is written when the attribute's text differs from `equals`
};

struct WriteValue {
  Address to;
  int attribute = 0;  // 1-based request attribute whose text is written
  WriteCondition when;
  bool skipNone = false;  // this value alone is left unwritten when it is exactly "None"
};

struct WritePage {
  std::int32_t code = 0;
  std::string_view handler;
  Selector selector;
  bool skipNone = false;           // every value of the page that is exactly "None" stays unwritten
  std::vector<WriteValue> writes;  // in device order
};

// The byte count of the device's parameter at an address, or none where the DTM does not know it.
using ParameterBytes = std::function<std::optional<std::size_t>(const Address& address)>;

// The usual shape of a write page: request attribute `firstAttribute` + k goes to the k-th address,
// in list order, unconditionally.
std::vector<WriteValue> InAttributeOrder(const std::vector<Address>& to, int firstAttribute = 1);

// The tag page every device of the family answers to write code 1: the tag, "None" left unwritten.
WritePage TagWritePage();

// The request attribute `n` (1-based), or the empty text beyond the request.
std::u16string_view AttributeText(Attributes attributes, int n);

}  // namespace family::pages
