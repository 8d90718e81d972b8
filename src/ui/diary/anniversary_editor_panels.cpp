/*
 * Builds the three panels of the anniversary editor and turns what the user does in them into
 * operations on the window's editor. In the search panel one option group tells which box a search
 * goes by, and the boxes keep that group in step with the focus. Operations go through the
 * window's run() or apply(), and their change sets come back to redraw() of each panel, which
 * picks out the changes that concern it. Option groups count from 1 and the core enums from 0, so
 * values are shifted by one wherever they cross between the two.
 */
#include "ui/diary/anniversary_editor_panels.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QVBoxLayout>

#include "core/diary/anniversary_kind.h"
#include "ui/captions.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/korean_input.h"
#include "ui/widgets/option_group.h"

namespace zentavo::ui {

using core::AnniversaryChange;
using core::AnniversarySearch;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

// Makes a horizontal option group with its first option marked, so a reader finds a valid choice
// before the user has touched it.
OptionGroup* group(QWidget* parent, const char* objectName, const char* accessible, QStringList captions) {
  auto* g = new OptionGroup(captions, Qt::Horizontal, parent);
  g->setObjectName(QString::fromUtf8(objectName));
  g->setAccessibleName(q(accessible));
  g->setValue(1);
  return g;
}

// Lunar rows on light yellow, leap months in blue; the year in italics when
// the row repeats, the month too when it repeats monthly.
StyleFunction anniversaryStyle(bool year, bool month) {
  // The flags are captured by value because the grid calls the function long after this call has
  // returned. Each column passes the flag for its own field.
  return [year, month](const GridRow& row) {
    const core::AnniversaryKind kind = core::anniversaryKind(row.text("id1"), row.text("id2"));
    CellStyle s;
    s.background = kind.lunar() ? QColor(255, 255, 196) : QColor(Qt::white);
    s.foreground = kind.calendar == core::CalendarKind::LeapMonth ? QColor(0, 0, 255) : QColor(Qt::black);
    // With "id2" at 0 nothing is in italics, at 1 only a cell made with the year flag, at 2 a cell
    // made with the month flag too.
    s.italic = (year && row.number("id2") > 0) || (month && row.number("id2") > 1);
    return s;
  };
}

}  // namespace

