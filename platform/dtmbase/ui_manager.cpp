#include "dtmbase/ui_manager.h"

#include <algorithm>

CUIManager::CUIManager() = default;

CUIManager::~CUIManager() {
  Stop();
}

bool CUIManager::Register(const std::u16string& name, const std::u16string& invokeId,
                          com::ComPtr<fdt::IDtmActiveXControl> control) {
  if (!control) return false;
  // The interface lookup calls into the control: done before the manager's lock is taken.
  com::ComPtr<IUpdateUI> update = control.As<IUpdateUI>();
  std::lock_guard lock(mutex_);
  if (closed_ || stopping_) return false;
  const bool known = std::any_of(controls_.begin(), controls_.end(),
                                 [&](const Registration& r) { return r.control.get() == control.get(); });
  if (known) return false;
  controls_.push_back(Registration{name, invokeId, std::move(control), std::move(update)});
  // The delivery thread starts with the first control, ready before any note can be queued: most
  // instances never open a user interface, and a project of a thousand would otherwise start and
  // stop a thousand threads that never deliver. It starts under the lock, so whoever reads thread_
  // under the lock sees it set.
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  return true;
}

bool CUIManager::Unregister(fdt::IDtmActiveXControl* control) {
  Registration removed;  // released after the lock
  std::lock_guard lock(mutex_);
  const auto it = std::find_if(controls_.begin(), controls_.end(),
                               [&](const Registration& r) { return r.control.get() == control; });
  if (it == controls_.end()) return false;
  removed = std::move(*it);
  controls_.erase(it);
  return true;
}

bool CUIManager::UnregisterInvokeId(const std::u16string& invokeId) {
  std::vector<Registration> removed;  // released after the lock
  std::lock_guard lock(mutex_);
  for (auto it = controls_.begin(); it != controls_.end();) {
    if (it->invokeId == invokeId) {
      removed.push_back(std::move(*it));
      it = controls_.erase(it);
    } else {
      ++it;
    }
  }
  return !removed.empty();
}

std::size_t CUIManager::ControlCount() const {
  std::lock_guard lock(mutex_);
  return controls_.size();
}

void CUIManager::NotifyAll(long code, const std::u16string& text) {
  std::lock_guard lock(mutex_);
  if (closed_ || stopping_) return;
  bool queued = false;
  for (const Registration& r : controls_) {
    if (!r.update) continue;
    queue_.push_back(Delivery{r.update, code, text});
    queued = true;
  }
  if (queued) wake_.notify_one();
}

void CUIManager::CloseAll() {
  std::vector<Registration> closing;
  std::deque<Delivery> dropped;
  {
    std::unique_lock lock(mutex_);
    closed_ = true;
    dropped.swap(queue_);
    closing.swap(controls_);
    // A note being delivered right now finishes before the controls are told to let go.
    if (std::this_thread::get_id() != thread_.get_id()) idle_.wait(lock, [this] { return !delivering_; });
  }
  for (Registration& r : closing) {
    VARIANT_BOOL ignored = VARIANT_FALSE;
    r.control->PrepareToRelease(&ignored);
  }
}

bool CUIManager::IsClosed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

void CUIManager::WaitIdle() {
  std::unique_lock lock(mutex_);
  if (std::this_thread::get_id() == thread_.get_id()) return;
  idle_.wait(lock, [this] { return (queue_.empty() && !delivering_) || ended_; });
}

void CUIManager::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
  }
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  std::vector<Registration> released;
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
    released.swap(controls_);
  }
  idle_.notify_all();
}

void CUIManager::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) break;  // stopping, and everything handed over is delivered
    Delivery next = std::move(queue_.front());
    queue_.pop_front();
    delivering_ = true;
    lock.unlock();
    next.target->UpdateUI(next.code, next.text);  // a control's failure is its own
    next.target.reset();
    lock.lock();
    delivering_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
  delivering_ = false;
  ended_ = true;
  idle_.notify_all();
}
