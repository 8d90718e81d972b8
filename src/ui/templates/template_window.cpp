#include "ui/templates/template_window.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/forms/field_input.h"
#include "ui/lookup/unit_price_window.h"
#include "ui/projects/project_window.h"
#include "ui/shell/window_registry.h"
#include "ui/templates/steps_window.h"
#include "ui/widgets/window_prompts.h"
#include "ui/widgets/edit_protocol_binder.h"
#include "ui/widgets/field_form.h"
#include "ui/widgets/field_validator.h"
#include "ui/widgets/korean_input.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

namespace {

constexpr const char* kCaption = "프로젝트 유형 선택";
QString q(const std::string& s) { return QString::fromStdString(s); }

// The scale box takes numbers up to 9,999,999.9: seven whole digits and one
// decimal, no sign. The thousands commas are for reading and are dropped.
core::FieldInput scaleInput() {
  core::FieldInput input;
  input.caption = "규모";
  input.kind = core::InputKind::Number;
  input.width = 9;
  input.decimals = 1;
  return input;
}

std::string withoutCommas(QString text) { return text.remove(QLatin1Char(',')).toStdString(); }

QLineEdit* lineBox(QWidget* parent, const char* name, const char* caption, const char* tip, bool readOnly = false) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setAccessibleName(QString::fromUtf8(caption));
  if (tip) box->setToolTip(QString::fromUtf8(tip));
  box->setReadOnly(readOnly);
  return box;
}

QPushButton* button(QWidget* parent, const char* caption, const char* name, const char* tip) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromUtf8(name));
  b->setAccessibleName(b->text());
  if (tip) b->setToolTip(QString::fromUtf8(tip));
  return b;
}

}  // namespace

TemplateWindow::TemplateWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context, WindowDef{kName, QString::fromUtf8(kCaption), "y", {}, true, true, kHelpTopic}, mode) {}

TemplateWindow::~TemplateWindow() = default;

bool TemplateWindow::opening() {
  m_library = std::make_unique<core::TemplateLibrary>(workspace(), session(), windowPrompts(*this));
  // The working project window lends its projects, its work date and newpjt
  // while it exists; new projects are made only when it opened this window.
  m_projectWindow = registry().windowAs<ProjectWindow>(core::window::owpt);
  core::ProjectWindowLink* link = m_projectWindow ? &m_projectWindow->project() : nullptr;
  m_library->open(makesProjects() ? link : nullptr);
  if (link && !makesProjects()) {
    m_library->setProjectWindow(link);
    m_library->proposeName();
  }
  connect(&registry(), &WindowRegistry::windowOpened, this, guard([this](const std::string& name) {
            if (name == core::window::owpt) linkProjectWindow(registry().windowAs<ProjectWindow>(name));
          }));
  connect(&registry(), &WindowRegistry::windowClosed, this, guard([this](const std::string& name) {
            if (name == core::window::owpt) linkProjectWindow(nullptr);
          }));
  m_library->setStepsFollower([this](const std::string& caption) {
    if (auto* steps = registry().windowAs<StepsWindow>(StepsWindow::kName)) steps->follow(caption);
  });
  m_form = std::make_unique<FieldForm>(*this);
  m_binder = std::make_unique<EditProtocolBinder>(m_library->editProtocol(), this);

  m_tree = new QTreeWidget(this);
  m_tree->setObjectName(QStringLiteral("tree"));
  m_tree->setAccessibleName(QStringLiteral("프로젝트 유형"));
  m_tree->setHeaderHidden(true);
  m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  m_tree->setMinimumWidth(220);
  connect(m_tree, &QTreeWidget::currentItemChanged, this, guard([this](QTreeWidgetItem* current) {
            if (m_syncing || !current) return;
            run([&] { m_library->select(current->data(0, Qt::UserRole).toInt()); });
          }));
  connect(m_tree, &QTreeWidget::itemChanged, this, guard([this](QTreeWidgetItem* item) {
            if (m_syncing) return;
            const std::string text = item->text(0).toStdString();
            const int node = item->data(0, Qt::UserRole).toInt();
            run([&] {
              // The label edited is the node renamed, whatever was selected.
              if (node != m_library->selected()) m_library->select(node);
              m_library->labelEdited(false, text.empty() ? std::string(10, ' ') : text);
            });
          }));

  auto* right = new QVBoxLayout;
  right->addWidget(templateGroup());
  right->addWidget(projectGroup());
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_tree, 1);
  layout->addLayout(right, 2);
  resize(760, 460);
  redraw();
  setFirstFocus(m_tree);
  return true;
}

