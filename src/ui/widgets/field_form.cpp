#include "ui/widgets/field_form.h"

#include "store/change_set.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <stdexcept>

#include "ui/shell/window_base.h"
#include "ui/widgets/date_box.h"
#include "ui/widgets/edit_protocol_binder.h"
#include "ui/widgets/field_validator.h"
#include "ui/widgets/korean_input.h"
#include "ui/widgets/option_group.h"

namespace zentavo::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

std::string rtrim(std::string s) {
  // For an all-blank text the search gives npos, and npos + 1 wraps to 0, so the whole text goes.
  // "AB  " finds index 1 and is cut from 2.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// DateBox has to be tested before QLineEdit, its base class: text() through the base pointer would
// drop the blanks of a partly typed date.
QString boxText(QWidget* box) {
  if (auto* date = qobject_cast<DateBox*>(box)) return date->date();
  if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text();
  if (auto* combo = qobject_cast<QComboBox*>(box)) return combo->currentText();
  if (auto* text = qobject_cast<QPlainTextEdit*>(box)) return text->toPlainText();
  return {};
}

// A box already showing the text is left alone: set again, the text is laid
// out anew and the accessibility bus hears it deleted and inserted.
void setBoxText(QWidget* box, const QString& text) {
  const QSignalBlocker blocker(box);
  if (auto* date = qobject_cast<DateBox*>(box)) {
    date->setDate(text);
  } else if (auto* line = qobject_cast<QLineEdit*>(box)) {
    if (line->text() != text) line->setText(text);
    line->setCursorPosition(0);
  } else if (auto* combo = qobject_cast<QComboBox*>(box)) {
    if (combo->currentText() != text) combo->setEditText(text);
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(box)) {
    if (edit->toPlainText() != text) edit->setPlainText(text);
  }
}

// Line edits and memo boxes become read-only instead of disabled, so their text can still be
// selected and copied.
void setEditable(QWidget* box, bool editable) {
  if (auto* line = qobject_cast<QLineEdit*>(box))
    line->setReadOnly(!editable);
  else if (auto* text = qobject_cast<QPlainTextEdit*>(box))
    text->setReadOnly(!editable);
  else
    box->setEnabled(editable);
}

// The text a field shows: numbers as the field formats them, without blanks.
std::string shownText(store::DbfTable& t, store::RecNo recno, int f) {
  store::Record record;
  t.readInto(recno, record);
  const store::Field& field = t.field(f);
  // Only the padding at the end goes; leading blanks of a character field are data and stay. Memo
  // and Varchar texts are shown untouched.
  if (field.type == store::FieldType::Character) return rtrim(t.text(record, f));
  if (store::isMemoType(field.type) || field.type == store::FieldType::Varchar) return t.text(record, f);
  std::string s = t.valueText(record, f);
  // A right-aligned "   12.50" has its first non-blank at 3 and becomes "12.50"; an all-blank
  // value becomes empty.
  auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : rtrim(s.substr(b));
}

}  // namespace

// Sends the box a Tab key, so the focus follows the normal tab order. The event is handled at
// once: a write set off by leaving the box has run when this returns.
void moveOn(QWidget* box) {
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(box, &tab);
}

FieldForm::FieldForm(WindowBase& window)
    : QObject(&window), m_window(window), m_binder(std::make_unique<EditProtocolBinder>(m_protocol)) {
  // Handlings run inside the error boundary; anything else that escapes gets
  // the same stop message.
  connect(m_binder.get(), &EditProtocolBinder::handlingFailed, this, [this](const QString&, const QString& message) {
    // The signal carries only the message text, so it is wrapped in an exception again for
    // stopMessage().
    m_window.refuse(m_window.stopMessage(std::runtime_error(message.toStdString()), {}));
  });
}

// The binder follows the focus, which moves while widgets go: it goes first.
FieldForm::~FieldForm() { m_binder.reset(); }

