// A device DTM's state text, "Connected" or "Disconnected", read by the online-state reply on the
// frame's thread and written by the worker. Once a release of the communication has begun the text
// stays "Disconnected": a transfer still draining the queue must not make the instance look online.
#pragma once

#include <mutex>
#include <string>

#include "devicedtm/family/online_state.h"

class CStateText {
 public:
  std::u16string Get() const {
    std::lock_guard lock(m_lock);
    return m_text;
  }
  bool IsConnected() const { return Get() == kStateTextConnected; }
  // A new instance: "Disconnected".
  void Reset() {
    std::lock_guard lock(m_lock);
    m_text = kStateTextDisconnected;
    m_bReleasing = false;
  }
  // The connect of a new communication, once the release before it has ended: the text stays as it
  // is.
  void EndRelease() {
    std::lock_guard lock(m_lock);
    m_bReleasing = false;
  }
  // The worker found the connection open; ignored (false) while a release runs.
  bool SetConnected() {
    std::lock_guard lock(m_lock);
    if (!m_bReleasing) m_text = kStateTextConnected;
    return !m_bReleasing;
  }
  // The device connection could not be opened.
  void SetDisconnected() {
    std::lock_guard lock(m_lock);
    m_text = kStateTextDisconnected;
  }
  bool IsReleasing() const {
    std::lock_guard lock(m_lock);
    return m_bReleasing;
  }
  void BeginRelease() {
    std::lock_guard lock(m_lock);
    m_bReleasing = true;
    m_text = kStateTextDisconnected;
  }

 private:
  mutable std::mutex m_lock;
  std::u16string m_text;  // empty before the instance got its defaults
  bool m_bReleasing = false;
};
