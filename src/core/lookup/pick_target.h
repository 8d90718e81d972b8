// What a window offers the unit price lookup so that a pick has the effects of
// typing: the lookup writes the picked values into the window's row and then
// drives the window's cell protocol (remember at got-focus, the edited flag,
// the cell's lost-focus handling), exactly as the user's typing would.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/forms/edit_protocol.h"
#include "store/cursor.h"

namespace zentavo::core {

// Questions (OK and Cancel, true for OK) and refusals (OK alone) shown to the user.
struct Prompts {
  std::function<bool(const std::string& text, const std::string& title)> ask;
  std::function<void(const std::string& text, const std::string& title)> tell;
};

// The row and cell a pick writes for a caller mode.
struct PickCell {
  store::Cursor* row = nullptr;  // nullptr: the window has no such row now
  std::string cell;              // the protocol cell whose handling follows ("" for none)
  std::string field;             // the field that receives the picked name
};

// A caller's model in the cell modes (the steps editor, the working project).
class PickTarget {
 public:
  virtual ~PickTarget() = default;
  virtual EditProtocol& editProtocol() = 0;
  // "otpe1", "otpe3", "otpe4", "owpt2", "owpt3", "owpt4"; for "owpt4" also
  // "owpt4.qtty" and "owpt4.price", the quantity and amount cells of the record.
  virtual PickCell pickCell(std::string_view mode) = 0;
  // The capacity of the working project ("owpt4").
  virtual double projectCapacity() { return 0; }
};

// A caller's model in the name mode (the template library): a pick renames the
// selected level.
class NamePickTarget {
 public:
  virtual ~NamePickTarget() = default;
  virtual void pickName(std::string_view item) = 0;
};

// What the window that opens the unit price lookup hands it with the mode:
// where the pick goes. The lookup keeps it until it closes or is opened anew,
// and knows no caller window.
//
//   core::PickHandoff handoff{.cells = [w = QPointer(this)]() -> core::PickTarget* {
//                               return w ? &w->steps() : nullptr; }};
//
// - `cells` gives the row and cell protocol for the cell modes ("otpe1/3/4",
//   "owpt2/3/4"); `name` the level rename for "oapt". Each gives nullptr once
//   the caller's model is gone, and the pick then does nothing.
// - The pick's writes run the caller's own cell handling. `picked` runs after
//   them, for a caller whose model then tells its views (the steps editor's
//   cellsHandled()); a model that tells them from its handling (the template
//   document) leaves it empty.
struct PickHandoff {
  std::function<PickTarget*()> cells{};
  std::function<NamePickTarget*()> name{};
  std::function<void()> picked{};
};

}  // namespace zentavo::core