AnniversarySearchPanel::AnniversarySearchPanel(AnniversaryEditorWindow& window, QWidget* parent)
    : AnniversaryPanel(window, caption::kEditorSearch, "searchGroup", parent), m_w(window) {
  // Made before the boxes, because their event filter sets this group as soon as one of them gets
  // the focus.
  m_choice = group(this, "searchChoice", caption::kEditorSearch,
                   {q(caption::kCode), q(caption::kName), q(caption::kKindChoice), q(caption::kYear),
                    q(caption::kMonth), q(caption::kDay), q(caption::kRepeatChoice), q(caption::kAnniversaryName)});
  // The number is the box's option in m_choice, counted from 1. Options 3 and 7 are missing among
  // the boxes because the kind and the repetition are option groups of their own.
  m_code = box("code", caption::kCode, 1, false);
  m_name = box("name", caption::kName, 2, true);
  m_kind = group(this, "searchKind", caption::kKindChoice,
                 {q(caption::kSolarShort), q(caption::kLunarShort), q(caption::kLeapShort)});
  m_year = box("year", caption::kYear, 4, false);
  m_month = box("month", caption::kMonth, 5, false);
  m_day = box("day", caption::kDay, 6, false);
  m_repetition = group(this, "searchRepetition", caption::kRepeatChoice,
                       {q(caption::kYearly), q(caption::kMonthly), q(caption::kOneOff)});
  m_item = box("item", caption::kAnniversaryName, 8, true);
  m_year->setMaxLength(4), m_month->setMaxLength(2), m_day->setMaxLength(2), m_code->setMaxLength(7);
  // Boxes as wide as what they take; the name boxes take the rest.
  const QFontMetrics fm(font());
  // The samples for year, month and day are one digit longer than the longest input, for example
  // "00000" for four digits. The 16 pixels come on top of the text width.
  for (auto [b, sample] : {std::pair{m_code, "MMMMMMM"}, {m_year, "00000"}, {m_month, "000"}, {m_day, "000"}})
    b->setFixedWidth(fm.horizontalAdvance(QString::fromUtf8(sample)) + 16);
  // These two groups have no event filter to mark their option, so a click in them does it: 3 for
  // the kind, 7 for the repetition, as listed in m_choice.
  for (OptionGroup* g : {m_kind, m_repetition}) {
    const int choice = g == m_kind ? 3 : 7;
    connect(g, &OptionGroup::activated, this, [this, choice] { m_choice->setValue(choice); });
  }
  m_filter = new QLineEdit(this);
  m_filter->setObjectName(QStringLiteral("filter"));
  m_filter->setAccessibleName(q(caption::kFilterBox));
  connect(m_filter, &QLineEdit::editingFinished, &m_w, m_w.guard([this] {
    // editingFinished also comes when the box merely loses the focus. Without this test, passing
    // through the box would read an unchanged filter back.
    if (!m_filter->isModified()) return;
    // Cleared before the text is read, so that Return followed by the loss of the focus handles
    // the same edit once.
    m_filter->setModified(false);
    // Filter is added to whatever the editor reports, so redraw() always puts the editor's own
    // filter text back in place of the typed one.
    m_w.apply(m_w.editor().readFilterBack(m_filter->text().toStdString()) | AnniversaryChange::Filter);
  }));

  auto* boxes = new QGridLayout;
  // Listed in the order of m_choice, so a cell's column is its option less one: the name is option
  // 2 and stands in column 1.
  const std::pair<QWidget*, const char*> cells[] = {{m_code, caption::kCode},       {m_name, caption::kName},
                                                    {m_kind, caption::kKindChoice}, {m_year, caption::kYear},
                                                    {m_month, caption::kMonth},     {m_day, caption::kDay},
                                                    {m_repetition, caption::kRepeatChoice},
                                                    {m_item, caption::kAnniversaryName}};
  int column = 0;
  for (auto [w, text] : cells) {
    auto* label = new QLabel(q(text), this);
    label->setBuddy(w);
    boxes->addWidget(label, 0, column);
    boxes->addWidget(w, 1, column++);
  }
  // Columns 1 and 7 hold the name and the anniversary's name, the two boxes that were given no
  // fixed width above.
  boxes->setColumnStretch(1, 1);
  boxes->setColumnStretch(7, 1);
  // Shared by the "and" and "or" buttons. The boxes are read when the button is pressed, not when
  // the lambda is made.
  const auto join = [this](core::Joiner j) {
    m_w.run([this, j] { return m_w.editor().addTerm(j, choice(), values()); });
  };
  QHBoxLayout* buttons =
      buttonRow(m_w, this,
                {{caption::kFind, "find", [this] { m_w.run([this] { return m_w.editor().find(choice(), values()); }); }},
                 {caption::kAndButton, "and", [join] { join(core::Joiner::And); }},
                 {caption::kOrButton, "or", [join] { join(core::Joiner::Or); }},
                 {caption::kClearButton, "cl", [this] {
                    // clearFilter() gives only the changes. They are wrapped in a result with
                    // FocusList so that run() also moves the focus to the list.
                    m_w.run([this] { return core::EditorResult{m_w.editor().clearFilter(), core::EditorRequest::FocusList}; });
                  }}});
  buttons->addWidget(m_filter, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_choice);
  layout->addLayout(boxes);
  layout->addLayout(buttons);
}

// Makes one search box and ties it to its option: the number is kept as a property, from which
// eventFilter() marks the option when the box gets the focus.
QLineEdit* AnniversarySearchPanel::box(const char* objectName, const char* text, int option, bool korean) {
  auto* b = new QLineEdit(this);
  b->setObjectName(QString::fromUtf8(objectName));
  b->setAccessibleName(q(text));
  b->setProperty("searchChoice", option);
  setKoreanInput(b, korean ? KoreanInput::On : KoreanInput::Off);
  b->installEventFilter(this);
  // Return searches by the box it was pressed in, since that box marked its option on getting the
  // focus. Unlike the find button it needs no choice made beforehand.
  connect(b, &QLineEdit::returnPressed, &m_w, m_w.guard([this] {
    m_w.run([this] { return m_w.editor().find(choice(), values()); });
  }));
  return b;
}

// Sees the events of each box before the box does. The focus event only marks the option and goes
// on to the box; a double click in the code box is used up here.
bool AnniversarySearchPanel::eventFilter(QObject* watched, QEvent* event) {
  auto* b = qobject_cast<QLineEdit*>(watched);
  if (b && event->type() == QEvent::FocusIn) m_choice->setValue(b->property("searchChoice").toInt());
  if (b == m_code && event->type() == QEvent::MouseButtonDblClick) {
    // Empty: the groups to look at; with a code: the anniversaries of it.
    if (m_code->text().trimmed().isEmpty())
      m_w.pickGroup();
    else
      m_w.run([this] { return m_w.editor().filterByCode(m_code->text().toStdString()); });
    // The box never sees this double click, so it does not select the word under the mouse.
    return true;
  }
  return AnniversaryPanel::eventFilter(watched, event);
}

