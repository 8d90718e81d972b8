/*
 * Lets a caller's user search a category of standard names, edit the list and hand one entry back.
 * The two panels never talk to each other: each sends its operations through the window to the
 * shared lookup, whose subscription then redraws both. A pick runs the caller's handoff, closes
 * the window and brings the caller forward. openUnitPriceLookup() is the way in: it shows the
 * window first, which builds the lookup and panels, and then sets mode, category and search text.
 */
#include "ui/lookup/unit_price_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "ui/captions.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/korean_input.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/window_prompts.h"

namespace zentavo::ui {

using core::PriceChange;
namespace text = caption::lookup;

// The category list and the search text.
class PriceSearchPanel : public Panel<PriceChange> {
 public:
  PriceSearchPanel(UnitPriceWindow& window, QWidget* parent)
      : Panel(window, "", "searchGroup", parent), m_w(window) {
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("category"));
    m_category->setAccessibleName(QString::fromUtf8(text::kCategory));
    // Needs the lookup already open, which opening() sees to. The order of the entries matters: an
    // entry's position plus one is its category number.
    for (const std::string& c : window.lookup().categories()) m_category->addItem(QString::fromStdString(c));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setAccessibleName(QString::fromUtf8(text::kSearch));
    setKoreanInput(m_search, KoreanInput::On);
    // activated comes only from the user's choice, not from setCurrentIndex(), so redraw() can set
    // the list without starting another search.
    connect(m_category, qOverload<int>(&QComboBox::activated), &window, window.guard([this](int index) {
              m_w.run([&] {
                // The typed text goes in before the category changes. A redraw writes the lookup's
                // text back into the box, so text typed but not yet entered would otherwise be
                // lost.
                m_w.lookup().setSearch(m_search->text().toStdString());
                // The list counts from 0 and categories from 1: the third entry has index 2 and is
                // category 3.
                m_w.lookup().setCategory(index + 1);
              });
            }));
    connect(m_search, &QLineEdit::returnPressed, &window, window.guard([this] {
              m_w.run([&] {
                m_w.lookup().setSearch(m_search->text().toStdString());
                m_w.lookup().show();
              });
            }));
    auto* row = new QHBoxLayout(this);
    row->addWidget(m_category);
    row->addWidget(m_search, 1);
  }

  void redraw(core::PriceChanges changes) override {
    if (!changes.has(PriceChange::Search)) return;
    const core::UnitPriceLookup& lookup = m_w.lookup();
    m_search->setText(QString::fromStdString(lookup.search()));
    // Back from the 1-based category to the list's index, held to the last entry: with 4 entries,
    // category 2 gives index 1 and category 9 gives index 3. Category 0 gives -1, which shows no
    // entry.
    m_category->setCurrentIndex(std::min(lookup.category(), m_category->count()) - 1);
  }

 private:
  UnitPriceWindow& m_w;
  QComboBox* m_category = nullptr;
  QLineEdit* m_search = nullptr;
};

// The standard names with their commands; Enter or a double click on a name picks it.
class PriceEntriesPanel : public Panel<PriceChange> {
 public:
  PriceEntriesPanel(UnitPriceWindow& window, QWidget* parent)
      : Panel(window, "", "entriesGroup", parent), m_w(window) {
    // The order of the columns carries meaning: the double click and the Enter key pick only in
    // columns 0 and 1, and leave the quantity and the price to the grid.
    m_grid = listGrid(window, "stpu", QStringLiteral("entries"), QString::fromUtf8(text::kWindow),
                      {{ColumnKind::Text, "sort", text::kSort, "processpro"},
                       {ColumnKind::Text, "item", text::kItem, "항목명항목명"},
                       {ColumnKind::Text, "uqtty", text::kUnitQuantity, "0000000.000"},
                       {ColumnKind::Text, "uprice", text::kUnitPrice, "000000000.00"}},
                      this);
    m_grid->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::doubleClicked, &window, window.guard([this](const QModelIndex& index) {
              if (index.column() <= 1) m_w.pick();
            }));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    // Picking calls the window directly, since it ends by closing it; adding and deleting go
    // through run(), which returns the focus to the grid.
    layout->addLayout(buttonRow(window, this,
                                {{text::kPick, "pick", [this] { m_w.pick(); }, text::kPickTip},
                                 {caption::kAdd, "add", [this] { m_w.run([&] { m_w.lookup().add(); }); }},
                                 {caption::kDelete, "delete", [this] { m_w.run([&] { m_w.lookup().remove(); }); }}}));
  }

  CursorGrid* grid() const { return m_grid; }

  void redraw(core::PriceChanges changes) override {
    if (changes.has(PriceChange::List)) m_grid->refresh();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Keys that an open cell editor passes on reach the grid too: only the
    // grid's own keys count.
    if (watched == m_grid && event->type() == QEvent::KeyPress && m_grid->hasFocus()) {
      auto* key = static_cast<QKeyEvent*>(event);
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_grid->currentIndex().column() <= 1) {
        m_w.pick();
        // The key is used up here, so the grid does not act on it after the pick has closed the
        // window. Enter in the other columns falls through to the base class.
        return true;
      }
    }
    return Panel::eventFilter(watched, event);
  }

 private:
  UnitPriceWindow& m_w;
  CursorGrid* m_grid = nullptr;
};

