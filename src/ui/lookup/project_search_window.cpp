#include "ui/lookup/project_search_window.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/shell/picture.h"
#include "store/date_text.h"
#include "ui/captions.h"
#include "ui/shell/main_window.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/date_box.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/grow_text_edit.h"
#include "ui/widgets/korean_input.h"
#include "ui/widgets/option_group.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

using core::ProjectSearchChange;
using Field = core::SearchField;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }
QString q(const std::string& s) { return QString::fromStdString(s); }

WindowDef searchDef(core::SearchKind kind) {
  WindowDef def{kind == core::SearchKind::Memos ? core::window::obmd : core::window::obtd, q(caption::kProjectSearch)};
  def.centred = true;
  def.alwaysOnTop = true;
  return def;
}

const QColor kSelectedProject(224, 224, 224);

}  // namespace

// The project list, the check box and the selected project's memo box.
class SearchProjectsPanel : public ProjectSearchPanel {
 public:
  SearchProjectsPanel(ProjectSearchWindow& w, QWidget* parent)
      : ProjectSearchPanel(w, caption::kProjectNameHeader, "projectsGroup", parent), m_w(w) {
    core::ProjectSearch& search = w.search();
    const bool work = w.kind() == core::SearchKind::DailyWork;
    m_grid = listGrid(w, search.projectsAlias(), QStringLiteral("projects"), q(caption::kProjectNameHeader),
                      {{ColumnKind::Code, "pname", caption::kProjectNameHeader, "MMMMMMMMMMMMMMMMMMM"}}, this);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, &w,
            w.guard([this](const QModelIndex& current) {
              if (current.isValid()) m_w.run([this] { return m_w.search().selectProject(m_w.inputs()); });
            }));
    m_only = new QCheckBox(q(work ? caption::kWorkProjectOnly : caption::kMemoProjectOnly), this);
    m_only->setObjectName(QStringLiteral("projectOnly"));
    connect(m_only, &QCheckBox::toggled, &w, w.guard([this](bool on) {
              m_w.run([&] { return m_w.search().setProjectOnly(on, m_w.inputs()); });
              m_grid->setFocus(Qt::OtherFocusReason);
            }));
    m_memo = new GrowTextEdit(this);
    m_memo->setObjectName(QStringLiteral("projectMemo"));
    m_memo->setAccessibleName(q(caption::kProjectMemoBox));
    m_memo->setSizes(QSize(500, 120), QSize(180, 60));
    m_memo->installEventFilter(this);
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] { m_edited = m_memo->hasFocus(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_only);
    layout->addWidget(m_memo);
  }

  CursorGrid* grid() const { return m_grid; }
  // While the memo box is grown it covers the date picker, which hides.
  std::function<void(bool)> onMemoGrown;

  void redraw(core::ProjectSearchChanges changes) override {
    if (!changes.has(ProjectSearchChange::Memo) || m_memo->hasFocus()) return;
    store::Cursor& p = m_w.search().projects();
    m_memo->setPlainText(p.eof() ? QString() : q(p.text("memo")));
    m_edited = false;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_memo) {
      if (event->type() == QEvent::FocusIn && onMemoGrown) onMemoGrown(true);
      if (event->type() == QEvent::FocusOut) {
        if (onMemoGrown) onMemoGrown(false);
        if (m_edited) {
          m_edited = false;
          m_w.guarded([this] { m_w.search().projects().setText("memo", m_memo->toPlainText().toStdString()); },
                      {m_w.search().projectsAlias(), "memo"});
        }
      }
      if (event->type() == QEvent::MouseButtonDblClick) {
        m_w.appendMemo();
        return true;
      }
    }
    return ProjectSearchPanel::eventFilter(watched, event);
  }

 private:
  ProjectSearchWindow& m_w;
  CursorGrid* m_grid = nullptr;
  QCheckBox* m_only = nullptr;
  GrowTextEdit* m_memo = nullptr;
  bool m_edited = false;
};

