#include "core/forms/edit_protocol.h"

namespace zentavo::core {

void EditProtocol::addCell(std::string name, Cell cell) {
  Entry& e = m_cells[std::move(name)];
  e.cell = std::move(cell);
  e.remembered.clear();
}

bool EditProtocol::hasCell(std::string_view name) const { return m_cells.find(name) != m_cells.end(); }

void EditProtocol::gotFocus(std::string_view name) {
  auto it = m_cells.find(name);
  if (it == m_cells.end()) return;
  it->second.remembered = it->second.cell.remember ? it->second.cell.remember() : RememberedValues{};
}

void EditProtocol::gotFocus(std::string_view name, RememberedValues values) {
  auto it = m_cells.find(name);
  if (it == m_cells.end()) return;
  it->second.remembered = std::move(values);
}

bool EditProtocol::lostFocus(std::string_view name) {
  if (!typed()) return false;
  m_flag = 0;
  auto it = m_cells.find(name);
  if (it != m_cells.end() && it->second.cell.handle) {
    // A copy: the handling may register cells or refocus this one.
    RememberedValues remembered = it->second.remembered;
    auto handle = it->second.cell.handle;
    try {
      handle(remembered);
    } catch (...) {
      if (m_handled) m_handled(name);  // what it wrote before it failed is shown too
      throw;
    }
  }
  if (m_handled) m_handled(name);
  return true;
}

const RememberedValues& EditProtocol::remembered(std::string_view name) const {
  static const RememberedValues kNone;
  auto it = m_cells.find(name);
  return it == m_cells.end() ? kNone : it->second.remembered;
}

}  // namespace zentavo::core
