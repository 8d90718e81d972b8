/*
 * Extends a grid's column list: the present columns are copied out, one computed column is added
 * for each definition, and the whole list is set again.
 */
#include "ui/widgets/number_columns.h"

#include <vector>

#include "core/shell/picture.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/cursor_grid_model.h"

namespace zentavo::ui {

void addNumberColumns(CursorGrid* grid, const core::DisplayFormats& formats, std::initializer_list<NumberColumnDef> defs) {
  std::vector<GridColumn> columns;
  for (int c = 0; c < grid->gridModel().columnCount(); ++c) columns.push_back(grid->gridModel().gridColumn(c));
  const int width = grid->fontMetrics().horizontalAdvance(QStringLiteral("000,000,000,000")) + 12;
  for (const NumberColumnDef& d : defs) {
    // The lambda keeps the field pointer, not a copy of its text, so the name must outlive the
    // grid's columns, as a string literal does. The picture is settled here, when the column is
    // made.
    GridColumn c = GridColumn::computed(QString::fromUtf8(d.header),
                                        [field = d.field, picture = core::shownPicture(formats, d.kind)](const GridRow& row) {
                                          return QString::fromStdString(core::formatPicture(row.number(field), picture));
                                        });
    c.headerBackground = d.headerBackground;
    c.width = width;
    columns.push_back(std::move(c));
  }
  grid->setColumns(std::move(columns));
}

}  // namespace zentavo::ui
