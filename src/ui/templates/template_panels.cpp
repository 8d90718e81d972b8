/*
 * Keeps a tree of template nodes and a grid of boxes and command buttons in step with a template
 * document. What the user does in a widget is passed to the document or its library; the changes
 * that result come back through redraw(), which refreshes only the parts they name. Because both
 * directions touch the same widgets, the tree ignores its own signals while it is being synced,
 * and the name and header boxes are not overwritten while they have the focus.
 */
#include "ui/templates/template_panels.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/forms/field_input.h"
#include "ui/captions.h"
#include "ui/templates/template_window.h"
#include "ui/widgets/edit_protocol_binder.h"
#include "ui/widgets/field_form.h"
#include "ui/widgets/field_validator.h"
#include "ui/widgets/korean_input.h"

namespace zentavo::ui {

using core::TemplateChange;
namespace text = caption::templates;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The parent owns the box. A null tip leaves it without a tooltip.
QLineEdit* lineBox(QWidget* parent, const char* name, const char* caption, const char* tip, bool readOnly = false) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setAccessibleName(QString::fromUtf8(caption));
  if (tip) box->setToolTip(QString::fromUtf8(tip));
  box->setReadOnly(readOnly);
  return box;
}

QLabel* label(QWidget* parent, const char* text, QWidget* buddy, const char* tip = nullptr) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setBuddy(buddy);
  if (tip) l->setToolTip(QString::fromUtf8(tip));
  return l;
}

}  // namespace

TemplateTreePanel::TemplateTreePanel(WindowBase& window, core::TemplateDocument& document, QWidget* parent)
    : TemplatePanelBase(window, text::kTreeGroup, "treeGroup", parent), m_document(document) {
  m_tree = new QTreeWidget(this);
  m_tree->setObjectName(QStringLiteral("tree"));
  m_tree->setAccessibleName(QString::fromUtf8(text::kTreeGroup));
  m_tree->setHeaderHidden(true);
  m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  m_tree->setMinimumWidth(220);
  // The current item also changes while sync() adds, deletes or selects items, and it becomes null
  // when the tree empties. Neither is a choice by the user, so neither reaches the document.
  // UserRole holds the node number stored by sync().
  connect(m_tree, &QTreeWidget::currentItemChanged, &window, window.guard([this](QTreeWidgetItem* current) {
            if (m_syncing || !current) return;
            const int node = current->data(0, Qt::UserRole).toInt();
            run([&] { m_document.select(node); });
          }));
  // This signal fires for any change to an item, including the flags, node number and text that
  // sync() sets, hence the same check. What remains is a label edited in place.
  connect(m_tree, &QTreeWidget::itemChanged, &window, window.guard([this](QTreeWidgetItem* item) {
            if (m_syncing) return;
            const std::string typed = item->text(0).toStdString();
            const int node = item->data(0, Qt::UserRole).toInt();
            run([&] { m_document.labelEdited(node, typed); });
          }));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_tree);
}

void TemplateTreePanel::run(const std::function<void()>& operation) { window().guarded(operation, {"apjt"}); }

// Gives nullptr for a negative or too large node as well as for one whose item is gone, so callers
// can pass a selection without checking it first.
QTreeWidgetItem* TemplateTreePanel::item(int node) const {
  return node >= 0 && node < static_cast<int>(m_items.size()) ? m_items[static_cast<std::size_t>(node)] : nullptr;
}

void TemplateTreePanel::redraw(core::TemplateChanges changes) {
  if (changes.has(TemplateChange::Tree)) sync();
}