// The date picker, the field choice, the inputs, the compose buttons and the
// condition box.
class SearchConditionPanel : public ProjectSearchPanel {
 public:
  SearchConditionPanel(ProjectSearchWindow& w, QWidget* parent)
      : ProjectSearchPanel(w, caption::kFieldChoice, "conditionGroup", parent), m_w(w) {
    core::ProjectSearch& search = w.search();
    const bool work = w.kind() == core::SearchKind::DailyWork;
    m_picker = new DatePicker(this);
    m_picker->setObjectName(QStringLiteral("datePicker"));
    m_picker->setAccessibleName(q(caption::kDatePicker));
    m_picker->setCalendarPopup(true);
    m_picker->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    connect(m_picker, &QDateEdit::dateChanged, &w, w.guard([this](const QDate& d) {
              core::SearchInputs in = m_w.inputs();
              m_w.run([&] {
                return m_w.search().goToDate(store::formatDate(store::Ymd{d.year(), d.month(), d.day()}), in);
              });
              setInputs(in);
            }));
    m_field = new OptionGroup({q(caption::kMajorStepChoice), q(caption::kMinorStepChoice), q(caption::kResourceChoice),
                               q(caption::kDateRangeChoice), q(caption::kMonthDayChoice)},
                              Qt::Horizontal, this);
    m_field->setObjectName(QStringLiteral("fieldChoice"));
    m_field->setAccessibleName(q(caption::kFieldChoice));
    if (!work) m_field->button(static_cast<int>(Field::Resource))->hide();
    connect(m_field, &OptionGroup::valueChanged, this, [this] { fieldChosen(); });
    m_major = input(new QLineEdit(this), "major", caption::kMajorStepChoice, Field::Major);
    m_minor = input(new QLineEdit(this), "minor", caption::kMinorStepChoice, Field::Minor);
    m_resource = input(new QLineEdit(this), "resource", caption::kResourceChoice, Field::Resource);
    m_resource->setVisible(work);
    m_date = new DateBox(this);
    input(m_date, "date", caption::kDateRangeChoice, Field::DateRange);
    m_monthDay = input(new QLineEdit(this), "monthDay", caption::kMonthDayChoice, Field::MonthDay);
    m_monthDay->setInputMask(QStringLiteral("99.99"));
    for (QLineEdit* b : {static_cast<QLineEdit*>(m_date), m_monthDay}) setKoreanInput(b, KoreanInput::Off);

    QHBoxLayout* buttons = buttonRow(
        w, this,
        {{caption::kFind, "find", [this, &search] { m_w.run([&] { return search.find(m_w.inputs()); }); }},
         {caption::kAndButton, "and", [this, &search] { m_w.run([&] { return search.compose(core::Joiner::And, m_w.inputs()); }); }},
         {caption::kOrButton, "or", [this, &search] { m_w.run([&] { return search.compose(core::Joiner::Or, m_w.inputs()); }); }},
         {caption::kClearButton, "cl", [this, &search] { m_w.run([&] { return search.clear(); }); }}});
    m_and = findChild<QPushButton*>(QStringLiteral("and"));
    m_or = findChild<QPushButton*>(QStringLiteral("or"));
    m_condition = new QLineEdit(this);
    m_condition->setObjectName(QStringLiteral("condition"));
    m_condition->setAccessibleName(q(caption::kFilterBox));
    connect(m_condition, &QLineEdit::editingFinished, &w, w.guard([this] {
              if (!m_condition->isModified()) return;
              m_condition->setModified(false);
              m_w.run([this] { return m_w.search().readFilterBack(m_condition->text().toStdString()); });
            }));

    auto* boxes = new QGridLayout;
    int column = 0;
    for (auto [widget, text] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {m_major, caption::kMajorStepChoice}, {m_minor, caption::kMinorStepChoice},
             {m_resource, caption::kResourceChoice}, {m_date, caption::kDateRangeChoice},
             {m_monthDay, caption::kMonthDayChoice}}) {
      if (widget == m_resource && !work) continue;
      auto* label = new QLabel(q(text), this);
      label->setBuddy(widget);
      boxes->addWidget(label, 0, column);
      boxes->addWidget(widget, 1, column++);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(m_picker);
    top->addWidget(m_field, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    layout->addWidget(m_condition);

    // The saved day and field.
    m_field->setValue(static_cast<int>(search.field()));
    const std::string& d = search.day();
    m_picker->blockSignals(true);
    m_picker->setDate(QDate(std::stoi(d.substr(0, 4)), std::stoi(d.substr(5, 2)), std::stoi(d.substr(8, 2))));
    m_picker->blockSignals(false);
  }

  QDateEdit* picker() const { return m_picker; }

  core::SearchInputs inputs() const {
    return {m_major->text().toStdString(), m_minor->text().toStdString(), m_resource->text().toStdString(),
            m_date->date().toStdString(), m_monthDay->text().toStdString()};
  }
  void setInputs(const core::SearchInputs& in) {
    m_major->setText(q(in.major));
    m_minor->setText(q(in.minor));
    m_resource->setText(q(in.resource));
    m_date->setDate(q(in.date));
    m_monthDay->setText(q(in.monthDay));
  }

  void redraw(core::ProjectSearchChanges changes) override {
    if (!changes.has(ProjectSearchChange::Filter)) return;
    m_condition->setText(q(m_w.search().filterText()));
    m_condition->setModified(false);
    m_condition->setCursorPosition(static_cast<int>(m_condition->text().size()));  // its end in view
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn)
      if (auto* b = qobject_cast<QLineEdit*>(watched); b && b->property("searchField").isValid())
        m_field->setValue(b->property("searchField").toInt());
    return ProjectSearchPanel::eventFilter(watched, event);
  }

