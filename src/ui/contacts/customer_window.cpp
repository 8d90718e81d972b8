#include "ui/contacts/customer_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/contacts/card_print.h"
#include "core/contacts/contact_tables.h"
#include "core/shell/program_directory.h"
#include "ui/contacts/group_picker_window.h"
#include "ui/contacts/postal_lookup_window.h"
#include "ui/diary/schedule_window.h"
#include "ui/printing/print_jobs.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/box_table.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/field_form.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/korean_input.h"
#include "ui/widgets/option_group.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

const char* const kOptionCaptions[] = {"명칭", "전화", "분류@", "주소@", "메모@"};
const char* const kSearchNames[] = {"searchName", "searchTelephone", "searchGroup", "searchAddress", "searchRemarks"};
const char* const kPrintChoices[] = {"세금계산서", "DM봉투1", "DM봉투2", "DM봉투3", "DM봉투4", "사용자주소"};

}  // namespace

CustomerWindow::CustomerWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context, WindowDef{.name = kName, .caption = QStringLiteral("개별정보"), .positionKind = "", .helpTopic = 105},
                 mode) {}

CustomerWindow::~CustomerWindow() = default;

bool CustomerWindow::opening() {
  m_card = std::make_unique<core::CustomerCard>(workspace(), session(), [this](const std::string& text, const std::string&) {
    return ask(q(text));
  });
  m_card->open();
  m_card->setCallerMark(core::callerMarkOf(mode()).value_or(core::CallerMark::None));
  m_form = std::make_unique<FieldForm>(*this);

  auto* top = new QHBoxLayout;
  top->addWidget(makeCard());
  m_list = listGrid(*this, "customer", QStringLiteral("cardList"), QStringLiteral("거래처 목록"),
                    {{ColumnKind::Code, "ctcode4", "Code", "MM00000"},
                     {ColumnKind::Code, "ctname1", "거래처명", "가나다라마바사아자차"},
                     {ColumnKind::Code, "cttel1", "DDD", "00000"},
                     {ColumnKind::Code, "cttel2", "Tel", "000-0000-0000"},
                     {ColumnKind::Code, "ctadress", "주소", "가나다라마바사아자차카타파하"}},
                    this);
  m_list->installEventFilter(this);
  connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, guard([this] {
            m_card->rowChanged();
            showCard();
          }, {"customer"}));
  connect(m_list, &QAbstractItemView::doubleClicked, this, guard([this] { giveBack(); }, {"customer"}));
  top->addWidget(m_list, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(makeSearch());
  layout->addWidget(makePrint());
  showCard();
  setFirstFocus(m_list);
  // The card keeps no position record: it opens at the same place every time.
  QTimer::singleShot(0, this, [this] {
    if (frame()) frame()->move(240, 50);
  });
  return true;
}

void CustomerWindow::closing() {
  m_form->commitFocused();
  if (session().tpara[3] == core::Slot(std::string("customer"))) session().tpara[3] = false;
}

