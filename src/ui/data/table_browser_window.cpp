#include "ui/data/table_browser_window.h"

#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include "core/forms/condition_terms.h"
#include "core/forms/field_input.h"
#include "ui/captions.h"
#include "ui/shell/main_window.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/field_validator.h"

namespace zentavo::ui {

using core::BrowseChange;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The cell editors of the browser: memo fields in a multi-line editor (Enter
// starts a new line; leaving the editor writes it), the other fields in a line
// editor that types by the boxes' rule.
class BrowseDelegate : public CursorGridDelegate {
 public:
  BrowseDelegate(CursorGridModel& model, QObject* parent) : CursorGridDelegate(model, parent), m_model(model) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const store::DbfTable& t = m_model.cursor().dbf();
    const GridColumn& column = m_model.gridColumn(index.column());
    const store::Field& f = t.field(t.requireField(column.field));
    if (f.type == store::FieldType::Memo) {
      auto* edit = new QPlainTextEdit(parent);
      edit->setObjectName(QStringLiteral("memoEditor"));
      edit->setTabChangesFocus(true);
      return edit;
    }
    QWidget* editor = CursorGridDelegate::createEditor(parent, option, index);
    const core::FieldInput input = core::FieldInput::of(f, f.name);
    if (auto* line = qobject_cast<QLineEdit*>(editor);
        line && (input.kind == core::InputKind::Text || input.kind == core::InputKind::Number) &&
        f.type != store::FieldType::Date && f.type != store::FieldType::DateTime) {
      delete line->validator();
      FieldValidator::install(line, input);
    }
    return editor;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* edit = qobject_cast<QPlainTextEdit*>(editor)) {
      edit->setPlainText(index.data(Qt::EditRole).toString());
      return;
    }
    CursorGridDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    if (auto* edit = qobject_cast<QPlainTextEdit*>(editor)) {
      model->setData(index, edit->toPlainText(), Qt::EditRole);
      return;
    }
    CursorGridDelegate::setModelData(editor, model, index);
  }
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QRect r = option.rect;
    if (qobject_cast<QPlainTextEdit*>(editor)) r.setHeight(std::max(r.height() * 5, 90));
    editor->setGeometry(r);
    (void)index;
  }

 private:
  CursorGridModel& m_model;
};

QPushButton* commandButton(WindowBase& window, QWidget* parent, const char* caption, const char* name,
                           std::function<void()> action, const char* tip = nullptr) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromUtf8(name));
  b->setAccessibleName(b->text().isEmpty() ? QString::fromUtf8(tip ? tip : name) : b->text());
  if (tip) b->setToolTip(QString::fromUtf8(tip));
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, &window, window.guard(std::move(action)));
  return b;
}

}  // namespace

// The choosers, the search box and the commands above the grid.
class BrowseControlPanel : public BrowsePanel {
 public:
  BrowseControlPanel(TableBrowserWindow& w, QWidget* parent) : BrowsePanel(w, "", "browseControls", parent), m_w(w) {
    setFlat(true);
    core::TableBrowser& b = w.browser();
    m_order = new QComboBox(this);
    m_order->setObjectName(QStringLiteral("order"));
    m_order->setAccessibleName(QString::fromUtf8(caption::kBrowseOrder));
    m_order->setToolTip(m_order->accessibleName());
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("field"));
    m_field->setAccessibleName(QString::fromUtf8(caption::kBrowseField));
    m_field->setToolTip(m_field->accessibleName());
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setAccessibleName(QString::fromUtf8(caption::kBrowseSearch));
    m_search->setToolTip(QString::fromUtf8(caption::kBrowseSearchTip));
    m_deleted = new QLabel(QString::fromUtf8(caption::kBrowseDeleted), this);
    m_deleted->setObjectName(QStringLiteral("deletedLabel"));
    m_deleted->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    m_deleted->hide();
    connect(m_order, &QComboBox::activated, &w, w.guard([this, &b](int index) {
              m_w.run([&] { return b.setOrder(index <= 0 ? "" : m_order->itemText(index).toStdString()); });
            }));
    connect(m_field, &QComboBox::activated, &w, [this] { m_search->clear(); });
    connect(m_search, &QLineEdit::returnPressed, &w, w.guard([this, &b] {
              m_w.run([&] { return b.search(field(), m_search->text().toStdString()); });
            }));

