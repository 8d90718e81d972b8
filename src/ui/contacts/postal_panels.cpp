// The panels of the postal lookup: the three lists, the code boxes with the
// quick search, and the quick list with its commands. Each redraws what the
// postal document's changes name.
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/captions.h"
#include "ui/contacts/postal_lookup_window.h"
#include "ui/contacts/postal_panels.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/korean_input.h"

namespace zentavo::ui {

using core::PostalChange;
namespace text = caption::postal;

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

PostalListsPanel::PostalListsPanel(PostalLookupWindow& window, QWidget* parent)
    : PostalPanelBase(window, "", "listsGroup", parent), m_w(window) {
  static const char* const kNames[] = {"province", "district", "town"};
  auto* row = new QHBoxLayout(this);
  for (int i = 0; i < 3; ++i) {
    auto* list = new QComboBox(this);
    list->setObjectName(QString::fromUtf8(kNames[i]));
    list->setAccessibleName(QString::fromUtf8(text::kLists[i]));
    list->installEventFilter(this);
    // textActivated comes from a choice by the user and not from setCurrentIndex. The number i
    // tells the document which list was used: 0 for province, 1 for district, 2 for town.
    connect(list, &QComboBox::textActivated, &window, window.guard([this, i](const QString& name) {
              if (m_filling) return;
              // A copy of its own, because the pick can lead to a redraw that clears the very list
              // the name came from.
              const std::string picked = name.toStdString();
              m_w.run([&] { m_w.document().pick(i, picked); });
            }));
    row->addWidget(list);
    m_lists[i] = list;
  }
}

// Tells the document when one of the three lists gets the focus. The event is not used up, so the
// list still takes the focus as usual.
bool PostalListsPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn)
    for (QComboBox* list : m_lists)
      if (watched == list) m_w.run([this] { m_w.document().listsFocused(); });
  return PostalPanelBase::eventFilter(watched, event);
}

// Refills all three lists together, since a pick in one can change the contents of those after it.
void PostalListsPanel::redraw(core::PostalChanges changes) {
  if (!changes.has(PostalChange::Lists)) return;
  core::PostalLookup& lookup = m_w.lookup();
  // Stays set while the lists are emptied and filled, so that the handler in the constructor
  // ignores signals from the refilling.
  m_filling = true;
  const std::vector<core::PostalPlace>* places[] = {&lookup.provinces(), &lookup.districts(), &lookup.towns()};
  const int chosen[] = {lookup.provinceIndex(), lookup.districtIndex(), lookup.townIndex()};
  for (int i = 0; i < 3; ++i) {
    m_lists[i]->clear();
    for (const core::PostalPlace& p : *places[i]) m_lists[i]->addItem(q(p.name));
    // Needed even when nothing is chosen: adding the first item to an empty QComboBox selects it,
    // and an index of -1 takes that selection away again. The index fits because the items were
    // added in the order of the places.
    m_lists[i]->setCurrentIndex(chosen[i]);
  }
  m_filling = false;
}

PostalCodesPanel::PostalCodesPanel(PostalLookupWindow& window, QWidget* parent)
    : PostalPanelBase(window, "", "codesGroup", parent), m_w(window) {
  auto* grid = new QGridLayout(this);
  // Makes a label and its box side by side: column 0 uses grid columns 0 and 1, column 1 uses 2
  // and 3. The connections copy `which`, as they outlive this call.
  auto box = [&](const char* name, const char* label, int column, core::CodeBox which) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setAccessibleName(QString::fromUtf8(label));
    auto* l = new QLabel(QString::fromUtf8(label), this);
    l->setBuddy(edit);
    grid->addWidget(l, 0, column * 2);
    grid->addWidget(edit, 0, column * 2 + 1);
    // textEdited is sent for typing and not for setText, so the codes that redraw writes do not
    // come back as typed.
    connect(edit, &QLineEdit::textEdited, &window, window.guard([this, which](const QString& t) {
              m_w.lookup().codeTyped(which, t.toStdString());
            }));
    // editingFinished comes on Enter and on leaving the box, even when nothing was typed, so
    // leaveCode must expect a call without a change.
    connect(edit, &QLineEdit::editingFinished, &window, window.guard([this, which] {
              m_w.run([&] { m_w.document().leaveCode(which); }, "posnum");
            }));
    return edit;
  };
  m_postal = box("posnum", text::kPostalCode, 0, core::CodeBox::PostalCode);
  m_area = box("ddd", text::kAreaCode, 1, core::CodeBox::AreaCode);
  m_search = new QLineEdit(this);
  m_search->setObjectName(QStringLiteral("quickSearch"));
  m_search->setAccessibleName(QString::fromUtf8(text::kQuickSearch));
  setKoreanInput(m_search, KoreanInput::On);
  auto* searchLabel = new QLabel(QString::fromUtf8(text::kQuickSearch), this);
  searchLabel->setBuddy(m_search);
  grid->addWidget(searchLabel, 1, 0);
  grid->addWidget(m_search, 1, 1, 1, 3);
  // Typing is just reported to the lookup; the search itself waits for editingFinished.
  connect(m_search, &QLineEdit::textEdited, this, [this] { m_w.lookup().quickSearchTyped(); });
  connect(m_search, &QLineEdit::editingFinished, &window, window.guard([this] {
            // Enter sends editingFinished, and leaving the box can send it again. The modified
            // flag lets one search through for each edit. setText clears the flag too, so a text
            // put in by redraw is not searched for.
            if (!m_search->isModified()) return;
            m_search->setModified(false);
            // Copied before the search, because a Search change can replace the text of the box
            // while the search is running.
            const std::string typed = m_search->text().toStdString();
            m_w.run([&] { m_w.document().quickSearch(typed); }, "adposddd");
          }));
}

