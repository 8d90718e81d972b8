/*
 * Fills a two-date pop-up and turns its widgets' events into calls of the owner's handlers. The
 * constructor wires both pickers; showAt() then loads the dates under m_filling, so that the
 * wiring stays silent, shows the frame and hands the dates to `shown`. Hiding the frame, by
 * whatever means, ends in `closed`. A handler left empty is skipped.
 */
#include "ui/widgets/period_popup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/widgets/date_box.h"

namespace zentavo::ui {

namespace {

QDateEdit* picker(QWidget* parent, const char* name, const char* caption) {
  auto* d = new DatePicker(parent);
  d->setObjectName(QString::fromUtf8(name));
  d->setAccessibleName(QString::fromUtf8(caption));
  return d;
}

}  // namespace

PeriodPopup::PeriodPopup(const Names& names, Handlers handlers, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_handlers(std::move(handlers)) {
  setObjectName(QString::fromUtf8(names.objectName));
  setAccessibleName(QString::fromUtf8(names.caption));
  setFrameShape(QFrame::StyledPanel);
  m_caption = new QLabel(QString::fromUtf8(names.caption), this);
  m_caption->setObjectName(QStringLiteral("caption"));
  m_start = picker(this, names.startName, names.startCaption);
  m_end = picker(this, names.endName, names.endCaption);
  auto* row = new QHBoxLayout;
  row->addWidget(m_start);
  row->addWidget(new QLabel(QStringLiteral("~"), this));
  row->addWidget(m_end);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 6);
  layout->addWidget(m_caption);
  layout->addLayout(row);
  connect(m_start, &QDateEdit::dateChanged, this, [this](QDate d) {
    if (!m_filling && m_handlers.startChanged) m_handlers.startChanged(d);
  });
  connect(m_end, &QDateEdit::dateChanged, this, [this](QDate d) {
    if (!m_filling && m_handlers.endChanged) m_handlers.endChanged(d);
  });
}

void PeriodPopup::showAt(const QPoint& global, const QString& caption, QDate start, QDate end) {
  m_caption->setText(caption);
  setWindowTitle(caption);
  // setDate() emits dateChanged during the call when the date differs, so without the flag opening
  // the pop-up would report changes the user did not make.
  m_filling = true;
  m_start->setDate(start);
  m_end->setDate(end);
  m_filling = false;
  move(global);
  show();
  m_start->setFocus();
  // The dates are read back from the pickers, so the handler gets what they hold, not what was
  // passed.
  if (m_handlers.shown) m_handlers.shown(m_start->date(), m_end->date());
}

void PeriodPopup::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  if (m_handlers.closed) m_handlers.closed();
}

}  // namespace zentavo::ui