    QStyle* st = style();
    auto* first = commandButton(w, this, "", "first", [this, &b] { m_w.run([&] { return b.first(); }); },
                                caption::kBrowseFirst);
    first->setIcon(st->standardIcon(QStyle::SP_MediaSkipBackward));
    auto* last = commandButton(w, this, "", "last", [this, &b] { m_w.run([&] { return b.last(); }); },
                               caption::kBrowseLast);
    last->setIcon(st->standardIcon(QStyle::SP_MediaSkipForward));
    m_tableButtons = {
        first,
        last,
        commandButton(w, this, "@", "contains",
                      [this, &b] {
                        const std::string text = m_search->text().toStdString();
                        m_w.run([&] { return b.contains(field(), core::trimTermValue(text)); });
                      },
                      caption::kBrowseContainsTip),
        commandButton(w, this, "retry", "retry", [this] { m_w.apply(BrowseChange::Table); }),
        commandButton(w, this, "From", "from", [this] { m_w.importRows(); }, caption::kBrowseFromTip),
        commandButton(w, this, caption::kDelete, "delete",
                      [this, &b] { toGrid([&] { return b.markCurrent(true); }); }),
        commandButton(w, this, caption::kBrowseRecall, "recall",
                      [this, &b] { toGrid([&] { return b.markCurrent(false); }); }),
        commandButton(w, this, caption::kBrowseCopy, "copy", [this, &b] { m_w.run([&] { return b.copyRow(); }); }),
        commandButton(w, this, caption::kAdd, "add", [this, &b] { toGrid([&] { return b.add(); }); }),
    };
    m_pack = commandButton(w, this, "Pack", "pack", [this] { m_w.packTable(); }, caption::kBrowsePackTip);
    auto* open = commandButton(w, this, "Open", "open", [this] { m_w.openTable(); }, caption::kBrowseOpenTip);

    auto* top = new QHBoxLayout;
    top->addWidget(m_order, 1);
    top->addWidget(m_field, 1);
    top->addWidget(m_search, 2);
    for (int i = 0; i < 3; ++i) top->addWidget(m_tableButtons[static_cast<std::size_t>(i)]);
    top->addWidget(m_pack);
    top->addWidget(open);
    top->addWidget(m_tableButtons[3]);
    top->addWidget(m_tableButtons[4]);
    auto* rows = new QHBoxLayout;
    rows->addWidget(m_deleted);
    rows->addStretch(1);
    for (std::size_t i = 5; i < m_tableButtons.size(); ++i) rows->addWidget(m_tableButtons[i]);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addLayout(top);
    box->addLayout(rows);
  }

  std::string field() const { return m_field->currentText().toStdString(); }

  // Runs a row command and gives the grid the keyboard back.
  void toGrid(const std::function<core::BrowseChanges()>& operation) {
    m_w.run(operation);
    if (CursorGrid* grid = m_w.grid()) grid->setFocus(Qt::OtherFocusReason);
  }

  void redraw(core::BrowseChanges changes) override {
    core::TableBrowser& b = m_w.browser();
    if (changes.has(BrowseChange::Table)) {
      m_order->clear();
      m_field->clear();
      m_search->clear();
      if (b.hasTable()) {
        m_order->addItem(QString());
        for (const std::string& t : b.tags()) m_order->addItem(q(t));
        m_order->setCurrentIndex(std::max(0, m_order->findText(q(b.cursor().order()), Qt::MatchFixedString)));
        for (const core::BrowseColumn& c : b.columns()) m_field->addItem(q(c.field));
      }
      for (QPushButton* button : m_tableButtons) button->setEnabled(b.hasTable());
      m_order->setEnabled(b.hasTable());
      m_field->setEnabled(b.hasTable());
      m_search->setEnabled(b.hasTable());
      m_pack->setEnabled(b.packable());
    }
    showDeletedMark();
  }

  void showDeletedMark() {
    core::TableBrowser& b = m_w.browser();
    m_deleted->setVisible(b.hasTable() && b.cursor().deleted());
  }

 private:
  TableBrowserWindow& m_w;
  QComboBox* m_order = nullptr;
  QComboBox* m_field = nullptr;
  QLineEdit* m_search = nullptr;
  QLabel* m_deleted = nullptr;
  QPushButton* m_pack = nullptr;
  std::vector<QPushButton*> m_tableButtons;
};