// Turns the marked option into the enum: option 5, the month, gives 4. The lower bound of 0 makes
// a group with nothing marked count as the first option.
core::AnniversarySearch AnniversarySearchPanel::choice() const {
  return static_cast<AnniversarySearch>(std::max(0, m_choice->value() - 1));
}

// Collects the text of every search box as typed, without trimming, whatever option is marked.
// Which value counts is told separately by choice().
core::AnniversarySearchValues AnniversarySearchPanel::values() const {
  core::AnniversarySearchValues v;
  v.code = m_code->text().toStdString();
  v.name = m_name->text().toStdString();
  v.year = m_year->text().toStdString();
  v.month = m_month->text().toStdString();
  v.day = m_day->text().toStdString();
  v.item = m_item->text().toStdString();
  v.kind = static_cast<core::KindChoice>(std::max(0, m_kind->value() - 1));
  v.repetition = static_cast<core::RepeatChoice>(std::max(0, m_repetition->value() - 1));
  return v;
}

// Only the filter box follows the editor. The search boxes hold the user's input and are left as
// they are.
void AnniversarySearchPanel::redraw(core::AnniversaryChanges changes) {
  if (changes.has(AnniversaryChange::Filter)) {
    m_filter->setText(QString::fromStdString(m_w.editor().filterText()));
    // Text written by the program is no edit, so the next editingFinished must not read it back.
    m_filter->setModified(false);
  }
}

AnniversaryListPanel::AnniversaryListPanel(AnniversaryEditorWindow& window, QWidget* parent)
    : AnniversaryPanel(window, caption::kAnniversaries, "listGroup", parent), m_w(window) {
  // Used twice: to make the grid and to build its columns again with the name column added. Only
  // the year and month columns pass a flag, so italics appear in no other column.
  const std::initializer_list<ColumnDef> defs = {
      {ColumnKind::Code, "ctcode4", caption::kCode, "MMMMMMM"},
      {ColumnKind::Text, "id1", "id1", "id1", anniversaryStyle(false, false)},
      {ColumnKind::Text, "yyyy", caption::kYear, "00000", anniversaryStyle(true, false)},
      {ColumnKind::Text, "mm", caption::kMonth, "000", anniversaryStyle(false, true)},
      {ColumnKind::Text, "dd", caption::kDay, "000", anniversaryStyle(false, false)},
      {ColumnKind::Text, "id2", "id2", "id2", anniversaryStyle(false, false)},
      {ColumnKind::Text, "item", caption::kAnniversaryName, "기념일기념일", anniversaryStyle(false, false)},
      {ColumnKind::Text, "note", caption::kNote, "MMMMMMMMMMMMMMMMMMMMMMMM", {}, {}, true}};
  m_grid = listGrid(m_w, core::AnniversaryEditor::kList, QStringLiteral("anniversaries"),
                    q(caption::kAnniversaries), defs, this);
  // The contact's name beside its code, read through the editor's own
  // contact cursor; invisible (white) for a row of no contact.
  std::vector<GridColumn> columns = makeColumns(m_grid->cursor().dbf(), m_grid->fontMetrics(), defs);
  // The name is no field of the list's table. It is worked out for the row being shown from its
  // "ctcode4", so there is nothing to keep in step when the code changes.
  GridColumn name = GridColumn::computed(q(caption::kName), [this](const GridRow& row) {
    return QString::fromStdString(m_w.editor().contactName(row.text("ctcode4")));
  });
  // Wide enough for eight Korean syllables, with 12 pixels on top.
  name.width = m_grid->fontMetrics().horizontalAdvance(QStringLiteral("가나다라마바사아")) + 12;
  name.style = [](const GridRow& row) {
    CellStyle s;
    // The test is on an empty code only. A code for which no name is found keeps the default
    // colour.
    if (row.trimmed("ctcode4").empty()) s.foreground = QColor(Qt::white);
    return s;
  };
  // Goes in at index 1, right after the code, and moves the later columns on by one. The handlers
  // below therefore ask a column for its field instead of relying on its number.
  columns.insert(columns.begin() + 1, std::move(name));
  m_grid->setColumns(std::move(columns));

  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, &m_w,
          m_w.guard([this](const QModelIndex& current) {
            // The current index is invalid when the grid has no current row, for example after its
            // model was reset. There is no row to enter then.
            if (current.isValid()) m_w.apply(m_w.editor().rowEntered());
          }));
  // Month and day stored as two digits.
  connect(m_grid, &CursorGrid::cellEdited, &m_w, m_w.guard([this](int, int column) {
            const std::string& field = m_grid->gridModel().gridColumn(column).field;
            if (field != "mm" && field != "dd") return;
            store::Cursor& c = m_w.editor().list();
            // Without a current record there is nothing to write to.
            if (c.eof()) return;
            std::string padded = core::twoDigits(c.text(field));
            // Written only if the padding changes the text, so a value already in two digits
            // causes no second write.
            if (padded != c.text(field)) c.setText(field, padded);
            m_grid->redraw();
          }, {core::AnniversaryEditor::kList}));
  connect(m_grid, &QAbstractItemView::doubleClicked, &m_w, m_w.guard([this](const QModelIndex& at) {
            if (m_grid->gridModel().gridColumn(at.column()).field == "ctcode4") m_w.pickContact("memorial1");
          }));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_grid, 1);
}

