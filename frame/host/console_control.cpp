/*
 * Collects the replies a DTM sends and lets a caller wait for them, and builds the request
 * documents that ask for them. UpdateUI appends to replies_ and wakes changed_; the two Wait
 * methods alternate between running the caller's pump and looking through replies_ under mutex_.
 * The list only grows, so a count taken earlier stays valid as a starting index.
 */
#include "frame/host/console_control.h"

#include <algorithm>
#include <functional>

#include "com/text.h"
#include "timing/clock.h"
#include "xml/dom.h"

namespace frame {

com::ComPtr<CConsoleControl> CConsoleControl::Create(Console& console) {
  return com::ComPtr<CConsoleControl>(new CConsoleControl(console));
}

HRESULT CConsoleControl::Init(const std::u16string&, fdt::IDtm*, VARIANT_BOOL* result) {
  if (result) *result = VARIANT_TRUE;
  return S_OK;
}

HRESULT CConsoleControl::PrepareToRelease(VARIANT_BOOL* result) {
  if (result) *result = VARIANT_TRUE;
  return S_OK;
}

HRESULT CConsoleControl::UpdateUI(long code, const std::u16string& text) {
  std::lock_guard lock(mutex_);
  replies_.push_back({code, text});
  // Printed under mutex_, so the lines appear in the order of replies_ and StopEcho cannot fall
  // between storing and printing.
  if (echo_) Print(replies_.back());
  changed_.notify_all();
  return S_OK;
}

void CConsoleControl::SetEcho(bool echo) {
  std::lock_guard lock(mutex_);
  echo_ = echo;
}

std::size_t CConsoleControl::StopEcho() {
  std::lock_guard lock(mutex_);
  echo_ = false;
  return replies_.size();
}

void CConsoleControl::Print(const UiReply& reply) const {
  console_.Line("reply " + std::to_string(reply.code) + ": " + Narrow(reply.text));
}

std::optional<UiReply> CConsoleControl::WaitForReply(const std::function<bool(const UiReply&)>& wanted,
                                                     std::size_t from, std::chrono::milliseconds timeout,
                                                     const std::function<void()>& pump) const {
  const auto deadline = timing::Now() + timeout;
  for (;;) {
    // Runs without the lock: a reply delivered from inside the pump enters UpdateUI, which takes
    // mutex_ itself.
    pump();
    std::unique_lock lock(mutex_);
    for (std::size_t k = from; k < replies_.size(); ++k)
      if (wanted(replies_[k])) return replies_[k];
    // Tested after the search, so even a timeout of zero pumps and looks once.
    if (timing::Now() >= deadline) return std::nullopt;
    // Releases the lock while waiting, and for 10 ms at most, so that the pump keeps running when
    // no reply comes.
    changed_.wait_for(lock, std::chrono::milliseconds(10));
  }
}

std::vector<UiReply> CConsoleControl::Replies() const {
  std::lock_guard lock(mutex_);
  return replies_;
}

std::size_t CConsoleControl::ReplyCount() const {
  std::lock_guard lock(mutex_);
  return replies_.size();
}

bool CConsoleControl::WaitForAnswer(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout,
                                    const std::function<void()>& pump) const {
  const auto deadline = timing::Now() + timeout;
  auto lastChange = timing::Now();
  std::size_t seen = ReplyCount();
  for (;;) {
    pump();
    std::unique_lock lock(mutex_);
    // Status notes count here too: one that follows the answer starts the quiet time again.
    if (replies_.size() != seen) {
      seen = replies_.size();
      lastChange = timing::Now();
    }
    const bool answered =
        std::any_of(replies_.begin(), replies_.end(), [](const UiReply& r) { return r.code != 1; });
    if (answered && timing::Now() - lastChange >= quiet) return true;
    // At the deadline an answer counts even if replies are still coming in.
    if (timing::Now() >= deadline) return answered;
    changed_.wait_for(lock, std::chrono::milliseconds(10));
  }
}

std::u16string BuildRequestDocument(const std::vector<std::u16string>& values) {
  xml::Document document;
  xml::Node data = document.CreateRoot(u"ViewData").AppendElement(u"ControlData");
  // Two values fill Attribute1 and Attribute2 and leave 3 to 36 at kNoValue; 40 values give 40
  // attributes.
  for (std::size_t k = 0; k < std::max(values.size(), kRequestAttributes); ++k)
    data.SetAttribute(u"Attribute" + com::FormatDecimal(static_cast<std::int64_t>(k + 1)),
                      k < values.size() ? values[k] : kNoValue);
  return document.Xml();
}

}  // namespace frame
