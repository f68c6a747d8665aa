// ISimpleQuillonDriver in QuillonDTM's core: one link per open connection, bound to the slave of its
// own connect; a live list on a link of its own. Every link is closed when its connection closes
// (or turns out aborted) and at the release of the communication. Every link, a connect's or a live
// list's made for one attempt as well, counts its abandoned call threads against the one bound of
// this QuillonDTM, so a driver that hangs costs it a bounded number of threads however often a frame
// retries.
#include "quillondtm/connect_failure.h"
#include "quillondtm/dtm_core_impl.h"

namespace quillon {

com::ComPtr<CQuillonCommunication> CDTMCoreImpl::TakeLink(const std::u16string& connection) {
  std::lock_guard lock(m_linksLock);
  const auto it = m_links.find(connection);
  if (it == m_links.end()) return {};
  auto link = std::move(it->second);
  m_links.erase(it);
  return link;
}

com::ComPtr<CQuillonCommunication> CDTMCoreImpl::FindLink(const std::u16string& connection) const {
  std::lock_guard lock(m_linksLock);
  const auto it = m_links.find(connection);
  return it == m_links.end() ? com::ComPtr<CQuillonCommunication>() : it->second;
}

std::size_t CDTMCoreImpl::OpenLinkCount() const {
  std::lock_guard lock(m_linksLock);
  return m_links.size();
}

void CDTMCoreImpl::CloseAllLinks() {
  std::map<std::u16string, com::ComPtr<CQuillonCommunication>> links;
  {
    std::lock_guard lock(m_linksLock);
    links.swap(m_links);
  }
  for (auto& [connection, link] : links) link->Disconnect(CQuillonCommunication::AbandonedCalls::Closed);
}

bool CDTMCoreImpl::Connect(const std::u16string& connection, const std::u16string& address) {
  try {
    // Links of connections the children aborted are closed here, before a new one opens.
    std::vector<std::u16string> stale;
    {
      std::lock_guard lock(m_linksLock);
      for (const auto& [name, link] : m_links)
        if (name != connection && !m_jobHandler.GetConnectionList().Find(name)) stale.push_back(name);
    }
    // On the handler's thread: a call abandoned on a link it closes is left to end by itself.
    constexpr auto kLeft = CQuillonCommunication::AbandonedCalls::Left;
    for (const auto& name : stale)
      if (auto link = TakeLink(name)) link->Disconnect(kLeft);
    if (auto previous = TakeLink(connection)) previous->Disconnect(kLeft);

    const ConnectionTexts texts = ConnectionTextsFor(address);
    auto link = CQuillonCommunication::Create(m_abandonedCalls);
    if (!link->Connect(texts)) {
      link->ReleaseServer();
      // A scan's connect to the interface alone ("00") is followed by its live list, which says it.
      if (address != u"00") ExplainFailedConnect(*this, texts, u"The connect to bus address " + address);
      return false;
    }
    std::lock_guard lock(m_linksLock);
    m_links[connection] = std::move(link);
    return true;
  } catch (...) {
    return false;
  }
}

bool CDTMCoreImpl::Disconnect(const std::u16string& connection) {
  const auto link = TakeLink(connection);
  return link && link->Disconnect(CQuillonCommunication::AbandonedCalls::Left);
}

void CDTMCoreImpl::Abort(const std::u16string& connection) {
  // The link stays listed, holding nothing, until a connect or the release drops it: it is destroyed
  // only by a thread that can wait for its own.
  if (const auto link = FindLink(connection)) link->Abort();
}

bool CDTMCoreImpl::Read(const std::u16string& connection, std::uint8_t index, std::uint8_t slot,
                        std::u16string& data) {
  data.clear();
  const auto link = FindLink(connection);
  return link && link->Read(index, slot, data);
}

bool CDTMCoreImpl::Write(const std::u16string& connection, std::uint8_t index, std::uint8_t slot,
                         const std::u16string& data) {
  const auto link = FindLink(connection);
  return link && link->Write(index, slot, data);
}

bool CDTMCoreImpl::ReadAsync(const std::u16string& connection, std::uint8_t index, std::uint8_t slot,
                             Done done) {
  const auto link = FindLink(connection);
  if (!link) return false;
  link->ReadAsync(index, slot, std::move(done));
  return true;
}

bool CDTMCoreImpl::WriteAsync(const std::u16string& connection, std::uint8_t index, std::uint8_t slot,
                              const std::u16string& data, Done done) {
  const auto link = FindLink(connection);
  if (!link) return false;
  link->WriteAsync(index, slot, data, std::move(done));
  return true;
}

bool CDTMCoreImpl::LiveList(const std::u16string& address, std::u16string& list) {
  list.clear();
  try {
    const ConnectionTexts texts = ConnectionTextsFor(address);
    auto link = CQuillonCommunication::Create(m_abandonedCalls);
    const bool listed = link->LiveList(texts, list);
    link->ReleaseServer();
    if (!listed) ExplainFailedConnect(*this, texts, u"The live list of the bus");
    return listed;
  } catch (...) {
    return false;
  }
}

}  // namespace quillon
