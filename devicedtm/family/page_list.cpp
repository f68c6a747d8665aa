/*
 * Turns a device's page tables into one XML text. PageListDocument makes the root, adds the
 * family's own codes, then the read pages and the write pages, and serializes the tree at the end.
 * The Add helpers append one element per page and pass its node to the Set helpers; these take the
 * node by value and still change the tree, so a node acts as a handle into the document. No device
 * is accessed: the content comes from the tables and, for pages built per request, from calling
 * their build function.
 */
#include "devicedtm/family/page_list.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "com/text.h"
#include "devicedtm/family/request_codes.h"
#include "xml/dom.h"

namespace family {
namespace {

using pages::Address;
using pages::kNoRead;
using pages::ReadPage;
using pages::Selector;
using pages::WritePage;

std::u16string Number(std::int64_t value) {
  return com::FormatDecimal(value);
}

// Shared start of the page elements, so that `code` and `reply` are set the same way on each; the
// node is returned for the caller to add its own attributes and children.
xml::Node Code(xml::Node parent, const std::u16string& element, std::int32_t code, long reply) {
  xml::Node node = parent.AppendElement(element);
  node.SetAttribute(u"code", Number(code));
  node.SetAttribute(u"reply", Number(reply));
  return node;
}

void SetName(xml::Node node, std::string_view handler) {
  node.SetAttribute(u"name", com::FromUtf8(handler));
}

void SetSelector(xml::Node node, const Selector& selector) {
  // Attribute 0 means fixed slots, where `first` and `last` have no meaning, so none of the three
  // is written.
  if (selector.attribute == 0) return;
  node.SetAttribute(u"selector", Number(selector.attribute));
  node.SetAttribute(u"first", Number(selector.first));
  node.SetAttribute(u"last", Number(selector.last));
}

void SetAddress(xml::Node node, const Address& address) {
  // S is the internal marker -1 and must not appear in the document as if it were a slot number.
  if (address.slot != pages::S) node.SetAttribute(u"slot", Number(address.slot));
  node.SetAttribute(u"index", Number(address.index));
}

// Writes the selecting writes first, then one Value per reply element, so the Values stand in
// reply order and not in device order. `attributes` is a free text given for pages built per
// request; plain pages pass it empty and get no such attribute.
void AddRead(xml::Node list, const ReadPage& page, const std::u16string& attributes) {
  xml::Node read = Code(list, u"Read", page.code, ReadReplyCode(page.code));
  SetName(read, page.handler);
  SetSelector(read, page.selector);
  if (!attributes.empty()) read.SetAttribute(u"attributes", attributes);
  for (const pages::SelectWrite& select : page.selects) {
    xml::Node node = read.AppendElement(u"Select");
    // Named by the reply element that carries the read it selects for.
    for (const pages::ReplyElement& element : page.reply)
      if (element.read == select.read) node.SetAttribute(u"before", element.tag);
    // A select whose read no reply element carries still goes out with its address and value, just
    // without `before`.
    SetAddress(node, select.to);
    node.SetAttribute(u"value", select.value);
  }
  for (const pages::ReplyElement& element : page.reply) {
    xml::Node node = read.AppendElement(u"Value");
    node.SetAttribute(u"tag", element.tag);
    // The element names its read by position: on the serial-number page PHYDevAdd stands last but
    // has read 0, so it shows slot 2, index 140. at() throws when a table names a position beyond
    // its reads; kNoRead has to be tested first, since it would be such a position.
    if (element.read != kNoRead) SetAddress(node, page.reads.at(element.read));
  }
}

// The length the write checks a value against: one `bytes` where every block the value may reach has
// the same, else one Block per slot of the selector (without `bytes` where the DTM knows none).
void SetBytes(xml::Node node, const WritePage& page, const Address& to, const pages::ParameterBytes& bytes) {
  // An empty std::function throws when called, so a page set without a length table ends here and
  // its values carry no length.
  if (!bytes) return;
  std::vector<std::pair<std::int32_t, std::optional<std::size_t>>> blocks;
  // A fixed slot gives one entry, which is alike by itself. For S the length is asked once per
  // slot from `first` to `last`, both included, with the address resolved to that slot.
  if (to.slot != pages::S)
    blocks.emplace_back(to.slot, bytes(to));
  else
    for (std::int32_t slot = page.selector.first; slot <= page.selector.last; ++slot)
      blocks.emplace_back(slot, bytes(pages::Resolve(to, slot)));
  // Two unknown lengths compare equal, but an unknown and a known one do not. Slots 1 to 3 with 5,
  // 5, 5 give bytes='5'; all unknown gives nothing; 5, 5, unknown gives three Blocks, the third
  // without `bytes`. front() needs an entry, so a selector used with S must span at least one
  // slot.
  const bool alike = std::all_of(blocks.begin(), blocks.end(),
                                 [&](const auto& block) { return block.second == blocks.front().second; });
  if (alike) {
    if (blocks.front().second)
      node.SetAttribute(u"bytes", Number(static_cast<std::int64_t>(*blocks.front().second)));
    return;
  }
  for (const auto& [slot, size] : blocks) {
    xml::Node block = node.AppendElement(u"Block");
    block.SetAttribute(u"slot", Number(slot));
    if (size) block.SetAttribute(u"bytes", Number(static_cast<std::int64_t>(*size)));
  }
}

// The page's skipNone and a single value's skipNone are written separately, on Write and on Value;
// a reader has to look at both to know whether "None" is left unwritten.
void AddWrite(xml::Node list, const WritePage& page, const pages::ParameterBytes& bytes) {
  xml::Node write = Code(list, u"Write", page.code, kWriteReplyCode);
  SetName(write, page.handler);
  SetSelector(write, page.selector);
  if (page.skipNone) write.SetAttribute(u"skipNone", u"1");
  for (const pages::WriteValue& value : page.writes) {
    xml::Node node = write.AppendElement(u"Value");
    node.SetAttribute(u"attribute", Number(value.attribute));
    SetAddress(node, value.to);
    SetBytes(node, page, value.to, bytes);
    if (value.skipNone) node.SetAttribute(u"skipNone", u"1");
    // Condition attribute 0 means unconditional. Otherwise when='3' equals='x' equal='0' says that
    // the value is written while Attribute3 differs from x.
    if (value.when.attribute != 0) {
      node.SetAttribute(u"when", Number(value.when.attribute));
      node.SetAttribute(u"equals", std::u16string(value.when.equals));
      node.SetAttribute(u"equal", value.when.equal ? u"1" : u"0");
    }
  }
}

void AddFamilyCodes(xml::Node list, const PageListSource& source) {
  Code(list, u"OnlineState", kReadOnlineState, kOnlineStateReplyCode);
  Code(list, u"OfflineView", kReadOfflineView, kOfflineViewReplyCode);
  // Attribute k carries data-set row k (row 0, PVTypeTRD, is not the control's to change).
  xml::Node save = list.AppendElement(u"OfflineSave");
  save.SetAttribute(u"code", Number(kWriteOfflineSave));
  // Bounded by both the request's size and the data set: with 35 save values and 10 rows,
  // attributes 1 to 9 are listed. The loop starts at 1, so an empty data set lists nothing.
  for (std::size_t k = 1; k <= source.offlineSaveValues && k < source.dataSet.size(); ++k) {
    xml::Node node = save.AppendElement(u"Value");
    node.SetAttribute(u"attribute", Number(static_cast<std::int64_t>(k)));
    node.SetAttribute(u"name", source.dataSet[k].name);
    node.SetAttribute(u"bytes", Number(static_cast<std::int64_t>(source.dataSet[k].bytes)));
  }
  // An upload has a reply code but is given no request code here, so Code() does not fit.
  list.AppendElement(u"Upload").SetAttribute(u"reply", Number(kUploadReplyCode));
}

}  // namespace

// The nodes belong to the local document, so the text is taken from it before it goes out of
// scope.
std::u16string PageListDocument(const PageListSource& source) {
  xml::Document document;
  xml::Node list = document.CreateRoot(u"PageList");
  list.SetAttribute(u"readValues", Number(static_cast<std::int64_t>(source.readRequestValues)));
  list.SetAttribute(u"writeValues", Number(static_cast<std::int64_t>(source.writeRequestValues)));
  AddFamilyCodes(list, source);
  // A code that is also in requestReads is skipped here and listed by the next loop, because
  // RunReadPage looks in requestReads first and would never run the plain page.
  for (const auto& [code, page] : source.pages.reads)
    if (!source.pages.requestReads.contains(code)) AddRead(list, page, {});
  // A page built per request shows what an empty request builds: its name and its reply.
  for (const auto& [code, built] : source.pages.requestReads)
    AddRead(list, built.build(UIRequest{com::FormatDecimal(code), code, {}}), built.attributes);
  // The same precedence as for reads: RunWritePage prefers an entry of ownWrites, so a row page
  // with that code is not listed.
  for (const auto& [code, page] : source.pages.writes)
    if (!source.pages.ownWrites.contains(code)) AddWrite(list, page, source.pages.parameterBytes);
  // The writes of such a page are made inside its run function, so no Value rows can be derived;
  // the entry's own `attributes` text describes them instead.
  for (const auto& [code, own] : source.pages.ownWrites) {
    xml::Node write = Code(list, u"Write", code, kWriteReplyCode);
    SetName(write, own.handler);
    write.SetAttribute(u"attributes", own.attributes);
  }
  return document.Xml();
}

}  // namespace family
