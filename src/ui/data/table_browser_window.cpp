/*
 * Ties the browser document, its two panels and the user's questions together. Commands enter
 * through run, which performs them on the document inside the error boundary; the document's
 * changes reach apply, which redraws the panels, and tell then shows the resulting message.
 * Opening and packing ask their questions before they call run, while an import goes round run
 * because it has to watch the keyboard as it works. The panels exist only from opening onward.
 */
#include "ui/data/table_browser_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>

#include "ui/captions.h"
#include "ui/data/browse_panels.h"
#include "ui/shell/main_window.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/cursor_grid.h"

namespace zentavo::ui {

using core::BrowseChange;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

WindowDef browserDef() {
  WindowDef def{TableBrowserWindow::kName, QStringLiteral("Browse")};
  def.positionKind.clear();
  def.alwaysOnTop = true;
  def.centred = true;
  return def;
}

}  // namespace

TableBrowserWindow::TableBrowserWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context, browserDef(), mode) {
  setObjectName(QStringLiteral("lbrowse"));
  m_document = std::make_unique<core::BrowseDocument>(workspace(), session());
  // The subscription is declared after the document in the class, so it is destroyed first and
  // never outlives what it listens to.
  m_hearing = m_document->subscribe([this](core::BrowseChanges changes) { apply(changes); });
}

TableBrowserWindow::~TableBrowserWindow() = default;

// Null before opening has made the panel, and also while no table is open.
CursorGrid* TableBrowserWindow::grid() const { return m_grid ? m_grid->grid() : nullptr; }

bool TableBrowserWindow::opening() {
  core::BrowseChanges opened = browser().open(mode());
  // The controls come first because the grid panel keeps a reference to them.
  m_controls = new BrowseControlPanel(*this, this);
  m_grid = new BrowseGridPanel(*this, *m_controls, this);
  m_panels = {m_controls, m_grid};
  layPanels(this, {{{m_controls}, {m_grid, 1}}}, {});
  resize(900, 560);
  // The panels did not exist when the browser opened its table, so Table is added here to make
  // them fill themselves whatever open returned.
  m_document->notify(opened | BrowseChange::Table);
  // Must follow the notification, which is what creates the grid. Without a table the focus goes
  // to the "Open" button.
  setFirstFocus(grid() ? static_cast<QWidget*>(grid()) : findChild<QPushButton*>(QStringLiteral("open")));
  return true;
}

void TableBrowserWindow::closing() {
  if (browser().close()) emit setupNeeded();
}

// An operation that returns no changes counts as refused, and its message is shown as a refusal.
// If it threw, it may have done part of its work, so the rows are redrawn from the table and no
// message of the browser is shown.
void TableBrowserWindow::run(const std::function<core::BrowseChanges()>& operation) {
  core::BrowseChanges changes;
  if (!guarded([&] { changes = m_document->perform(operation); }, {core::kBrowseAlias})) {
    m_document->notify({BrowseChange::Rows, BrowseChange::Row});
    return;
  }
  tell(!changes.any());
}

void TableBrowserWindow::apply(core::BrowseChanges changes) {
  if (!changes) return;
  if (changes.has(BrowseChange::Table)) {
    setWindowTitle(q(browser().caption()));
    if (frame()) frame()->setWindowTitle(windowTitle());
  }
  // Each panel has its own guard, so an error in the controls does not keep the grid from being
  // redrawn.
  for (BrowsePanel* p : m_panels) guarded([&] { p->redraw(changes); });
}

void TableBrowserWindow::tell(bool refused) {
  const std::string& message = browser().message();
  if (message.empty()) return;
  if (refused)
    refuse(q(message));
  else
    mainWindow().statusBar()->showMessage(q(message), 10000);
}

QString TableBrowserWindow::chooseFile(const QString& title) {
  if (m_choose) return m_choose(this, title);
  return QFileDialog::getOpenFileName(this, title, QString::fromStdString(session().programDir.string()),
                                      QString::fromUtf8(caption::kBrowseFileFilter));
}

void TableBrowserWindow::openTable() {
  // A table the caller named is left by closing the window.
  if (browser().named()) {
    closeWindow();
    return;
  }
  const QString file = chooseFile(QStringLiteral("Open"));
  if (file.isEmpty()) return;
  // The answer is only collected here; openFile receives it along with the new file. With no
  // marked rows there is no question and it stays false.
  bool packPrevious = false;
  if (browser().hasTable()) {
    const long marked = browser().markedCount();
    if (marked > 0)
      packPrevious = ask(QString::fromUtf8(caption::kBrowsePackQuestion)
                             .arg(q(browser().alias()))
                             .arg(marked));
  }
  // Every table of the program is closed for the exclusive opening: the other
  // windows go first, and a window that refuses keeps the browser where it is.
  for (const std::string& name : registry().openNames()) {
    // The browser itself is among the open names and must not be closed by its own command.
    if (name == kName) continue;
    if (WindowBase* other = registry().window(name); other && !other->closeWindow()) return;
  }
  run([&] { return browser().openFile(file.toStdString(), packPrevious); });
  if (!browser().hasTable() && !browser().message().empty()) refuse(q(browser().message()));
}

// The count is taken before the question, so a table with nothing marked gets a status message and
// is not packed.
void TableBrowserWindow::packTable() {
  const long marked = browser().markedCount();
  if (marked == 0) {
    mainWindow().statusBar()->showMessage(QString::fromUtf8(caption::kBrowseNothingMarked), 10000);
    return;
  }
  if (!ask(QString::fromUtf8(caption::kBrowsePackQuestion).arg(q(browser().alias())).arg(marked))) return;
  run([&] { return browser().pack(); });
}

void TableBrowserWindow::importRows() {
  const QString file = chooseFile(QStringLiteral("From"));
  if (file.isEmpty()) return;
  // Esc stops the import between two rows.
  class EscapeWatch : public QObject {
   public:
    bool pressed = false;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        pressed = true;
        // Returning true consumes the key, so Esc does not also act on whatever widget has the
        // focus.
        return true;
      }
      return false;
    }
  } watch;
  // Installed on the application, the filter sees the key whichever widget has the focus.
  qApp->installEventFilter(&watch);
  std::optional<long> imported;
  long seen = 0;
  const bool done = guarded(
      [&] {
        imported = browser().importFrom(file.toStdString(), [&] {
          // Key presses are delivered only when events are processed, once in 256 calls. An Esc
          // pressed around call 300 is noticed at call 512, and the import is told to stop by that
          // call's result.
          if (++seen % 256 == 0) QApplication::processEvents();
          return watch.pressed;
        });
      },
      {core::kBrowseAlias});
  // guarded reports a failure by its result, so this line is reached either way and the filter is
  // gone before the local watch is destroyed.
  qApp->removeEventFilter(&watch);
  // The import does not go through perform, and a stopped or failed one may already have added
  // rows, so the redraw is asked for in each case.
  m_document->notify({BrowseChange::Rows, BrowseChange::Row});
  // An empty result is a refusal, while a count of 0 is still a result and goes to the status
  // line. After an error tell is skipped.
  if (done) tell(!imported.has_value());
}

// Must be called before the registry is asked to show a window under this name; the mode it passes
// becomes the table to open.
void registerTableBrowser(WindowRegistry& registry) {
  registry.registerFactory(TableBrowserWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<TableBrowserWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
