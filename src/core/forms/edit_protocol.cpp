#include "core/forms/edit_protocol.h"

namespace zentavo::core {

void EditProtocol::addCell(std::string name, Cell cell) {
  Entry& e = m_cells[std::move(name)];
  e.cell = std::move(cell);
  e.bound = nullptr;
}

bool EditProtocol::hasCell(std::string_view name) const { return m_cells.find(name) != m_cells.end(); }

void EditProtocol::gotFocus(std::string_view name) {
  auto it = m_cells.find(name);
  if (it == m_cells.end()) return;
  if (it->second.cell.remember) it->second.bound = it->second.cell.remember();
}

bool EditProtocol::lostFocus(std::string_view name) {
  if (!typed()) return false;
  m_flag = 0;
  auto it = m_cells.find(name);
  if (it != m_cells.end()) {
    // A copy: the handling may register cells or refocus this one.
    const Handling handle = it->second.bound ? it->second.bound : it->second.cell.handle;
    try {
      if (handle) handle();
    } catch (...) {
      if (m_handled) m_handled(name);  // what it wrote before it failed is shown too
      throw;
    }
  }
  if (m_handled) m_handled(name);
  return true;
}

}  // namespace zentavo::core