namespace {

// The longest text a field's format gives: its digits, a date, or as many
// Korean syllables (two bytes each) as it holds in a box that takes Korean,
// as many single-byte characters in one that does not.
QString longestText(const store::Field& f, bool korean) {
  switch (f.type) {
    case store::FieldType::Date: return QStringLiteral("0000.00.00");
    case store::FieldType::Numeric:
    case store::FieldType::Float: return QString(f.length, QLatin1Char('9'));
    case store::FieldType::Character:
      if (korean) return QString(f.length / 2, QChar(0xD55C)) + QString(f.length % 2, QLatin1Char('0'));
      return QString(f.length, QLatin1Char('0'));
    default: return {};
  }
}

// Widens a line box (or an editable list) until it shows the longest text of
// its field: a box never cuts what it holds. A box of a fixed width keeps it
// fixed, at the width needed.
void fitLongest(QWidget* widget, const store::Field& field) {
  auto* combo = qobject_cast<QComboBox*>(widget);
  QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(widget);
  if (!edit) return;
  const QString text = longestText(field, koreanInput(widget) == KoreanInput::On);
  if (text.isEmpty()) return;
  // The line box's own margin of two pixels a side, and its text margins.
  const QMargins margins = edit->textMargins();
  const QSize content(edit->fontMetrics().horizontalAdvance(text) + 4 + margins.left() + margins.right(),
                      edit->fontMetrics().height());
  int width = 0;
  if (combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = true;
    width = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, combo).width();
  } else {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QMargins outer = edit->contentsMargins();
    width = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, edit).width() + outer.left() +
            outer.right();
  }
  if (widget->minimumWidth() == widget->maximumWidth()) {
    if (widget->maximumWidth() < width) widget->setFixedWidth(width);
  } else if (widget->minimumWidth() < width) {
    widget->setMinimumWidth(width);
  }
}

}  // namespace

void FieldForm::bind(QWidget* widget, const std::string& alias, const std::string& field, const QString& caption,
                     BoxOptions options) {
  const store::DbfTable& t = m_window.workspace().cursor(alias).dbf();
  auto box = std::make_unique<Box>();
  box->widget = widget;
  box->alias = alias;
  box->field = field;
  box->input = core::FieldInput::of(t.field(t.requireField(field)), caption.toStdString(), options.date);
  box->options = std::move(options);
  Box* b = box.get();
  m_boxes.push_back(std::move(box));

  if (widget->objectName().isEmpty()) widget->setObjectName(qs(field));
  // Where the box writes, for those that look at a window from outside (the
  // window tests, an accessibility client's properties).
  widget->setProperty("boundAlias", qs(alias));
  widget->setProperty("boundField", qs(field));
  // A memo box is left with Tab like every other box; its text takes no tabs.
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) memo->setTabChangesFocus(true);
  widget->setAccessibleName(caption);
  if (widget->toolTip().isEmpty()) widget->setToolTip(caption);

  if (auto* check = qobject_cast<QCheckBox*>(widget)) {
    connect(check, &QCheckBox::clicked, this, [this, b](bool on) { writeChoice(*b, on ? 1 : 0); });
    return;
  }
  if (auto* group = qobject_cast<OptionGroup*>(widget)) {
    connect(group, &OptionGroup::activated, this, [this, b](int value) { writeChoice(*b, value); });
    return;
  }
  QLineEdit* edit = qobject_cast<QLineEdit*>(widget);
  if (auto* combo = qobject_cast<QComboBox*>(widget)) edit = combo->lineEdit();
  if (edit && !qobject_cast<DateBox*>(widget) && b->input.kind != core::InputKind::Memo) {
    FieldValidator::install(edit, b->input);
    if (b->input.kind == core::InputKind::Number) edit->setAlignment(Qt::AlignRight);
  }
  if (edit) watchKeys(widget, edit, &b->input);
  if (edit && b->input.kind != core::InputKind::Memo) fitLongest(widget, t.field(t.requireField(field)));

  const std::string cell = alias + "." + field;
  // The write reads the stored value itself: nothing to remember on entry.
  m_protocol.addCell(cell, {{}, [this, b] { write(*b); }});
  m_binder->bind(widget, cell);
}