 private:
  QLineEdit* input(QLineEdit* made, const char* objectName, const char* text, Field field) {
    made->setObjectName(q(objectName));
    made->setAccessibleName(q(text));
    made->setProperty("searchField", static_cast<int>(field));
    made->installEventFilter(this);
    connect(made, &QLineEdit::returnPressed, &m_w,
            m_w.guard([this] { m_w.run([this] { return m_w.search().find(m_w.inputs()); }); }));
    return made;
  }

  // The date choice relabels the compose buttons ">=" and "<=".
  void fieldChosen() {
    const bool range = m_field->value() == static_cast<int>(Field::DateRange);
    m_and->setText(q(range ? caption::kAtOrAfterButton : caption::kAndButton));
    m_or->setText(q(range ? caption::kAtOrBeforeButton : caption::kOrButton));
    m_and->setAccessibleName(m_and->text());
    m_or->setAccessibleName(m_or->text());
    if (m_field->value() > 0) m_w.search().setField(static_cast<Field>(m_field->value()));
  }

  ProjectSearchWindow& m_w;
  QDateEdit* m_picker = nullptr;
  OptionGroup* m_field = nullptr;
  QLineEdit *m_major = nullptr, *m_minor = nullptr, *m_resource = nullptr, *m_monthDay = nullptr;
  DateBox* m_date = nullptr;
  QPushButton *m_and = nullptr, *m_or = nullptr;
  QLineEdit* m_condition = nullptr;
};

