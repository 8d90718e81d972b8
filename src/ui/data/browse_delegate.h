// The cell editors of the table browser: memo fields in a multi-line editor
// (Enter starts a new line; leaving the editor writes it), the other fields in
// a line editor that types by the boxes' rule.
#pragma once

#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/cursor_grid_model.h"

namespace zentavo::ui {

class BrowseDelegate : public CursorGridDelegate {
 public:
  BrowseDelegate(CursorGridModel& model, QObject* parent) : CursorGridDelegate(model, parent), m_model(model) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  CursorGridModel& m_model;
};

}  // namespace zentavo::ui
