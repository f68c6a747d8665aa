// A tree view with an image list: nodes with text, tag, image key and a data number, selected by
// code (no event) or clicked by the user (onNodeClick).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/widget.h"

namespace ui {

// Images by key (as an ImageList control) or by index.
class ImageList {
 public:
  // Adds an image; answers its index.
  int Add(const std::u16string& key, const Image& image);
  // Replaces the image at an index (adding empty ones up to it).
  void Set(int index, const Image& image);
  const Image* Find(const std::u16string& key) const;
  const Image* At(int index) const;
  int Count() const { return static_cast<int>(images_.size()); }
  void Clear();

 private:
  std::vector<Image> images_;
  std::map<std::u16string, int> keys_;
};

class TreeView;

class TreeNode {
 public:
  const std::u16string& Text() const { return text_; }
  void SetText(const std::u16string& text) { text_ = text; }
  const std::u16string& Tag() const { return tag_; }
  void SetTag(const std::u16string& tag) { tag_ = tag; }
  const std::u16string& ImageKey() const { return imageKey_; }
  void SetImageKey(const std::u16string& key) { imageKey_ = key; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index) { imageIndex_ = index; }
  // Free data of the owner (a view id, for example).
  std::int64_t Data() const { return data_; }
  void SetData(std::int64_t data) { data_ = data; }

  TreeNode* Parent() const { return parent_; }
  const std::vector<TreeNode*>& Children() const { return children_; }
  // 1-based position in creation order among the tree's nodes (as a node's Index).
  int Index() const { return index_; }
  bool Expanded() const { return expanded_; }
  void SetExpanded(bool expanded) { expanded_ = expanded; }

 private:
  friend class TreeView;
  std::u16string text_, tag_, imageKey_;
  int imageIndex_ = -1;
  std::int64_t data_ = 0;
  TreeNode* parent_ = nullptr;
  std::vector<TreeNode*> children_;
  int index_ = 0;
  bool expanded_ = true;
};

class TreeView : public Widget {
 public:
  using Widget::Widget;
  const char* Kind() const override { return "TreeView"; }

  // Adds a node as the last child of `parent` (the last root node when null); `after`, when given,
  // places it right after that sibling instead.
  TreeNode& AddNode(TreeNode* parent, const std::u16string& text, TreeNode* after = nullptr);
  // Removes every node; the selection goes.
  void Clear();
  // Nodes in creation order.
  std::vector<TreeNode*> Nodes() const;
  std::vector<TreeNode*> Roots() const;
  int Count() const { return static_cast<int>(nodes_.size()); }
  // By 1-based creation index, or null.
  TreeNode* NodeAt(int index) const;
  TreeNode* FindByText(const std::u16string& text) const;

  TreeNode* Selected() const { return selected_; }
  // Selection from code: no event.
  void SelectNode(TreeNode* node);
  // The user clicks a node: refused while disabled or hidden; selects it and fires onNodeClick.
  bool ClickNode(TreeNode& node);
  bool ClickNode(const std::u16string& text);
  std::function<void(TreeNode&)> onNodeClick;

  ImageList* Images() const { return images_; }
  void SetImages(ImageList* images) { images_ = images; }

  // The settings of the tree control, kept as numbers as a control's properties are.
  int labelEdit = 0;
  int lineStyle = 0;
  int style = 0;
  bool hideSelection = true;

 protected:
  std::u16string DumpDetails() const override;

 private:
  std::vector<std::unique_ptr<TreeNode>> nodes_;
  std::vector<TreeNode*> roots_;
  TreeNode* selected_ = nullptr;
  ImageList* images_ = nullptr;
};

}  // namespace ui