// A refresh of the list takes in its rows, so when both changes are set the lighter redraw is left
// out.
void AnniversaryListPanel::redraw(core::AnniversaryChanges changes) {
  if (changes.has(AnniversaryChange::List))
    m_grid->refresh();
  else if (changes.has(AnniversaryChange::Row))
    m_grid->redraw();
}

AnniversaryRowPanel::AnniversaryRowPanel(AnniversaryEditorWindow& window, QWidget* parent)
    : AnniversaryPanel(window, caption::kEditorRows, "rowGroup", parent), m_w(window) {
  m_kind = group(this, "rowKind", caption::kRowKind,
                 {q(caption::kSolarShort), q(caption::kLunarShort), q(caption::kLeapShort)});
  m_repetition = group(this, "rowRepetition", caption::kRowRepetition,
                       {q(caption::kYearly), q(caption::kMonthly), q(caption::kOneOff)});
  // The group reports 1 to 3 and the enum starts at 0, so the second option, lunar, arrives as 2
  // and is passed on as 1.
  connect(m_kind, &OptionGroup::activated, &m_w, m_w.guard([this](int v) {
            m_w.apply(m_w.editor().setRowKind(static_cast<core::KindChoice>(v - 1)));
          }, {"memorial", "id1"}));
  connect(m_repetition, &OptionGroup::activated, &m_w, m_w.guard([this](int v) {
            m_w.apply(m_w.editor().setRowRepetition(static_cast<core::RepeatChoice>(v - 1)));
          }, {"memorial", "id2"}));
  m_contact = new QLineEdit(this);
  m_contact->setObjectName(QStringLiteral("newRowContact"));
  m_contact->setAccessibleName(q(caption::kNewRowContact));
  // The same limit of seven characters as the code box of the search panel.
  m_contact->setMaxLength(7);
  setKoreanInput(m_contact, KoreanInput::Off);
  m_contact->installEventFilter(this);
  auto* label = new QLabel(q(caption::kNewRowContact), this);
  label->setBuddy(m_contact);

  QHBoxLayout* row = buttonRow(
      m_w, this,
      {{caption::kNewButton, "new", [this] { m_w.run([this] { return m_w.editor().append(m_contact->text().toStdString()); }); }},
       {caption::kDelButton, "del",
        [this] {
          const std::string question = m_w.editor().deleteQuestion();
          // An empty question from the editor ends the command without asking or deleting.
          // Otherwise remove() runs only after the user has agreed.
          if (question.empty() || !m_w.ask(QString::fromStdString(question))) return;
          m_w.run([this] { return m_w.editor().remove(); });
        }},
       {caption::kToSchedule, "expand", [this] { m_w.expandIntoSchedule(); }}});
  // Both groups go in at 0, so the one inserted last, the kind, stands first. Label and box then
  // take places 2 and 3, which leaves the buttons after them.
  row->insertWidget(0, m_repetition);
  row->insertWidget(0, m_kind);
  row->insertWidget(2, label);
  row->insertWidget(3, m_contact);
  setLayout(row);
}

// A double click in the new-row box opens the customer card in the mode for new rows; the list
// uses another mode, for its current row.
bool AnniversaryRowPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_contact && event->type() == QEvent::MouseButtonDblClick) {
    m_w.pickContact("memorial7");
    return true;
  }
  return AnniversaryPanel::eventFilter(watched, event);
}

// Shows the kind and repetition of the row the list cursor stands on. At the end of the list both
// groups are disabled, so no click can reach a row that is not there.
void AnniversaryRowPanel::redraw(core::AnniversaryChanges changes) {
  if (!changes.has(AnniversaryChange::Row)) return;
  store::Cursor& c = m_w.editor().list();
  const bool row = !c.eof();
  m_kind->setEnabled(row);
  m_repetition->setEnabled(row);
  // The way back from the enum to the option, adding the 1 that the handlers take off.
  m_kind->setValue(static_cast<int>(core::kindChoiceOf(c.text("id1"))) + 1);
  m_repetition->setValue(static_cast<int>(core::repeatChoiceOf(c.text("id2"))) + 1);
}

}  // namespace zentavo::ui
