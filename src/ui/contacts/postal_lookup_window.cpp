#include "ui/contacts/postal_lookup_window.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "ui/captions.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/korean_input.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

const char* const kListNames[] = {"province", "district", "town"};

}  // namespace

PostalLookupWindow::PostalLookupWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context, WindowDef{.name = kName, .caption = {}, .positionKind = "", .alwaysOnTop = true, .centred = true,
                                      .closesOnEscape = true, .titleBar = false},
                 mode) {}

PostalLookupWindow::~PostalLookupWindow() = default;

bool PostalLookupWindow::opening() {
  m_lookup = std::make_unique<core::PostalLookup>(workspace(), session(), [this](const std::string& text, const std::string&) {
    return ask(q(text));
  });
  auto* grid = new QGridLayout(this);
  for (int i = 0; i < 3; ++i) {
    auto* list = new QComboBox(this);
    list->setObjectName(QString::fromUtf8(kListNames[i]));
    list->setAccessibleName(QString::fromUtf8(caption::postal::kLists[i]));
    list->installEventFilter(this);
    connect(list, &QComboBox::textActivated, this, guard([this, i](const QString& name) { picked(i, name); }, {"posddds"}));
    grid->addWidget(list, 0, i);
    m_lists[i] = list;
  }
  auto box = [&](const char* name, const char* label, int column) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setAccessibleName(QString::fromUtf8(label));
    auto* l = new QLabel(QString::fromUtf8(label), this);
    l->setBuddy(edit);
    grid->addWidget(l, 1, column * 2);
    grid->addWidget(edit, 1, column * 2 + 1);
    edit->installEventFilter(this);
    return edit;
  };
  m_postal = box("posnum", caption::postal::kPostalCode, 0);
  m_area = box("ddd", caption::postal::kAreaCode, 1);
  for (auto [edit, which] : {std::pair{m_postal, core::CodeBox::PostalCode}, {m_area, core::CodeBox::AreaCode}}) {
    connect(edit, &QLineEdit::textEdited, this, guard([this, which](const QString& t) { m_lookup->codeTyped(which, t.toStdString()); }));
    connect(edit, &QLineEdit::editingFinished, this, guard([this, which] {
              m_lookup->leaveCode(which);
              m_quick->redraw();
            }, {which == core::CodeBox::PostalCode ? "posddds" : "posddds", "posnum"}));
  }
  m_search = new QLineEdit(this);
  m_search->setObjectName(QStringLiteral("quickSearch"));
  m_search->setAccessibleName(QString::fromUtf8(caption::postal::kQuickSearch));
  setKoreanInput(m_search, KoreanInput::On);
  auto* searchLabel = new QLabel(QString::fromUtf8(caption::postal::kQuickSearch), this);
  searchLabel->setBuddy(m_search);
  grid->addWidget(searchLabel, 2, 0);
  grid->addWidget(m_search, 2, 1, 1, 3);
  connect(m_search, &QLineEdit::textEdited, this, [this] { m_lookup->quickSearchTyped(); });
  connect(m_search, &QLineEdit::editingFinished, this, guard([this] {
            if (!m_search->isModified()) return;
            m_search->setModified(false);
            bool shown = m_lookup->quickSearch(m_search->text().toStdString());
            m_quick->refresh();
            showCodes();
            (shown ? static_cast<QWidget*>(m_quick) : towns())->setFocus();
          }, {"adposddd"}));

  m_lookup->open();
  m_quick = listGrid(*this, "adposddd", QStringLiteral("quickList"), QString::fromUtf8(caption::postal::kQuickList),
                     {{ColumnKind::Code, "adress", "", "가나다라마바사아자차카타파하가나다라마바사"}}, this);
  m_quick->installEventFilter(this);
  connect(m_quick->selectionModel(), &QItemSelectionModel::currentRowChanged, this, guard([this] {
            m_lookup->quickRowChanged();
            showCodes();
          }, {"adposddd"}));
  connect(m_quick, &QAbstractItemView::doubleClicked, this, guard([this] { confirm(); }, {"customer"}));
  grid->addWidget(m_quick, 3, 0, 1, 4);
  QHBoxLayout* buttons = buttonRow(*this, this,
                                   {{caption::postal::kCopy, "copy", [this] {
                                       m_lookup->copyRow();
                                       m_quick->refresh();
                                       m_quick->setFocus();
                                     }},
                                    {caption::kDelete, "delete", [this] {
                                       if (m_lookup->deleteRow()) m_quick->refresh();
                                       m_quick->setFocus();
                                     }},
                                    {caption::postal::kAddToQuick, "addToQuick", [this] {
                                       m_lookup->addToQuickList();
                                       m_quick->refresh();
                                       m_quick->setFocus();
                                     }},
                                    {caption::postal::kOk, "ok", [this] { confirm(); }},
                                    {caption::postal::kCancel, "cancel", [this] { closeWindow(); }}});
  grid->addLayout(buttons, 4, 0, 1, 4);
  fillLists();
  m_search->setText(q(m_lookup->quickSearchText()));
  showCodes();
  setFirstFocus(m_quick);
  return true;
}

