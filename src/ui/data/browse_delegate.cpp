/*
 * Chooses, fills, reads and places the cell editors of the table browser. createEditor decides by
 * the field's type, and the other methods recognise a memo by the editor being a QPlainTextEdit,
 * so that class must stay reserved for memos here. Other cells go to CursorGridDelegate, apart
 * from their placing and the validator of text and number fields.
 */
#include "ui/data/browse_delegate.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

#include "core/forms/field_input.h"
#include "ui/widgets/field_validator.h"

namespace zentavo::ui {

QWidget* BrowseDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const store::DbfTable& t = m_model.cursor().dbf();
  const GridColumn& column = m_model.gridColumn(index.column());
  const store::Field& f = t.field(t.requireField(column.field));
  if (f.type == store::FieldType::Memo) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(QStringLiteral("memoEditor"));
    // Tab moves the focus on instead of putting a tab character into the memo.
    edit->setTabChangesFocus(true);
    return edit;
  }
  QWidget* editor = CursorGridDelegate::createEditor(parent, option, index);
  const core::FieldInput input = core::FieldInput::of(f, f.name);
  // Dates and date-times are excluded by field type as well as by input kind, so they keep what
  // the base delegate gave their editor.
  if (auto* line = qobject_cast<QLineEdit*>(editor);
      line && (input.kind == core::InputKind::Text || input.kind == core::InputKind::Number) &&
      f.type != store::FieldType::Date && f.type != store::FieldType::DateTime) {
    // QLineEdit does not delete a validator when another replaces it, so the former one is freed
    // first; deleting null does nothing.
    delete line->validator();
    FieldValidator::install(line, input);
  }
  return editor;
}

void BrowseDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* edit = qobject_cast<QPlainTextEdit*>(editor)) {
    edit->setPlainText(index.data(Qt::EditRole).toString());
    return;
  }
  CursorGridDelegate::setEditorData(editor, index);
}

void BrowseDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* edit = qobject_cast<QPlainTextEdit*>(editor)) {
    model->setData(index, edit->toPlainText(), Qt::EditRole);
    return;
  }
  CursorGridDelegate::setModelData(editor, model, index);
}

void BrowseDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const {
  QRect r = option.rect;
  // A memo editor covers five row heights but at least 90 pixels: a row of 16 gives 90, a row of
  // 24 gives 120.
  if (qobject_cast<QPlainTextEdit*>(editor)) r.setHeight(std::max(r.height() * 5, 90));
  editor->setGeometry(r);
}

}  // namespace zentavo::ui
