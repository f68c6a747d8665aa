// The events the controller hands to an edit model, and the edit model's event interface: one
// handler per kind, each answering whether it handled the event (the base answers false).
#pragma once

#include <string>

class CUIEvent {
 public:
  virtual ~CUIEvent() = default;
};

// A button of the action area or the toolbar. The state is 2 unless the sender sets another; a
// check-style toolbar button sends 1 when it has just become unchecked and 0 when just checked.
class CActionEvent : public CUIEvent {
 public:
  explicit CActionEvent(long id, long state = 2) : id_(id), state_(state) {}
  long GetId() const { return id_; }
  long GetState() const { return state_; }

 private:
  long id_;
  long state_;
};

class CViewEvent : public CUIEvent {
 public:
  explicit CViewEvent(long viewId) : viewId_(viewId) {}
  long GetViewId() const { return viewId_; }

 private:
  long viewId_;
};
class CViewActivatedEvent : public CViewEvent {
  using CViewEvent::CViewEvent;
};
class CViewRequestEvent : public CViewEvent {
  using CViewEvent::CViewEvent;
};

// A base-library control of a view reports a value the user set.
class CSetEvent : public CUIEvent {
 public:
  CSetEvent(std::u16string tag, std::u16string value) : tag_(std::move(tag)), value_(std::move(value)) {}
  const std::u16string& GetTag() const { return tag_; }
  const std::u16string& GetValue() const { return value_; }

 private:
  std::u16string tag_, value_;
};
class CBitEnumSetEvent : public CSetEvent {
  using CSetEvent::CSetEvent;
};
class CComboBoxSetEvent : public CSetEvent {
  using CSetEvent::CSetEvent;
};
class CTextDataSetEvent : public CSetEvent {
  using CSetEvent::CSetEvent;
};
class CGenericSetEvent : public CSetEvent {
  using CSetEvent::CSetEvent;
};
class COptionSetEvent : public CSetEvent {
  using CSetEvent::CSetEvent;
};

class IUIEventCallback {
 public:
  virtual ~IUIEventCallback() = default;
  virtual bool OnActionEvent(CActionEvent&) { return false; }
  virtual bool OnViewActivatedEvent(CViewActivatedEvent&) { return false; }
  virtual bool OnViewRequestEvent(CViewRequestEvent&) { return false; }
  virtual bool OnBitEnumSetEvent(CBitEnumSetEvent&) { return false; }
  virtual bool OnComboBoxSetEvent(CComboBoxSetEvent&) { return false; }
  virtual bool OnTextDataSetEvent(CTextDataSetEvent&) { return false; }
  virtual bool OnGenericSetEvent(CGenericSetEvent&) { return false; }
  virtual bool OnOptionSetEvent(COptionSetEvent&) { return false; }
};
