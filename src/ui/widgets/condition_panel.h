// The condition panel of the list and search windows: an option group that
// chooses a term box, the term boxes, the buttons "And", "Or" and "Cl" and the
// condition box showing the condition in force (core::UserCondition).
//
// - Clicking into a term box chooses its option.
// - "And" / "Or" append the chosen box's term (see TermBox for what each button
//   adds) and, when a term was added, show the condition and emit
//   conditionChanged(). When no term is added (the box is blank, or a date box
//   holds no real date) termNotAdded() tells the owner, which may apply its
//   unchanged condition again or open a picker.
// - "Cl" empties the condition and emits conditionChanged().
// - The condition box may be edited by hand. When it was typed in and the user
//   leaves it (or presses Return in it), its text is read back in the grammar;
//   a text that reads becomes the condition (the box then shows it as the panel
//   writes it) and conditionChanged() is emitted; a text that does not read is
//   not applied, the box shows the condition in force again and nothing else
//   happens: no message.
// - Text that the table's code page cannot hold adds no term; termRefused()
//   carries the reason for the owner's error handler.
//
// Object names: "choice" (the option group), the term boxes as their TermBox
// says, "and", "or", "cl", "condition".
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/forms/condition_terms.h"
#include "ui/widgets/condition_box.h"
#include "ui/widgets/korean_input.h"

class QLineEdit;
class QPushButton;

namespace zentavo::ui {

class OptionGroup;

class ConditionPanel : public QWidget {
  Q_OBJECT

 public:
  // What one button adds for a term box.
  struct Action {
    core::TermKind kind = core::TermKind::Contains;
    core::Joiner joiner = core::Joiner::And;
    QString caption;  // the button's caption while this box is chosen
  };

  // One option and its box. The field and kinds must be offered by the grammar.
  // A box whose "And" action is a date term is a DateBox; others are line edits,
  // with the input mask given (empty for none).
  struct TermBox {
    QString caption;     // the option's caption
    QString objectName;  // the box's object name
    std::string field;
    Action andAction;
    Action orAction;
    QString inputMask;
    KoreanInput korean = KoreanInput::On;
  };

  // A box whose buttons add `kind` over `field` with AND and OR.
  static TermBox termBox(QString caption, QString objectName, std::string field,
                         core::TermKind kind = core::TermKind::Contains);
  // A date box whose buttons ">=" and "<=" add a date-from and a date-to term,
  // both joined with AND (a date range in two presses).
  static TermBox dateRangeBox(QString caption, QString objectName, std::string field);

  ConditionPanel(core::TermGrammar grammar, std::vector<TermBox> boxes, QWidget* parent = nullptr);
  ~ConditionPanel() override;

  const core::UserCondition& condition() const { return m_condition; }
  // Puts a condition in force from the program: shows it, emits conditionChanged().
  void setCondition(core::UserCondition condition);
  // "Cl" from the program.
  void clearCondition();

  // The chosen box (1-based) and choosing one from the program.
  int chosen() const;
  void choose(int option);

  OptionGroup* choice() const { return m_choice; }
  QLineEdit* box(int option) const;  // 1-based
  QPushButton* andButton() const { return m_and; }
  QPushButton* orButton() const { return m_or; }
  QPushButton* clearButton() const { return m_clear; }
  QLineEdit* conditionBox() const { return m_conditionBox; }

 signals:
  void conditionChanged(const zentavo::core::UserCondition& condition);
  void termNotAdded(int option, zentavo::core::AppendResult why);
  void termRefused(int option, const QString& message);
  // Return in a term box (the search windows bind it to their find command).
  void boxReturnPressed(int option);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void press(bool andButton);
  void showCondition();
  void readConditionBox(const QString& text);
  void relabel();

  std::vector<TermBox> m_boxes;
  core::UserCondition m_condition;
  OptionGroup* m_choice = nullptr;
  std::vector<QLineEdit*> m_boxWidgets;
  QPushButton* m_and = nullptr;
  QPushButton* m_or = nullptr;
  QPushButton* m_clear = nullptr;
  ConditionBox* m_conditionBox = nullptr;
};

}  // namespace zentavo::ui