QWidget* CustomerWindow::makeCard() {
  auto* group = new QGroupBox(QStringLiteral("개별정보"), this);
  group->setObjectName(QStringLiteral("cardGroup"));
  const KoreanInput on = KoreanInput::On;
  BoxOptions rename;
  rename.written = [this](const std::string& before) {
    guarded([&] {
      m_card->nameWritten(before);
      m_form->show("customer", m_card->cards().recno());
      m_list->redraw();
    }, {"customer", "ctname1"});
  };
  QGridLayout* grid = layBoxes(
      *m_form, "customer", group,
      {{.field = "ctname1", .caption = "명칭", .label = "명칭", .row = 0, .column = 0, .sample = "가나다라마바사아자차", .ime = on,
        .span = 3, .options = rename},
       {.field = "ctname2", .caption = "약칭", .label = "약칭", .row = 1, .column = 0, .sample = "가나다라"},
       {.field = "cttel1", .caption = "지역번호", .label = "우편", .row = 2, .column = 0, .sample = "00000"},
       {.field = "cttel2", .caption = "전화번호", .row = 2, .column = 2, .sample = "000-0000-0000"},
       {.field = "ctpos", .caption = "우편번호", .row = 2, .column = 3, .sample = "000-000"},
       {.field = "ctcode4", .caption = "분류", .label = "분류", .row = 3, .column = 0, .sample = "MM00000",
        .options = {.readOnly = true}},
       {.field = "ctname3", .caption = "대표", .label = "대표", .row = 3, .column = 2, .sample = "가나다라마", .ime = on},
       {.field = "ctcode1", .caption = "사업/주민번호", .label = "사업/주민번호", .row = 4, .column = 0, .sample = "000000-0000000"},
       {.field = "ctcode2", .caption = "업태", .label = "업태", .row = 5, .column = 0, .sample = "가나다라마바", .ime = on},
       {.field = "ctcode3", .caption = "업종", .label = "업종", .row = 5, .column = 2, .sample = "가나다라마바", .ime = on},
       {.field = "ctadress", .caption = "주소", .label = "주소", .row = 6, .column = 0, .ime = on, .span = 4},
       {.field = "ctmemo", .caption = "비고", .label = "비고", .row = 7, .column = 0, .kind = BoxKind::Memo, .ime = on,
        .span = 4, .grown = {0, 75}, .shrunk = {0, 20}}});
  QWidget* name = m_form->box("customer", "ctname1");
  // While the name is typed the short name shown follows it.
  if (auto* edit = qobject_cast<QLineEdit*>(name))
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
      if (auto* s = qobject_cast<QLineEdit*>(m_form->box("customer", "ctname2")))
        s->setText(q(core::firstCharacters(text.toStdString(), 8)));
    });
  for (const char* f : {"ctname1", "cttel1", "ctpos", "ctcode4"}) m_form->box("customer", f)->installEventFilter(this);
  m_form->box("customer", "ctcode4")->setFocusPolicy(Qt::StrongFocus);

  m_newButton = nullptr;
  QHBoxLayout* buttons = buttonRow(*this, group,
                                   {{"☎", "telephone", [this] { telephone(); }, "전화"},
                                    {"신규등록", "newCard", [this] { newOrRegister(); }},
                                    {"List인쇄", "listPrint", {}},
                                    {"<<", "giveBack", [this] { giveBack(); }}});
  grid->addLayout(buttons, 8, 0, 1, 5);
  m_newButton = group->findChild<QPushButton*>(QStringLiteral("newCard"));
  if (QPushButton* back = group->findChild<QPushButton*>(QStringLiteral("giveBack")))
    back->setVisible(m_card->callerMark() != core::CallerMark::None);
  return group;
}

QWidget* CustomerWindow::makeSearch() {
  auto* group = new QGroupBox(QStringLiteral("찾기"), this);
  group->setObjectName(QStringLiteral("searchGroup"));
  auto* grid = new QGridLayout(group);
  QStringList captions;
  for (const char* c : kOptionCaptions) captions << QString::fromUtf8(c);
  m_options = new OptionGroup(captions, Qt::Horizontal, group);
  m_options->setObjectName(QStringLiteral("searchOption"));
  m_options->setValue(1);
  grid->addWidget(m_options, 0, 0, 1, 5);
  for (int i = 0; i < 5; ++i) {
    auto* box = new QLineEdit(group);
    box->setObjectName(QString::fromUtf8(kSearchNames[i]));
    box->setAccessibleName(QString::fromUtf8(kOptionCaptions[i]));
    setKoreanInput(box, i == 2 || i == 1 ? KoreanInput::Off : KoreanInput::On);
    box->installEventFilter(this);
    connect(box, &QLineEdit::returnPressed, this, guard([this] { find(); }, {"customer"}));
    grid->addWidget(box, 1, i);
    m_searchBoxes.push_back(box);
  }
  QHBoxLayout* buttons = buttonRow(*this, group,
                                   {{"...", "find", [this] { find(); }},
                                    {"And", "and", [this] { join(core::Joiner::And); }},
                                    {"Or", "or", [this] { join(core::Joiner::Or); }},
                                    {"Cl", "cl", [this] {
                                       m_card->clearCondition();
                                       conditionChanged();
                                     }}});
  grid->addLayout(buttons, 2, 0, 1, 2);
  m_condition = new QLineEdit(group);
  m_condition->setObjectName(QStringLiteral("condition"));
  m_condition->setAccessibleName(QStringLiteral("조건"));
  m_condition->setAlignment(Qt::AlignRight);
  setKoreanInput(m_condition, KoreanInput::On);
  connect(m_condition, &QLineEdit::editingFinished, this, guard([this] {
            if (!m_condition->isModified()) return;
            m_condition->setModified(false);
            m_card->editCondition(m_condition->text().toStdString());  // a text that does not read changes nothing
            conditionChanged();
          }, {"customer"}));
  grid->addWidget(m_condition, 2, 2, 1, 3);
  return group;
}