// The results and "<<".
class SearchResultsPanel : public ProjectSearchPanel {
 public:
  SearchResultsPanel(ProjectSearchWindow& w, QWidget* parent)
      : ProjectSearchPanel(w, caption::kSearchResults, "resultsGroup", parent), m_w(w) {
    core::ProjectSearch& search = w.search();
    // The selected project's rows on grey in the first four columns.
    auto mark = [this](const GridRow& row) {
      CellStyle s;
      s.background = row.trimmed("pname") == m_w.search().selectedProject() ? kSelectedProject : QColor(Qt::white);
      return s;
    };
    if (w.kind() == core::SearchKind::DailyWork) {
      m_grid = listGrid(w, search.resultsAlias(), QStringLiteral("results"), q(caption::kSearchResults),
                        {{ColumnKind::ReadDate, "ymd", caption::kDate, "0000.00.000", mark},
                         {ColumnKind::Code, "process1", caption::kMajorStepChoice, "대일정대일정", mark},
                         {ColumnKind::Code, "process2", caption::kMinorStepChoice, "대일정대일정", mark},
                         {ColumnKind::Code, "utility", caption::kResourceChoice, "자원자원자원", mark}},
                        this);
      std::vector<GridColumn> columns;
      for (int c = 0; c < m_grid->gridModel().columnCount(); ++c) columns.push_back(m_grid->gridModel().gridColumn(c));
      const core::DisplayFormats& f = w.session().pdata;
      const int width = m_grid->fontMetrics().horizontalAdvance(QStringLiteral("000,000,000,000")) + 12;
      for (auto [header, field, picture] :
           {std::tuple{caption::kQuantityColumn, "qtty", f.quantity.value_or("9,999,999.999")},
            {caption::kUnitPriceColumn, "uprice", f.unitPrice.value_or("999,999,999.99")},
            {caption::kAmountColumn, "price", f.amount.value_or("999,999,999,999")}}) {
        GridColumn c = GridColumn::computed(q(header), [field, picture](const GridRow& row) {
          return q(core::formatPicture(row.number(field), "@Z " + picture));
        });
        c.width = width;
        columns.push_back(std::move(c));
      }
      m_grid->setColumns(std::move(columns));
      connect(m_grid, &QAbstractItemView::doubleClicked, &w, w.guard([this] { m_w.copyIntoProject(); }));
    } else {
      // The project and step columns link a memo to its step: shown, not edited.
      m_grid = listGrid(w, search.resultsAlias(), QStringLiteral("results"), q(caption::kSearchResults),
                        {{ColumnKind::ReadDate, "ymd", caption::kDate, "0000.00.000", mark},
                         {ColumnKind::Code, "pname", caption::kProjectColumn, "MMMMMMMMMMMMMMMM", mark},
                         {ColumnKind::Code, "process1", caption::kMajorStepChoice, "대일정대일정", mark},
                         {ColumnKind::Code, "process2", caption::kMinorStepChoice, "대일정대일정", mark},
                         {ColumnKind::Text, "note", caption::kContentColumn, "MMMMMMMMMMMMMMMMMMMMMMMMMMMM", {}, {}, true},
                         {ColumnKind::Check, "check", caption::kDone}},
                        this);
    }
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, &w,
            w.guard([this](const QModelIndex& current) {
              if (current.isValid()) m_w.setInputs(core::inputsOfRow(m_w.search().results()));
            }));
    QHBoxLayout* copy = buttonRow(w, this, {{caption::kToSchedule, "copy", [this] { m_w.copyIntoProject(); }}});
    copy->insertStretch(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(copy);
  }

  CursorGrid* grid() const { return m_grid; }
  void redraw(core::ProjectSearchChanges changes) override {
    if (changes.has(ProjectSearchChange::Results)) m_grid->refresh();
    if (changes.has(ProjectSearchChange::Row) && changes.has(ProjectSearchChange::Filter))
      m_grid->setFocus(Qt::OtherFocusReason);
  }

 private:
  ProjectSearchWindow& m_w;
  CursorGrid* m_grid = nullptr;
};

ProjectSearchWindow::ProjectSearchWindow(const WindowContext& context, core::SearchKind kind, const std::string& mode)
    : WindowBase(context, searchDef(kind), mode), m_kind(kind) {
  setObjectName(q(kind == core::SearchKind::Memos ? "sbmd" : "sbtd"));
  m_search = std::make_unique<core::ProjectSearch>(workspace(), session(), kind);
}

ProjectSearchWindow::~ProjectSearchWindow() = default;