void FieldForm::bindCell(QWidget* widget, const std::string& cell, std::function<void()> handle) {
  m_protocol.addCell(
      cell, {{}, [this, handle = std::move(handle)] { m_window.guarded(handle); }});
  m_binder->bind(widget, cell);
  QLineEdit* edit = qobject_cast<QLineEdit*>(widget);
  if (auto* combo = qobject_cast<QComboBox*>(widget)) edit = combo->lineEdit();
  if (edit) watchKeys(widget, edit, nullptr);
}

void FieldForm::watchKeys(QWidget* box, QWidget* edit, const core::FieldInput* input) {
  m_enterMovesOn[edit] = box;
  edit->installEventFilter(this);
  // An editable list takes the keys itself and hands them to its line edit
  // directly, past that line edit's filters: Enter is seen on the list.
  if (box != edit && qobject_cast<QComboBox*>(box)) {
    m_enterMovesOn[box] = box;
    box->installEventFilter(this);
  }
  auto* line = qobject_cast<QLineEdit*>(edit);
  if (!line) return;
  // Typed full: the last position taken, the cursor at the end.
  connect(line, &QLineEdit::textEdited, this, [box, line, input](const QString& text) {
    bool full = false;
    if (auto* date = qobject_cast<DateBox*>(box))
      full = !date->date().contains(QLatin1Char(' ')) && line->cursorPosition() >= line->displayText().size();
    else if (auto* v = qobject_cast<const FieldValidator*>(line->validator()); v && input)
      full = v->full(text) && line->cursorPosition() == text.size();
    if (full)
      QTimer::singleShot(0, box, [box] {
        if (box->hasFocus() || box->isAncestorOf(QApplication::focusWidget())) moveOn(box);
      });
  });
}

bool FieldForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
      if (auto it = m_enterMovesOn.find(watched); it != m_enterMovesOn.end()) {
        auto* combo = qobject_cast<QComboBox*>(it->second);
        // While the list is open, Enter belongs to it and picks the entry.
        if (!combo || !combo->view()->isVisible()) {
          moveOn(it->second);
          return true;
        }
      }
    }
    // Escape gives up the typing: the box shows the stored value again.
    if (key->key() == Qt::Key_Escape && m_protocol.typed()) {
      for (auto& b : m_boxes)
        if (b->widget && (b->widget == watched || b->widget->isAncestorOf(qobject_cast<QWidget*>(watched)))) {
          // The flag is cleared so that leaving the box later does not run the write. Escape with
          // nothing typed is passed on, for example to close a dialog.
          m_protocol.setFlag(0);
          redraw(*b);
          return true;
        }
    }
  }
  return QObject::eventFilter(watched, event);
}

// Typing not yet written in these boxes is replaced; call commitFocused() first to keep it.
void FieldForm::show(const std::string& alias, store::RecNo recno) {
  m_rows[alias] = recno;
  for (auto& b : m_boxes)
    if (b->alias == alias) redraw(*b);
}

// 0 stands for no row, and redraw() and both write paths treat it so.
store::RecNo FieldForm::row(const std::string& alias) const {
  auto it = m_rows.find(alias);
  return it == m_rows.end() ? 0 : it->second;
}

QWidget* FieldForm::box(const std::string& alias, const std::string& field) const {
  for (const auto& b : m_boxes)
    if (b->alias == alias && b->field == field) return b->widget;
  return nullptr;
}

// Writes the typed text while the focus stays put, for actions that do not take it. The call
// bypasses the binder, so an exception goes to the caller and not to handlingFailed().
void FieldForm::commitFocused() {
  const std::string cell = m_binder->focusedCell();
  if (!cell.empty()) m_protocol.lostFocus(cell);
}

void FieldForm::putAsTyped(const std::string& alias, const std::string& field, const QString& text) {
  QWidget* widget = box(alias, field);
  if (!widget) return;
  const std::string cell = alias + "." + field;
  // Plays a user's visit without moving the focus. setBoxText() blocks the signals, so the typing
  // has to be marked by hand, and before lostFocus(), which handles only a marked cell.
  m_protocol.gotFocus(cell);
  setBoxText(widget, text);
  m_protocol.markTyped();
  m_protocol.lostFocus(cell);
}