QWidget* CustomerWindow::makePrint() {
  auto* group = new QGroupBox(QStringLiteral("인쇄"), this);
  group->setObjectName(QStringLiteral("printGroup"));
  auto* grid = new QGridLayout(group);
  m_printChoice = new QComboBox(group);
  m_printChoice->setObjectName(QStringLiteral("printChoice"));
  m_printChoice->setAccessibleName(QStringLiteral("인쇄 양식"));
  for (const char* c : kPrintChoices) m_printChoice->addItem(QString::fromUtf8(c));
  grid->addWidget(m_printChoice, 0, 0);
  m_freeText1 = new QLineEdit(group);
  m_freeText1->setObjectName(QStringLiteral("freeText1"));
  m_freeText2 = new QLineEdit(group);
  m_freeText2->setObjectName(QStringLiteral("freeText2"));
  grid->addWidget(m_freeText1, 0, 1, 1, 4);
  grid->addWidget(m_freeText2, 0, 5, 1, 4);
  for (int i = 0; i < 16; ++i) {
    core::LabelStart start{i < 8 ? 'a' : 'b', i % 8 + 1};
    auto* b = new QPushButton(q(core::labelStartText(start)).toUpper(), group);
    b->setObjectName(QStringLiteral("start_") + q(core::labelStartText(start)));
    connect(b, &QPushButton::clicked, this, guard([this, start, b] {
              m_card->selectStart(start);
              for (QPushButton* other : m_starts) {
                QFont f = other->font();
                f.setBold(other == b);
                other->setFont(f);
                other->setStyleSheet(other == b ? QStringLiteral("color: white; background: #336") : QString());
              }
            }));
    grid->addWidget(b, 1 + i / 8, i % 8);
    m_starts.push_back(b);
  }
  m_starts[0]->click();
  QHBoxLayout* buttons = buttonRow(*this, group, {{"인쇄", "print", [this] { print(); }}});
  grid->addLayout(buttons, 0, 9);
  return group;
}

void CustomerWindow::showCard() {
  store::Cursor& c = m_card->cards();
  m_form->show("customer", c.eof() ? 0 : c.recno());
}

bool CustomerWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (watched == m_form->box("customer", "ctcode4") && !m_registering) {
      QTimer::singleShot(0, this, guard([this] { registerCard(); }, {"customer", "ctcode4"}));
    } else if ((watched == m_form->box("customer", "cttel1") || watched == m_form->box("customer", "ctpos")) &&
               m_card->opensPostalLookup()) {
      QTimer::singleShot(0, this, guard([this] { openPostalLookup(); }, {"customer"}));
    }
    // Entering the name box puts the cursor after the name.
    if (auto* name = qobject_cast<QLineEdit*>(m_form->box("customer", "ctname1")); name && watched == name)
      QTimer::singleShot(0, name, [name] { name->end(false); });
    for (std::size_t i = 0; i < m_searchBoxes.size(); ++i)
      if (watched == m_searchBoxes[i]) m_options->setValue(static_cast<int>(i) + 1);
  } else if (event->type() == QEvent::MouseButtonDblClick &&
             (watched == m_form->box("customer", "cttel1") || watched == m_form->box("customer", "ctpos"))) {
    QTimer::singleShot(0, this, guard([this] { openPostalLookup(); }, {"customer"}));
  } else if (event->type() == QEvent::KeyPress && watched == m_list) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      guarded([this] { giveBack(); }, {"customer"});
      return true;
    }
  }
  return WindowBase::eventFilter(watched, event);
}

void CustomerWindow::openPostalLookup() {
  if (m_card->cards().eof()) return;
  m_form->commitFocused();
  m_card->preparePostalLookup();
  registry().show(PostalLookupWindow::kName);
}