QWidget* TemplateWindow::templateGroup() {
  auto* group = new QGroupBox(QStringLiteral("프로젝트 유형 등록및 편집"), this);
  group->setObjectName(QStringLiteral("templateGroup"));
  group->setToolTip(QStringLiteral("기초 자료"));
  auto* grid = new QGridLayout(group);
  m_path = lineBox(group, "path", "경로", "선택된 항목의 경로명(Full Name)", true);
  m_name = lineBox(group, "name", "항목명", "분류 항목명 (수정)");
  m_binder->bind(m_name, std::string(core::kNameCell));
  connect(m_name, &QLineEdit::textEdited, this, [this](const QString& t) { m_library->nameTyped(t.toStdString()); });
  connect(m_name, &QLineEdit::returnPressed, this,
          guard([this] { run([this] { m_library->editProtocol().lostFocus(core::kNameCell); }); }));
  connect(m_name, &QLineEdit::editingFinished, this, [this] { QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection); });
  auto* lookup = button(group, "...", "nameLookup", "찾아보기");
  connect(lookup, &QPushButton::clicked, this, guard([this] {
            QPointer<TemplateWindow> self(this);
            openUnitPriceLookup(*this, "oapt", 2, {},
                                {.name = [self]() -> core::NamePickTarget* { return self ? &self->library() : nullptr; },
                                 .picked = [self] {
                                   if (self) self->redraw();
                                 }});
          }));
  auto* top = button(group, "주 항목 등록", "addType", "새로운 최상위 유형(Type):건설,영농,제조");
  connect(top, &QPushButton::clicked, this, guard([this] {
            run([this] { m_library->addTopType(); });
            m_tree->setFocus();
          }));
  m_subItem = button(group, "부 항목 등록", "addItem", nullptr);
  connect(m_subItem, &QPushButton::clicked, this, guard([this] {
            run([this] { m_library->addSubItem(); });
            m_tree->setFocus();
          }));
  m_delete = button(group, "삭제", "delete", nullptr);
  connect(m_delete, &QPushButton::clicked, this, guard([this] {
            run([this] { m_library->deleteSelected(); });
            m_tree->setFocus();
          }));
  m_header = lineBox(group, "pname", "프로젝트 헤더 명", "새로운 프로젝트 명: 헤더명+년도+일련번호");
  m_binder->bind(m_header, std::string(core::kHeaderCell));
  connect(m_header, &QLineEdit::textEdited, this, [this](const QString& t) { m_library->headerTyped(t.toStdString()); });
  connect(m_header, &QLineEdit::returnPressed, this,
          guard([this] { run([this] { m_library->editProtocol().lostFocus(core::kHeaderCell); }); }));
  connect(m_header, &QLineEdit::editingFinished, this, [this] { QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection); });
  m_process = lineBox(group, "process", "기준 일정", "기본 공정", true);
  setKoreanInput(m_name, KoreanInput::On);
  setKoreanInput(m_header, KoreanInput::On);
  m_process->installEventFilter(this);
  m_steps = button(group, ">>", "steps", nullptr);
  connect(m_steps, &QPushButton::clicked, this, guard([this] { openSteps(); }));
  auto* unit = new QLineEdit(group);
  unit->setToolTip(QStringLiteral("규모단위:평,M^2,톤,명,마리,식. 등."));
  m_form->bind(unit, "apjt", "unit", QStringLiteral("규모단위"));
  auto* memo = new QPlainTextEdit(group);
  memo->setTabChangesFocus(true);  // Tab moves on, as from every other box
  memo->setToolTip(QStringLiteral("비고 (프로젝트 유형별)"));
  m_form->bind(memo, "apjt", "memo", QStringLiteral("비고"));

  auto label = [group](const char* text, QWidget* buddy, const char* tip = nullptr) {
    auto* l = new QLabel(QString::fromUtf8(text), group);
    l->setBuddy(buddy);
    if (tip) l->setToolTip(QString::fromUtf8(tip));
    return l;
  };
  grid->addWidget(m_path, 0, 0, 1, 4);
  grid->addWidget(label("항목명:", m_name), 1, 0);
  grid->addWidget(m_name, 1, 1, 1, 2);
  grid->addWidget(lookup, 1, 3);
  auto* buttons = new QHBoxLayout;
  for (QWidget* b : {static_cast<QWidget*>(top), static_cast<QWidget*>(m_subItem), static_cast<QWidget*>(m_delete)})
    buttons->addWidget(b);
  grid->addLayout(buttons, 2, 0, 1, 4);
  grid->addWidget(label("프로젝트 헤더 명:", m_header, "프로젝트 명의 앞에 붙습니다."), 3, 0);
  grid->addWidget(m_header, 3, 1, 1, 3);
  grid->addWidget(label("기준 일정:", m_process, "프로젝트의 기준 대일정"), 4, 0);
  grid->addWidget(m_process, 4, 1, 1, 2);
  grid->addWidget(m_steps, 4, 3);
  grid->addWidget(memo, 5, 0, 1, 4);
  m_form->box("apjt", "unit")->setParent(group);
  return group;
}

