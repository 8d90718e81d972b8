/*
 * A pop-up with two date pickers that reports to its owner through callbacks. showAt fills the
 * pickers silently, shows the frame and reports both dates; after that each change goes out at
 * once, and hiding the pop-up ends the round with the closed callback.
 */
#include "ui/projects/plan_period_editor.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/captions.h"
#include "ui/widgets/date_box.h"

namespace zentavo::ui {

namespace {

QDateEdit* picker(QWidget* parent, const char* name, const char* caption) {
  auto* d = new DatePicker(parent);
  d->setObjectName(QString::fromUtf8(name));
  d->setAccessibleName(QString::fromUtf8(caption));
  d->setCalendarPopup(true);
  d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
  return d;
}

}  // namespace

PlanPeriodEditor::PlanPeriodEditor(Handlers handlers, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_handlers(std::move(handlers)) {
  setObjectName(QStringLiteral("editpjt"));
  setAccessibleName(QString::fromUtf8(caption::kPlanPeriodEditor));
  setFrameShape(QFrame::StyledPanel);
  m_caption = new QLabel(QString::fromUtf8(caption::kPlanPeriodEditor), this);
  m_caption->setObjectName(QStringLiteral("caption"));
  m_start = picker(this, "planStart", caption::kPlanStart);
  m_end = picker(this, "planEnd", caption::kPlanEnd);
  auto* row = new QHBoxLayout;
  row->addWidget(m_start);
  row->addWidget(new QLabel(QStringLiteral("~"), this));
  row->addWidget(m_end);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 6);
  layout->addWidget(m_caption);
  layout->addLayout(row);
  // A handler may be left empty; calling an empty std::function would throw, hence the test.
  connect(m_start, &QDateEdit::dateChanged, this, [this](QDate d) {
    if (!m_filling && m_handlers.startChanged) m_handlers.startChanged(d);
  });
  connect(m_end, &QDateEdit::dateChanged, this, [this](QDate d) {
    if (!m_filling && m_handlers.endChanged) m_handlers.endChanged(d);
  });
}

void PlanPeriodEditor::showAt(const QPoint& global, const QString& caption, const QString& mode, QDate start,
                              QDate end) {
  m_mode = mode;
  m_caption->setText(caption);
  setWindowTitle(caption);
  // setDate emits dateChanged at once, so without the flag filling in the dates would be reported
  // as changes by the user.
  m_filling = true;
  m_start->setDate(start);
  m_end->setDate(end);
  m_filling = false;
  move(global);
  show();
  m_start->setFocus();
  // The dates are read back from the pickers because setDate ignores an invalid date, which leaves
  // the earlier one showing.
  if (m_handlers.shown) m_handlers.shown(m_start->date(), m_end->date());
}

// Reacting to the hide event also covers a close that no code here asks for, such as a click
// outside the pop-up.
void PlanPeriodEditor::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  if (m_handlers.closed) m_handlers.closed();
}

}  // namespace zentavo::ui
