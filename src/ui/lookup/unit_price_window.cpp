#include "ui/lookup/unit_price_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/shell/window_registry.h"
#include "ui/templates/steps_window.h"
#include "ui/templates/template_prompts.h"
#include "ui/templates/template_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/korean_input.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

namespace {
constexpr const char* kCaption = "찾아보기(프로젝트 유형,일정,자원 명)";
}

UnitPriceWindow::UnitPriceWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context,
                 WindowDef{.name = kName, .caption = QString::fromUtf8(kCaption), .positionKind = "", .alwaysOnTop = true,
                           .centred = true, .closesOnEscape = true},
                 mode) {}

UnitPriceWindow::~UnitPriceWindow() = default;

bool UnitPriceWindow::opening() {
  m_lookup = std::make_unique<core::UnitPriceLookup>(workspace(), session(), windowPrompts(*this));
  m_lookup->open();

  m_category = new QComboBox(this);
  m_category->setObjectName(QStringLiteral("category"));
  m_category->setAccessibleName(QStringLiteral("분류"));
  for (const std::string& c : m_lookup->categories()) m_category->addItem(QString::fromStdString(c));
  m_search = new QLineEdit(this);
  m_search->setObjectName(QStringLiteral("search"));
  m_search->setAccessibleName(QStringLiteral("찾기"));
  setKoreanInput(m_search, KoreanInput::On);
  m_grid = listGrid(*this, "stpu", QStringLiteral("entries"), QString::fromUtf8(kCaption),
                    {{ColumnKind::Text, "sort", "분류", "processpro"},
                     {ColumnKind::Text, "item", "항목명", "항목명항목명"},
                     {ColumnKind::Text, "uqtty", "단위량", "0000000.000"},
                     {ColumnKind::Text, "uprice", "단가", "000000000.00"}},
                    this);
  m_grid->installEventFilter(this);
  connect(m_grid, &QAbstractItemView::doubleClicked, this, guard([this](const QModelIndex& index) {
            if (index.column() <= 1) pick();
          }));
  connect(m_category, qOverload<int>(&QComboBox::activated), this, guard([this](int index) {
            m_lookup->setSearch(m_search->text().toStdString());
            m_lookup->setCategory(index + 1);
            m_grid->refresh();
            m_grid->setFocus();
          }));
  connect(m_search, &QLineEdit::returnPressed, this, guard([this] { showList(); }));

  auto* top = new QHBoxLayout;
  top->addWidget(m_category);
  top->addWidget(m_search, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_grid, 1);
  layout->addLayout(buttonRow(*this, this,
                              {{"<<", "pick", [this] { pick(); }},
                               {"추가", "add",
                                [this] {
                                  m_lookup->add();
                                  m_grid->refresh();
                                  m_grid->setFocus();
                                }},
                               {"삭제", "delete", [this] {
                                  if (m_lookup->remove()) m_grid->refresh();
                                  m_grid->setFocus();
                                }}}));
  resize(420, 360);
  setFirstFocus(m_grid);
  return true;
}

void UnitPriceWindow::prepare(const std::string& mode, int category, const std::string& search) {
  m_target = {};
  m_caller = nullptr;
  guarded([&] {
    m_lookup->setMode(mode);
    m_search->setText(QString::fromStdString(search));
    m_category->setCurrentIndex(std::min(category, m_category->count()) - 1);
    m_lookup->setSearch(search);
    m_lookup->setCategory(category);
    m_grid->refresh();
    m_grid->setFocus();
  });
}

void UnitPriceWindow::showList() {
  m_lookup->setSearch(m_search->text().toStdString());
  m_lookup->show();
  m_grid->refresh();
  m_grid->setFocus();
}

void UnitPriceWindow::pick() {
  QPointer<WindowBase> caller;
  guarded([&] {
    WindowRegistry& windows = registry();
    auto* templates = windows.windowAs<TemplateWindow>(TemplateWindow::kName);
    auto* steps = windows.windowAs<StepsWindow>(StepsWindow::kName);
    core::PickCallers callers{[templates]() -> core::NamePickTarget* { return templates ? &templates->library() : nullptr; },
                              [steps]() -> core::PickTarget* { return steps ? &steps->steps() : nullptr; },
                              [this]() -> core::PickTarget* { return m_target ? m_target() : nullptr; }};
    m_lookup->pick(callers);
    if (templates && m_lookup->mode() == "oapt") {
      templates->redraw();
      caller = templates;
    }
    if (steps && m_lookup->mode().rfind("otpe", 0) == 0) {
      steps->redrawAll();
      caller = steps;
    }
    // A handed target's document draws its own views; its window gets the work back.
    if (m_target && m_target()) caller = m_caller;
  });
  closeWindow();
  // The caller's work goes on where the pick went.
  if (caller) caller->bringForward();
}

bool UnitPriceWindow::eventFilter(QObject* watched, QEvent* event) {
  // Keys that an open cell editor passes on reach the grid too: only the
  // grid's own keys count.
  if (watched == m_grid && event->type() == QEvent::KeyPress && m_grid->hasFocus()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_grid->currentIndex().column() <= 1) {
      pick();
      return true;
    }
  }
  return WindowBase::eventFilter(watched, event);
}

void openUnitPriceLookup(WindowBase& caller, const std::string& mode, int category, const std::string& search) {
  auto* lookup = qobject_cast<UnitPriceWindow*>(caller.registry().show(UnitPriceWindow::kName, mode));
  if (!lookup) return;
  if (lookup->frame() && caller.frame()) lookup->frame()->move(caller.frame()->pos() + QPoint(400, 100));
  lookup->prepare(mode, category, search);
}

void openUnitPriceLookup(WindowBase& caller, const std::string& mode, int category, const std::string& search,
                         core::PickTargetSource target) {
  openUnitPriceLookup(caller, mode, category, search);
  if (auto* lookup = qobject_cast<UnitPriceWindow*>(caller.registry().window(UnitPriceWindow::kName)))
    lookup->setPickTarget(std::move(target), &caller);
}

void registerUnitPriceWindow(WindowRegistry& registry) {
  registry.registerFactory(UnitPriceWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<UnitPriceWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
