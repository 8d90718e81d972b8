/*
 * Joins one past-data search to its two panels and to the schedule window that opened it. Controls
 * call run, which performs an operation in the error boundary and hands the changes it returns to
 * the panels through apply. The search must be open before the panels are built and first drawn.
 * The opener's target arrives separately through handOff, and a copy asks it for the current place
 * at that moment.
 */
#include "ui/diary/past_data_window.h"

#include <QStatusBar>

#include "store/date_text.h"
#include "ui/captions.h"
#include "ui/diary/past_data_panels.h"
#include "ui/shell/main_window.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/cursor_grid.h"

namespace zentavo::ui {

using core::PastDataChange;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

WindowDef searchDef(const std::string& mode) {
  // Any mode but "obdr2" is titled as personal, in line with the constructor's fallback to
  // Personal for an unknown mode.
  const bool agreement = mode == "obdr2";
  WindowDef def{PastDataWindow::kName, q(agreement ? caption::kPastAgreements : caption::kPastPersonal)};
  def.positionKind = agreement ? "y2" : "y1";
  def.alwaysOnTop = true;
  return def;
}

}  // namespace

PastDataWindow::PastDataWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context, searchDef(mode), mode),
      m_mode(core::pastDataModeOf(mode).value_or(core::PastDataMode::Personal)) {
  setObjectName(QStringLiteral("sbdr"));
  m_search = std::make_unique<core::PastDataSearch>(workspace(), session(), m_mode);
}

PastDataWindow::~PastDataWindow() = default;

bool PastDataWindow::opening() {
  // Today when no day was kept, until the opener hands its own.
  m_search->open(store::today());
  const bool agreement = m_mode == core::PastDataMode::Agreement;
  m_searchPanel = new PastSearchPanel(*this, agreement, this);
  m_listPanel = new PastListPanel(*this, agreement, this);
  m_panels = {m_searchPanel, m_listPanel};
  layPanels(this, {{{m_searchPanel}, {m_listPanel, 1}}}, {});
  resize(820, 600);
  apply({PastDataChange::Day, PastDataChange::Row, PastDataChange::List, PastDataChange::Filter});
  setFirstFocus(list());
  return true;
}

void PastDataWindow::closing() { m_search->close(); }

CursorGrid* PastDataWindow::list() const { return m_listPanel->grid(); }

void PastDataWindow::run(const std::function<core::PastDataChanges()>& operation) {
  core::PastDataChanges changes;
  // A failed operation returns no changes, so the list and the row are redrawn instead to show
  // where the search stands now.
  if (!guarded([&] { changes = operation(); }, {"mdiary"})) changes = {PastDataChange::List, PastDataChange::Row};
  apply(changes);
  if (changes.has(PastDataChange::List)) list()->setFocus(Qt::OtherFocusReason);
}

void PastDataWindow::apply(core::PastDataChanges changes) {
  if (!changes) return;
  // Each panel has its own guard, so a failure in one does not keep the other from redrawing.
  for (PastDataPanel* p : m_panels) guarded([&] { p->redraw(changes); });
}

void PastDataWindow::handOff(core::ScheduleTarget target) {
  m_target = std::move(target);
  core::PastDataChanges changes;
  if (!guarded([&] {
        // Without a schedule place the changes stay empty and apply does nothing, but the target
        // is kept for later copies.
        if (const std::optional<core::SchedulePlace> place = m_target.now())
          changes = m_search->takeOpenersDay(place->day);
      },
      {"mdiary"}))
    return;
  apply(changes);
}

void PastDataWindow::copyIntoSchedule() {
  const bool agreement = m_mode == core::PastDataMode::Agreement;
  bool copied = false;
  if (!guarded(
          [&] {
            if (const std::optional<core::SchedulePlace> place = m_target.now()) copied = m_search->copyInto(*place);
          },
          {agreement ? "diary2" : "diary1"}))
    return;
  // Reached with false when there was no place to copy into or the search copied nothing; neither
  // the message nor the callback may follow then.
  if (!copied) return;
  mainWindow().statusBar()->showMessage(q(caption::kCopiedIntoSchedule) +
                                            QString::fromStdString(m_search->list().trimmed("item")),
                                        10000);
  if (m_target.copied) m_target.copied(agreement ? core::DiaryList::Agreement : core::DiaryList::Personal);
}

void openPastDataSearch(WindowBase& caller, const std::string& mode, core::ScheduleTarget target) {
  // The cast gives null when show returns nothing or another kind of window, and the target is
  // then dropped.
  auto* search = qobject_cast<PastDataWindow*>(caller.registry().show(PastDataWindow::kName, mode));
  if (search) search->handOff(std::move(target));
}

void registerPastDataWindow(WindowRegistry& registry) {
  registry.registerFactory(PastDataWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<PastDataWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
