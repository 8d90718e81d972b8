/*
 * Lets the user set the start and end date of the daily report by typing, by day steps or by
 * clicking a calendar. Valid input goes through the window's run to the report view, and redraw
 * fills the boxes and the calendar from that view, so the panel keeps no dates of its own. What it
 * does keep is which of the two dates a calendar click sets, taken from the date box that last had
 * the focus.
 */
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/date_text.h"
#include "ui/captions.h"
#include "ui/printing/daily_report_panels.h"
#include "ui/printing/daily_report_window.h"
#include "ui/widgets/month_calendar.h"

namespace zentavo::ui {

using Change = core::DailyReportChange;

ReportDatesPanel::ReportDatesPanel(DailyReportWindow& w, QWidget* parent)
    : DailyReportPanel(w, caption::kDate, "datesGroup", parent), m_w(w) {
  auto* box = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  m_start = dateBox("startDate", caption::kStartDate);
  m_end = dateBox("endDate", caption::kEndDate);
  row->addWidget(stepButton("startBack", caption::kDayBack, false, -1));
  row->addWidget(m_start);
  row->addWidget(stepButton("startForward", caption::kDayForward, false, 1));
  m_mark = new QLabel(QString::fromUtf8(caption::kPeriodMark), this);  // does nothing on click
  m_mark->setObjectName(QStringLiteral("periodMark"));
  row->addWidget(m_mark);
  // These two buttons, like the end box and the mark, are kept as members because redraw hides
  // them; the start buttons stay visible and need no pointer.
  m_endBack = stepButton("endBack", caption::kDayBack, true, -1);
  m_endForward = stepButton("endForward", caption::kDayForward, true, 1);
  row->addWidget(m_endBack);
  row->addWidget(m_end);
  row->addWidget(m_endForward);
  box->addLayout(row);
  m_calendar = new MonthCalendar(this);
  m_calendar->setObjectName(QStringLiteral("calendar"));
  box->addWidget(m_calendar);
  for (QLineEdit* e : {m_start, m_end})
    connect(e, &QLineEdit::editingFinished, this, w.guard([this, e] {
              // Just the first ten characters are read, so 2026.03.05 followed by up to three more
              // characters still gives 2026.03.05.
              const std::string ymd = e->text().left(10).toStdString();
              if (!store::isValidDate(ymd)) return redraw(Change::Dates);  // the box shows its date again
              setDay(e == m_end, ymd);
            }));
  connect(m_calendar, &QCalendarWidget::clicked, this, w.guard([this](QDate d) {
            setDay(m_servesEnd, d.toString(QStringLiteral("yyyy.MM.dd")).toStdString());
          }));
}

QLineEdit* ReportDatesPanel::dateBox(const char* name, const char* caption) {
  auto* e = new QLineEdit(this);
  e->setObjectName(QString::fromLatin1(name));
  e->setAccessibleName(QString::fromUtf8(caption));
  e->setMaxLength(13);
  e->installEventFilter(this);
  return e;
}

QPushButton* ReportDatesPanel::stepButton(const char* name, const char* caption, bool end, int days) {
  auto* b = new QPushButton(QString::fromUtf8(caption), this);
  b->setObjectName(QString::fromLatin1(name));
  b->setFixedWidth(24);
  connect(b, &QPushButton::clicked, this, m_w.guard([this, end, days] {
            m_w.run([this, end, days] { return end ? m_w.view().stepEnd(days) : m_w.view().stepStart(days); });
          }));
  return b;
}

void ReportDatesPanel::setDay(bool end, const std::string& ymd) {
  m_w.run([this, ymd, end] { return end ? m_w.view().setEnd(ymd) : m_w.view().setStart(ymd); });
}

void ReportDatesPanel::redraw(core::DailyReportChanges changes) {
  core::DailyReportView& v = m_w.view();
  if (changes.has(Change::Kind)) {
    const bool list = v.options().kind == 2;
    for (QWidget* c : std::initializer_list<QWidget*>{m_end, m_endBack, m_endForward, m_mark}) c->setVisible(list);
    // With the end box hidden, a calendar click has to set the start date again. This must come
    // before the calendar's date is chosen below.
    if (!list) m_servesEnd = false;
  }
  if (changes.has(Change::Dates) || changes.has(Change::Kind)) {
    m_start->setText(QString::fromStdString(v.startBox()));
    m_end->setText(QString::fromStdString(v.endBox()));
    const std::string shown = m_servesEnd ? v.end() : v.start();
    // A date that does not parse leaves the calendar on the month it already shows.
    if (auto d = store::parseDate(shown)) m_calendar->showDate(d->year, d->month, d->day);
  }
}

bool ReportDatesPanel::eventFilter(QObject* watched, QEvent* event) {
  // This class installs the filter on the two date boxes only, so focus in a box other than the
  // end one means the start. Clicking the calendar or a step button leaves the choice as it was.
  if (event->type() == QEvent::FocusIn) m_servesEnd = watched == m_end;
  return DailyReportPanel::eventFilter(watched, event);
}

}  // namespace zentavo::ui