// New nodes get items, removed ones lose theirs, texts follow, and the
// selection is the rules'.
void TemplateTreePanel::sync() {
  m_syncing = true;
  const core::TemplateTree& tree = m_document.library().tree();
  // Removed nodes can still be looked up by number, so m_items stays indexed by node and a lost
  // item just leaves a null slot.
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (!m_items[i] || !tree.node(static_cast<int>(i)).removed) continue;
    int parent = tree.node(static_cast<int>(i)).parent;
    // Deleting a tree item deletes its children too, so only the top of a removed branch is
    // deleted here. If node 3 and its child 5 are both removed while 3's parent stays, deleting 3
    // takes 5's item along and slot 5 is only cleared; deleting 5 after that would free it twice.
    if (parent == core::TemplateTree::kNone || !tree.node(parent).removed) delete m_items[i];
    m_items[i] = nullptr;
  }
  // A parent has to come before its children in this order, because a new child is attached to
  // item(parent), which must exist by then.
  for (int n : tree.inOrder()) {
    // Node numbers can run past the end: with 5 slots, node 7 grows the vector to 8. This must
    // happen before the reference below is taken, as growing may move the slots.
    if (static_cast<std::size_t>(n) >= m_items.size()) m_items.resize(static_cast<std::size_t>(n) + 1, nullptr);
    const QString label = q(tree.node(n).text);
    QTreeWidgetItem*& it = m_items[static_cast<std::size_t>(n)];
    if (!it) {
      int parent = tree.node(n).parent;
      it = parent == core::TemplateTree::kNone ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(item(parent));
      it->setFlags(it->flags() | Qt::ItemIsEditable);
      it->setData(0, Qt::UserRole, n);
    }
    if (it->text(0) != label) it->setText(0, label);
  }
  // Without a valid selection the lookup gives nullptr, and the control keeps its current item.
  if (QTreeWidgetItem* selected = item(m_document.library().selected())) {
    m_tree->setCurrentItem(selected);
    m_tree->scrollToItem(selected);
  }
  m_syncing = false;
}

TemplateBoxesPanel::TemplateBoxesPanel(TemplateWindow& window, QWidget* parent)
    : TemplatePanelBase(window, text::kTemplateGroup, "templateGroup", parent), m_w(window) {
  setToolTip(QString::fromUtf8(text::kTemplateGroupTip));
  core::TemplateLibrary& library = window.library();
  auto* grid = new QGridLayout(this);
  // The path and process boxes are read-only and filled by redraw() alone, so they get no
  // validator or binding below.
  m_path = lineBox(this, "path", text::kPath, text::kPathTip, true);
  m_name = lineBox(this, "name", text::kName, text::kNameTip);
  m_header = lineBox(this, "pname", text::kHeader, text::kHeaderTip);
  m_process = lineBox(this, "process", text::kProcess, text::kProcessTip, true);
  // The name and header boxes run their cells' handling when left typed in
  // (or on Enter); the document tells the views what it changed.
  for (auto [box, cell] : {std::pair{m_name, core::kNameCell}, {m_header, core::kHeaderCell}}) {
    // Typing stops at the level's width in stored bytes, as in every box.
    core::FieldInput input;
    input.caption = box == m_name ? text::kName : text::kHeader;
    input.width = core::kLevelWidth;
    FieldValidator::install(box, input);
    window.binder().bind(box, std::string(cell));
    setKoreanInput(box, KoreanInput::On);
    // Enter does not move the focus, so the cell's handling is called directly. The cell is copied
    // into the lambda, which runs after the loop has ended.
    connect(box, &QLineEdit::returnPressed, &window, window.guard([this, cell = cell] {
              m_w.run([&] { m_w.library().editProtocol().lostFocus(cell); });
            }));
  }
  // textEdited fires for the user's typing but not for setText(), so redraw() can fill these boxes
  // without the text coming back as typed.
  connect(m_name, &QLineEdit::textEdited, this, [&library](const QString& t) { library.nameTyped(t.toStdString()); });
  connect(m_header, &QLineEdit::textEdited, this, [&library](const QString& t) { library.headerTyped(t.toStdString()); });
  m_process->installEventFilter(this);
  QHBoxLayout* lookup = buttonRow(window, this, {{text::kLookup, "nameLookup", [this] { m_w.lookUpName(); }, text::kLookupTip}});
  QHBoxLayout* commands =
      buttonRow(window, this,
                {{text::kAddType, "addType", [this] { m_w.run([&] { m_w.document().addTopType(); }); }, text::kAddTypeTip},
                 {text::kAddItem, "addItem", [this] { m_w.run([&] { m_w.document().addSubItem(); }); }},
                 {caption::kDelete, "delete", [this] { m_w.run([&] { m_w.document().deleteSelected(); }); }}});
  QHBoxLayout* steps = buttonRow(window, this, {{text::kSteps, "steps", [this] { m_w.openSteps(); }}});
  // These lookups work only after the rows are built, and by the names given there. A name changed
  // in one place alone leaves a null pointer that redraw() would use.
  m_subItem = findChild<QPushButton*>(QStringLiteral("addItem"));
  m_delete = findChild<QPushButton*>(QStringLiteral("delete"));
  m_steps = findChild<QPushButton*>(QStringLiteral("steps"));
  auto* unit = new QLineEdit(this);
  unit->setToolTip(QString::fromUtf8(text::kUnitTip));
  window.form().bind(unit, "apjt", "unit", QString::fromUtf8(text::kUnit));
  auto* memo = new QPlainTextEdit(this);
  memo->setTabChangesFocus(true);  // Tab moves on, as from every other box
  memo->setToolTip(QString::fromUtf8(text::kMemoTip));
  window.form().bind(memo, "apjt", "memo", QString::fromUtf8(text::kMemo));
  // The grid has four columns: the path and memo span them all, while the name row uses one for
  // its label, two for the box and one for the lookup button.
  grid->addWidget(m_path, 0, 0, 1, 4);
  grid->addWidget(label(this, text::kNameLabel, m_name), 1, 0);
  grid->addWidget(m_name, 1, 1, 1, 2);
  grid->addLayout(lookup, 1, 3);
  grid->addLayout(commands, 2, 0, 1, 4);
  grid->addWidget(label(this, text::kHeaderLabel, m_header, text::kHeaderLabelTip), 3, 0);
  grid->addWidget(m_header, 3, 1, 1, 3);
  grid->addWidget(label(this, text::kProcessLabel, m_process, text::kProcessLabelTip), 4, 0);
  grid->addWidget(m_process, 4, 1, 1, 2);
  grid->addLayout(steps, 4, 3);
  grid->addWidget(memo, 5, 0, 1, 4);
}

