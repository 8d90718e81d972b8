#include "ui/templates/registration_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/captions.h"
#include "ui/shell/window_registry.h"
#include "ui/templates/steps_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/edit_protocol_binder.h"
#include "ui/widgets/korean_input.h"

namespace zentavo::ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QString u(const char* s) { return QString::fromUtf8(s); }

QString number(double v) { return QString::number(v, 'f', 0); }

QPushButton* button(WindowBase& w, QWidget* parent, const char* caption, const char* name,
                    std::function<void()> action) {
  auto* b = new QPushButton(u(caption), parent);
  b->setObjectName(u(name));
  b->setAccessibleName(b->text());
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, &w, w.guard(std::move(action)));
  return b;
}

CursorGrid* readGrid(WindowBase& w, const char* alias, const char* name, const char* accessible, QWidget* parent) {
  auto* grid = new CursorGrid(w.workspace(), alias, parent);
  grid->setObjectName(u(name));
  grid->setAccessibleName(u(accessible));
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  grid->setTabKeyNavigation(false);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setErrorSink([&w, alias](std::exception_ptr e) { w.guarded([&] { std::rethrow_exception(e); }, {alias}); });
  return grid;
}

}  // namespace

RegistrationWindow::RegistrationWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context,
                 [] {
                   WindowDef def{kName, u(caption::kRegCaption)};
                   def.alwaysOnTop = true;
                   def.centred = true;
                   return def;
                 }(),
                 mode) {
  setObjectName(QStringLiteral("btype"));
}

RegistrationWindow::~RegistrationWindow() = default;

bool RegistrationWindow::opening() {
  store::Cursor* project = workspace().find("wpjt");
  if (!project || project->eof()) {
    refuse(u(caption::kRegNoProject));
    return false;
  }
  m_registration = std::make_unique<core::ProjectRegistration>(workspace(), session());
  m_registration->load(project->trimmed("pname"));
  core::Prompts prompts{[this](const std::string& text, const std::string&) { return ask(q(text)); },
                        [this](const std::string& text, const std::string&) { refuse(q(text)); }};
  m_library = std::make_unique<core::TemplateLibrary>(workspace(), session(), prompts);
  m_library->open(nullptr);
  const core::TemplateTree& tree = m_library->tree();
  if (!tree.empty()) {
    const int match = tree.longestMatch(m_registration->project().content);
    m_library->select(match == core::TemplateTree::kNone ? tree.first() : match);
  }
  m_binder = std::make_unique<EditProtocolBinder>(m_library->editProtocol(), this);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(treeGroup(), 2);
  layout->addWidget(projectGroup(), 5);
  resize(1000, 600);
  syncTree();
  redrawGrids();
  setFirstFocus(m_majors);
  return true;
}

void RegistrationWindow::closing() {
  if (m_registration) m_registration->close();
  // The header look-up cursor is shared with the template window.
  if (m_library && !registry().isOpen(core::window::oapt) && workspace().isOpen("apname")) workspace().close("apname");
}

