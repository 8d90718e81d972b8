/*
 * Connects the anniversary editor's data object with its panels and with the windows around it.
 * opening() opens the data, then builds the panels, which do not exist before that. From then on
 * run() performs an operation, has the panels redraw what it changed and carries out the request
 * that came with it. Picks come back in two ways: the group picker calls a function, while the
 * customer card's pick is collected when this window is activated again.
 */
#include "ui/diary/anniversary_editor_window.h"

#include <QPointer>
#include <QStatusBar>

#include "ui/captions.h"
#include "ui/contacts/group_picker_window.h"
#include "ui/diary/anniversary_editor_panels.h"
#include "ui/shell/main_window.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/cursor_grid.h"

namespace zentavo::ui {

using core::AnniversaryChange;

namespace {

// The position record is "y1" + user + "ombs" for the personal list's
// editor, "y2" for the agreement list's.
WindowDef editorDef(const std::string& mode) {
  WindowDef def{AnniversaryEditorWindow::kName, QString::fromUtf8(caption::kAnniversaryEditor)};
  // Any mode other than "oscd2" gets "y1", an empty one included.
  def.positionKind = mode == "oscd2" ? "y2" : "y1";
  def.alwaysOnTop = true;
  return def;
}

}  // namespace

AnniversaryEditorWindow::AnniversaryEditorWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context, editorDef(mode), mode) {
  setObjectName(QStringLiteral("memorial"));
  // Only created here; its data is opened in opening() and closed in closing().
  m_editor = std::make_unique<core::AnniversaryEditor>(workspace(), session());
}

AnniversaryEditorWindow::~AnniversaryEditorWindow() = default;

bool AnniversaryEditorWindow::opening() {
  // Must come first: the list panel builds its grid on the editor's list cursor while it is being
  // constructed.
  m_editor->open();
  m_search = new AnniversarySearchPanel(*this, this);
  m_list = new AnniversaryListPanel(*this, this);
  m_rows = new AnniversaryRowPanel(*this, this);
  m_panels = {m_search, m_list, m_rows};
  layPanels(this, {{{m_search}, {m_list, 1}, {m_rows}}}, {});
  resize(900, 560);
  // Names each change the panels look for, so that all of them get their first contents.
  apply({AnniversaryChange::List, AnniversaryChange::Row, AnniversaryChange::Filter});
  setFirstFocus(m_list->grid());
  return true;
}

void AnniversaryEditorWindow::closing() { m_editor->close(); }

void AnniversaryEditorWindow::activated() {
  // Back from the customer card: the contact it picked.
  if (m_pickingContact && !registry().isOpen(core::window::cstmr)) {
    // Cleared first, so that one pick is followed once and later activations leave the list alone.
    m_pickingContact = false;
    apply(m_editor->followShared());
    list()->setFocus(Qt::OtherFocusReason);
  }
}

// A request is carried out only after the changes are applied, so the focus goes to a list that is
// already up to date.
void AnniversaryEditorWindow::run(const std::function<core::EditorResult()>& operation, const Place& where) {
  core::EditorResult result;
  // After a failure the result says nothing about what was changed, though the operation may have
  // got part of the way. The list and the row are therefore redrawn regardless, and no request is
  // followed.
  if (!guarded([&] { result = operation(); }, where)) {
    apply({AnniversaryChange::List, AnniversaryChange::Row});
    return;
  }
  apply(result.changes);
  switch (result.request) {
    case core::EditorRequest::FocusList: list()->setFocus(Qt::OtherFocusReason); break;
    case core::EditorRequest::PickGroup: pickGroup(); break;
    case core::EditorRequest::NoContactNamed:
      // The name comes from the name box, and the message stays for 10000 milliseconds, ten
      // seconds.
      mainWindow().statusBar()->showMessage(QString::fromUtf8(caption::kNoContactNamed) +
                                                m_search->nameBox()->text().trimmed(),
                                            10000);
      break;
    case core::EditorRequest::None: break;
  }
}

void AnniversaryEditorWindow::pickGroup() {
  // The answer may come after this window has been destroyed. The QPointer is null then, and the
  // pick is dropped.
  openGroupPicker(*this, "search", [self = QPointer<AnniversaryEditorWindow>(this)](core::GroupPickerMode,
                                                                                     const core::GroupPick& pick) {
    if (!self || !pick.ok) return;
    self->m_search->codeBox()->setText(QString::fromStdString(pick.code).trimmed());
    self->m_search->codeBox()->setFocus(Qt::OtherFocusReason);
  });
}

void AnniversaryEditorWindow::apply(core::AnniversaryChanges changes) {
  if (!changes) return;
  // Each panel has its own guard, so an error in one does not keep the next from being redrawn.
  for (AnniversaryPanel* p : m_panels) guarded([&] { p->redraw(changes); });
}

void AnniversaryEditorWindow::takeContact(const std::string& code, const std::string& name) {
  m_search->codeBox()->setText(QString::fromStdString(code).trimmed());
  m_rows->contactBox()->setText(QString::fromStdString(code).trimmed());
  m_search->nameBox()->setText(QString::fromStdString(name).trimmed());
  // Guarded here because this call does not pass through run().
  guarded([&] { apply(m_editor->followShared()); });
}

void AnniversaryEditorWindow::expandIntoSchedule() {
  // Checked before anything is written: without a target the expansion does not start.
  if (!m_target.now()) {
    mainWindow().statusBar()->showMessage(QString::fromUtf8(caption::kNoScheduleWindow), 10000);
    return;
  }
  int added = 0;
  // If the expansion fails, neither the redraw nor the message with the count follows.
  if (!guarded([&] { added = m_editor->expand(); }, {"mdiary"})) return;
  apply({AnniversaryChange::List, AnniversaryChange::Row});
  // The line ends in the session's year and the number added: year 2024 with 12 entries gives
  // "2024 12" after the caption.
  mainWindow().statusBar()->showMessage(
      QString::fromUtf8(caption::kExpanded) + QString::fromStdString(session().dyyyy) + " " + QString::number(added),
      10000);
}

// Nothing happens if no customer card is registered, or if an open card refuses to close.
void AnniversaryEditorWindow::pickContact(const char* mode) {
  if (!registry().hasFactory(core::window::cstmr)) return;
  // The card takes its caller's mode when it opens: an open card is closed
  // first, so that its pick comes here.
  if (WindowBase* card = registry().window(core::window::cstmr); card && !card->closeWindow()) return;
  // Set before the card is shown, since activated() takes up the pick only when it finds this flag
  // set and the card closed.
  m_pickingContact = true;
  registry().show(core::window::cstmr, mode);
}

CursorGrid* AnniversaryEditorWindow::list() const { return m_list->grid(); }

AnniversaryEditorWindow* openAnniversaryEditor(WindowBase& caller, const std::string& mode,
                                               core::ScheduleTarget target) {
  // The cast yields null if show() gave no editor. An editor that is already open takes the new
  // target in place of its old one.
  auto* editor = qobject_cast<AnniversaryEditorWindow*>(caller.registry().show(AnniversaryEditorWindow::kName, mode));
  if (editor) editor->handOff(std::move(target));
  return editor;
}

void registerAnniversaryEditor(WindowRegistry& registry) {
  registry.registerFactory(AnniversaryEditorWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<AnniversaryEditorWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
