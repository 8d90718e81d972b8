#include "ui/templates/steps_window.h"

#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

#include "ui/captions.h"
#include "ui/lookup/unit_price_window.h"
#include "ui/shell/main_window.h"
#include "ui/shell/window_registry.h"
#include "ui/templates/steps_panels.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/edit_protocol_binder.h"
#include "ui/widgets/field_form.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/window_prompts.h"

namespace zentavo::ui {

StepsWindow::StepsWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context, WindowDef{kName, QString::fromUtf8(caption::steps::kWindow), "y", {}, true, true}, mode) {}

// Defined here because the unique_ptr members need the complete FieldForm and EditProtocolBinder,
// which the header only declares.
StepsWindow::~StepsWindow() = default;

CursorGrid* StepsWindow::majorGrid() const { return m_majors->grid(); }
CursorGrid* StepsWindow::minorGrid() const { return m_minors->grid(); }
CursorGrid* StepsWindow::resourceGrid() const { return m_resources->resources(); }
CursorGrid* StepsWindow::totalGrid() const { return m_resources->totals(); }

bool StepsWindow::opening() {
  m_document = std::make_unique<core::StepsDocument>(workspace(), session(), windowPrompts(*this));
  m_document->create();  // the grids list the shared cursors it opens
  m_form = std::make_unique<FieldForm>(*this);
  m_binder = std::make_unique<EditProtocolBinder>(m_document->editProtocol(), this);
  m_header = new StepsHeaderPanel(*this, this);
  m_majors = new StepListPanel(*this, StepListPanel::Level::Major, this);
  m_minors = new StepListPanel(*this, StepListPanel::Level::Minor, this);
  m_resources = new ResourcesPanel(*this, this);
  m_hearing = m_document->subscribe([this](core::StepsChanges changes) { apply(changes); });
  // A project registered into a template: the editor shows it again as registered.
  m_written = core::templatesWritten(workspace()).subscribe([this](const std::string&) { reopen(); });
  // The three lists side by side below the header line.
  layPanels(this, {{{m_majors, 1}}, {{m_minors, 1}}, {{m_resources, 1}}}, {}, {{m_header}});
  resize(1180, 540);
  run([this] { m_document->open(); });
  setFirstFocus(majorGrid());
  return true;
}

void StepsWindow::apply(core::StepsChanges changes) {
  // Listing a grid anew moves its row: that is not the user choosing a step.
  m_listing = true;
  for (StepsPanelBase* p : std::initializer_list<StepsPanelBase*>{m_majors, m_minors, m_resources, m_header})
    guarded([&] { p->redraw(changes); }, {"apjt11"});
  m_listing = false;
  if (changes.has(core::StepsChange::Labels))
    guarded([this] {
      // A major step wider than its minor steps is said once, and the line
      // cleared once it fits them again.
      const QString warning = QString::fromStdString(steps().labels().spanWarning);
      if (warning == m_spanWarning) return;
      QStatusBar* bar = mainWindow().statusBar();
      if (!warning.isEmpty()) bar->showMessage(warning);
      else if (bar->currentMessage() == m_spanWarning) bar->clearMessage();
      m_spanWarning = warning;
    });
}

void StepsWindow::closing() {
  if (m_form) m_form->commitFocused();
  for (CursorGrid* grid : {majorGrid(), minorGrid(), resourceGrid()})
    if (grid) guarded([&] { leaveCell(grid); });
  if (m_document) m_document->close();
  // The work goes on in the window the editor was opened from, once it is gone.
  if (QPointer<WindowBase> caller = m_caller)
    QTimer::singleShot(0, caller, [caller] {
      if (caller) caller->bringForward();
    });
}

void StepsWindow::run(const std::function<void()>& operation) { guarded(operation); }

// The grid's cells run their handling through the editor's protocol; once the
// grid has settled, the document tells what may have changed.
void StepsWindow::driveProtocol(CursorGrid* grid, std::vector<std::string> cells) {
  m_cells[grid] = cells;
  driveCellProtocol(*this, grid, m_document->editProtocol(), std::move(cells),
                    [this] { run([this] { m_document->cellsHandled(); }); });
  grid->installEventFilter(this);
}

