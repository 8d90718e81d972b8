/*
 * Builds the two panels with which a project is registered as a template: one edits the selected
 * type in the tree, the other shows the project's steps and resources. User actions go to the
 * library or the documents through the window's guard(), runTree() or button callbacks, and come
 * back as change sets to each panel's redraw(). The grids panel keeps no figures of its own; its
 * cell functions read the current row and ask the document whether planned or actual fields are
 * wanted.
 */
#include "ui/templates/registration_panels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/captions.h"
#include "ui/templates/registration_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/edit_protocol_binder.h"
#include "ui/widgets/korean_input.h"

namespace zentavo::ui {

using core::RecordSource;
using core::RegistrationChange;
namespace text = caption::templates;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QString u(const char* s) { return QString::fromUtf8(s); }
// Fixed notation with no decimals, so 1200000 reads "1200000" where the default format would give
// "1.2e+06".
QString number(double v) { return QString::number(v, 'f', 0); }

// A grid that only shows its rows: computed columns, no editing.
CursorGrid* readGrid(WindowBase& w, const char* alias, const char* name, const char* accessible, QWidget* parent) {
  auto* grid = new CursorGrid(w.workspace(), alias, parent);
  grid->setObjectName(u(name));
  grid->setAccessibleName(u(accessible));
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  // Tab leaves the grid for the next widget instead of walking through its cells.
  grid->setTabKeyNavigation(false);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The grid delivers an error as an exception_ptr. Throwing it again inside guarded() lets the
  // window treat it like an exception from its own code, with the alias passed along.
  grid->setErrorSink([&w, alias](std::exception_ptr e) { w.guarded([&] { std::rethrow_exception(e); }, {alias}); });
  return grid;
}

}  // namespace

RegistrationTypePanel::RegistrationTypePanel(RegistrationWindow& window, EditProtocolBinder& binder, QWidget* parent)
    : Panel(window, "", "typeGroup", parent), m_w(window) {
  core::TemplateLibrary& library = window.library();
  m_path = new QLineEdit(this);
  m_path->setObjectName(QStringLiteral("path"));
  m_path->setAccessibleName(u(text::kPath));
  m_path->setReadOnly(true);
  m_name = new QLineEdit(this);
  m_name->setObjectName(QStringLiteral("name"));
  m_name->setAccessibleName(u(text::kName));
  setKoreanInput(m_name, KoreanInput::On);
  binder.bind(m_name, std::string(core::kNameCell));
  // textEdited comes only from the user's typing, not from setText(), so the name written by
  // redraw() is not sent back to the library as typed.
  connect(m_name, &QLineEdit::textEdited, this, [&library](const QString& t) { library.nameTyped(t.toStdString()); });
  // Enter ends the edit as leaving the box would, though the focus stays where it is.
  connect(m_name, &QLineEdit::returnPressed, &window,
          window.guard([this] { m_w.runTree([this] { m_w.library().editProtocol().lostFocus(core::kNameCell); }); }));
  // The button callbacks capture this reference and run long after the constructor, so the
  // document must live as long as the buttons.
  core::TemplateDocument& doc = window.document().templates();
  QHBoxLayout* commands =
      buttonRow(window, this,
                {{text::kAddType, "addType", [this, &doc] { m_w.runTree([&] { doc.addTopType(); }); }},
                 {text::kAddItem, "addItem", [this, &doc] { m_w.runTree([&] { doc.addSubItem(); }); }},
                 {caption::kDelete, "delete", [this, &doc] { m_w.runTree([&] { doc.deleteSelected(); }); }}});
  auto* grid = new QGridLayout(this);
  grid->addWidget(m_path, 0, 0, 1, 2);
  auto* label = new QLabel(u(text::kNameLabel), this);
  label->setBuddy(m_name);
  grid->addWidget(label, 1, 0);
  grid->addWidget(m_name, 1, 1);
  grid->addLayout(commands, 2, 0, 1, 2);
}

void RegistrationTypePanel::redraw(core::TemplateChanges changes) {
  if (!changes.has(core::TemplateChange::Boxes)) return;
  const core::TemplateBoxes& b = m_w.library().boxes();
  m_path->setText(q(b.path));
  // While the user is in the box its text is left alone, since setText() would replace what is
  // being typed and move the cursor to the end. The path is read-only and is always rewritten.
  if (!m_name->hasFocus()) m_name->setText(q(b.name));
}

