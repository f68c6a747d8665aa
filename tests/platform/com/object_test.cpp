// Reference counting and interface lookup of the object base.
#include "com/object.h"

#include <gtest/gtest.h>

namespace com {
namespace {

class IFirst : public virtual IUnknown {
 public:
  static constexpr IID kIid = MakeGuid("A1000000-0000-0000-0000-000000000001");
  virtual int First() = 0;
};
class ISecond : public virtual IUnknown {
 public:
  static constexpr IID kIid = MakeGuid("A1000000-0000-0000-0000-000000000002");
  virtual int Second() = 0;
};
class IExtra : public virtual IUnknown {
 public:
  static constexpr IID kIid = MakeGuid("A1000000-0000-0000-0000-000000000003");
};
class INotOffered : public virtual IUnknown {
 public:
  static constexpr IID kIid = MakeGuid("A1000000-0000-0000-0000-000000000004");
};

// An object with two interfaces and a third one handed out by a member, as a DTM forwards some
// of its interfaces to a part of itself.
class Both : public Object<IFirst, ISecond> {
 public:
  explicit Both(bool* destroyed) : extra_(this), destroyed_(destroyed) {}
  int First() override { return 1; }
  int Second() override { return 2; }

 protected:
  void* QueryInterfaceExtra(const IID& iid) override {
    return iid == IExtra::kIid ? static_cast<IExtra*>(&extra_) : nullptr;
  }

 private:
  ~Both() override { *destroyed_ = true; }
  // Counts on its owner, so that holding only this interface keeps the whole object alive.
  struct Extra : IExtra {
    explicit Extra(Both* owner) : owner_(owner) {}
    HRESULT QueryInterface(const IID& iid, void** out) override { return owner_->QueryInterface(iid, out); }
    std::uint32_t AddRef() override { return owner_->AddRef(); }
    std::uint32_t Release() override { return owner_->Release(); }
    Both* owner_;
  } extra_;
  bool* destroyed_;
};

TEST(Object, LivesUntilTheLastInterfaceIsReleased) {
  bool destroyed = false;
  ComPtr<IFirst> first(new Both(&destroyed));
  ComPtr<ISecond> second = first.As<ISecond>();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Second(), 2);
  EXPECT_EQ(second.As<IFirst>()->First(), 1);
  // One identity for IUnknown, whichever interface is asked.
  EXPECT_EQ(first.As<IUnknown>().get(), second.As<IUnknown>().get());
  EXPECT_FALSE(first.As<INotOffered>());
  ComPtr<IExtra> extra = first.As<IExtra>();
  ASSERT_TRUE(extra);

  first.reset();
  second.reset();
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(extra.As<IFirst>()->First(), 1);
  extra.reset();
  EXPECT_TRUE(destroyed);
}

TEST(Object, QueryInterfaceArguments) {
  bool destroyed = false;
  ComPtr<IFirst> object(new Both(&destroyed));
  EXPECT_EQ(object->QueryInterface(IFirst::kIid, nullptr), E_POINTER);
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(object->QueryInterface(INotOffered::kIid, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(object->QueryInterface(ISecond::kIid, &out), S_OK);
  ComPtr<ISecond>::Attach(static_cast<ISecond*>(out));  // hands the reference back
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
}

}  // namespace
}  // namespace com
