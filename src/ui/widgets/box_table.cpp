/*
 * Turns each BoxDef into a widget, places it in the group's grid and binds it to the form under
 * one shared alias. makeBox() picks the widget by kind; layBoxes() works through the definitions
 * in list order and keeps nothing between calls.
 */
#include "ui/widgets/box_table.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "ui/widgets/date_box.h"
#include "ui/widgets/grow_text_edit.h"

namespace zentavo::ui {

namespace {

QWidget* makeBox(const BoxDef& d, QWidget* group) {
  switch (d.kind) {
    case BoxKind::Choice: {
      auto* combo = new QComboBox(group);
      combo->setEditable(true);
      combo->setInsertPolicy(QComboBox::NoInsert);
      if (d.items)
        for (const std::string& item : *d.items) combo->addItem(QString::fromStdString(item));
      return combo;
    }
    case BoxKind::Memo: {
      auto* memo = new GrowTextEdit(group);
      memo->setSizes(d.grown, d.shrunk);
      return memo;
    }
    case BoxKind::Date:
      return new DateBox(group);
    case BoxKind::Line:
      break;
  }
  return new QLineEdit(group);
}

}  // namespace

QGridLayout* layBoxes(FieldForm& form, const std::string& alias, QWidget* group, std::initializer_list<BoxDef> boxes) {
  auto* layout = new QGridLayout(group);
  for (const BoxDef& d : boxes) {
    QWidget* box = makeBox(d, group);
    // The label takes d.column and pushes the box one to the right: with column 2 the label sits
    // in 2 and the box in 3. Without a label the box itself sits in 2.
    int column = d.column;
    if (d.label) {
      auto* label = new QLabel(QString::fromUtf8(d.label), group);
      label->setBuddy(box);
      layout->addWidget(label, d.row, column++, d.kind == BoxKind::Memo ? Qt::AlignTop : Qt::Alignment());
    }
    if (d.sample) {
      // A sample 60 pixels wide fixes a line box at 74, but gives a choice box only a minimum of
      // 94, which the layout may widen.
      const int width = box->fontMetrics().horizontalAdvance(QString::fromUtf8(d.sample)) + 14;
      if (d.kind == BoxKind::Choice)
        box->setMinimumWidth(width + 20);
      else
        box->setFixedWidth(width);
    }
    setKoreanInput(box, d.ime);
    layout->addWidget(box, d.row, column, 1, d.span,
                      d.kind == BoxKind::Memo ? Qt::AlignLeft | Qt::AlignTop : Qt::Alignment());
    BoxOptions options = d.options;
    options.date = options.date || d.kind == BoxKind::Date;
    form.bind(box, alias, d.field, QString::fromUtf8(d.caption), std::move(options));
  }
  return layout;
}

}  // namespace zentavo::ui