RegistrationGridsPanel::RegistrationGridsPanel(RegistrationWindow& window, QWidget* parent)
    : Panel(window, "", "projectGroup", parent), m_w(window) {
  core::RegistrationDocument& doc = window.document();
  // The step grids: the offsets of the chosen record.
  auto plan = [&doc] { return doc.schedule() == RecordSource::Plan; };
  // Makes a cell function that asks for the chosen source whenever it is called: offset("bdate",
  // "date") reads bdate for Plan and date otherwise. Changing the source therefore needs a refresh
  // of the rows, not new columns.
  auto offset = [plan](const char* planned, const char* actual) {
    return [plan, planned, actual](const GridRow& r) { return number(r.number(plan() ? planned : actual)); };
  };
  auto days = [plan](const GridRow& r) {
    return number(plan() ? core::periodDays(int(r.number("bday1")), int(r.number("bday2")))
                         : core::periodDays(int(r.number("day1")), int(r.number("day2"))));
  };
  // Both step grids share this layout and differ in the order and name fields and one header. The
  // cell functions outlive the constructor, so they copy the field names and helpers; only this
  // builder captures by reference.
  auto stepColumns = [&](const char* orderField, const char* nameField, const char* header) {
    return std::vector<GridColumn>{
        GridColumn::computed(u(caption::steps::kNumber),
                             [orderField](const GridRow& r) { return q(r.text(orderField)); }),
        GridColumn::computed(u(header), [nameField](const GridRow& r) { return q(r.trimmed(nameField)); }),
        GridColumn::computed(u(caption::kRegDate), offset("bdate", "date")),
        GridColumn::computed(u(caption::kRegBefore), offset("bday1", "day1")),
        GridColumn::computed(u(caption::kRegAfter), offset("bday2", "day2")),
        GridColumn::computed(u(caption::kRegDays), days)};
  };
  m_majors = readGrid(window, core::kRegMajors, "majorGrid", caption::kMajorStep, this);
  std::vector<GridColumn> majors = stepColumns("order1", "process1", caption::kMajorStep);
  // The base step's name is copied once, when the panel is built. The test for an empty base
  // matters because a row with a blank name would otherwise equal it and get the mark.
  majors.push_back(GridColumn::computed(
      u(caption::steps::kBaseColumn), [base = doc.registration().project().process](const GridRow& r) {
        return !base.empty() && r.trimmed("process1") == base ? QStringLiteral("✓") : QString();
      }));
  m_majors->setColumns(std::move(majors));
  m_minors = readGrid(window, core::kRegMinors, "minorGrid", caption::kMinorStep, this);
  m_minors->setColumns(stepColumns("order2", "process2", caption::kMinorStep));
  // The resource grids get no columns here, because a header shows the unit. They receive them in
  // redraw() at a Unit change, so the first redraw has to include one.
  m_majorUse = readGrid(window, core::kRegMajorResources, "majorResourceGrid", caption::kRegResources, this);
  m_minorUse = readGrid(window, core::kRegMinorResources, "minorResourceGrid", caption::kRegResources, this);
  // These connections belong to the selection model each grid has now. Giving a grid another model
  // later would create a new selection model and leave them behind.
  connect(m_majors->selectionModel(), &QItemSelectionModel::currentRowChanged, &window,
          window.guard([&doc] { doc.selectMajor(); }));
  connect(m_minors->selectionModel(), &QItemSelectionModel::currentRowChanged, &window,
          window.guard([&doc] { doc.selectMinor(); }));

  auto* grids = new QGridLayout;
  grids->addWidget(m_majors, 0, 0);
  grids->addWidget(m_majorUse, 0, 1);
  grids->addWidget(m_minors, 1, 0);
  grids->addWidget(m_minorUse, 1, 1);
  auto* box = new QVBoxLayout(this);
  box->addLayout(sentence());
  box->addLayout(grids, 1);
  QHBoxLayout* commands = buttonRow(window, this,
                                    {{caption::kRegister, "register", [&window] { window.registerProject(); }},
                                     {caption::kRegCancel, "cancel", [&window] { window.closeWindow(); }}});
  commands->insertStretch(0, 1);  // at the right, as the sentence reads
  box->addLayout(commands);
}