bool ProjectSearchWindow::opening() {
  m_search->open({});
  m_projects = new SearchProjectsPanel(*this, this);
  m_condition = new SearchConditionPanel(*this, this);
  m_results = new SearchResultsPanel(*this, this);
  m_panels = {m_projects, m_condition, m_results};
  m_projects->onMemoGrown = [picker = m_condition->picker()](bool grown) { picker->setVisible(!grown); };
  layPanels(this, {{{m_projects, 1}}, {{m_condition}, {m_results, 1}}}, {});
  resize(960, 560);
  // The project list takes the focus, which goes to the picked day.
  run([this] { return m_search->selectProject(inputs()); });
  setFirstFocus(m_projects->grid());
  return true;
}

void ProjectSearchWindow::closing() { m_search->close(); }

CursorGrid* ProjectSearchWindow::results() const { return m_results->grid(); }
CursorGrid* ProjectSearchWindow::projects() const { return m_projects->grid(); }
core::SearchInputs ProjectSearchWindow::inputs() const { return m_condition->inputs(); }
void ProjectSearchWindow::setInputs(const core::SearchInputs& in) { m_condition->setInputs(in); }

void ProjectSearchWindow::run(const std::function<core::ProjectSearchChanges()>& operation) {
  core::ProjectSearchChanges changes;
  if (!guarded([&] { changes = operation(); }, {m_search->resultsAlias()}))
    changes = {ProjectSearchChange::Results, ProjectSearchChange::Row};
  apply(changes);
}

void ProjectSearchWindow::apply(core::ProjectSearchChanges changes) {
  if (!changes) return;
  for (ProjectSearchPanel* p : m_panels) guarded([&] { p->redraw(changes); });
}

void ProjectSearchWindow::goToDay(const std::string& ymd) {
  if (!store::isValidDate(ymd)) return;
  m_condition->picker()->setDate(
      QDate(std::stoi(ymd.substr(0, 4)), std::stoi(ymd.substr(5, 2)), std::stoi(ymd.substr(8, 2))));
}

void ProjectSearchWindow::copyIntoProject() {
  core::SearchCopyTarget* project = target();
  if (!project) return;
  bool copied = false;
  if (!guarded([&] { copied = m_search->copyInto(*project); }, {m_search->resultsAlias()})) return;
  if (!copied) {
    mainWindow().statusBar()->showMessage(q(caption::kNoStepShown), 10000);
    return;
  }
  mainWindow().statusBar()->showMessage(
      q(caption::kCopiedIntoProject) +
          q(m_search->results().trimmed(m_kind == core::SearchKind::Memos ? "note" : "utility")),
      10000);
}

void ProjectSearchWindow::appendMemo() {
  core::SearchCopyTarget* project = target();
  if (!project) return;
  bool appended = false;
  if (guarded([&] { appended = m_search->appendMemoTo(*project); }, {m_search->projectsAlias(), "memo"}) && appended)
    mainWindow().statusBar()->showMessage(q(caption::kMemoAppended), 10000);
}

void openProjectSearch(WindowBase& caller, core::SearchKind kind, std::function<core::SearchCopyTarget*()> target) {
  const char* name = kind == core::SearchKind::Memos ? core::window::obmd : core::window::obtd;
  const bool existed = caller.registry().isOpen(name);
  auto* w = qobject_cast<ProjectSearchWindow*>(caller.registry().show(name));
  if (!w) return;
  w->setCopyTarget(target);
  if (existed || w->search().dayFromKey() || !target) return;
  if (core::SearchCopyTarget* t = target()) w->goToDay(t->workDate());
}

void registerProjectSearchWindows(WindowRegistry& registry) {
  registry.registerFactory(core::window::obmd, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<ProjectSearchWindow>(context, core::SearchKind::Memos, mode);
  });
  registry.registerFactory(core::window::obtd, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<ProjectSearchWindow>(context, core::SearchKind::DailyWork, mode);
  });
}

}  // namespace zentavo::ui
