// The tree of the template window as data: one node per template path, each
// with its text (the last level name) and its key ("1_", "2_", ... in the order
// the nodes were added while the window exists). The window's tree control
// mirrors it; the rules of the window change both together.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zentavo::core {

class TemplateTree {
 public:
  static constexpr int kNone = -1;

  struct Node {
    std::string key;
    std::string text;
    int parent = kNone;
    std::vector<int> children;
    bool removed = false;
  };

  // `cnextkey`: the last key handed out; before the first it holds a text
  // without a number, read as 0.
  const std::string& lastKey() const { return m_lastKey; }
  // `newkey`: the next key, stored as the last one.
  std::string newkey();

  // Adds a node (at the root when parent is kNone) as the last child; returns it.
  int add(int parent, std::string key, std::string text);
  // Removes the node with its subtree.
  void remove(int node);
  void setText(int node, std::string text) { m_nodes.at(static_cast<std::size_t>(node)).text = std::move(text); }

  const Node& node(int index) const { return m_nodes.at(static_cast<std::size_t>(index)); }
  const std::vector<int>& roots() const { return m_roots; }
  const std::vector<int>& children(int node) const { return node == kNone ? m_roots : this->node(node).children; }
  bool empty() const { return m_roots.empty(); }
  // Nodes in the tree now (removed ones not counted).
  std::size_t size() const;
  // The depth of a node: 1 for a root.
  int depth(int node) const;
  // The texts from the root joined by "/".
  std::string path(int node) const;
  // The node of a path, or kNone.
  int find(std::string_view path) const;
  // The node whose path is the longest leading part (whole levels) of `path`,
  // or kNone.
  int longestMatch(std::string_view path) const;
  // The first node in tree order, or kNone.
  int first() const { return m_roots.empty() ? kNone : m_roots.front(); }
  // The node a tree control selects after `node` is removed: the next sibling,
  // else the previous one, else the parent.
  int neighbour(int node) const;
  // Every node in tree order (parents before their children).
  std::vector<int> inOrder() const;

 private:
  int childByText(int parent, std::string_view text) const;

  std::vector<Node> m_nodes;
  std::vector<int> m_roots;
  std::string m_lastKey = "cnextkey";
};

}  // namespace zentavo::core