// The grid, built anew for every table and by "retry".
class BrowseGridPanel : public BrowsePanel {
 public:
  BrowseGridPanel(TableBrowserWindow& w, BrowseControlPanel& controls, QWidget* parent)
      : BrowsePanel(w, "", "browseGrid", parent), m_w(w), m_controls(controls) {
    setFlat(true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_empty = new QWidget(this);
    m_empty->setMinimumSize(400, 200);
    m_layout->addWidget(m_empty);
  }

  CursorGrid* grid() const { return m_grid; }

  void redraw(core::BrowseChanges changes) override {
    if (changes.has(BrowseChange::Table)) rebuild();
    if (!m_grid) return;
    if (changes.has(BrowseChange::Rows))
      m_grid->refresh();
    else if (changes.has(BrowseChange::Row))
      m_grid->redraw();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (m_grid && watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress)
      m_shift = static_cast<QMouseEvent*>(event)->modifiers().testFlag(Qt::ShiftModifier);
    return BrowsePanel::eventFilter(watched, event);
  }

 private:
  void rebuild() {
    delete m_grid;
    m_grid = nullptr;
    core::TableBrowser& b = m_w.browser();
    m_empty->setVisible(!b.hasTable());
    if (!b.hasTable()) return;
    m_grid = new CursorGrid(m_w.workspace(), core::kBrowseAlias, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setAccessibleName(q(b.caption()));
    QFont font = m_grid->font();
    font.setFamilies({QStringLiteral("굴림"), QStringLiteral("Gulim"), font.family()});
    m_grid->setFont(font);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->verticalHeader()->hide();
    m_grid->setTabKeyNavigation(false);
    std::vector<GridColumn> columns;
    GridColumn mark = GridColumn::computed(QString(), [](const GridRow& row) {
      return row.deleted() ? QStringLiteral("■") : QStringLiteral("□");
    });
    mark.width = 24;
    mark.toolTip = QString::fromUtf8(caption::kBrowseMarkTip);
    columns.push_back(mark);
    const store::DbfTable& t = b.cursor().dbf();
    for (const core::BrowseColumn& c : b.columns()) {
      GridColumn col = c.type == store::FieldType::Logical ? GridColumn::check(c.field, q(c.field))
                                                           : GridColumn::bound(c.field, q(c.field));
      col.width = c.width;
      col.readOnly = c.readOnly;
      const int field = t.requireField(c.field);
      if (!col.checkBox)
        col.validate = [&t, field](const QString& text) {
          auto why = core::browseRefusal(t, field, text.toStdString());
          return why ? q(*why) : QString();
        };
      columns.push_back(std::move(col));
    }
    // The last column takes what the window leaves; the others keep their widths.
    columns.back().fill = true;
    m_grid->horizontalHeader()->setMinimumSectionSize(12);
    m_grid->setColumns(std::move(columns));
    m_grid->setItemDelegate(new BrowseDelegate(m_grid->gridModel(), m_grid));
    m_grid->setErrorSink([this](std::exception_ptr e) {
      m_w.guarded([&] { std::rethrow_exception(e); }, {core::kBrowseAlias});
    });
    m_grid->setWriteErrorSink([this](int column, std::exception_ptr e) {
      const GridColumn& c = m_grid->gridModel().gridColumn(column);
      m_w.guarded([&] { std::rethrow_exception(e); }, {core::kBrowseAlias, c.field, c.header});
    });
    connect(m_grid, &CursorGrid::editRefused, &m_w, [this](int, int, const QString& why) { m_w.refuse(why); });
    m_grid->viewport()->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::clicked, &m_w, m_w.guard([this](const QModelIndex& index) {
              const store::RecNo recno = m_grid->gridModel().recnoAt(index.row());
              if (!recno) return;
              m_w.run([&] { return m_w.browser().click(recno, m_shift, index.column() == 0); });
            }));
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, &m_w,
            [this] { m_controls.showDeletedMark(); });
    m_layout->addWidget(m_grid);
    m_grid->refresh();
  }