void TemplateBoxesPanel::redraw(core::TemplateChanges changes) {
  if (changes.has(TemplateChange::Boxes)) {
    const core::TemplateBoxes& b = m_w.library().boxes();
    m_path->setText(q(b.path));
    // A box being typed in keeps its text; replacing it would lose the user's input and cursor
    // position.
    if (!m_name->hasFocus()) m_name->setText(q(b.name));
    if (!m_header->hasFocus()) m_header->setText(q(b.header));
    m_process->setText(q(b.process));
    m_subItem->setToolTip(q(b.subItemTip));
    m_delete->setToolTip(q(b.deleteTip));
    m_steps->setToolTip(q(b.stepsTip));
    for (QPushButton* p : {m_subItem, m_delete, m_steps}) p->setAccessibleDescription(p->toolTip());
  }
  if (changes.has(TemplateChange::Template)) {
    store::Cursor& apjt = m_w.library().templates();
    // At the end of the table there is no current record, so the form is given 0 in place of a
    // record number.
    m_w.form().show("apjt", apjt.eof() ? 0 : apjt.recno());
  }
}

// The base process box opens the steps editor as ">>" does: a click while it
// is blank, a double click, or a right click.
bool TemplateBoxesPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_process && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A single left click on a filled box does not count: it goes on to the box, where text can
    // still be selected for copying.
    const bool opens = event->type() == QEvent::MouseButtonDblClick || mouse->button() == Qt::RightButton ||
                       m_process->text().isEmpty();
    if (opens) {
      m_w.guarded([this] { m_w.openSteps(); });
      // The box itself never sees a click that opens the editor.
      return true;
    }
  }
  return TemplatePanelBase::eventFilter(watched, event);
}

}  // namespace zentavo::ui
