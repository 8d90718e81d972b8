// The cell protocol of the editing windows. A window keeps one edited flag;
// typing in a cell sets it to 3. When a cell gets the focus it takes what its
// handling will need (the old name, quantity, date, ..., each in its own type)
// and binds its handling to it; when it loses the focus with the flag at 3 the
// flag goes back to 0 and the bound handling runs. Without typing nothing runs.
//
// Everything is a plain method, so that another window can put a value into
// the current row "as if typed" without moving the focus:
//
//   protocol.gotFocus("resource");   // where the old values are needed
//   ... write the new value into the row ...
//   protocol.markTyped();
//   protocol.lostFocus("resource");  // runs the cell's handling
//
// gotFocus() does not touch the flag, so markTyped() may come before or after it.
// The flag is cleared before the handling runs: a handling that moves the focus
// (a question box, a focus change) cannot run itself a second time. Exceptions
// of a handling reach the caller of lostFocus().
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace zentavo::core {

class EditProtocol {
 public:
  static constexpr int kTyped = 3;

  // The follow-up of an edit.
  using Handling = std::function<void()>;

  struct Cell {
    // At got-focus: takes what the follow-up needs (its own struct, captured)
    // and returns the follow-up bound to it. Empty when the follow-up needs none.
    std::function<Handling()> remember;
    // The follow-up when nothing was taken: the cell has no remember function
    // or never got the focus.
    Handling handle;
  };

  // Registers (or replaces) the cell of that name.
  void addCell(std::string name, Cell cell);
  bool hasCell(std::string_view name) const;

  // The window's edited flag (`id3`, `id2`): kTyped after typing, 0 otherwise.
  int flag() const { return m_flag; }
  void setFlag(int flag) { m_flag = flag; }
  void markTyped() { m_flag = kTyped; }
  bool typed() const { return m_flag == kTyped; }

  // Binds the cell's follow-up to what its remember function takes now.
  void gotFocus(std::string_view name);
  // With the flag at kTyped: clears it and runs the follow-up bound at the last
  // got-focus (the unbound one when the cell never got it); returns true. With
  // the flag not set: does nothing and returns false. An unknown cell name is
  // treated like a cell without handling: the flag is still cleared.
  bool lostFocus(std::string_view name);

  // Runs after every edit that lostFocus() handled (the typed flag was set),
  // whatever moved the value in: the model tells its views from here.
  void setHandled(std::function<void(std::string_view cell)> handled) { m_handled = std::move(handled); }

 private:
  struct Entry {
    Cell cell;
    Handling bound;  // the follow-up bound at the last got-focus
  };
  std::map<std::string, Entry, std::less<>> m_cells;
  std::function<void(std::string_view)> m_handled;
  int m_flag = 0;
};

}  // namespace zentavo::core
