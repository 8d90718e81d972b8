// An option group: a frame of radio buttons with captions, whose value is the
// 1-based number of the chosen button (0 when none is chosen). The buttons are
// named "option1", "option2", ... inside the group; arrow keys move the choice
// among them and Tab leaves the group, as with any group of radio buttons.
#pragma once

#include <QFrame>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace zentavo::ui {

class OptionGroup : public QFrame {
  Q_OBJECT
  Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)

 public:
  explicit OptionGroup(const QStringList& captions, Qt::Orientation orientation = Qt::Vertical,
                       QWidget* parent = nullptr);

  int count() const;
  // 1-based; 0 when no button is chosen.
  int value() const;
  // Chooses button `value` (0 clears the choice); out-of-range values are ignored.
  void setValue(int value);

  // The button of a value (1-based), or null.
  QRadioButton* button(int value) const;
  QString caption(int value) const;
  void setCaption(int value, const QString& caption);

 signals:
  // Every change of the value, by the user or the program.
  void valueChanged(int value);
  // Only a choice made by the user (click, arrow key, Space, a screen reader's
  // toggle action).
  void activated(int value);

 private:
  QButtonGroup* m_group;
  int m_value = 0;
  bool m_programChoice = false;  // setValue() is choosing
  int m_toldToggle = 0;          // a toggle told as activated, before its click arrives
};

}  // namespace zentavo::ui
