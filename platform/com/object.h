// Reference-counted objects with interface lookup: the IUnknown role, so that a frame can hold
// several interfaces of one object and the object lives until the last one is released.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "com/guid.h"
#include "com/hresult.h"

namespace com {

// Every interface derives virtually from IUnknown and names its id as `static constexpr IID kIid`.
class IUnknown {
 public:
  static constexpr IID kIid = MakeGuid("00000000-0000-0000-C000-000000000046");
  virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

// Intrusive smart pointer, as CComPtr.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  ComPtr(T* p) : p_(p) {  // takes a new reference
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  ComPtr(const ComPtr<U>& o) : ComPtr(static_cast<T*>(o.get())) {}
  ~ComPtr() { reset(); }
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  // Adopts a pointer whose reference the caller already owns (as a QueryInterface result).
  static ComPtr Attach(T* p) {
    ComPtr r;
    r.p_ = p;
    return r;
  }
  T* Detach() { return std::exchange(p_, nullptr); }
  void reset() {
    if (auto* p = std::exchange(p_, nullptr)) p->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const ComPtr& o) const { return p_ == o.p_; }

  // QueryInterface for U on this object; empty when it does not offer U.
  template <class U>
  ComPtr<U> As() const {
    void* out = nullptr;
    if (!p_ || FAILED(p_->QueryInterface(U::kIid, &out)) || !out) return {};
    return ComPtr<U>::Attach(static_cast<U*>(out));
  }

 private:
  T* p_ = nullptr;
};

// Looks up interface I on any object.
template <class I, class T>
ComPtr<I> QueryInterface(T* object) {
  return ComPtr<T>(object).template As<I>();
}

// Base of a COM-style object implementing the listed interfaces. The count starts at 0; the creator
// takes the first reference through a ComPtr. Derived classes add interfaces by overriding
// QueryInterfaceExtra.
// QueryInterface takes the reference on this object, so an interface that QueryInterfaceExtra hands
// out from a member must forward its AddRef and Release to this object.
template <class... Interfaces>
class Object : public Interfaces... {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IUnknown::kIid) {
      *out = static_cast<IUnknown*>(static_cast<FirstInterface*>(this));
    } else {
      ((iid == Interfaces::kIid && !*out ? void(*out = static_cast<Interfaces*>(this)) : void()), ...);
      if (!*out) *out = QueryInterfaceExtra(iid);
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    const std::uint32_t left = --refs_;
    if (left == 0) {
      // Held once more while FinalRelease runs, so that a reference taken and given back there
      // cannot destroy the object twice.
      ++refs_;
      if (FinalRelease()) delete this;
    }
    return left;
  }
  std::uint32_t RefCount() const { return refs_; }

 protected:
  virtual void* QueryInterfaceExtra(const IID&) { return nullptr; }
  // The last reference is gone and no destructor has begun: the place to stop and join the threads
  // that still call into the object (once a destructor begins, what they call has changed). False
  // when the object has arranged to delete itself later.
  virtual bool FinalRelease() noexcept { return true; }
  ~Object() override = default;

 private:
  using FirstInterface = std::tuple_element_t<0, std::tuple<Interfaces...>>;
  std::atomic<std::uint32_t> refs_{0};
};

}  // namespace com