void FieldForm::redraw(Box& b) {
  if (!b.widget) return;
  const store::RecNo recno = row(b.alias);
  store::Cursor* c = m_window.workspace().find(b.alias);
  // The record number may lie beyond the table's end or the alias may be closed; the box is then
  // emptied and locked.
  const bool present = recno != 0 && c && recno <= c->dbf().recordCount();
  std::string text;
  if (present) {
    m_window.guarded([&] { text = shownText(c->dbf(), recno, c->field(b.field)); }, {b.alias, b.field});
  }
  if (auto* check = qobject_cast<QCheckBox*>(b.widget)) {
    const QSignalBlocker blocker(check);
    // A stored "1" or "T" ticks the box.
    check->setChecked(present && !text.empty() && text != "0" && text != "F" && text != ".F.");
  } else if (auto* group = qobject_cast<OptionGroup*>(b.widget)) {
    const QSignalBlocker blocker(group);
    group->setValue(present ? std::atoi(text.c_str()) : 0);
  } else {
    setBoxText(b.widget, qs(text));
  }
  setEditable(b.widget, present && !b.options.readOnly);
}

void FieldForm::write(Box& b) {
  const store::RecNo recno = row(b.alias);
  if (!b.widget || recno == 0 || b.options.readOnly) {
    redraw(b);
    return;
  }
  QString typed = boxText(b.widget);
  std::string text = (b.input.kind == core::InputKind::Number ? typed.trimmed() : typed).toStdString();
  if (b.input.kind == core::InputKind::Text) text = rtrim(text);
  if (auto why = core::refusal(b.input, text)) {
    m_window.refuse(qs(*why));
    // The typed text stays for correction, and leaving again writes it.
    QPointer<QWidget> widget = b.widget;
    QTimer::singleShot(0, this, [this, widget] {
      if (!widget) return;
      widget->setFocus(Qt::OtherFocusReason);
      m_protocol.markTyped();
    });
    return;
  }
  store::Cursor& c = m_window.workspace().cursor(b.alias);
  // The typed value and its follow-up (a rename carried into other rows, a
  // period widened) are one change: both land, or neither does.
  store::ChangeSet set("입력");
  std::string before;
  bool changed = false;
  const bool ok = m_window.guarded(
      [&] {
        const int f = c.field(b.field);
        before = shownText(c.dbf(), recno, f);
        if (before == text) return;
        if (c.eof() || c.recno() != recno) c.go(recno);
        c.replace([&](store::DbfTable& t, store::Record& r) { t.setValueText(r, f, text); });
        changed = true;
      },
      {b.alias, b.field, QString::fromStdString(b.input.caption)});
  redraw(b);
  if (ok && changed && b.options.written) m_window.guarded([&] { b.options.written(before); }, {b.alias, b.field});
  m_window.guarded([&] { set.commit(); }, {b.alias, b.field});
}

void FieldForm::writeChoice(Box& b, double value) {
  const store::RecNo recno = row(b.alias);
  if (recno == 0 || b.options.readOnly) {
    // Undoes the click on screen, since the control has already changed its state.
    redraw(b);
    return;
  }
  store::Cursor& c = m_window.workspace().cursor(b.alias);
  m_window.guarded(
      [&] {
        if (c.eof() || c.recno() != recno) c.go(recno);
        // A code field (`id2`, "1") takes the number as its text.
        const store::FieldType type = c.dbf().field(c.field(b.field)).type;
        // A choice of 2 is stored as the number 2, as the text "2" in a character field, and as
        // true in a logical one.
        if (type == store::FieldType::Logical)
          c.setLogical(b.field, value != 0);
        else if (type == store::FieldType::Character)
          c.setText(b.field, std::to_string(static_cast<int>(value)));
        else
          c.setNumber(b.field, value);
      },
      {b.alias, b.field, QString::fromStdString(b.input.caption)});
  // If the write failed, this turns the control back to the stored choice.
  redraw(b);
}

}  // namespace zentavo::ui
