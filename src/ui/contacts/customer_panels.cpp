/*
 * Three panels of one customer window show and edit a card file: the boxes of the current card,
 * the list of cards, and the search boxes with the condition text. User actions are handed to the
 * window's `file()` through `m_w.run`, and the panels do not call each other. What changed comes
 * back as a `core::CardChanges` set, and each `redraw` updates just the widgets whose flags it
 * finds there. The exception is the short name, which follows the typed name directly in its box
 * before anything is written.
 */
#include "ui/contacts/customer_panels.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

#include "core/contacts/contact_tables.h"
#include "core/forms/field_input.h"
#include "store/error.h"
#include "ui/captions.h"
#include "ui/contacts/customer_window.h"
#include "ui/widgets/box_table.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/field_form.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/korean_input.h"
#include "ui/widgets/option_group.h"

namespace zentavo::ui {

using core::CardChange;
namespace text = caption::card;

CardBoxesPanel::CardBoxesPanel(CustomerWindow& window, FieldForm& form, QWidget* parent)
    : CardPanelBase(window, text::kCardGroup, "cardGroup", parent), m_w(window), m_form(form) {
  const KoreanInput on = KoreanInput::On;
  BoxOptions rename;
  rename.written = [this](const std::string& before) {
    // `before` is held by reference in the inner lambda, so the work must have finished by the
    // time `run` returns.
    m_w.run([&] { m_w.file().nameWritten(before); }, "ctname1");
  };
  // The list shows these fields: it redraws once one is written.
  BoxOptions listed;
  listed.written = [this](const std::string&) { m_w.run([&] { m_w.file().cardWritten(); }); };
  // The three boxes of row 2 stand under one label, given with `cttel1`. `cttel1`, `cttel2` and
  // `ctadress` take `listed` because they are columns of the card list; `ctname1` is a column too
  // but takes `rename`, whose handler also receives the earlier value.
  QGridLayout* grid = layBoxes(
      form, "customer", this,
      {{.field = "ctname1", .caption = text::kName, .label = text::kName, .row = 0, .column = 0,
        .sample = "가나다라마바사아자차", .ime = on, .span = 3, .options = rename},
       {.field = "ctname2", .caption = text::kShortName, .label = text::kShortName, .row = 1, .column = 0, .sample = "가나다라"},
       {.field = "cttel1", .caption = text::kAreaCode, .label = text::kPostalLabel, .row = 2, .column = 0, .sample = "00000",
        .options = listed},
       {.field = "cttel2", .caption = text::kTelephoneNumber, .row = 2, .column = 2, .sample = "000-0000-0000",
        .options = listed},
       {.field = "ctpos", .caption = text::kPostalCode, .row = 2, .column = 3, .sample = "000-000"},
       {.field = "ctcode4", .caption = text::kGroup, .label = text::kGroup, .row = 3, .column = 0, .sample = "MM00000",
        .options = {.readOnly = true}},
       {.field = "ctname3", .caption = text::kHead, .label = text::kHead, .row = 3, .column = 2, .sample = "가나다라마", .ime = on},
       {.field = "ctcode1", .caption = text::kRegistrationNumber, .label = text::kRegistrationNumber, .row = 4, .column = 0,
        .sample = "000000-0000000"},
       {.field = "ctcode2", .caption = text::kBusiness, .label = text::kBusiness, .row = 5, .column = 0, .sample = "가나다라마바", .ime = on},
       {.field = "ctcode3", .caption = text::kTrade, .label = text::kTrade, .row = 5, .column = 2, .sample = "가나다라마바", .ime = on},
       {.field = "ctadress", .caption = text::kAddress, .label = text::kAddress, .row = 6, .column = 0, .ime = on, .span = 4,
        .options = listed},
       {.field = "ctmemo", .caption = text::kRemarks, .label = text::kRemarks, .row = 7, .column = 0, .kind = BoxKind::Memo,
        .ime = on, .span = 4, .grown = {0, 75}, .shrunk = {0, 20}}});
  // While the name is typed the short name shown follows it, as it will be
  // stored: its first 8 characters in the field's bytes.
  if (auto* edit = qobject_cast<QLineEdit*>(form.box("customer", "ctname1")))
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& typed) {
      // `textEdited` comes from the user's typing and not from `setText`, so filling the name box
      // from code leaves the short name alone.
      auto* shortName = qobject_cast<QLineEdit*>(m_form.box("customer", "ctname2"));
      if (!shortName) return;
      // Two limits apply in turn: a name of ten characters is first cut to eight, then fitted to
      // the length the table gives `ctname2`, read from the open table and not fixed here.
      const std::string first = core::firstCharacters(typed.toStdString(), 8);
      const store::DbfTable& t = m_w.card().cards().dbf();
      std::string shown = first;
      try {
        shown = core::fitText(first, t.field(t.requireField("ctname2")).length);
      } catch (const store::Error&) {
        // a character the code page lacks: the write refuses it by name
      }
      shortName->setText(QString::fromStdString(shown));
    });
  // The box is read-only but can still be reached by Tab and by click.
  form.box("customer", "ctcode4")->setFocusPolicy(Qt::StrongFocus);
  QHBoxLayout* buttons =
      buttonRow(window, this,
                {{text::kTelephoneButton, "telephone", [this] { m_w.run([&] { m_w.file().telephone(); }); }, caption::kTelephone},
                 {text::kNewCard, "newCard",
                  [this] {
                    // The search box belongs to another panel, so it is looked up by object name
                    // from the window. Without it an empty string is passed on. The text is copied
                    // before the work starts, so a redraw during it cannot change the argument.
                    auto* name = m_w.findChild<QLineEdit*>(QStringLiteral("searchName"));
                    const std::string typed = name ? name->text().toStdString() : std::string();
                    m_w.run([&] { m_w.file().newOrRegister(typed); });
                  }},
                 {text::kListPrint, "listPrint", {}},
                 {text::kGiveBack, "giveBack", [this] { m_w.run([&] { m_w.file().giveBack(); }); }, text::kGiveBackTip}});
  grid->addLayout(buttons, 8, 0, 1, 5);
  // These lookups rely on the names given to `buttonRow` above: change both together, because
  // `redraw` uses the pointers without a null check.
  m_newButton = findChild<QPushButton*>(QStringLiteral("newCard"));
  m_giveBack = findChild<QPushButton*>(QStringLiteral("giveBack"));
}

