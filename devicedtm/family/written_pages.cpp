/*
 * Works out which page answers a write makes stale. ParametersOfWrite turns the request into
 * device addresses, AnswersReading matches these against each read page and block, and WrittenNote
 * puts the matches into XML for the controls. Nothing is kept between calls: each result is the
 * input of the next step.
 */
#include "devicedtm/family/written_pages.h"

#include <algorithm>

#include "com/text.h"
#include "devicedtm/family/request_codes.h"
#include "dtmbase/request_id.h"
#include "xml/dom.h"

namespace family::pages {
namespace {

// The slots a read page may address: each block its selector reaches, or none for fixed slots.
std::vector<std::int32_t> BlocksOf(const ReadPage& page) {
  // The single 0 makes the caller test a page of fixed slots exactly once, and WrittenNote later
  // leaves out the block attribute for it.
  if (page.selector.attribute == 0) return {0};
  std::vector<std::int32_t> blocks;
  // Both ends are included: first 3 and last 4 give blocks 3 and 4.
  for (std::int32_t slot = page.selector.first; slot <= page.selector.last; ++slot) blocks.push_back(slot);
  return blocks;
}

bool ReadsAny(const ReadPage& page, std::int32_t block, const WrittenParameters& written) {
  if (written.everything) return true;
  const auto reached = [&](const Address& read) {
    // The written addresses already carry their real slot, so the page's address must be resolved
    // for this block before the two can be equal.
    return std::find(written.addresses.begin(), written.addresses.end(), Resolve(read, block)) !=
           written.addresses.end();
  };
  if (std::any_of(page.reads.begin(), page.reads.end(), reached)) return true;
  // A selecting write changes what the page reads next.
  return std::any_of(page.selects.begin(), page.selects.end(),
                     [&](const SelectWrite& select) { return reached(select.to); });
}

}  // namespace

WrittenParameters ParametersOfWrite(const PageSet& pages, const UIRequest& request) {
  // Checked before the device's own write pages, so that a request that cannot run yields an empty
  // result there too, and not the everything flag that would mark each page answer as stale.
  if (RequestProblem(pages, request, true)) return {};
  if (pages.ownWrites.contains(request.m_nCode)) return {{}, true};
  const WritePage* page = pages.FindWrite(request.m_nCode);
  if (page == nullptr) return {};
  WrittenParameters written;
  for (const PlannedWrite& write : PlanWrites(*page, request.m_values)) written.addresses.push_back(write.to);
  return written;
}

std::vector<WrittenAnswer> AnswersReading(const PageSet& pages, const WrittenParameters& written) {
  std::vector<WrittenAnswer> answers;
  if (!written.Any()) return answers;
  for (const auto& [code, page] : pages.reads)
    for (const std::int32_t block : BlocksOf(page))
      if (ReadsAny(page, block, written)) answers.push_back({ReadReplyCode(code), block});
  return answers;
}

std::u16string WrittenNote(std::span<const WrittenAnswer> answers, const std::u16string& requestId) {
  xml::Document document;
  xml::Node root = document.CreateRoot(u"ViewData");
  if (!requestId.empty()) root.SetAttribute(kRequestIdAttribute, requestId);
  for (const WrittenAnswer& answer : answers) {
    xml::Node element = root.AppendElement(u"Written");
    element.SetAttribute(u"answer", com::FormatDecimal(answer.answer));
    if (answer.block != 0) element.SetAttribute(u"block", com::FormatDecimal(answer.block));
  }
  return document.Xml();
}

}  // namespace family::pages
