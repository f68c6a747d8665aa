/*
 * Holds a tree of nodes and a list of images found by key or index. The tree owns its nodes in
 * creation order in nodes_, while the roots, child lists, parents and selection are plain pointers
 * into it. Clicks select and then fire onNodeClick; selecting from code fires nothing.
 */
#include "ui/tree_view.h"

#include <algorithm>

#include "com/text.h"

namespace ui {

int ImageList::Add(const std::u16string& key, const Image& image) {
  images_.push_back(image);
  const int index = Count() - 1;
  // A key used again moves to the new image; the earlier one stays reachable by index. An image
  // with an empty key is found by index only.
  if (!key.empty()) keys_[key] = index;
  return index;
}

void ImageList::Set(int index, const Image& image) {
  if (index < 0) return;
  if (index >= Count()) images_.resize(static_cast<std::size_t>(index) + 1);
  // Keys map to indexes, so a key pointing here now finds the new image.
  images_[static_cast<std::size_t>(index)] = image;
}

const Image* ImageList::Find(const std::u16string& key) const {
  const auto it = keys_.find(key);
  return it == keys_.end() ? nullptr : At(it->second);
}

const Image* ImageList::At(int index) const {
  // The pointer goes into the vector, so an Add, or a Set that grows the list, can invalidate it.
  return index >= 0 && index < Count() ? &images_[static_cast<std::size_t>(index)] : nullptr;
}

void ImageList::Clear() {
  images_.clear();
  keys_.clear();
}

TreeNode& TreeView::AddNode(TreeNode* parent, const std::u16string& text, TreeNode* after) {
  auto node = std::make_unique<TreeNode>();
  node->text_ = text;
  node->parent_ = parent;
  // Taken before the node is stored, so node 1 lands in nodes_[0], as NodeAt expects.
  node->index_ = Count() + 1;
  TreeNode* raw = node.get();
  std::vector<TreeNode*>& siblings = parent ? parent->children_ : roots_;
  auto at = std::find(siblings.begin(), siblings.end(), after);
  // A null `after`, or one that is not among these siblings, is not found and the node goes last.
  siblings.insert(at == siblings.end() ? siblings.end() : at + 1, raw);
  nodes_.push_back(std::move(node));
  return *raw;
}

void TreeView::Clear() {
  selected_ = nullptr;
  roots_.clear();
  nodes_.clear();
}

std::vector<TreeNode*> TreeView::Nodes() const {
  std::vector<TreeNode*> out;
  for (const auto& n : nodes_) out.push_back(n.get());
  return out;
}

std::vector<TreeNode*> TreeView::Roots() const {
  return roots_;
}

TreeNode* TreeView::NodeAt(int index) const {
  return index >= 1 && index <= Count() ? nodes_[static_cast<std::size_t>(index) - 1].get() : nullptr;
}

TreeNode* TreeView::FindByText(const std::u16string& text) const {
  for (const auto& n : nodes_)
    if (n->text_ == text) return n.get();
  return nullptr;
}

void TreeView::SelectNode(TreeNode* node) {
  selected_ = node;
}

bool TreeView::ClickNode(TreeNode& node) {
  if (!Enabled() || !Shown()) return false;
  selected_ = &node;
  if (onNodeClick) onNodeClick(node);
  return true;
}

bool TreeView::ClickNode(const std::u16string& text) {
  TreeNode* node = FindByText(text);
  return node && ClickNode(*node);
}

std::u16string TreeView::DumpDetails() const {
  std::u16string out;
  for (const auto& n : nodes_) {
    int depth = 0;
    // Depth is the number of ancestors: a root A with a selected child B gives "A; >B *".
    for (TreeNode* p = n->parent_; p; p = p->parent_) ++depth;
    if (!out.empty()) out += u"; ";
    out += std::u16string(static_cast<std::size_t>(depth), u'>') + n->text_;
    if (n.get() == selected_) out += u" *";
  }
  return out;
}

}  // namespace ui