void CardBoxesPanel::redraw(core::CardChanges changes) {
  core::CustomerCard& card = m_w.file().card();
  if (changes.has(CardChange::Card)) {
    store::Cursor& c = card.cards();
    // Past the end of the table there is no current record, so the form is given 0 in place of a
    // record number.
    m_form.show("customer", c.eof() ? 0 : c.recno());
    // Giving a card back needs a caller, so the button is hidden when the card carries no caller
    // mark.
    m_giveBack->setVisible(card.callerMark() != core::CallerMark::None);
  }
  // One button serves two purposes, and its caption follows `offersRegister()`; the click handler
  // stays the same, and `newOrRegister` takes both cases.
  if (changes.has(CardChange::NewCaption))
    m_newButton->setText(QString::fromUtf8(m_w.file().offersRegister() ? text::kRegisterCard : text::kNewCard));
}

CardListPanel::CardListPanel(CustomerWindow& window, QWidget* parent)
    : CardPanelBase(window, text::kListGroup, "listGroup", parent), m_w(window) {
  m_grid = listGrid(window, "customer", QStringLiteral("cardList"), QString::fromUtf8(text::kListGroup),
                    {{ColumnKind::Code, "ctcode4", text::kCodeColumn, "MM00000"},
                     {ColumnKind::Code, "ctname1", text::kNameColumn, "가나다라마바사아자차"},
                     {ColumnKind::Code, "cttel1", text::kAreaColumn, "00000"},
                     {ColumnKind::Code, "cttel2", text::kTelephoneColumn, "000-0000-0000"},
                     {ColumnKind::Code, "ctadress", text::kAddress, "가나다라마바사아자차카타파하"}},
                    this);
  // The connection is to the selection model the grid has at this moment. Giving the grid another
  // model later would bring a new selection model, and row changes would no longer arrive here.
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, &window,
          window.guard([this] { m_w.run([&] { m_w.file().rowChanged(); }); }, {"customer"}));
  // A double click does the same as the give-back button of the card panel.
  connect(m_grid, &QAbstractItemView::doubleClicked, &window,
          window.guard([this] { m_w.run([&] { m_w.file().giveBack(); }); }, {"customer"}));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_grid);
}

void CardListPanel::redraw(core::CardChanges changes) {
  if (!changes.has(CardChange::List)) return;
  // A condition that admits no card was found so by one read of the file: the
  // list need not look for rows record by record.
  if (m_w.file().card().admitsNone())
    m_grid->showNone();
  else
    m_grid->refresh();
}

