/*
 * Collects a device's pages by request code and runs the one a request names. RunReadPage and
 * RunWritePage both pass the request through RequestProblem first, so a refused request is logged
 * and ends before any device access. After that, pages built per request and own write sequences
 * take precedence over row pages with the same code, an order the checks follow too. Row pages go
 * to the engine's RunRead and RunWrite, while an own sequence gets its connection test and
 * exception barrier here.
 */
#include "devicedtm/family/page_set.h"

#include <algorithm>

#include "com/text.h"
#include "dtmbase/logger.h"

namespace family::pages {

// emplace does not overwrite, so a page already filed under a code stays when another with the
// same code is added.
void PageSet::Add(std::vector<ReadPage> pages) {
  for (ReadPage& page : pages) reads.emplace(page.code, std::move(page));
}

void PageSet::Add(std::vector<WritePage> pages) {
  for (WritePage& page : pages) writes.emplace(page.code, std::move(page));
}

// The pointer refers to the entry inside the page set and must not outlive it; an unknown code
// gives null.
const ReadPage* PageSet::FindRead(std::int32_t code) const {
  const auto found = reads.find(code);
  return found == reads.end() ? nullptr : &found->second;
}

const WritePage* PageSet::FindWrite(std::int32_t code) const {
  const auto found = writes.find(code);
  return found == writes.end() ? nullptr : &found->second;
}

// Families are added in list order, so on a shared code the page of the earlier family is the one
// kept. The request-built reads, the own writes and the length table are not filled here; the
// caller adds them.
PageSet BuildPageSet(std::initializer_list<ReadPageFamily> reads,
                     std::initializer_list<WritePageFamily> writes) {
  PageSet set;
  for (ReadPageFamily family : reads) set.Add(family());
  for (WritePageFamily family : writes) set.Add(family());
  return set;
}

namespace {

// The last request attribute a row write page takes: its selector's, its values' and their conditions'.
int LastAttribute(const WritePage& page) {
  // An absent selector or condition has attribute 0 and so does not raise the maximum. Values from
  // attributes 1 to 5 with the selector in attribute 6 give 6.
  int last = page.selector.attribute;
  for (const WriteValue& write : page.writes) last = std::max({last, write.attribute, write.when.attribute});
  return last;
}

// Refuses surplus attributes instead of ignoring them; giving fewer than the page takes is no
// problem at this point. With `last` 0, any given attribute is refused.
std::optional<std::u16string> BeyondLastAttribute(const UIRequest& request, int last) {
  if (request.m_nLastGiven <= static_cast<std::size_t>(last)) return std::nullopt;
  const std::u16string takes = last == 0   ? u"no value"
                               : last == 1 ? u"Attribute1"
                                           : u"Attribute1 to Attribute" + com::FormatDecimal(last);
  return u"the page takes " + takes + u", the request gives Attribute" +
         com::FormatDecimal(static_cast<std::int64_t>(request.m_nLastGiven));
}

std::optional<RequestRefusal> Refusal(std::string_view handler, std::optional<std::u16string> reason) {
  if (!reason) return std::nullopt;
  return RequestRefusal{handler, std::move(*reason)};
}

void LogRefusal(const RequestRefusal& refusal, bool write, const std::u16string& tag) {
  KRN_LOG(LOG_LEVEL_ERROR, tag,
          com::FromUtf8(refusal.handler) + (write ? u": nothing written" : u": nothing read"),
          refusal.reason);
}

}  // namespace

// For a tag write that gives Attribute3 the text is "WriteTag: the page takes Attribute1, the
// request gives Attribute3; nothing written".
std::u16string RequestRefusal::Text(bool write) const {
  return com::FromUtf8(handler) + u": " + reason + (write ? u"; nothing written" : u"; nothing read");
}

// Answers 0 both for a code without a write page and for a page that takes no attribute, so 0 does
// not tell whether the code exists.
int LastWriteAttribute(const PageSet& pages, std::int32_t code) {
  if (const auto own = pages.ownWrites.find(code); own != pages.ownWrites.end())
    return own->second.lastAttribute;
  const WritePage* page = pages.FindWrite(code);
  return page ? LastAttribute(*page) : 0;
}

// Judges a request from the tables alone, without the device. An unknown code is no refusal: it
// gives nothing, and the run functions report it through their result. Only the first reason found
// is returned, the selector's before surplus attributes. Surplus attributes are checked for
// writes, not for reads.
std::optional<RequestRefusal> RequestProblem(const PageSet& pages, const UIRequest& request, bool write) {
  if (write) {
    if (const auto own = pages.ownWrites.find(request.m_nCode); own != pages.ownWrites.end())
      return Refusal(own->second.handler, BeyondLastAttribute(request, own->second.lastAttribute));
    const WritePage* page = pages.FindWrite(request.m_nCode);
    if (page == nullptr) return std::nullopt;
    if (auto problem = SelectorProblem(page->selector, request.m_values))
      return Refusal(page->handler, std::move(problem));
    return Refusal(page->handler, BeyondLastAttribute(request, LastAttribute(*page)));
  }
  if (const auto built = pages.requestReads.find(request.m_nCode); built != pages.requestReads.end()) {
    // RunReadPage builds the page again after this check, so build must give the same page for the
    // same request. A page without reads is how build says that the request names no parameter.
    const ReadPage page = built->second.build(request);
    if (!page.reads.empty()) return std::nullopt;
    return RequestRefusal{page.handler, u"Attribute1 " + com::Quoted(request.Value(1)) + u" and Attribute2 " +
                                            com::Quoted(request.Value(2)) +
                                            u" name no parameter of the device"};
  }
  const ReadPage* page = pages.FindRead(request.m_nCode);
  return page ? Refusal(page->handler, SelectorProblem(page->selector, request.m_values)) : std::nullopt;
}

// True means that the code belongs to this page set, also when the request was refused or the read
// failed; false is left for an unknown code. A refusal leaves `reply` untouched.
bool RunReadPage(const PageSet& pages, CProfibusPAUtilities& device, const UIRequest& request,
                 PageReply& reply, const std::u16string& tag, std::span<const DataSetVariable> known) {
  if (const auto refusal = RequestProblem(pages, request, false)) {
    LogRefusal(*refusal, false, tag);
    return true;
  }
  if (const auto built = pages.requestReads.find(request.m_nCode); built != pages.requestReads.end()) {
    RunRead(built->second.build(request), device, request.m_values, reply, tag, known);
    return true;
  }
  const ReadPage* page = pages.FindRead(request.m_nCode);
  if (page == nullptr) return false;
  RunRead(*page, device, request.m_values, reply, tag, known);
  return true;
}

WriteRun RunWritePage(const PageSet& pages, CProfibusPAUtilities& device, const UIRequest& request,
                      const std::u16string& tag) {
  if (const auto refusal = RequestProblem(pages, request, true)) {
    LogRefusal(*refusal, true, tag);
    return {true, {}};
  }
  if (const auto own = pages.ownWrites.find(request.m_nCode); own != pages.ownWrites.end()) {
    // RunWrite makes this test itself for row pages; an own sequence is only started once the
    // device is connected.
    if (!Connected(device)) {
      LogNotConnected(own->second.handler, tag);
      return {true, {}};
    }
    try {
      own->second.run(device, request, tag);
    } catch (...) {
      // Nothing of a write page reaches the dispatcher.
    }
    // Reached after a throw as well, since writes may have gone out before it. The inner true
    // marks an own sequence, whose written addresses are not known here; a row page returns the
    // list from RunWrite with false instead.
    return {true, {{}, true}};
  }
  const WritePage* page = pages.FindWrite(request.m_nCode);
  if (page == nullptr) return {};
  return {true, {RunWrite(*page, device, request.m_values, tag, pages.parameterBytes), false}};
}

}  // namespace family::pages