  TableBrowserWindow& m_w;
  BrowseControlPanel& m_controls;
  QVBoxLayout* m_layout = nullptr;
  QWidget* m_empty = nullptr;
  CursorGrid* m_grid = nullptr;
  bool m_shift = false;
};

namespace {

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
  m_browser = std::make_unique<core::TableBrowser>(workspace(), session());
}

TableBrowserWindow::~TableBrowserWindow() = default;

CursorGrid* TableBrowserWindow::grid() const { return m_grid ? m_grid->grid() : nullptr; }

bool TableBrowserWindow::opening() {
  core::BrowseChanges opened = m_browser->open(mode());
  m_controls = new BrowseControlPanel(*this, this);
  m_grid = new BrowseGridPanel(*this, *m_controls, this);
  m_panels = {m_controls, m_grid};
  layPanels(this, {{{m_controls}, {m_grid, 1}}}, {});
  resize(900, 560);
  apply(opened | BrowseChange::Table);
  setFirstFocus(grid() ? static_cast<QWidget*>(grid()) : findChild<QPushButton*>(QStringLiteral("open")));
  return true;
}

void TableBrowserWindow::closing() {
  if (m_browser->close()) emit setupNeeded();
}

void TableBrowserWindow::run(const std::function<core::BrowseChanges()>& operation) {
  core::BrowseChanges changes;
  if (!guarded([&] { changes = operation(); }, {core::kBrowseAlias})) {
    apply({BrowseChange::Rows, BrowseChange::Row});
    return;
  }
  apply(changes);
  tell(!changes.any());
}

void TableBrowserWindow::apply(core::BrowseChanges changes) {
  if (!changes) return;
  if (changes.has(BrowseChange::Table)) {
    setWindowTitle(q(m_browser->caption()));
    if (frame()) frame()->setWindowTitle(windowTitle());
  }
  for (BrowsePanel* p : m_panels) guarded([&] { p->redraw(changes); });
}

void TableBrowserWindow::tell(bool refused) {
  const std::string& message = m_browser->message();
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
  if (m_browser->named()) {
    closeWindow();
    return;
  }
  const QString file = chooseFile(QStringLiteral("Open"));
  if (file.isEmpty()) return;
  bool packPrevious = false;
  if (m_browser->hasTable()) {
    const long marked = m_browser->markedCount();
    if (marked > 0)
      packPrevious = ask(QString::fromUtf8(caption::kBrowsePackQuestion)
                             .arg(q(m_browser->alias()))
                             .arg(marked));
  }
  // Every table of the program is closed for the exclusive opening: the other
  // windows go first, and a window that refuses keeps the browser where it is.
  for (const std::string& name : registry().openNames()) {
    if (name == kName) continue;
    if (WindowBase* other = registry().window(name); other && !other->closeWindow()) return;
  }
  run([&] { return m_browser->openFile(file.toStdString(), packPrevious); });
  if (!m_browser->hasTable() && !m_browser->message().empty()) refuse(q(m_browser->message()));
}

void TableBrowserWindow::packTable() {
  const long marked = m_browser->markedCount();
  if (marked == 0) {
    mainWindow().statusBar()->showMessage(QString::fromUtf8(caption::kBrowseNothingMarked), 10000);
    return;
  }
  if (!ask(QString::fromUtf8(caption::kBrowsePackQuestion).arg(q(m_browser->alias())).arg(marked))) return;
  run([&] { return m_browser->pack(); });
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
        return true;
      }
      return false;
    }
  } watch;
  qApp->installEventFilter(&watch);
  std::optional<long> imported;
  long seen = 0;
  const bool done = guarded(
      [&] {
        imported = m_browser->importFrom(file.toStdString(), [&] {
          if (++seen % 256 == 0) QApplication::processEvents();
          return watch.pressed;
        });
      },
      {core::kBrowseAlias});
  qApp->removeEventFilter(&watch);
  apply({BrowseChange::Rows, BrowseChange::Row});
  if (done) tell(!imported.has_value());
}

void registerTableBrowser(WindowRegistry& registry) {
  registry.registerFactory(TableBrowserWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<TableBrowserWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
