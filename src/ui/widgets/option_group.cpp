#include "ui/widgets/option_group.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QRadioButton>

#include <utility>

namespace zentavo::ui {

OptionGroup::OptionGroup(const QStringList& captions, Qt::Orientation orientation, QWidget* parent)
    : QFrame(parent), m_group(new QButtonGroup(this)) {
  setFrameShape(QFrame::StyledPanel);
  // Read out as its choices ("전체/개별") unless the owner names it.
  setAccessibleName(captions.join(QLatin1Char('/')));
  auto* layout = new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(2);
  for (int i = 0; i < captions.size(); ++i) {
    auto* b = new QRadioButton(captions[i], this);
    b->setObjectName(QStringLiteral("option%1").arg(i + 1));
    m_group->addButton(b, i + 1);
    layout->addWidget(b);
  }
  // A choice by the user: clicks, the arrow keys (which click the next
  // button), and a screen reader's toggle action, which toggles the button
  // without clicking it. A click that toggles is told once.
  connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
    if (std::exchange(m_toldToggle, 0) == id) return;
    emit activated(id);
  });
  connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    if (!on || id == m_value) return;
    m_value = id;
    emit valueChanged(id);
    if (m_programChoice) return;
    m_toldToggle = id;
    emit activated(id);
  });
}

int OptionGroup::count() const { return static_cast<int>(m_group->buttons().size()); }

int OptionGroup::value() const { return m_value; }

void OptionGroup::setValue(int value) {
  if (value < 0 || value > count() || value == m_value) return;
  if (value == 0) {
    // An exclusive group cannot uncheck its button; lift the rule for a moment.
    m_group->setExclusive(false);
    if (QAbstractButton* b = m_group->button(m_value)) b->setChecked(false);
    m_group->setExclusive(true);
    m_value = 0;
    emit valueChanged(0);
    return;
  }
  m_programChoice = true;
  m_group->button(value)->setChecked(true);  // toggles, which sets m_value and signals
  m_programChoice = false;
}

QRadioButton* OptionGroup::button(int value) const { return qobject_cast<QRadioButton*>(m_group->button(value)); }

QString OptionGroup::caption(int value) const {
  QRadioButton* b = button(value);
  return b ? b->text() : QString();
}

void OptionGroup::setCaption(int value, const QString& caption) {
  if (QRadioButton* b = button(value)) b->setText(caption);
}

}  // namespace zentavo::ui