UnitPriceWindow::UnitPriceWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context,
                 WindowDef{.name = kName, .caption = QString::fromUtf8(text::kWindow), .positionKind = "",
                           .alwaysOnTop = true, .centred = true, .closesOnEscape = true},
                 mode) {}

UnitPriceWindow::~UnitPriceWindow() = default;

// Usable only once opening() has built the entries panel; run() relies on it too.
CursorGrid* UnitPriceWindow::grid() const { return m_entries->grid(); }

bool UnitPriceWindow::opening() {
  // The order counts: the search panel reads the categories in its constructor, so the lookup is
  // created and opened first, and the subscription follows the panels because its callback redraws
  // both.
  m_lookup = std::make_unique<core::UnitPriceLookup>(workspace(), session(), windowPrompts(*this));
  m_lookup->open();
  m_search = new PriceSearchPanel(*this, this);
  m_entries = new PriceEntriesPanel(*this, this);
  m_hearing = m_lookup->subscribe([this](core::PriceChanges changes) {
    // Each panel is redrawn inside its own guard, so an error in the first does not keep the
    // second from its redraw.
    for (Panel<PriceChange>* p : {static_cast<Panel<PriceChange>*>(m_search), static_cast<Panel<PriceChange>*>(m_entries)})
      guarded([&] { p->redraw(changes); }, {"stpu"});
  });
  layPanels(this, {{{m_search}, {m_entries, 1}}}, {});
  resize(420, 380);
  setFirstFocus(grid());
  return true;
}

void UnitPriceWindow::run(const std::function<void()>& operation) {
  guarded(operation, {"stpu"});
  // Outside the guard, so the grid gets the focus whether or not the operation succeeded. After a
  // search the arrow keys thus move in the list at once.
  grid()->setFocus();
}

void UnitPriceWindow::prepare(const std::string& mode, int category, const std::string& search,
                              core::PickHandoff handoff) {
  run([&] { m_lookup->prepare(mode, category, search, std::move(handoff)); });
}

void UnitPriceWindow::pick() {
  guarded([&] { m_lookup->pick(); }, {"stpu"});
  // Taken into a local before the window closes, so nothing after closeWindow() reads a member.
  // The QPointer turns null if the caller has been destroyed meanwhile.
  QPointer<WindowBase> caller = m_caller;
  closeWindow();
  // The caller's work goes on where the pick went.
  if (caller) caller->bringForward();
}

void openUnitPriceLookup(WindowBase& caller, const std::string& mode, int category, const std::string& search,
                         core::PickHandoff handoff) {
  auto* lookup = qobject_cast<UnitPriceWindow*>(caller.registry().show(UnitPriceWindow::kName, mode));
  // Without a window the handoff is dropped and the caller stays as it is.
  if (!lookup) return;
  if (lookup->frame() && caller.frame()) lookup->frame()->move(caller.frame()->pos() + QPoint(400, 100));
  // Set on every call, so a pick returns to the latest caller. It stands before prepare(), so the
  // window knows its caller before the new search runs.
  lookup->m_caller = &caller;
  lookup->prepare(mode, category, search, std::move(handoff));
}

void registerUnitPriceWindow(WindowRegistry& registry) {
  registry.registerFactory(UnitPriceWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<UnitPriceWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
