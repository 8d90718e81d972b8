/*
 * Builds the two rows of controls above the browser's grid and keeps them in step with the open
 * table. Row, order and search commands are handed as operations on core::TableBrowser to the
 * window's run, while packing, opening and importing go to the window's own methods. What changed
 * comes back through redraw, which refills the choosers for a Table change and brings the deletion
 * label up to date.
 */
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "core/forms/condition_terms.h"
#include "ui/captions.h"
#include "ui/data/browse_panels.h"
#include "ui/data/table_browser_window.h"
#include "ui/widgets/cursor_grid.h"

namespace zentavo::ui {

using core::BrowseChange;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QComboBox* chooser(QWidget* parent, const char* name, const char* caption) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromUtf8(name));
  c->setAccessibleName(QString::fromUtf8(caption));
  c->setToolTip(c->accessibleName());
  return c;
}

}  // namespace

BrowseControlPanel::BrowseControlPanel(TableBrowserWindow& w, QWidget* parent)
    : BrowsePanel(w, "", "browseControls", parent), m_w(w) {
  setFlat(true);
  // The handlers below hold on to this browser object as long as they are connected, so the window
  // has to keep the same object while tables are opened and closed in it.
  core::TableBrowser& b = w.browser();
  m_order = chooser(this, "order", caption::kBrowseOrder);
  m_field = chooser(this, "field", caption::kBrowseField);
  m_search = new QLineEdit(this);
  m_search->setObjectName(QStringLiteral("search"));
  m_search->setAccessibleName(QString::fromUtf8(caption::kBrowseSearch));
  m_search->setToolTip(QString::fromUtf8(caption::kBrowseSearchTip));
  // QComboBox emits activated for a choice by the user, not for changes made in code, so refilling
  // the list in redraw does not reorder the table.
  connect(m_order, &QComboBox::activated, &w, w.guard([this, &b](int index) {
            // Entry 0 is the blank one that redraw puts first and means no order. With the tags A
            // and B, index 2 passes "B" and index 0 passes "".
            m_w.run([&] { return b.setOrder(index <= 0 ? "" : m_order->itemText(index).toStdString()); });
          }));
  connect(m_field, &QComboBox::activated, &w, [this] { m_search->clear(); });
  connect(m_search, &QLineEdit::returnPressed, &w,
          w.guard([this, &b] { m_w.run([&] { return b.search(field(), m_search->text().toStdString()); }); }));

  // "retry" runs no operation: it announces a Table change, which makes this panel refill its
  // choosers and the grid panel build its grid again.
  QHBoxLayout* top = buttonRow(
      w, this,
      {{"", "first", [this, &b] { m_w.run([&] { return b.first(); }); }, caption::kBrowseFirst},
       {"", "last", [this, &b] { m_w.run([&] { return b.last(); }); }, caption::kBrowseLast},
       {"@", "contains",
        [this, &b] {
          // The text is trimmed for this search, while Enter in the search box passes it as typed.
          const std::string text = m_search->text().toStdString();
          m_w.run([&] { return b.contains(field(), core::trimTermValue(text)); });
        },
        caption::kBrowseContainsTip},
       {"Pack", "pack", [this] { m_w.packTable(); }, caption::kBrowsePackTip},
       {"Open", "open", [this] { m_w.openTable(); }, caption::kBrowseOpenTip},
       {"retry", "retry", [this] { m_w.document().notify(BrowseChange::Table); }},
       {"From", "from", [this] { m_w.importRows(); }, caption::kBrowseFromTip}});
  delete top->takeAt(top->count() - 1);  // no stretch: the choosers take the spare width
  top->insertWidget(0, m_order, 1);
  top->insertWidget(1, m_field, 1);
  top->insertWidget(2, m_search, 2);
  m_deleted = new QLabel(QString::fromUtf8(caption::kBrowseDeleted), this);
  m_deleted->setObjectName(QStringLiteral("deletedLabel"));
  m_deleted->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
  m_deleted->hide();
  QHBoxLayout* rows = buttonRow(w, this,
                                {{caption::kDelete, "delete", [this, &b] { toGrid([&] { return b.markCurrent(true); }); }},
                                 {caption::kBrowseRecall, "recall", [this, &b] { toGrid([&] { return b.markCurrent(false); }); }},
                                 {caption::kBrowseCopy, "copy", [this, &b] { m_w.run([&] { return b.copyRow(); }); }},
                                 {caption::kAdd, "add", [this, &b] { toGrid([&] { return b.add(); }); }}});
  // takeAt gives up ownership of the layout item, so it is deleted here. A stretch at the front
  // replaces it, and the label then goes before that stretch, which leaves the label at the left
  // and the buttons at the right.
  delete rows->takeAt(rows->count() - 1);
  rows->insertStretch(0, 1);
  rows->insertWidget(0, m_deleted);

  // "first" and "last" must stay at positions 0 and 1, because the pictures below are assigned by
  // index. "open" is left out so that it can be used with no table, and "pack" because it follows
  // packable() instead.
  for (const char* name : {"first", "last", "contains", "retry", "from", "delete", "recall", "copy", "add"})
    m_tableButtons.push_back(findChild<QPushButton*>(QString::fromUtf8(name)));
  m_pack = findChild<QPushButton*>(QStringLiteral("pack"));
  // The two picture buttons are announced by what they do.
  const std::pair<int, QStyle::StandardPixmap> pictures[] = {{0, QStyle::SP_MediaSkipBackward},
                                                             {1, QStyle::SP_MediaSkipForward}};
  for (auto [i, pixmap] : pictures) {
    QPushButton* p = m_tableButtons[static_cast<std::size_t>(i)];
    p->setIcon(style()->standardIcon(pixmap));
    p->setAccessibleName(p->toolTip());
  }
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addLayout(top);
  box->addLayout(rows);
}