void StepsWindow::leaveCell(CursorGrid* grid) {
  const std::vector<std::string>& cells = m_cells[grid];
  const int column = grid->currentIndex().column();
  core::EditProtocol& protocol = m_document->editProtocol();
  if (column < 0 || column >= static_cast<int>(cells.size()) || !protocol.typed()) return;
  if (!cells[static_cast<std::size_t>(column)].empty()) protocol.lostFocus(cells[static_cast<std::size_t>(column)]);
}

void StepsWindow::reopen() { run([this] { m_document->open(); }); }

void StepsWindow::followTemplates(core::TemplateDocument& templates, WindowBase& caller) {
  m_caller = &caller;
  m_following = templates.subscribe([this, &templates](core::TemplateChanges changes) {
    if (!changes.has(core::TemplateChange::StepsFollow)) return;
    const std::string caption = templates.followCaption();
    run([&] { m_document->follow(caption); });
    if (frame()) frame()->setWindowTitle(QString::fromStdString(caption));
    majorGrid()->setFocus();
  });
}

// Down on the last row adds a row; Up on the first inserts one (adds, in the
// resource grid).
bool StepsWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* grid = qobject_cast<CursorGrid*>(watched);
  // Keys that an open cell editor passes on reach the grid too: only the
  // grid's own keys count.
  if (grid && event->type() == QEvent::KeyPress && grid->hasFocus()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const int row = grid->currentIndex().row(), last = grid->gridModel().rowCount() - 1;
    const bool down = key == Qt::Key_Down && row == last, up = key == Qt::Key_Up && row == 0;
    if ((down || up) && grid != totalGrid()) {
      run([&] {
        leaveCell(grid);
        if (grid == majorGrid()) m_document->addMajor(up);
        if (grid == minorGrid()) m_document->addMinor(up);
        if (grid == resourceGrid()) m_document->addResource();
      });
      return true;
    }
  }
  return WindowBase::eventFilter(watched, event);
}

void StepsWindow::lookUp(const char* mode, int category) {
  QPointer<StepsWindow> self(this);
  openUnitPriceLookup(*this, mode, category, {},
                      {.cells = [self]() -> core::PickTarget* { return self ? &self->document() : nullptr; },
                       .picked = [self] {
                         if (self) self->run([&] { self->document().cellsHandled(); });
                       }});
}

namespace {

// Puts a frame beside another inside the work area: right of it, else left,
// else below, else above. Where neither side has the room but the two fit side
// by side (or one above the other), the other moves over as little as it takes.
// Where they do not fit together at all, the frame stays where it is.
void placeBeside(QMdiSubWindow& frame, QMdiSubWindow& other) {
  if (!frame.parentWidget()) return;
  const QRect area = frame.parentWidget()->rect();
  const QSize size = frame.size();
  const auto tryBeside = [&](const QRect& by) {
    const int y = std::clamp(by.top(), 0, std::max(0, area.height() - size.height()));
    const int x = std::clamp(by.left(), 0, std::max(0, area.width() - size.width()));
    for (const QPoint at : {QPoint(by.right() + 1, y), QPoint(by.left() - size.width(), y),
                            QPoint(x, by.bottom() + 1), QPoint(x, by.top() - size.height())})
      if (area.contains(QRect(at, size))) {
        frame.move(at);
        return true;
      }
    return false;
  };
  if (tryBeside(other.geometry())) return;
  QRect by = other.geometry();
  if (by.width() + size.width() <= area.width())
    by.moveLeft(std::min(by.left(), area.width() - by.width() - size.width()));
  else if (by.height() + size.height() <= area.height())
    by.moveTop(std::min(by.top(), area.height() - by.height() - size.height()));
  else
    return;
  other.move(by.topLeft());
  tryBeside(by);
}

}  // namespace

void openStepsEditor(WindowBase& caller, core::TemplateDocument& templates) {
  const bool existed = caller.registry().isOpen(StepsWindow::kName);
  auto* steps = qobject_cast<StepsWindow*>(caller.registry().show(StepsWindow::kName));
  if (!steps) return;
  steps->followTemplates(templates, caller);
  if (existed) steps->reopen();
  else placeBeside(*steps->frame(), *caller.frame());
}

// Stores only the recipe; the registry makes an editor when the name is asked for and holds no
// open window.
void registerStepsWindow(WindowRegistry& registry) {
  registry.registerFactory(StepsWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<StepsWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
