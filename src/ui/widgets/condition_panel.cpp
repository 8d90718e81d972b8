#include "ui/widgets/condition_panel.h"

#include <algorithm>

#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "store/error.h"
#include "ui/captions.h"
#include "ui/widgets/date_box.h"
#include "ui/widgets/condition_box.h"
#include "ui/widgets/field_form.h"
#include "ui/widgets/option_group.h"

namespace zentavo::ui {

namespace {

QStringList captionsOf(const std::vector<ConditionPanel::TermBox>& boxes) {
  QStringList out;
  for (const auto& b : boxes) out << b.caption;
  return out;
}

}  // namespace

ConditionPanel::TermBox ConditionPanel::termBox(QString caption, QString objectName, std::string field,
                                                core::TermKind kind) {
  TermBox b;
  b.caption = std::move(caption);
  b.objectName = std::move(objectName);
  b.field = std::move(field);
  b.andAction = {kind, core::Joiner::And, QString::fromUtf8(caption::kAndButton)};
  b.orAction = {kind, core::Joiner::Or, QString::fromUtf8(caption::kOrButton)};
  if (core::isDateTerm(kind)) b.korean = KoreanInput::Off;
  return b;
}

ConditionPanel::TermBox ConditionPanel::dateRangeBox(QString caption, QString objectName, std::string field) {
  TermBox b = termBox(std::move(caption), std::move(objectName), std::move(field), core::TermKind::DateAtOrAfter);
  b.andAction.caption = QString::fromUtf8(caption::kAtOrAfterButton);
  b.orAction = {core::TermKind::DateAtOrBefore, core::Joiner::And, QString::fromUtf8(caption::kAtOrBeforeButton)};
  return b;
}

ConditionPanel::ConditionPanel(core::TermGrammar grammar, std::vector<TermBox> boxes, QWidget* parent)
    : QWidget(parent), m_boxes(std::move(boxes)), m_condition(std::move(grammar)) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);

  m_choice = new OptionGroup(captionsOf(m_boxes), Qt::Vertical, this);
  m_choice->setObjectName(QStringLiteral("choice"));
  grid->addWidget(m_choice, 0, 0, static_cast<int>(m_boxes.size()), 1);
  for (std::size_t i = 0; i < m_boxes.size(); ++i) {
    const TermBox& b = m_boxes[i];
    QLineEdit* w = core::isDateTerm(b.andAction.kind) ? new DateBox(this) : new QLineEdit(this);
    w->setObjectName(b.objectName);
    w->setAccessibleName(b.caption);
    if (!b.inputMask.isEmpty() && !qobject_cast<DateBox*>(w)) w->setInputMask(b.inputMask);
    setKoreanInput(w, b.korean);
    w->installEventFilter(this);
    grid->addWidget(w, static_cast<int>(i), 1);
    m_boxWidgets.push_back(w);
  }

  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* text, const char* name) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setObjectName(QString::fromUtf8(name));
    buttons->addWidget(b);
    return b;
  };
  m_and = button(caption::kAndButton, "and");
  m_or = button(caption::kOrButton, "or");
  m_clear = button(caption::kClearButton, "cl");
  // Beside the first box, so that the panel leaves its list the height it can.
  grid->addLayout(buttons, 0, 2);
  const int row = static_cast<int>(m_boxes.size()) - 1;

  m_conditionBox = new ConditionBox(this);
  // Beside the second box when there is one, else below the boxes.
  if (row >= 1)
    grid->addWidget(m_conditionBox, row, 2);
  else
    grid->addWidget(m_conditionBox, row + 1, 0, 1, 3);
  connect(m_conditionBox, &ConditionBox::edited, this, &ConditionPanel::readConditionBox);

  connect(m_and, &QPushButton::clicked, this, [this] { press(true); });
  connect(m_or, &QPushButton::clicked, this, [this] { press(false); });
  connect(m_clear, &QPushButton::clicked, this, &ConditionPanel::clearCondition);
  connect(m_choice, &OptionGroup::valueChanged, this, &ConditionPanel::relabel);
  if (!m_boxes.empty()) m_choice->setValue(1);
}

ConditionPanel::~ConditionPanel() = default;

int ConditionPanel::chosen() const { return m_choice->value(); }

void ConditionPanel::choose(int option) { m_choice->setValue(option); }

QLineEdit* ConditionPanel::box(int option) const {
  if (option < 1 || option > static_cast<int>(m_boxWidgets.size())) return nullptr;
  return m_boxWidgets[static_cast<std::size_t>(option - 1)];
}

void ConditionPanel::relabel() {
  const int option = chosen();
  if (option < 1) return;
  const TermBox& b = m_boxes[static_cast<std::size_t>(option - 1)];
  m_and->setText(b.andAction.caption);
  m_or->setText(b.orAction.caption);
}

bool ConditionPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    for (std::size_t i = 0; i < m_boxWidgets.size(); ++i)
      if (watched == m_boxWidgets[i]) choose(static_cast<int>(i) + 1);
  }
  // Enter in a value box takes the value and moves on, as in every box.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* box = qobject_cast<QLineEdit*>(watched);
    const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier;
    const auto at = std::find(m_boxWidgets.begin(), m_boxWidgets.end(), box);
    if (enter && box && at != m_boxWidgets.end()) {
      emit boxReturnPressed(static_cast<int>(at - m_boxWidgets.begin()) + 1);
      moveOn(box);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ConditionPanel::press(bool andButton) {
  const int option = chosen();
  if (option < 1) return;
  const TermBox& b = m_boxes[static_cast<std::size_t>(option - 1)];
  const Action& a = andButton ? b.andAction : b.orAction;
  QLineEdit* w = box(option);
  auto* dateBox = qobject_cast<DateBox*>(w);
  const QString value = dateBox ? dateBox->date() : w->text();
  core::AppendResult result;
  try {
    result = m_condition.append(a.joiner, b.field, a.kind, value.toStdString());
  } catch (const store::Error& e) {
    emit termRefused(option, QString::fromUtf8(e.what()));
    return;
  }
  if (result != core::AppendResult::Appended) {
    emit termNotAdded(option, result);
    return;
  }
  showCondition();
  emit conditionChanged(m_condition);
}

void ConditionPanel::setCondition(core::UserCondition condition) {
  m_condition = std::move(condition);
  showCondition();
  emit conditionChanged(m_condition);
}

void ConditionPanel::clearCondition() {
  m_condition.clear();
  showCondition();
  emit conditionChanged(m_condition);
}

void ConditionPanel::showCondition() { m_conditionBox->showCondition(QString::fromStdString(m_condition.shown())); }

void ConditionPanel::readConditionBox(const QString& text) {
  if (!m_condition.readBack(text.toStdString())) {
    showCondition();  // the condition in force, silently
    return;
  }
  showCondition();
  emit conditionChanged(m_condition);
}

}  // namespace zentavo::ui