CardSearchPanel::CardSearchPanel(CustomerWindow& window, QWidget* parent)
    : CardPanelBase(window, text::kSearchGroup, "searchGroup", parent), m_w(window) {
  // The order here is tied to `text::kSearchOptions`: one index picks the object name, the
  // accessible name, the grid column and the option of a box.
  static const char* const kBoxNames[] = {"searchName", "searchTelephone", "searchGroup", "searchAddress",
                                          "searchRemarks"};
  auto* grid = new QGridLayout(this);
  QStringList captions;
  for (const char* c : text::kSearchOptions) captions << QString::fromUtf8(c);
  m_options = new OptionGroup(captions, Qt::Horizontal, this);
  m_options->setObjectName(QStringLiteral("searchOption"));
  // Option values count from 1 while the boxes count from 0, so this selects the first box.
  m_options->setValue(1);
  grid->addWidget(m_options, 0, 0, 1, 5);
  // Shared by the Return key in every search box and by the find button. It takes the text of the
  // chosen option's box; texts left in the other boxes play no part.
  auto find = [this] {
    const core::SearchOption o = option();
    const std::string typed = box(o)->text().toStdString();
    m_w.run([&] { m_w.file().find(o, typed); });
  };
  for (int i = 0; i < 5; ++i) {
    auto* b = new QLineEdit(this);
    b->setObjectName(QString::fromUtf8(kBoxNames[i]));
    b->setAccessibleName(QString::fromUtf8(text::kSearchOptions[i]));
    // Korean input is off for the telephone and group boxes, indexes 1 and 2, and on for the other
    // three.
    setKoreanInput(b, i == 2 || i == 1 ? KoreanInput::Off : KoreanInput::On);
    // The filter lets focus choose the option, so Return in a box searches by that box and not by
    // the one chosen earlier.
    b->installEventFilter(this);
    connect(b, &QLineEdit::returnPressed, &window, window.guard(find, {"customer"}));
    grid->addWidget(b, 1, i);
    m_boxes.push_back(b);
  }
  // Works like `find`, but passes the chosen option and its text on with a joiner, for a condition
  // of several parts.
  auto join = [this](core::Joiner joiner) {
    const core::SearchOption o = option();
    const std::string typed = box(o)->text().toStdString();
    m_w.run([&] { m_w.file().join(joiner, o, typed); });
  };
  QHBoxLayout* buttons = buttonRow(window, this,
                                   {{text::kFind, "find", find, text::kFindTip},
                                    {text::kAnd, "and", [join] { join(core::Joiner::And); }},
                                    {text::kOr, "or", [join] { join(core::Joiner::Or); }},
                                    {text::kClear, "cl", [this] { m_w.run([&] { m_w.file().clearCondition(); }); }}});
  grid->addLayout(buttons, 2, 0, 1, 2);
  m_condition = new QLineEdit(this);
  m_condition->setObjectName(QStringLiteral("condition"));
  m_condition->setAccessibleName(QString::fromUtf8(text::kCondition));
  m_condition->setAlignment(Qt::AlignRight);
  setKoreanInput(m_condition, KoreanInput::On);
  connect(m_condition, &QLineEdit::editingFinished, &window, window.guard([this] {
            // `editingFinished` comes on Return and again when the focus leaves, even if nothing
            // was typed. Only text the user changed is applied; `setText` in `redraw` clears the
            // modified flag, so a condition shown from code is not taken for typed input.
            if (!m_condition->isModified()) return;
            // Cleared before the work runs, so that a loss of focus during or after it does not
            // apply the same text twice.
            m_condition->setModified(false);
            const std::string typed = m_condition->text().toStdString();
            m_w.run([&] { m_w.file().editCondition(typed); });
          }, {"customer"}));
  grid->addWidget(m_condition, 2, 2, 1, 3);
}

core::SearchOption CardSearchPanel::option() const {
  // Turns the 1-based option value into the 0-based enum: 3 gives 2, and a value of 0 or below is
  // raised to 1 and gives 0, the first option.
  return static_cast<core::SearchOption>(std::max(1, m_options->value()) - 1);
}

bool CardSearchPanel::eventFilter(QObject* watched, QEvent* event) {
  // Entering a search box chooses its option.
  if (event->type() == QEvent::FocusIn)
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
      if (watched == m_boxes[i]) m_options->setValue(static_cast<int>(i) + 1);
  // The event is passed on, so the box still handles its focus as usual.
  return CardPanelBase::eventFilter(watched, event);
}

// The group box and the condition are filled from the file's state under separate flags, so a
// change to one leaves text being typed in the other untouched.
void CardSearchPanel::redraw(core::CardChanges changes) {
  if (changes.has(CardChange::GroupSearch))
    box(core::SearchOption::Group)->setText(QString::fromStdString(m_w.file().groupSearchText()));
  if (changes.has(CardChange::Condition)) m_condition->setText(QString::fromStdString(m_w.file().card().conditionText()));
}

}  // namespace zentavo::ui