QWidget* RegistrationWindow::treeGroup() {
  auto* group = new QGroupBox(this);
  group->setObjectName(QStringLiteral("treeGroup"));
  m_tree = new QTreeWidget(group);
  m_tree->setObjectName(QStringLiteral("tree"));
  m_tree->setAccessibleName(QStringLiteral("프로젝트 유형"));
  m_tree->setHeaderHidden(true);
  m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  connect(m_tree, &QTreeWidget::currentItemChanged, this, guard([this](QTreeWidgetItem* current) {
            if (m_syncing || !current) return;
            runTree([&] { m_library->select(current->data(0, Qt::UserRole).toInt()); });
          }));
  connect(m_tree, &QTreeWidget::itemChanged, this, guard([this](QTreeWidgetItem* item) {
            if (m_syncing) return;
            const std::string text = item->text(0).toStdString();
            const int node = item->data(0, Qt::UserRole).toInt();
            runTree([&] {
              if (node != m_library->selected()) m_library->select(node);
              m_library->labelEdited(false, text.empty() ? std::string(10, ' ') : text);
            });
          }));
  m_path = new QLineEdit(group);
  m_path->setObjectName(QStringLiteral("path"));
  m_path->setAccessibleName(QStringLiteral("경로"));
  m_path->setReadOnly(true);
  m_name = new QLineEdit(group);
  m_name->setObjectName(QStringLiteral("name"));
  m_name->setAccessibleName(QStringLiteral("항목명"));
  setKoreanInput(m_name, KoreanInput::On);
  m_binder->bind(m_name, std::string(core::kNameCell));
  connect(m_name, &QLineEdit::textEdited, this, [this](const QString& t) { m_library->nameTyped(t.toStdString()); });
  connect(m_name, &QLineEdit::returnPressed, this,
          guard([this] { runTree([this] { m_library->editProtocol().lostFocus(core::kNameCell); }); }));
  connect(m_name, &QLineEdit::editingFinished, this,
          [this] { QMetaObject::invokeMethod(this, [this] { syncTree(); }, Qt::QueuedConnection); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(button(*this, group, "주 항목 등록", "addType", [this] { runTree([this] { m_library->addTopType(); }); }));
  buttons->addWidget(button(*this, group, "부 항목 등록", "addItem", [this] { runTree([this] { m_library->addSubItem(); }); }));
  buttons->addWidget(button(*this, group, caption::kDelete, "delete", [this] { runTree([this] { m_library->deleteSelected(); }); }));
  auto* grid = new QGridLayout(group);
  grid->addWidget(m_tree, 0, 0, 1, 2);
  grid->addWidget(m_path, 1, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("항목명:"), group), 2, 0);
  grid->addWidget(m_name, 2, 1);
  grid->addLayout(buttons, 3, 0, 1, 2);
  return group;
}

QWidget* RegistrationWindow::projectGroup() {
  auto* group = new QWidget(this);
  const core::ProjectRegistration& reg = *m_registration;
  auto choice = [&](const char* name, const char* accessible) {
    auto* box = new QComboBox(group);
    box->setObjectName(u(name));
    box->setAccessibleName(u(accessible));
    box->addItems({u(caption::kRegPlan), u(caption::kRegActual)});
    connect(box, &QComboBox::activated, this, guard([this] { redrawGrids(); }));
    return box;
  };
  m_schedule = choice("scheduleChoice", caption::kRegSchedule);
  m_resources = choice("resourceChoice", caption::kRegResources);
  auto* name = new QLabel(q(reg.project().pname), group);
  name->setObjectName(QStringLiteral("projectName"));
  auto* sentence = new QGridLayout;
  sentence->addWidget(new QLabel(u(caption::kProject), group), 0, 0);
  sentence->addWidget(name, 0, 1);
  sentence->addWidget(new QLabel(u(caption::kRegOf), group), 0, 2);
  sentence->addWidget(new QLabel(u(caption::kRegSchedule), group), 0, 3);
  sentence->addWidget(m_schedule, 0, 4);
  sentence->addWidget(new QLabel(u(caption::kRegResources), group), 0, 5);
  sentence->addWidget(m_resources, 0, 6);
  sentence->addWidget(new QLabel(u(caption::kRegUse), group), 0, 7);
  sentence->addWidget(new QLabel(u(caption::kRegBelow), group), 1, 0, 1, 5);
  sentence->addWidget(new QLabel(u(caption::kRegAsTemplate), group), 1, 5, 1, 3);

  // The step grids: the offsets of the chosen record.
  auto offset = [this](const char* plan, const char* actual) {
    return [this, plan, actual](const GridRow& r) { return number(r.number(planSchedule() ? plan : actual)); };
  };
  auto days = [this](const GridRow& r) {
    return number(planSchedule() ? core::periodDays(int(r.number("bday1")), int(r.number("bday2")))
                                 : core::periodDays(int(r.number("day1")), int(r.number("day2"))));
  };
  m_majors = readGrid(*this, core::kRegMajors, "majorGrid", caption::kMajorStep, group);
  const std::string base = reg.project().process;
  m_majors->setColumns({GridColumn::computed("No", [](const GridRow& r) { return q(r.text("order1")); }),
                        GridColumn::computed(u(caption::kMajorStep), [](const GridRow& r) { return q(r.trimmed("process1")); }),
                        GridColumn::computed(u(caption::kRegDate), offset("bdate", "date")),
                        GridColumn::computed(u(caption::kRegBefore), offset("bday1", "day1")),
                        GridColumn::computed(u(caption::kRegAfter), offset("bday2", "day2")),
                        GridColumn::computed(u(caption::kRegDays), days),
                        GridColumn::computed("bP", [base](const GridRow& r) {
                          return !base.empty() && r.trimmed("process1") == base ? QStringLiteral("✓") : QString();
                        })});
  m_minors = readGrid(*this, core::kRegMinors, "minorGrid", caption::kMinorStep, group);
  m_minors->setColumns({GridColumn::computed("No", [](const GridRow& r) { return q(r.text("order2")); }),
                        GridColumn::computed(u(caption::kMinorStep), [](const GridRow& r) { return q(r.trimmed("process2")); }),
                        GridColumn::computed(u(caption::kRegDate), offset("bdate", "date")),
                        GridColumn::computed(u(caption::kRegBefore), offset("bday1", "day1")),
                        GridColumn::computed(u(caption::kRegAfter), offset("bday2", "day2")),
                        GridColumn::computed(u(caption::kRegDays), days)});
  m_majorUse = readGrid(*this, core::kRegMajorResources, "majorResourceGrid", caption::kRegResources, group);
  m_minorUse = readGrid(*this, core::kRegMinorResources, "minorResourceGrid", caption::kRegResources, group);
  connect(m_majors->selectionModel(), &QItemSelectionModel::currentRowChanged, this, guard([this] { majorMoved(); }));
  connect(m_minors->selectionModel(), &QItemSelectionModel::currentRowChanged, this, guard([this] { minorMoved(); }));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(button(*this, group, caption::kRegister, "register", [this] { registerProject(); }));
  buttons->addWidget(button(*this, group, caption::kRegCancel, "cancel", [this] { closeWindow(); }));
  auto* grids = new QGridLayout;
  grids->addWidget(m_majors, 0, 0);
  grids->addWidget(m_majorUse, 0, 1);
  grids->addWidget(m_minors, 1, 0);
  grids->addWidget(m_minorUse, 1, 1);
  auto* box = new QVBoxLayout(group);
  box->setContentsMargins(0, 0, 0, 0);
  box->addLayout(sentence);
  box->addLayout(grids, 1);
  box->addLayout(buttons);
  return group;
}

bool RegistrationWindow::planSchedule() const { return !m_schedule || m_schedule->currentIndex() <= 0; }
bool RegistrationWindow::planResources() const { return !m_resources || m_resources->currentIndex() <= 0; }

void RegistrationWindow::runTree(const std::function<void()>& operation) {
  guarded(operation, {"apjt"});
  syncTree();
}

// The tree drawn anew from the rules' tree, with its selection and boxes; the
// resource headers follow the selected template's unit.
void RegistrationWindow::syncTree() {
  m_syncing = true;
  m_tree->clear();
  const core::TemplateTree& tree = m_library->tree();
  std::map<int, QTreeWidgetItem*> items;
  for (int n : tree.inOrder()) {
    const int parent = tree.node(n).parent;
    auto* it = parent == core::TemplateTree::kNone ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(items.at(parent));
    it->setText(0, q(tree.node(n).text));
    it->setFlags(it->flags() | Qt::ItemIsEditable);
    it->setData(0, Qt::UserRole, n);
    items[n] = it;
  }
  m_tree->expandAll();
  if (auto found = items.find(m_library->selected()); found != items.end()) m_tree->setCurrentItem(found->second);
  m_syncing = false;
  const core::TemplateBoxes& b = m_library->boxes();
  m_path->setText(q(b.path));
  if (!m_name->hasFocus()) m_name->setText(q(b.name));
  if (b.unit != m_unit || m_majorUse->model()->columnCount() == 0) {
    m_unit = b.unit;
    for (CursorGrid* g : {m_majorUse, m_minorUse}) {
      g->setColumns({GridColumn::computed(u(caption::kRegResources), [](const GridRow& r) { return q(r.trimmed("utility")); }),
                     GridColumn::computed(u(caption::kRegPerUnit) + q(m_unit), [this](const GridRow& r) {
                       return QString::number(r.number(planResources() ? "buqtty" : "uqtty"), 'f', 3);
                     }),
                     GridColumn::computed(u(caption::kRegUnitPrice), [this](const GridRow& r) {
                       return QString::number(r.number(planResources() ? "buprice" : "uprice"), 'f', 2);
                     })});
    }
  }
}

void RegistrationWindow::redrawGrids() {
  for (CursorGrid* g : {m_majors, m_minors, m_majorUse, m_minorUse}) g->redraw();
}

void RegistrationWindow::majorMoved() {
  m_registration->selectMajor();
  for (CursorGrid* g : {m_minors, m_majorUse, m_minorUse}) g->refresh();
}

void RegistrationWindow::minorMoved() {
  m_registration->selectMinor();
  m_minorUse->refresh();
}

void RegistrationWindow::registerProject() {
  if (m_library->tree().empty() || m_library->selected() == core::TemplateTree::kNone) {
    refuse(u(caption::kRegNoTemplate));
    return;
  }
  // The current template is the selected one, with its header.
  m_library->checkbuttons();
  if (!ask(q(m_registration->confirmation(m_library->boxes().path)))) return;
  const auto schedule = planSchedule() ? core::RecordSource::Plan : core::RecordSource::Actual;
  const auto resources = planResources() ? core::RecordSource::Plan : core::RecordSource::Actual;
  if (!guarded([&] { m_registration->registerInto(m_library->templates(), schedule, resources); }, {"apjt"})) return;
  refuse(u(caption::kRegDone));
  // An open steps editor shows the template as registered.
  if (auto* steps = registry().windowAs<StepsWindow>(StepsWindow::kName)) steps->reopen();
  closeWindow();
}

void registerRegistrationWindow(WindowRegistry& registry) {
  registry.registerFactory(RegistrationWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<RegistrationWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
