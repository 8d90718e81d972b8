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

// Implemented by the steps editor and the working project window.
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

// How a caller hands itself to a lookup as it opens it: the lookup asks for
// the target when the user picks, and gets nullptr once the caller is gone.
// The target's own change signal tells its views what the pick changed.
using PickTargetSource = std::function<PickTarget*()>;

// Implemented by the template window: a pick renames the selected level.
class NamePickTarget {
 public:
  virtual ~NamePickTarget() = default;
  virtual void pickName(std::string_view item) = 0;
};

// The caller windows as they exist now; each gives nullptr when its window is gone.
struct PickCallers {
  std::function<NamePickTarget*()> templateWindow;  // `oapt`
  std::function<PickTarget*()> stepsEditor;         // `otpe`
  std::function<PickTarget*()> projectWindow;       // `owpt`
};

}  // namespace zentavo::core
