#include "ui/widgets/edit_protocol_binder.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <exception>

namespace zentavo::ui {

EditProtocolBinder::EditProtocolBinder(core::EditProtocol& protocol, QObject* parent)
    : QObject(parent), m_protocol(protocol) {
  connect(qApp, &QApplication::focusChanged, this, &EditProtocolBinder::onFocusChanged);
}

void EditProtocolBinder::bind(QWidget* control, std::string cell) {
  m_bindings.push_back({control, std::move(cell)});
  // Typing: only signals that come from the user, or changes made while the
  // control has the focus.
  auto whileFocused = [this, control] {
    if (control->hasFocus() || control->isAncestorOf(QApplication::focusWidget())) typed(control);
  };
  if (auto* e = qobject_cast<QLineEdit*>(control)) {
    connect(e, &QLineEdit::textEdited, this, [this, control] { typed(control); });
  } else if (auto* c = qobject_cast<QComboBox*>(control)) {
    connect(c, &QComboBox::activated, this, [this, control] { typed(control); });
    if (c->lineEdit()) connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, control] { typed(control); });
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(control)) {
    connect(p, &QPlainTextEdit::textChanged, this, whileFocused);
  } else if (auto* t = qobject_cast<QTextEdit*>(control)) {
    connect(t, &QTextEdit::textChanged, this, whileFocused);
  } else if (auto* s = qobject_cast<QSpinBox*>(control)) {
    connect(s, &QSpinBox::valueChanged, this, whileFocused);
  } else if (auto* d = qobject_cast<QDoubleSpinBox*>(control)) {
    connect(d, &QDoubleSpinBox::valueChanged, this, whileFocused);
  } else if (auto* dt = qobject_cast<QDateTimeEdit*>(control)) {
    connect(dt, &QDateTimeEdit::dateTimeChanged, this, whileFocused);
  }
  // Bound while it already has the focus: it has got it as far as the cell knows.
  if (!m_current && bindingOf(QApplication::focusWidget()) == &m_bindings.back()) {
    m_current = control;
    enter(m_bindings.back().cell);
  }
}

const EditProtocolBinder::Binding* EditProtocolBinder::bindingOf(QWidget* w) const {
  for (; w; w = w->parentWidget()) {
    for (const Binding& b : m_bindings)
      if (b.control == w) return &b;
    if (w->isWindow()) break;
  }
  return nullptr;
}

std::string EditProtocolBinder::focusedCell() const {
  const Binding* b = bindingOf(m_current);
  return b ? b->cell : std::string();
}

void EditProtocolBinder::typed(QWidget* control) {
  if (bindingOf(control)) m_protocol.markTyped();
}

void EditProtocolBinder::onFocusChanged(QWidget*, QWidget* now) {
  // A pop-up of the control (combo list, context menu, calendar) is part of it.
  if (now && now->window()->windowType() == Qt::Popup) return;
  const Binding* next = bindingOf(now);
  QWidget* nextControl = next ? next->control.data() : nullptr;
  if (nextControl == m_current) return;
  const Binding* left = bindingOf(m_current);
  std::string leftCell = left ? left->cell : std::string();
  std::string nextCell = next ? next->cell : std::string();
  m_current = nextControl;
  if (left) leave(leftCell);
  // The handling may have moved the focus on again; only a control that still
  // has it gets it.
  if (next && m_current == nextControl) enter(nextCell);
}

void EditProtocolBinder::leave(const std::string& cell) {
  try {
    m_protocol.lostFocus(cell);
  } catch (const std::exception& e) {
    emit handlingFailed(QString::fromStdString(cell), QString::fromUtf8(e.what()));
  }
}

void EditProtocolBinder::enter(const std::string& cell) {
  try {
    m_protocol.gotFocus(cell);
  } catch (const std::exception& e) {
    emit handlingFailed(QString::fromStdString(cell), QString::fromUtf8(e.what()));
  }
}

}  // namespace zentavo::ui