// "프로젝트 P 의 대소일정 [계획자료] 자원(Utility) [계획자료] 를 사용 / 아래 ... 기초자료로 등록합니다."
QLayout* RegistrationGridsPanel::sentence() {
  auto choice = [this](const char* name, const char* accessible) {
    auto* box = new QComboBox(this);
    box->setObjectName(u(name));
    box->setAccessibleName(u(accessible));
    box->addItems({u(caption::kRegPlan), u(caption::kRegActual)});
    // activated reports the user's choice only, so setting an index from code does not reach the
    // document.
    connect(box, &QComboBox::activated, &m_w, m_w.guard([this] {
      // Relies on the order of addItems(): index 0 is Plan and 1 is Actual. An index of -1, no
      // selection, also counts as Plan.
      auto source = [](QComboBox* b) { return b->currentIndex() <= 0 ? RecordSource::Plan : RecordSource::Actual; };
      // Both boxes share this handler and both sources are sent each time. It reads the members
      // when it runs, by which time the two assignments below have been made.
      m_w.document().setSources(source(m_schedule), source(m_resources));
    }));
    return box;
  };
  m_schedule = choice("scheduleChoice", caption::kRegSchedule);
  m_resources = choice("resourceChoice", caption::kRegResources);
  auto* name = new QLabel(q(m_w.document().registration().project().pname), this);
  name->setObjectName(QStringLiteral("projectName"));
  auto* line = new QGridLayout;
  int column = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{
           new QLabel(u(caption::kProject), this), name, new QLabel(u(caption::kRegOf), this),
           new QLabel(u(caption::kRegSchedule), this), m_schedule, new QLabel(u(caption::kRegResources), this),
           m_resources, new QLabel(u(caption::kRegUse), this)})
    line->addWidget(w, 0, column++);
  // The first line fills eight columns, 0 to 7; the spans of five and three here cover the same
  // eight.
  line->addWidget(new QLabel(u(caption::kRegBelow), this), 1, 0, 1, 5);
  line->addWidget(new QLabel(u(caption::kRegAsTemplate), this), 1, 5, 1, 3);
  return line;
}

// The resource grids' columns, the template's unit in the quantity's header.
void RegistrationGridsPanel::setResourceColumns() {
  // Called again for each new unit, as the unit is part of the quantity's header. The source is
  // looked up per cell: for Plan a buqtty of 2.5 shows as "2.500", and a buprice of 1200 as
  // "1200.00".
  core::RegistrationDocument& doc = m_w.document();
  auto plan = [&doc] { return doc.resources() == RecordSource::Plan; };
  for (CursorGrid* g : {m_majorUse, m_minorUse})
    g->setColumns(
        {GridColumn::computed(u(caption::kRegResources), [](const GridRow& r) { return q(r.trimmed("utility")); }),
         GridColumn::computed(
             u(caption::kRegPerUnit) + q(doc.unit()),
             [plan](const GridRow& r) { return QString::number(r.number(plan() ? "buqtty" : "uqtty"), 'f', 3); }),
         GridColumn::computed(u(caption::kRegUnitPrice), [plan](const GridRow& r) {
           return QString::number(r.number(plan() ? "buprice" : "uprice"), 'f', 2);
         })});
}

void RegistrationGridsPanel::redraw(core::RegistrationChanges changes) {
  // Columns come before the refreshes, so that resource rows refreshed in the same call are
  // already shown under the new unit.
  if (changes.has(RegistrationChange::Unit)) setResourceColumns();
  // A major step moved lists its minor steps and resources anew; a choice
  // redraws the figures of the rows listed.
  auto show = [&](RegistrationChange kind, CursorGrid* grid) {
    if (changes.has(kind)) grid->refresh();
  };
  show(RegistrationChange::Majors, m_majors);
  show(RegistrationChange::Minors, m_minors);
  show(RegistrationChange::MajorResources, m_majorUse);
  show(RegistrationChange::MinorResources, m_minorUse);
}

}  // namespace zentavo::ui
