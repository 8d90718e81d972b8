/*
 * Opens a registration document on the project cursor's current row and shows it through tree,
 * type and grids panels. Operations reach the document through the window's error boundary, and
 * its changes come back through two subscriptions: template tree changes redraw the tree and type
 * panels, registration changes redraw the grids. The document and panels are created in opening(),
 * so the accessors need it to have succeeded first.
 */
#include "ui/templates/registration_window.h"

#include "ui/captions.h"
#include "ui/shell/window_registry.h"
#include "ui/templates/registration_panels.h"
#include "ui/templates/template_panels.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/edit_protocol_binder.h"

namespace zentavo::ui {

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
}  // namespace

RegistrationWindow::RegistrationWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context,
                 WindowDef{.name = kName, .caption = u(caption::kRegCaption), .alwaysOnTop = true, .centred = true},
                 mode) {
  setObjectName(QStringLiteral("btype"));
}

// Defined here because the header only forward-declares EditProtocolBinder, and its unique_ptr
// needs the complete type to delete it.
RegistrationWindow::~RegistrationWindow() = default;

CursorGrid* RegistrationWindow::majorGrid() const { return m_grids->majors(); }
CursorGrid* RegistrationWindow::minorGrid() const { return m_grids->minors(); }

bool RegistrationWindow::opening() {
  // A missing cursor and one without a current row are both refused before anything is built, so
  // m_document stays null, which closing() checks.
  store::Cursor* project = workspace().find("wpjt");
  if (!project || project->eof()) {
    refuse(u(caption::kRegNoProject));
    return false;
  }
  core::Prompts prompts{
      [this](const std::string& text, const std::string&) { return ask(QString::fromStdString(text)); },
      [this](const std::string& text, const std::string&) { refuse(QString::fromStdString(text)); }};
  m_document = std::make_unique<core::RegistrationDocument>(workspace(), session(), prompts);
  m_document->open(project->trimmed("pname"));
  // library() reads through m_document, so the document must exist before the binder, and the
  // binder before the type panel that takes it.
  m_binder = std::make_unique<EditProtocolBinder>(library().editProtocol(), this);

  m_tree = new TemplateTreePanel(*this, m_document->templates(), this);
  m_type = new RegistrationTypePanel(*this, *m_binder, this);
  m_grids = new RegistrationGridsPanel(*this, this);
  auto redrawTree = [this](core::TemplateChanges changes) {
    for (Panel<core::TemplateChange>* p : std::initializer_list<Panel<core::TemplateChange>*>{m_tree, m_type})
      guarded([&] { p->redraw(changes); }, {"apjt"});
  };
  auto redraw = [this](core::RegistrationChanges changes) { guarded([&] { m_grids->redraw(changes); }); };
  // Subscribing comes after open() and after the panels exist, so the two direct calls below give
  // the panels their first content.
  m_hearingTree = m_document->templates().subscribe(redrawTree);
  m_hearing = m_document->subscribe(redraw);
  redrawTree(core::kTemplateShown);  // what the opening showed
  redraw(core::kAllRegistration);
  layPanels(this, {{{m_tree, 2}, {m_type}}, {{m_grids, 5}}}, {});
  resize(1000, 600);
  setFirstFocus(majorGrid());
  return true;
}

void RegistrationWindow::closing() {
  if (!m_document) return;
  m_document->close();
  // The header look-up cursor is shared with the template window.
  if (!registry().isOpen(core::window::oapt) && workspace().isOpen("apname")) workspace().close("apname");
}

void RegistrationWindow::runTree(const std::function<void()>& operation) { guarded(operation, {"apjt"}); }

void RegistrationWindow::registerProject() {
  core::RegistrationOutcome outcome = core::RegistrationOutcome::Cancelled;
  // A failed operation ends here, before the outcome is read. NoTemplate is told to the user and
  // then also returns at the Registered check, leaving the window open.
  if (!guarded([&] { outcome = m_document->registerProject(); }, {"apjt"})) return;
  if (outcome == core::RegistrationOutcome::NoTemplate) refuse(u(caption::kRegNoTemplate));
  if (outcome != core::RegistrationOutcome::Registered) return;
  refuse(u(caption::kRegDone));
  closeWindow();
}

void registerRegistrationWindow(WindowRegistry& registry) {
  registry.registerFactory(RegistrationWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<RegistrationWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