QWidget* TemplateWindow::projectGroup() {
  auto* group = new QGroupBox(QStringLiteral("새로운 프로젝트 규격"), this);
  group->setObjectName(QStringLiteral("projectGroup"));
  m_newProject = group;
  auto* grid = new QGridLayout(group);
  m_date = new QDateEdit(group);
  m_date->setObjectName(QStringLiteral("baseDate"));
  m_date->setAccessibleName(QStringLiteral("날짜"));
  m_date->setToolTip(QStringLiteral("프로젝트(기준공정)의 기준 날짜"));
  m_date->setCalendarPopup(true);
  m_date->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
  m_date->setDate(QDate::fromString(q(m_library->initialBaseDate()), QStringLiteral("yyyy.MM.dd")));
  m_newName = lineBox(group, "newName", "명칭", "프로젝트 Header (수정)=>New Project 명=Header명+년도+일련번호");
  m_scale = lineBox(group, "capacity", "규모", nullptr);
  setKoreanInput(m_newName, KoreanInput::On);
  setKoreanInput(m_scale, KoreanInput::Off);
  FieldValidator::install(m_scale, scaleInput());
  connect(m_scale, &QLineEdit::editingFinished, this, guard([this] {
            if (!m_scale->isModified()) return;
            m_scale->setModified(false);
            if (auto why = scaleRefusal()) refuse(q(*why));
          }));
  auto* create = button(group, "<< 새 프로젝트 등록", "createProject", "새로운 프로젝트를 만듭니다.");
  connect(create, &QPushButton::clicked, this, guard([this] { createProject(); }));
  QWidget* unit = m_form->box("apjt", "unit");
  grid->addWidget(new QLabel(QStringLiteral("날짜:"), group), 0, 0);
  grid->addWidget(m_date, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("명칭:"), group), 0, 2);
  grid->addWidget(m_newName, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("규모:"), group), 1, 0);
  grid->addWidget(m_scale, 1, 1);
  grid->addWidget(unit, 1, 2);
  grid->addWidget(create, 1, 3);
  // The unit box is made with the template's boxes but stands here: Tab reaches
  // it after the scale box, not between ">>" and the memo box.
  QWidget::setTabOrder(m_scale, unit);
  m_newProjectControls = {m_date, m_newName, m_scale, create};
  for (QWidget* w : m_newProjectControls) w->setEnabled(m_library->newProjectEnabled());
  return group;
}

bool TemplateWindow::makesProjects() const { return mode() == core::window::owpt; }

void TemplateWindow::linkProjectWindow(ProjectWindow* window) {
  m_projectWindow = window;
  m_library->setProjectWindow(window ? &window->project() : nullptr);
  for (QWidget* w : m_newProjectControls) w->setEnabled(makesProjects() && window);
  run([this] { m_library->proposeName(); });
}

// Below and right of the working project window that opened this one.
std::optional<QPoint> TemplateWindow::unstoredPosition() const {
  if (!makesProjects() || !m_projectWindow || !m_projectWindow->frame()) return std::nullopt;
  return m_projectWindow->frame()->pos() + QPoint(40, 30);
}

std::optional<std::string> TemplateWindow::scaleRefusal() const {
  const std::string text = withoutCommas(m_scale->text());
  if (auto why = core::refusal(scaleInput(), text)) return why;
  if (QString::fromStdString(text).trimmed().startsWith(QLatin1Char('-')))
    return core::quoted(scaleInput().caption) + "에는 0부터 9,999,999.9까지의 수가 들어갑니다.";
  return std::nullopt;
}

