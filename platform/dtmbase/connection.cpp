/*
 * Keeps connections and their text properties for use from several threads. Each class guards its
 * changing state with its own mutex and hands out copies or shared pointers, so a caller can go on
 * using a connection after it has left the list.
 */
#include "dtmbase/connection.h"

#include <algorithm>

CConnection::CConnection(std::u16string communicationReference,
                         com::ComPtr<fdt::IFdtCommunicationEvents> callback)
    : reference_(std::move(communicationReference)), callback_(std::move(callback)) {}

std::u16string CConnection::GetProperty(const std::u16string& name) const {
  std::lock_guard lock(mutex_);
  const auto it = properties_.find(name);
  return it == properties_.end() ? std::u16string() : it->second;
}

void CConnection::SetProperty(const std::u16string& name, const std::u16string& value) {
  std::lock_guard lock(mutex_);
  properties_[name] = value;
}

// Duplicate references are not rejected: Find then returns the one added first, and Remove takes
// out all of them.
void CConnectionList::Add(std::shared_ptr<CConnection> connection) {
  std::lock_guard lock(mutex_);
  connections_.push_back(std::move(connection));
}

std::shared_ptr<CConnection> CConnectionList::Find(const std::u16string& communicationReference) const {
  std::lock_guard lock(mutex_);
  for (const auto& c : connections_)
    if (c->GetCommunicationReference() == communicationReference) return c;
  return nullptr;
}

std::vector<std::shared_ptr<CConnection>> CConnectionList::Connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

bool CConnectionList::Remove(const std::u16string& communicationReference) {
  std::lock_guard lock(mutex_);
  return std::erase_if(connections_, [&](const auto& c) {
           return c->GetCommunicationReference() == communicationReference;
         }) > 0;
}

std::size_t CConnectionList::Count() const {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

// Emptying and handing over happen under one lock, so a connection added concurrently is either in
// the result or still in the list.
std::vector<std::shared_ptr<CConnection>> CConnectionList::Clear() {
  std::lock_guard lock(mutex_);
  return std::exchange(connections_, {});
}