// The search text and the codes are drawn independently, so a Search change alone leaves the code
// boxes as they are.
void PostalCodesPanel::redraw(core::PostalChanges changes) {
  core::PostalLookup& lookup = m_w.lookup();
  if (changes.has(PostalChange::Search)) m_search->setText(q(lookup.quickSearchText()));
  if (!changes.has(PostalChange::Codes)) return;
  m_postal->setText(q(lookup.postalCode()));
  m_area->setText(q(lookup.areaCode()));
  // The code boxes take the ground of the source they show.
  const bool lists = lookup.source() == core::PostalSource::Lists || lookup.source() == core::PostalSource::ListsCorrected;
  // Pale yellow stands for codes from the lists, corrected or not, and pale blue for the other
  // sources.
  const QString ground = lists ? QStringLiteral("background: #ffffe0") : QStringLiteral("background: #e0f0ff");
  m_postal->setStyleSheet(ground);
  m_area->setStyleSheet(ground);
}

// Must be built after the document exists and is open: the grid works on its table, and the
// buttons keep a reference to it.
QuickListPanel::QuickListPanel(PostalLookupWindow& window, QWidget* parent)
    : PostalPanelBase(window, "", "quickGroup", parent), m_w(window) {
  m_grid = listGrid(window, "adposddd", QStringLiteral("quickList"), QString::fromUtf8(text::kQuickList),
                    {{ColumnKind::Code, "adress", "", "가나다라마바사아자차카타파하가나다라마바사"}}, this);
  m_grid->installEventFilter(this);
  // Tied to the selection model the grid has now. Giving the grid another model later would bring
  // a new selection model, and this connection would not follow.
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, &window,
          window.guard([this] { m_w.run([this] { m_w.document().quickRowChanged(); }, "adposddd"); }));
  connect(m_grid, &QAbstractItemView::doubleClicked, &window, window.guard([this] { m_w.confirm(); }, {"customer"}));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_grid, 1);
  // The handlers capture doc by reference, which means the document itself and not this local
  // name, so they stay valid after the constructor as long as the window keeps its document.
  core::PostalDocument& doc = window.document();
  // redraw looks up three of these buttons by the names "copy", "delete" and "addToQuick"; a name
  // changed here must be changed there, or its tip is no longer set.
  layout->addLayout(buttonRow(window, this,
                              {{text::kCopy, "copy", [this, &doc] { m_w.run([&] { doc.copyRow(); }, "adposddd"); }},
                               {caption::kDelete, "delete", [this, &doc] { m_w.run([&] { doc.deleteRow(); }, "adposddd"); }},
                               {text::kAddToQuick, "addToQuick", [this, &doc] { m_w.run([&] { doc.addToQuickList(); }, "adposddd"); }},
                               {text::kOk, "ok", [this] { m_w.confirm(); }},
                               {text::kCancel, "cancel", [this] { m_w.closeWindow(); }}}));
}

bool QuickListPanel::eventFilter(QObject* watched, QEvent* event) {
  // Reports the focus and lets the event go on to the base, so the grid still handles it.
  if (watched == m_grid && event->type() == QEvent::FocusIn)
    m_w.run([this] { m_w.document().quickListFocused(); }, "adposddd");
  if (watched == m_grid && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter does the same as a double-click or the OK button. Returning true afterwards keeps
      // the key from the grid.
      m_w.guarded([this] { m_w.confirm(); }, {"customer"});
      return true;
    }
  }
  return PostalPanelBase::eventFilter(watched, event);
}

// The grid follows Quick, while the button tips follow Codes.
void QuickListPanel::redraw(core::PostalChanges changes) {
  if (changes.has(PostalChange::Quick)) m_grid->refresh();
  if (!changes.has(PostalChange::Codes)) return;
  core::PostalLookup& lookup = m_w.lookup();
  // Pairs each button's name with the lookup's text for it. The pointers avoid copies and are used
  // just within this call.
  const std::pair<const char*, const std::string*> tips[] = {
      {"addToQuick", &lookup.addTip()}, {"copy", &lookup.copyTip()}, {"delete", &lookup.deleteTip()}};
  for (auto [name, tip] : tips)
    if (auto* b = findChild<QPushButton*>(QString::fromUtf8(name))) {
      b->setToolTip(q(*tip));
      // The tip is repeated as the accessible description, so that a screen reader can give it as
      // well.
      b->setAccessibleDescription(b->toolTip());
    }
}

}  // namespace zentavo::ui
