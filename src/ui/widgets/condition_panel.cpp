/*
 * Builds a search condition term by term from a column of value boxes, or takes it from text typed
 * into the condition box. Options are numbered from 1 and run in step with the box descriptions
 * and their widgets, so option n is index n - 1 in both lists. A button press takes the chosen
 * box's value, appends it to the condition held here, shows the result and then announces it.
 * Setting, clearing and hand editing end in the same two steps, show first and emit second, so a
 * listener finds the box already matching the condition.
 */
#include "ui/widgets/condition_panel.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "store/error.h"
#include "ui/captions.h"
#include "ui/widgets/date_box.h"
#include "ui/widgets/edit_protocol_binder.h"
#include "ui/widgets/option_group.h"

namespace zentavo::ui {

namespace {

// Names the condition box's cell in the edit protocol; adding, binding and the Return handler must
// all use this same key.
constexpr const char* kConditionCell = "condition";

bool isDateKind(core::TermKind k) {
  return k == core::TermKind::DateAt || k == core::TermKind::DateAtOrAfter || k == core::TermKind::DateAtOrBefore;
}

QStringList captionsOf(const std::vector<ConditionPanel::TermBox>& boxes) {
  QStringList out;
  for (const auto& b : boxes) out << b.caption;
  return out;
}

}  // namespace

// Both buttons add the same kind of term and differ only in the joiner. The input mask stays
// empty, so a caller that wants one sets it on the returned value.
ConditionPanel::TermBox ConditionPanel::termBox(QString caption, QString objectName, std::string field,
                                                core::TermKind kind) {
  TermBox b;
  b.caption = std::move(caption);
  b.objectName = std::move(objectName);
  b.field = std::move(field);
  b.andAction = {kind, core::Joiner::And, QStringLiteral("And")};
  b.orAction = {kind, core::Joiner::Or, QStringLiteral("Or")};
  if (isDateKind(kind)) b.korean = KoreanInput::Off;
  return b;
}

// Both kinds are date kinds, and the constructor looks at the "And" action's kind to create a
// DateBox.
ConditionPanel::TermBox ConditionPanel::dateRangeBox(QString caption, QString objectName, std::string field) {
  TermBox b;
  b.caption = std::move(caption);
  b.objectName = std::move(objectName);
  b.field = std::move(field);
  b.andAction = {core::TermKind::DateAtOrAfter, core::Joiner::And, QStringLiteral(">=")};
  b.orAction = {core::TermKind::DateAtOrBefore, core::Joiner::And, QStringLiteral("<=")};
  b.korean = KoreanInput::Off;
  return b;
}

ConditionPanel::ConditionPanel(core::TermGrammar grammar, std::vector<TermBox> boxes, QWidget* parent)
    : QWidget(parent), m_boxes(std::move(boxes)), m_condition(std::move(grammar)) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);

  // Reads the captions from m_boxes, since the boxes parameter has already been moved from.
  m_choice = new OptionGroup(captionsOf(m_boxes), Qt::Vertical, this);
  m_choice->setObjectName(QStringLiteral("choice"));
  grid->addWidget(m_choice, 0, 0, static_cast<int>(m_boxes.size()), 1);
  for (std::size_t i = 0; i < m_boxes.size(); ++i) {
    const TermBox& b = m_boxes[i];
    QLineEdit* w = isDateKind(b.andAction.kind) ? new DateBox(this) : new QLineEdit(this);
    w->setObjectName(b.objectName);
    w->setAccessibleName(b.caption);
    // A mask given for a date box is ignored; it reaches plain line edits only.
    if (!b.inputMask.isEmpty() && !qobject_cast<DateBox*>(w)) w->setInputMask(b.inputMask);
    setKoreanInput(w, b.korean);
    w->installEventFilter(this);
    grid->addWidget(w, static_cast<int>(i), 1);
    // Pushed in the order of m_boxes; box(), press() and the event filter rely on the two lists
    // matching.
    m_boxWidgets.push_back(w);
  }

  auto* buttons = new QHBoxLayout;
  m_and = new QPushButton(QStringLiteral("And"), this);
  m_and->setObjectName(QStringLiteral("and"));
  m_or = new QPushButton(QStringLiteral("Or"), this);
  m_or->setObjectName(QStringLiteral("or"));
  m_clear = new QPushButton(QStringLiteral("Cl"), this);
  m_clear->setObjectName(QStringLiteral("cl"));
  for (QPushButton* p : {m_and, m_or, m_clear}) buttons->addWidget(p);
  // Beside the first box, so that the panel leaves its list the height it can.
  grid->addLayout(buttons, 0, 2);
  // Index of the last box's row. With three boxes it is 2, and the condition box goes in row 2,
  // column 2; with one box it is 0, where the buttons hold column 2, so the condition box takes
  // row 1 across all three columns.
  const int row = static_cast<int>(m_boxes.size()) - 1;

  m_conditionBox = new QLineEdit(this);
  m_conditionBox->setObjectName(QStringLiteral("condition"));
  // Right-aligned, so that the end of a long condition, where terms are added,
  // is what shows.
  m_conditionBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setKoreanInput(m_conditionBox, KoreanInput::On);
  m_conditionBox->setAccessibleName(QString::fromUtf8(caption::kit::kCondition));
  // Beside the second box when there is one, else below the boxes.
  if (row >= 1)
    grid->addWidget(m_conditionBox, row, 2);
  else
    grid->addWidget(m_conditionBox, row + 1, 0, 1, 3);

  m_protocol.addCell(kConditionCell, {nullptr, [this] { readConditionBox(); }});
  m_binder = new EditProtocolBinder(m_protocol, this);
  m_binder->bind(m_conditionBox, kConditionCell);
  // Return applies the edit as leaving the box does.
  connect(m_conditionBox, &QLineEdit::returnPressed, this, [this] { m_protocol.lostFocus(kConditionCell); });

  connect(m_and, &QPushButton::clicked, this, [this] { press(true); });
  connect(m_or, &QPushButton::clicked, this, [this] { press(false); });
  connect(m_clear, &QPushButton::clicked, this, &ConditionPanel::clearCondition);
  connect(m_choice, &OptionGroup::valueChanged, this, &ConditionPanel::relabel);
  // Comes after the connection to relabel(), so that the change to option 1 can put the first
  // box's captions on the buttons.
  if (!m_boxes.empty()) m_choice->setValue(1);
}

