// Pages of a KRN40-P read and written as its control does, through IUIServices: the replies are
// shown as tag = value, the value as the device gave it (hex).
#include <algorithm>
#include <map>

#include "com/text.h"
#include "frame/app/control_session.h"
#include "frame/app/demo/demo_run.h"
#include "frame/host/frame_error.h"
#include "xml/dom.h"

namespace frame {
namespace {

constexpr char16_t kKrn40Library[] = u"KRN40DTM";
constexpr int kReadIdentification = 1;
constexpr int kReadAIBasicSettings = 3;
constexpr int kWriteTag = 1;
constexpr char16_t kAIBlock1[] = u"1";
// The place on the simulated slave where WriteAndReadBack looks for the tag, going past the DTM.
constexpr std::uint8_t kTagSlot = 1, kTagIndex = 118;
constexpr std::size_t kTagBytes = 32;

struct PageRead {
  int code;
  const char* title;
  std::vector<std::u16string> attributes;
};

// WriteAndReadBack takes the first entry as the identification page, so that entry must stay
// first.
const PageRead kPages[] = {
    {kReadIdentification, "identification", {}},
    {kReadAIBasicSettings, "analog input 1, basic settings", {kAIBlock1}},
};

// Searches Served, so the slave returned has an instance and callers may dereference it. With
// several units, the first in bus order is taken, and both page steps therefore work on the same
// one.
FoundSlave& FirstKrn40(DemoRun& run) {
  for (FoundSlave* slave : run.Served())
    if (LibraryOfProgId(slave->progId) == kKrn40Library) return *slave;
  throw FrameError("no KRN40-P with a DTM was found");
}

// tag -> value of a ViewData reply, in document order.
using PageValues = std::vector<std::pair<std::u16string, std::u16string>>;
PageValues Values(const UiReply& reply) {
  xml::Document document;
  if (!document.LoadXml(reply.text))
    throw FrameError("the reply " + std::to_string(reply.code) + " is no document");
  PageValues values;
  // An element without a tag attribute is kept under "?", and one without a value gets an empty
  // string, so gaps in the reply show up in the printed page.
  for (const xml::Node& data : document.SelectNodes(u"//ControlData"))
    values.emplace_back(data.GetAttribute(u"tag").value_or(u"?"), data.GetAttribute(u"value").value_or(u""));
  return values;
}

// Turns three outcomes into a FrameError: no reply, a reply that is no document, and a document
// without ControlData elements. Callers can count on at least one value.
PageValues ReadPage(ControlSession& session, const PageRead& page) {
  const auto reply = session.Request(false, page.code, page.attributes);
  if (!reply) throw FrameError("page " + std::to_string(page.code) + " gave no reply");
  PageValues values = Values(*reply);
  if (values.empty()) throw FrameError("page " + std::to_string(page.code) + " came back empty");
  return values;
}

std::u16string ValueOf(const PageValues& values, const std::u16string& tag) {
  // The first match wins if a tag occurs twice. A missing tag gives an empty string, which cannot
  // equal the hex text WriteAndReadBack compares it with, so it counts as a failed read back.
  const auto found =
      std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == tag; });
  return found == values.end() ? std::u16string() : found->second;
}

// The tag the demo writes: readable text, padded with spaces to the parameter's length.
com::Bytes NewTag(std::uint8_t address) {
  std::string text = "DEMO KRN40 AT " + std::to_string(address);
  // For address 3 the text is "DEMO KRN40 AT 3", 15 characters, and 17 spaces fill it up to 32.
  // Even a three-digit address needs just 17 characters, so resize pads and does not cut.
  text.resize(kTagBytes, ' ');
  return com::Bytes(text.begin(), text.end());
}

}  // namespace

void ReadPages(DemoRun& run) {
  FoundSlave& krn40 = FirstKrn40(run);
  run.console().Line("control on " + krn40.instance->Label() + " at address " +
                     std::to_string(krn40.address));
  // One session serves all the pages; the control is unregistered when the function returns or
  // throws.
  ControlSession session(*run.frame, *krn40.instance, false);
  for (const PageRead& page : kPages) {
    run.console().Line("page " + std::to_string(page.code) + " (" + page.title + "):");
    for (const auto& [tag, value] : ReadPage(session, page))
      run.console().Line("  " + Narrow(tag) + " = " + Narrow(value));
  }
}

void WriteAndReadBack(DemoRun& run) {
  FoundSlave& krn40 = FirstKrn40(run);
  sim::CSimulatedBus& bus = run.frame->Bus();
  const com::Bytes tag = NewTag(krn40.address);
  const std::u16string hex = com::BytesToHex(tag);
  run.console().Line("write page " + std::to_string(kWriteTag) + " (tag): PHYTag = " + Narrow(hex) + " ('" +
                     std::string(tag.begin(), tag.end()) + "')");
  ControlSession session(*run.frame, *krn40.instance, false);
  // This shows only that a reply to the write arrived; its text is not examined. Whether the value
  // was taken is decided by the two comparisons below.
  if (!session.Request(true, kWriteTag, {hex})) throw FrameError("the write gave no reply");
  const std::u16string read = ValueOf(ReadPage(session, kPages[0]), u"PHYTag");
  run.console().Line("page " + std::to_string(kReadIdentification) + " read back: PHYTag = " + Narrow(read));
  const bool readBack = read == hex;
  // The read back goes through the DTM, while this asks the bus directly. Both must agree with the
  // tag, because an answer from the DTM alone would not show what the slave holds. The results are
  // printed before the throw, so a failure shows which side differs.
  const bool onSlave = bus.Value(krn40.address, kTagSlot, kTagIndex) == tag;
  run.console().Line(std::string("read back ") + (readBack ? "equal to" : "DIFFERENT from") +
                     " the value written; " + "the slave holds " + (onSlave ? "the new tag" : "the OLD tag"));
  if (!readBack || !onSlave) throw FrameError("the tag written did not reach the slave");
}

}  // namespace frame
