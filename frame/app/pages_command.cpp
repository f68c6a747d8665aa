// pages: every request code of a device DTM, as its module lists them, with the length of each value:
// the one the DTM checks a written value against, and the simulated device's for what a read answers.
#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "com/text.h"
#include "frame/app/command_support.h"
#include "frame/app/commands.h"
#include "frame/host/dtm_catalog.h"
#include "frame/host/dtm_pages.h"
#include "frame/host/frame_error.h"
#include "frame/host/simulated_devices.h"
#include "xml/dom.h"

namespace frame {
namespace {

// An absent attribute becomes empty text, so a missing name or tag prints as nothing and does not
// stop the listing.
std::string Attribute(const xml::Node& node, const char16_t* name) {
  return Narrow(node.GetAttribute(name).value_or(u""));
}

// An absent attribute counts as 0. A page with neither first nor last therefore yields slot 0
// alone when Place walks its slots.
int Integer(const xml::Node& node, const char16_t* name) {
  return static_cast<int>(com::ParseDecimalLenient(node.GetAttribute(name).value_or(u"0")));
}

std::string Bytes(std::size_t bytes) {
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// Where the values of one page go, and how long each parameter is on the simulated device.
class PagePrinter {
 public:
  // An empty device is allowed: Length then answers "not on the simulated device" for each read
  // value, and the pages still print.
  PagePrinter(Console& console, std::optional<sim::CSimulatedSlave> device)
      : console_(console), device_(std::move(device)) {}

  void Read(const xml::Node& page) {
    Title("read", page);
    Selector(page);
    if (const auto attributes = page.GetAttribute(u"attributes")) Line("  " + Narrow(*attributes));
    // Two passes over the same children put the Select lines ahead of the Value lines wherever
    // they stand in the page, because those writes happen before the value is read.
    for (const xml::Node& select : page.ChildElements())
      if (select.Name() == u"Select")
        Line("  before " + Attribute(select, u"before") + " is read: writes " + Attribute(select, u"value") +
             " to " + Place(page, select));
    // A value without a parameter is the one the attributes name, or (on a fixed page) always empty.
    const std::string unread =
        page.GetAttribute(u"attributes") ? "  (the parameter the attributes name)" : "  (always empty)";
    for (const xml::Node& value : page.ChildElements())
      if (value.Name() == u"Value")
        Line("  " + Attribute(value, u"tag") +
             (value.GetAttribute(u"index") ? "  " + Place(page, value) : unread));
  }

  // Takes each child element as a value whatever its name, whereas Read picks its children by
  // name. A new kind of child under a write page would need a name test here.
  void Write(const xml::Node& page) {
    Title("write", page);
    Selector(page);
    if (const auto attributes = page.GetAttribute(u"attributes")) Line("  " + Narrow(*attributes));
    // Only the presence of skipNone counts, not its text. On the page it covers each value, on a
    // value just that one.
    const bool skipNone = page.GetAttribute(u"skipNone").has_value();
    for (const xml::Node& value : page.ChildElements()) {
      std::string line = "  Attribute" + Attribute(value, u"attribute") + " -> " + Place(page, value);
      if (skipNone || value.GetAttribute(u"skipNone")) line += "; None is not written";
      // Only the exact text "1" in equal gives "is"; an absent or different one gives "is not".
      // With when 2, equal 1 and equals 5 the line ends "; only when Attribute2 is '5'".
      if (value.GetAttribute(u"when"))
        line += "; only when Attribute" + Attribute(value, u"when") +
                (Attribute(value, u"equal") == "1" ? " is '" : " is not '") + Attribute(value, u"equals") +
                "'";
      Line(line);
    }
  }

 private:
  void Line(const std::string& text) { console_.Line(text); }

  // Puts a blank line before each page. Code 12 with no name and reply 1200 prints "read 12: reply
  // 1200"; a reply of "0" is marked as empty.
  void Title(const char* kind, const xml::Node& page) {
    const std::string reply = Attribute(page, u"reply");
    Line("");
    const std::string name = Attribute(page, u"name");
    Line(std::string(kind) + " " + Attribute(page, u"code") + (name.empty() ? "" : "  " + name) + ": reply " +
         reply + (reply == "0" ? " (empty)" : ""));
  }

  void Selector(const xml::Node& page) {
    // A page without a selector prints nothing here, so its values are expected to name their own
    // slots.
    if (!page.GetAttribute(u"selector")) return;
    Line("  Attribute" + Attribute(page, u"selector") + " the block: its slot from " +
         Attribute(page, u"first") + " to " + Attribute(page, u"last") +
         " in decimal, leading zeros and blanks before or after it allowed (None or blank: slot " +
         Attribute(page, u"first") + "; any other text is refused)");
  }

  // "slot 1 index 21, 32 bytes". A selected slot is named by its attribute, with the length of each
  // block where they differ: "5 bytes in slots 1 to 3, 2 bytes in slots 6 to 8". A write's lengths are
  // those the DTM checks a value against; a read's, and a write's where the DTM knows none, the
  // simulated device's.
  std::string Place(const xml::Node& page, const xml::Node& value) {
    // A value without a slot of its own is placed by the page's selector, so its length has to be
    // found for each slot from first to last, not once.
    const bool selected = !value.GetAttribute(u"slot");
    const int index = Integer(value, u"index");
    std::vector<std::pair<int, std::string>> lengths;
    if (selected)
      for (int slot = Integer(page, u"first"); slot <= Integer(page, u"last"); ++slot)
        lengths.emplace_back(slot, Length(page, value, slot, index));
    else
      lengths.emplace_back(Integer(value, u"slot"), Length(page, value, Integer(value, u"slot"), index));
    return (selected ? "slot of Attribute" + Attribute(page, u"selector")
                     : "slot " + Attribute(value, u"slot")) +
           " index " + std::to_string(index) + ", " + ByBlock(lengths);
  }

  // Finds the length in order of authority. A read page uses the simulated device alone; a write
  // page uses the value's own bytes, then those of the child for this slot, and only then falls
  // back to the device.
  std::string Length(const xml::Node& page, const xml::Node& value, int slot, int index) {
    // Slot and index are cut to eight bits for the lookup, so both must lie from 0 to 255: slot
    // 256 would be looked up as slot 0.
    const std::optional<com::Bytes> held =
        device_ ? device_->Value(static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(index))
                : std::nullopt;
    const std::string device = held ? Bytes(held->size()) : std::string("not on the simulated device");
    if (page.Name() != u"Write") return device;
    // A length on the value itself holds for all its slots, so its per-slot children are not
    // consulted.
    if (value.GetAttribute(u"bytes")) return Bytes(static_cast<std::size_t>(Integer(value, u"bytes")));
    // A child for this slot that carries no bytes is passed over, and the search goes on to the
    // next one.
    for (const xml::Node& block : value.ChildElements())
      if (Integer(block, u"slot") == slot && block.GetAttribute(u"bytes"))
        return Bytes(static_cast<std::size_t>(Integer(block, u"bytes")));
    // The test on held keeps the wording from doubling: it reads "4 bytes on the simulated device"
    // or just "not on the simulated device" inside the brackets.
    return "no length known to the DTM (" + (held ? device + " on the simulated device" : device) + ")";
  }

  // The one length of every block, or each with the blocks that have it, in slot order.
  static std::string ByBlock(const std::vector<std::pair<int, std::string>>& lengths) {
    // Compares the finished texts, not numbers, so slots without a length group together like
    // those with one. The list must hold at least one entry, since the first is the yardstick.
    const bool alike = std::all_of(lengths.begin(), lengths.end(), [&](const auto& length) {
      return length.second == lengths.front().second;
    });
    if (alike) return lengths.front().second;
    std::string text;
    // Each turn takes one run of neighbouring entries with equal text. Slots 1 and 2 with 5 bytes
    // and slot 3 with 2 give "5 bytes in slots 1 and 2, 2 bytes in slot 3". A length that returns
    // after a different one starts a new group.
    for (std::size_t k = 0; k < lengths.size();) {
      std::size_t end = k + 1;
      while (end < lengths.size() && lengths[end].second == lengths[k].second) ++end;
      const int first = lengths[k].first, last = lengths[end - 1].first;
      text += (text.empty() ? "" : ", ") + lengths[k].second +
              (first == last       ? " in slot " + std::to_string(first)
               : last == first + 1 ? " in slots " + std::to_string(first) + " and " + std::to_string(last)
                                   : " in slots " + std::to_string(first) + " to " + std::to_string(last));
      k = end;
    }
    return text;
  }

  // Held by reference, so the console must outlive the printer.
  Console& console_;
  std::optional<sim::CSimulatedSlave> device_;
};

}  // namespace

// Gets the page list from the DTM's module, prints the special entries as it meets them, and
// collects the ordinary pages to print afterwards in code order. A ProgID or list that cannot be
// used throws before the first line is printed.
int RunPages(CommandContext& context, const std::string& progId) {
  PrepareRegistry(context);
  const com::ClassEntry entry = RequireRegistered(com::FromUtf8(progId));
  if (!IsDeviceDtm(entry))
    throw UsageError(progId +
                     " is a communication DTM: it has no pages; 'dtmframe list' shows the device DTMs");
  xml::Document document;
  // The root element is looked at only after the text has loaded; unreadable XML and a wrong root
  // end in the same error.
  if (!document.LoadXml(PageListOf(entry)) || document.DocumentElement().Name() != u"PageList")
    throw FrameError(progId + " wrote a page list that is not one");
  const xml::Node list = document.DocumentElement();
  Console& console = context.console;
  console.Line(progId + ": the codes of 'dtmframe request " + progId + " read|write CODE [values...]'.");
  console.Line("The values fill Attribute1, Attribute2, ... in order (a read carries " +
               Attribute(list, u"readValues") + ", a write " + Attribute(list, u"writeValues") +
               "; those not typed are None). A device value is hex text of exactly its parameter's bytes: a "
               "write page's lengths are those the DTM checks each value against, a read page's those of the "
               "simulated device.");

  // The maps sort the pages by code. Reads and writes are kept apart so that one code can serve
  // both; of two pages of the same kind with the same code, the first is kept.
  std::map<int, xml::Node> reads, writes;
  for (const xml::Node& node : list.ChildElements()) {
    const std::u16string name = node.Name();
    if (name == u"Read") reads.emplace(Integer(node, u"code"), node);
    if (name == u"Write") writes.emplace(Integer(node, u"code"), node);
    if (name == u"OnlineState") {
      console.Line("");
      console.Line(
          "read " + Attribute(node, u"code") + "  the online state: reply " + Attribute(node, u"reply") +
          " <DTMInfo state='Online' /> or <DTMInfo state='OffLine' /> at once, then an empty reply " +
          Attribute(node, u"reply") + " once the DTM's queued commands have run");
    }
    // The words "each variable below" lean on the OfflineSave entry, which prints the names. These
    // entries come out in document order, so OfflineSave has to follow this one in the list.
    if (name == u"OfflineView") {
      console.Line("");
      console.Line("read " + Attribute(node, u"code") + "  the offline data set: reply " +
                   Attribute(node, u"reply") + ", each variable below by name with its value");
    }
    if (name == u"OfflineSave") {
      console.Line("");
      console.Line("write " + Attribute(node, u"code") +
                   "  store the offline data set, no reply: every value is checked before one is stored "
                   "(None keeps a variable)");
      for (const xml::Node& value : node.ChildElements())
        console.Line("  Attribute" + Attribute(value, u"attribute") + " -> " + Attribute(value, u"name") +
                     ", " + Bytes(static_cast<std::size_t>(Integer(value, u"bytes"))));
    }
    if (name == u"Upload") {
      console.Line("");
      console.Line("upload  reply " + Attribute(node, u"reply") +
                   " to the controls: the uploaded values, as read 91");
    }
  }
  // The device is looked up by the registered entry's ProgID, not by the text typed on the command
  // line.
  PagePrinter printer(console, SimulatedDeviceFor(entry.progId));
  for (const auto& [code, page] : reads) printer.Read(page);
  for (const auto& [code, page] : writes) printer.Write(page);
  console.Line("");
  console.Line(
      "A read page answers reply CODE x 100 with its values (a value the device did not give is empty); "
      "a write page answers an empty reply 0; reply 1 is a data-set state note. A code not listed "
      "is answered by no page.");
  return kExitSuccess;
}

}  // namespace frame