QTreeWidgetItem* TemplateWindow::item(int node) const {
  return node >= 0 && node < static_cast<int>(m_items.size()) ? m_items[static_cast<std::size_t>(node)] : nullptr;
}

// Brings the tree control in line with the rules' tree: new nodes get items,
// removed ones lose theirs, texts follow, and the selection is the rules'.
void TemplateWindow::syncTree() {
  m_syncing = true;
  const core::TemplateTree& tree = m_library->tree();
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (!m_items[i] || !tree.node(static_cast<int>(i)).removed) continue;
    int parent = tree.node(static_cast<int>(i)).parent;
    if (parent == core::TemplateTree::kNone || !tree.node(parent).removed) delete m_items[i];
    m_items[i] = nullptr;
  }
  for (int n : tree.inOrder()) {
    if (static_cast<std::size_t>(n) >= m_items.size()) m_items.resize(static_cast<std::size_t>(n) + 1, nullptr);
    const QString text = q(tree.node(n).text);
    QTreeWidgetItem*& it = m_items[static_cast<std::size_t>(n)];
    if (!it) {
      int parent = tree.node(n).parent;
      it = parent == core::TemplateTree::kNone ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(item(parent));
      it->setFlags(it->flags() | Qt::ItemIsEditable);
      it->setData(0, Qt::UserRole, n);
    }
    if (it->text(0) != text) it->setText(0, text);
  }
  if (QTreeWidgetItem* selected = item(m_library->selected())) {
    m_tree->setCurrentItem(selected);
    m_tree->scrollToItem(selected);
  }
  m_syncing = false;
}

void TemplateWindow::redraw() {
  syncTree();
  const core::TemplateBoxes& b = m_library->boxes();
  m_path->setText(q(b.path));
  if (!m_name->hasFocus()) m_name->setText(q(b.name));
  if (!m_header->hasFocus()) m_header->setText(q(b.header));
  m_process->setText(q(b.process));
  m_newName->setText(q(b.proposedName));
  m_subItem->setToolTip(q(b.subItemTip));
  m_delete->setToolTip(q(b.deleteTip));
  m_steps->setToolTip(q(b.stepsTip));
  store::Cursor& apjt = m_library->templates();
  m_form->show("apjt", apjt.eof() ? 0 : apjt.recno());
}

void TemplateWindow::run(const std::function<void()>& operation) {
  guarded(operation);
  redraw();
}

void TemplateWindow::openSteps() {
  bool allowed = false;
  run([&] { allowed = m_library->stepsRequested(); });
  if (!allowed) return;
  const bool existed = registry().isOpen(StepsWindow::kName);
  auto* steps = qobject_cast<StepsWindow*>(registry().show(StepsWindow::kName));
  if (steps && existed) steps->reopen();
}

void TemplateWindow::createProject() {
  if (auto why = scaleRefusal()) {
    refuse(q(*why));
    m_scale->setFocus();
    return;
  }
  const std::string date = m_date->date().toString(QStringLiteral("yyyy.MM.dd")).toStdString();
  core::NewProjectResult result = core::NewProjectResult::Refused;
  run([&] { result = m_library->createProject(date, m_newName->text().toStdString(), withoutCommas(m_scale->text())); });
  if (result == core::NewProjectResult::Created) closeWindow();
}

// The base process box opens the steps editor as ">>" does: a click while it
// is blank, a double click, or a right click.
bool TemplateWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_process && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const bool opens = event->type() == QEvent::MouseButtonDblClick || mouse->button() == Qt::RightButton ||
                       m_process->text().isEmpty();
    if (opens) {
      guarded([this] { openSteps(); });
      return true;
    }
  }
  return WindowBase::eventFilter(watched, event);
}

void TemplateWindow::activated() {
  if (!m_library) return;
  m_library->checkbuttons();
  redraw();
}

void TemplateWindow::closing() {
  if (m_form) m_form->commitFocused();
  if (m_library) m_library->close();
  if (WindowBase* steps = registry().window(StepsWindow::kName)) steps->closeWindow();
}

void registerTemplateWindows(WindowRegistry& registry) {
  registry.registerFactory(TemplateWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<TemplateWindow>(context, mode);
  });
  registerStepsWindow(registry);
  registerUnitPriceWindow(registry);
}

}  // namespace zentavo::ui
