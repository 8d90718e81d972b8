/*
 * Keeps a tree of keyed text nodes in one growing array, where a node's index is its identity and
 * parent and child links are indexes too. Removal unlinks and flags nodes without erasing them, so
 * indexes held elsewhere stay valid. Paths are node texts joined by "/", and the lookups walk them
 * down from the roots.
 */
#include "core/templates/template_tree.h"

#include <algorithm>
#include <cstdlib>

namespace zentavo::core {

std::string TemplateTree::newkey() {
  // The number at the front of the last key; a key without one counts as 0.
  long n = std::strtol(m_lastKey.c_str(), nullptr, 10);
  // With a last key of "12_" the parse stops at the underscore and the new key is "13_".
  m_lastKey = std::to_string(n + 1) + "_";
  return m_lastKey;
}

int TemplateTree::add(int parent, std::string key, std::string text) {
  // The index is the array position, so it must be taken before the push.
  int index = static_cast<int>(m_nodes.size());
  m_nodes.push_back({std::move(key), std::move(text), parent, {}, false});
  (parent == kNone ? m_roots : m_nodes[static_cast<std::size_t>(parent)].children).push_back(index);
  return index;
}

void TemplateTree::remove(int index) {
  Node& n = m_nodes.at(static_cast<std::size_t>(index));
  std::vector<int>& siblings = n.parent == kNone ? m_roots : m_nodes[static_cast<std::size_t>(n.parent)].children;
  // Only the top node leaves its sibling list; its descendants keep their links and are flagged
  // below.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), index), siblings.end());
  std::vector<int> pending{index};
  while (!pending.empty()) {
    int i = pending.back();
    pending.pop_back();
    Node& gone = m_nodes[static_cast<std::size_t>(i)];
    gone.removed = true;
    pending.insert(pending.end(), gone.children.begin(), gone.children.end());
  }
}

std::size_t TemplateTree::size() const {
  return static_cast<std::size_t>(std::count_if(m_nodes.begin(), m_nodes.end(), [](const Node& n) { return !n.removed; }));
}

int TemplateTree::depth(int index) const {
  int d = 0;
  // A root has depth 1, and kNone gives 0.
  for (int i = index; i != kNone; i = node(i).parent) ++d;
  return d;
}

std::string TemplateTree::path(int index) const {
  std::string p;
  for (int i = index; i != kNone; i = node(i).parent) p = p.empty() ? node(i).text : node(i).text + "/" + p;
  return p;
}

int TemplateTree::childByText(int parent, std::string_view text) const {
  for (int c : children(parent))
    if (node(c).text == text) return c;
  return kNone;
}

// Every segment must match, otherwise the result is kNone; among siblings with equal text the
// first wins.
int TemplateTree::find(std::string_view path) const {
  int at = kNone;
  while (true) {
    auto slash = path.find('/');
    at = childByText(at, path.substr(0, slash));
    if (at == kNone || slash == std::string_view::npos) return at;
    path.remove_prefix(slash + 1);
  }
}

int TemplateTree::longestMatch(std::string_view path) const {
  int at = kNone;
  while (!path.empty()) {
    auto slash = path.find('/');
    int next = childByText(at, path.substr(0, slash));
    // Keeps the deepest node reached: for "A/B/C" with no C under B, the result is B.
    if (next == kNone) break;
    at = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return at;
}

// Ask before removing the node: once unlinked, it yields its parent even if siblings remain.
int TemplateTree::neighbour(int index) const {
  const Node& n = node(index);
  const std::vector<int>& siblings = children(n.parent);
  auto it = std::find(siblings.begin(), siblings.end(), index);
  if (it != siblings.end()) {
    if (it + 1 != siblings.end()) return *(it + 1);
    if (it != siblings.begin()) return *(it - 1);
  }
  return n.parent;
}

std::vector<int> TemplateTree::inOrder() const {
  std::vector<int> out;
  // Pushed in reverse so the stack pops the first sibling first, each parent ahead of its
  // children.
  std::vector<int> pending(m_roots.rbegin(), m_roots.rend());
  while (!pending.empty()) {
    int i = pending.back();
    pending.pop_back();
    out.push_back(i);
    const auto& ch = node(i).children;
    pending.insert(pending.end(), ch.rbegin(), ch.rend());
  }
  return out;
}

}  // namespace zentavo::core