void PostalLookupWindow::fillLists() {
  m_filling = true;
  const std::vector<core::PostalPlace>* places[] = {&m_lookup->provinces(), &m_lookup->districts(), &m_lookup->towns()};
  int chosen[] = {m_lookup->provinceIndex(), m_lookup->districtIndex(), m_lookup->townIndex()};
  for (int i = 0; i < 3; ++i) {
    m_lists[i]->clear();
    for (const core::PostalPlace& p : *places[i]) m_lists[i]->addItem(q(p.name));
    m_lists[i]->setCurrentIndex(chosen[i]);
  }
  m_filling = false;
}

void PostalLookupWindow::showCodes() {
  m_postal->setText(q(m_lookup->postalCode()));
  m_area->setText(q(m_lookup->areaCode()));
  // The code boxes take the ground of the source they show.
  bool lists = m_lookup->source() == core::PostalSource::Lists || m_lookup->source() == core::PostalSource::ListsCorrected;
  QString ground = lists ? QStringLiteral("background: #ffffe0") : QStringLiteral("background: #e0f0ff");
  m_postal->setStyleSheet(ground);
  m_area->setStyleSheet(ground);
  if (QPushButton* b = findChild<QPushButton*>(QStringLiteral("addToQuick"))) b->setToolTip(q(m_lookup->addTip()));
  if (QPushButton* b = findChild<QPushButton*>(QStringLiteral("copy"))) b->setToolTip(q(m_lookup->copyTip()));
  if (QPushButton* b = findChild<QPushButton*>(QStringLiteral("delete"))) b->setToolTip(q(m_lookup->deleteTip()));
}

void PostalLookupWindow::picked(int level, const QString& name) {
  if (m_filling) return;
  std::string n = name.toStdString();
  if (level == 0) m_lookup->pickProvince(n);
  else if (level == 1) m_lookup->pickDistrict(n);
  else m_lookup->pickTown(n);
  m_lookup->listsFocused();
  fillLists();
  showCodes();
}

bool PostalLookupWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    for (QComboBox* list : m_lists)
      if (watched == list)
        guarded([this] {
          m_lookup->listsFocused();
          showCodes();
        }, {"posddds"});
    if (watched == m_quick)
      guarded([this] {
        m_lookup->quickListFocused();
        showCodes();
      }, {"adposddd"});
  } else if (event->type() == QEvent::KeyPress && watched == m_quick) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      guarded([this] { confirm(); }, {"customer"});
      return true;
    }
  }
  return WindowBase::eventFilter(watched, event);
}

void PostalLookupWindow::confirm() {
  m_lookup->confirm();
  std::function<void()> confirmed = std::move(m_confirmed);
  closeWindow();
  if (confirmed) confirmed();
}

void openPostalLookup(WindowBase& caller, std::function<void()> confirmed) {
  if (auto* lookup = qobject_cast<PostalLookupWindow*>(caller.registry().show(PostalLookupWindow::kName)))
    lookup->handBackTo(std::move(confirmed));
}

void registerPostalLookupWindow(WindowRegistry& registry) {
  registry.registerFactory(PostalLookupWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<PostalLookupWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
