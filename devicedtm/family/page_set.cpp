#include "devicedtm/family/page_set.h"

namespace family::pages {

void PageSet::Add(std::vector<ReadPage> pages) {
  for (ReadPage& page : pages) reads.emplace(page.code, std::move(page));
}

void PageSet::Add(std::vector<WritePage> pages) {
  for (WritePage& page : pages) writes.emplace(page.code, std::move(page));
}

const ReadPage* PageSet::FindRead(std::int32_t code) const {
  const auto found = reads.find(code);
  return found == reads.end() ? nullptr : &found->second;
}

const WritePage* PageSet::FindWrite(std::int32_t code) const {
  const auto found = writes.find(code);
  return found == writes.end() ? nullptr : &found->second;
}

PageSet BuildPageSet(std::initializer_list<ReadPageFamily> reads,
                     std::initializer_list<WritePageFamily> writes) {
  PageSet set;
  for (ReadPageFamily family : reads) set.Add(family());
  for (WritePageFamily family : writes) set.Add(family());
  return set;
}

bool RunReadPage(const PageSet& pages, CProfibusPAUtilities& device, const UIRequest& request,
                 PageReply& reply, const std::u16string& tag, std::span<const DataSetVariable> known) {
  if (const auto built = pages.requestReads.find(request.m_nCode); built != pages.requestReads.end()) {
    RunRead(built->second.build(request), device, request.m_values, reply, tag, known);
    return true;
  }
  const ReadPage* page = pages.FindRead(request.m_nCode);
  if (page == nullptr) return false;
  RunRead(*page, device, request.m_values, reply, tag, known);
  return true;
}

bool RunWritePage(const PageSet& pages, CProfibusPAUtilities& device, const UIRequest& request,
                  const std::u16string& tag) {
  if (const auto own = pages.ownWrites.find(request.m_nCode); own != pages.ownWrites.end()) {
    try {
      if (Connected(device))
        own->second.run(device, request, tag);
      else
        LogNotConnected(own->second.handler, tag);
    } catch (...) {
      // Nothing of a write page reaches the dispatcher.
    }
    return true;
  }
  const WritePage* page = pages.FindWrite(request.m_nCode);
  if (page == nullptr) return false;
  RunWrite(*page, device, request.m_values, tag, pages.parameterBytes);
  return true;
}

}  // namespace family::pages
