/*
 * Shows the customer groups and reports the chosen one to the opener. Enter and a double-click
 * both end in the document's choose, and a request from the document closes the window. The
 * document is told of the closing in closing(), whichever way the window was closed. The opener's
 * target is wrapped so that it runs later from the event loop and does not depend on the picker or
 * the caller's window still being there.
 */
#include "ui/contacts/group_picker_window.h"

#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/shell/config_tables.h"
#include "ui/captions.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/grid_columns.h"

namespace zentavo::ui {

namespace {

// A free function, because the window's constructor needs the caption for its base, before
// configured() can be called on the window.
QString configuredText(store::Workspace& ws, const core::Session& s, const char* keyword, const char* english,
                       const char* local) {
  return QString::fromStdString(core::changedefine(ws, "grouping", keyword, english, local, s.clanguage));
}

// Qt reports the main key as Return and the one on the number pad as Enter.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

GroupListPanel::GroupListPanel(GroupPickerWindow& window, QWidget* parent)
    : Panel(window, "", "groupsGroup", parent), m_w(window) {
  // Both texts are kept in named strings because the columns below take their c_str(); the
  // pointers must stay valid until listGrid has returned.
  const std::string item = window.configured("col1-caption", "Item", caption::picker::kItem).toStdString();
  const std::string code = window.configured("col2-caption", "code", caption::picker::kCode).toStdString();
  m_grid = listGrid(
      window, "cscode4", QStringLiteral("groupList"), QString::fromStdString(item),
      {{ColumnKind::Code, "name", item.c_str(), "가나다라마바"}, {ColumnKind::Code, "code", code.c_str(), "MM"}}, this);
  // The filter sees a key before the grid does, which lets the panel take Enter for itself.
  m_grid->installEventFilter(this);
  connect(m_grid, &QAbstractItemView::doubleClicked, &window, window.guard([this] { m_w.document().choose(); }));
  (new QVBoxLayout(this))->addWidget(m_grid);
}

void GroupListPanel::redraw(core::GroupPickerChanges changes) {
  if (changes.has(core::GroupPickerChange::Groups)) m_grid->refresh();
}

bool GroupListPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_grid && event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event)->key())) {
    // After the key is done with: the grid must not hear it once it is gone.
    QTimer::singleShot(0, &m_w, [this] { m_w.guarded([this] { m_w.document().choose(); }); });
    // Using the key up also keeps it from travelling on to the window's keyPressEvent, which would
    // choose a second time.
    return true;
  }
  return Panel::eventFilter(watched, event);
}

GroupPickerWindow::GroupPickerWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context,
                 WindowDef{.name = kName,
                           .caption = configuredText(context.workspace, context.session, "form-caption",
                                                     "Gruping Selection", caption::picker::kWindow),
                           .positionKind = "",
                           .alwaysOnTop = true,
                           .centred = true,
                           .helpTopic = 2320,
                           .closesOnEscape = true},
                 mode) {}

GroupPickerWindow::~GroupPickerWindow() = default;

QString GroupPickerWindow::configured(const char* keyword, const char* english, const char* local) {
  return configuredText(workspace(), session(), keyword, english, local);
}

bool GroupPickerWindow::opening() {
  // The mode string decides whether the picker opens at all: one that stands for no known mode
  // ends here, before there is a document.
  std::optional<core::GroupPickerMode> mode = core::groupPickerModeOf(this->mode());
  if (!mode) return false;
  m_document = std::make_unique<core::GroupPickerDocument>(workspace(), session(), *mode);
  m_document->open();  // the list's table is open from here
  // Made before the subscription, whose first callback uses m_list.
  m_list = new GroupListPanel(*this, this);
  m_hearing = m_document->subscribe([this](core::GroupPickerChanges changes) { m_list->redraw(changes); },
                                    [this](core::GroupPickerRequest) { closeWindow(); });
  layPanels(this, {}, {{m_list, 1}});
  setFirstFocus(m_list->grid());
  return true;
}

void GroupPickerWindow::closing() {
  // The document is null when opening turned the mode away.
  if (m_document) m_document->close();
}

// Catches Enter when the focus is outside the grid; in the grid, the panel's filter has already
// taken it. Other keys go to the base.
void GroupPickerWindow::keyPressEvent(QKeyEvent* event) {
  if (isEnter(event->key())) {
    guarded([this] { m_document->choose(); });
    return;
  }
  WindowBase::keyPressEvent(event);
}

void openGroupPicker(WindowBase& caller, const std::string& mode, core::GroupPickTarget picked) {
  auto* picker = qobject_cast<GroupPickerWindow*>(caller.registry().show(GroupPickerWindow::kName, mode));
  if (!picker) return;
  // The caller hears the pick once the picker is gone.
  WindowRegistry* registry = &caller.registry();
  picker->document().handBackTo(
      [registry, picked = std::move(picked)](core::GroupPickerMode given, const core::GroupPick& pick) {
        // The zero timer lets the document's call finish first. The mode and the pick are copied
        // into it, as the reference to the pick need not last that long. An empty target is
        // skipped, because calling an empty std::function throws.
        if (picked) QTimer::singleShot(0, registry, [picked, given, pick] { picked(given, pick); });
      });
}

void registerGroupPickerWindow(WindowRegistry& registry) {
  registry.registerFactory(GroupPickerWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<GroupPickerWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