std::string BrowseControlPanel::field() const { return m_field->currentText().toStdString(); }

// The focus moves whether or not the operation succeeded. The grid is asked for after the run,
// since it is null when no table is open.
void BrowseControlPanel::toGrid(const std::function<core::BrowseChanges()>& operation) {
  m_w.run(operation);
  if (CursorGrid* grid = m_w.grid()) grid->setFocus(Qt::OtherFocusReason);
}

void BrowseControlPanel::redraw(core::BrowseChanges changes) {
  core::TableBrowser& b = m_w.browser();
  if (changes.has(BrowseChange::Table)) {
    m_order->clear();
    m_field->clear();
    m_search->clear();
    if (b.hasTable()) {
      m_order->addItem(QString());
      for (const std::string& t : b.tags()) m_order->addItem(q(t));
      // findText ignores case here and gives -1 for an order that is not in the list, which max
      // turns into the blank entry. With the entries "", A and B, the order "b" selects 2 and an
      // unknown one selects 0.
      m_order->setCurrentIndex(std::max(0, m_order->findText(q(b.cursor().order()), Qt::MatchFixedString)));
      for (const core::BrowseColumn& c : b.columns()) m_field->addItem(q(c.field));
    }
    for (QPushButton* button : m_tableButtons) button->setEnabled(b.hasTable());
    for (QWidget* c : std::initializer_list<QWidget*>{m_order, m_field, m_search}) c->setEnabled(b.hasTable());
    m_pack->setEnabled(b.packable());
  }
  // Outside the Table branch on purpose: a change of row or of its mark alone can alter the label
  // too.
  showDeletedMark();
}

// The grid panel also calls this when the current row moves. hasTable is tested first, so the
// cursor is not asked for its row without a table.
void BrowseControlPanel::showDeletedMark() {
  core::TableBrowser& b = m_w.browser();
  m_deleted->setVisible(b.hasTable() && b.cursor().deleted());
}

}  // namespace zentavo::ui