ConditionPanel::~ConditionPanel() {
  // The binder follows the focus, which moves while the child widgets go; it
  // must go before the protocol it drives.
  delete m_binder;
}

int ConditionPanel::chosen() const { return m_choice->value(); }

void ConditionPanel::choose(int option) { m_choice->setValue(option); }

// With three boxes, options 1 to 3 give indexes 0 to 2, while 0 and 4 give nullptr.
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

// Focus arriving by keyboard chooses the option just as a click does, and the focus event still
// goes on to the box.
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
      // Emitted before the focus moves, so a directly connected slot runs while the box still
      // holds its value and the focus. The second box is at offset 1 and is reported as option 2.
      emit boxReturnPressed(static_cast<int>(at - m_boxWidgets.begin()) + 1);
      // The Tab passes through this filter again but is not Enter, so it goes on to the box.
      // sendEvent() returns only after delivery, which lets the event live on the stack.
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      QApplication::sendEvent(box, &tab);
      // The Enter key itself stops here, so the line edit does not see it or emit its own
      // returnPressed().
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
  // A date box is asked for its date() rather than its displayed text.
  const QString value = dateBox ? dateBox->date() : w->text();
  core::AppendResult result;
  try {
    result = m_condition.append(a.joiner, b.field, a.kind, value.toStdString());
  } catch (const store::Error& e) {
    emit termRefused(option, QString::fromUtf8(e.what()));
    return;
  }
  // Nothing was added, so the condition box is left as it is and conditionChanged() is not
  // emitted.
  if (result != core::AppendResult::Appended) {
    emit termNotAdded(option, result);
    return;
  }
  showCondition();
  emit conditionChanged(m_condition);
}

// Emits even when the new condition equals the old one, so a slot on conditionChanged() that calls
// this unconditionally would recurse without end.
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

// The flag is cleared after the text is set, so text written by the program does not count as
// typed and leaving the box does not read it back.
void ConditionPanel::showCondition() {
  m_conditionBox->setText(QString::fromStdString(m_condition.text()));
  m_protocol.setFlag(0);
}

// Both outcomes go through showCondition(), which clears the edited flag; after Return has applied
// a text, leaving the box does not apply it a second time.
void ConditionPanel::readConditionBox() {
  if (!m_condition.readBack(m_conditionBox->text().toStdString())) {
    showCondition();  // the condition in force, silently
    return;
  }
  showCondition();
  emit conditionChanged(m_condition);
}

}  // namespace zentavo::ui
