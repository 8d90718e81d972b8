// Number columns appended to a grid made by listGrid(): each a computed column
// showing a numeric field in the user's display picture, all as wide as the
// widest amount.
#pragma once

#include <QColor>
#include <initializer_list>
#include <optional>

#include "core/shell/display_pictures.h"

namespace zentavo::ui {

class CursorGrid;

struct NumberColumnDef {
  const char* header = "";
  const char* field = "";
  core::NumberKind kind = core::NumberKind::Quantity;
  std::optional<QColor> headerBackground{};
};

void addNumberColumns(CursorGrid* grid, const core::DisplayFormats& formats, std::initializer_list<NumberColumnDef> defs);

}  // namespace zentavo::ui