void CustomerWindow::addressChosen() {
  showCard();
  m_list->redraw();
  if (auto* a = qobject_cast<QLineEdit*>(m_form->box("customer", "ctadress"))) {
    a->setFocus();
    a->end(false);
  }
}

void CustomerWindow::registerCard() {
  if (m_registering) return;  // the picker is open for this card
  m_form->commitFocused();
  switch (m_card->enterCode()) {
    case core::CardRegistration::BlankName:
      refuse(QString::fromUtf8(core::kBlankNameMessage));
      return;
    case core::CardRegistration::Registered:
    case core::CardRegistration::Cancelled:
      return;
    case core::CardRegistration::PickGroup:
      break;
  }
  if (m_newButton) m_newButton->setText(QStringLiteral("신규등록"));
  m_list->refresh();
  m_registering = true;
  registry().show(GroupPickerWindow::kName, "customer");
}

void CustomerWindow::groupGiven() {
  m_registering = false;
  showCard();
  m_list->refresh();
  if (QWidget* area = m_form->box("customer", "cttel1")) area->setFocus();
}

void CustomerWindow::groupSearched() {
  std::string code = m_card->groupPicked();
  searchBox(core::SearchOption::Group)->setText(q(code));
  conditionChanged();
}

void CustomerWindow::newOrRegister() {
  if (m_card->newCardPending()) {
    // The focus goes to the code box, which registers the card.
    m_form->box("customer", "ctcode4")->setFocus();
    registerCard();
    return;
  }
  m_card->newCard(searchBox(core::SearchOption::Name)->text().toStdString());
  if (m_newButton) m_newButton->setText(QStringLiteral("등록"));
  m_condition->clear();
  m_list->refresh();
  showCard();
  m_form->box("customer", "ctname1")->setFocus();
}

void CustomerWindow::telephone() {
  if (!m_card->hasCode()) {
    m_form->box("customer", "ctcode4")->setFocus();
    registerCard();
    return;
  }
  m_card->rowChanged();
  if (registry().hasFactory(core::window::ltmw)) registry().show(core::window::ltmw);
}

core::SearchOption CustomerWindow::option() const {
  return static_cast<core::SearchOption>(std::max(1, m_options->value()) - 1);
}

QLineEdit* CustomerWindow::searchBox(core::SearchOption o) const { return m_searchBoxes[static_cast<std::size_t>(o)]; }

void CustomerWindow::find() {
  core::SearchOption o = option();
  core::FindOutcome outcome = m_card->find(o, searchBox(o)->text().toStdString());
  if (outcome == core::FindOutcome::OpenGroupPicker) {
    registry().show(GroupPickerWindow::kName, "찾기");
    return;
  }
  conditionChanged();
}

void CustomerWindow::join(core::Joiner joiner) {
  core::SearchOption o = option();
  if (!m_card->join(joiner, o, searchBox(o)->text().toStdString())) {
    if (o == core::SearchOption::Group) registry().show(GroupPickerWindow::kName, "찾기");
    return;
  }
  conditionChanged();
}

void CustomerWindow::conditionChanged() {
  m_condition->setText(q(m_card->conditionText()));
  // A condition that admits no card was found so by one read of the file: the
  // list need not look for rows record by record.
  if (m_card->admitsNone())
    m_list->showNone();
  else
    m_list->refresh();
  showCard();
  m_list->setFocus();
}

void CustomerWindow::giveBack() {
  core::ReturnAction action = m_card->returnChoice();
  if (action.mark == core::CallerMark::None) return;  // that caller hides "<<"
  if (action.mark == core::CallerMark::Schedule)
    if (auto* s = registry().windowAs<ScheduleWindow>(core::window::oscd)) s->redrawContactAndAgreements();
  closeWindow();
}

void CustomerWindow::print() {
  std::optional<core::CardLayout> layout = core::cardLayoutOf(m_printChoice->currentText().toStdString());
  if (!layout) return;
  core::PrintJob job = core::cardPrintJob(workspace(), session(), *layout, m_freeText1->text().toStdString(),
                                          m_freeText2->text().toStdString(), m_card->start());
  m_list->refresh();
  PrintJobs::instance().run(this, session(), std::move(job));
}

void registerCustomerWindow(WindowRegistry& registry) {
  registry.registerFactory(CustomerWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<CustomerWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
