/*
 * Hosts the three template panels around one document and follows a project window that may come
 * and go. opening() makes the document, then the form and binder, then the panels that use them,
 * and subscribes to changes last; from then on each change is offered to all three panels. The
 * finder is asked again when the project window opens or closes.
 */
#include "ui/templates/template_window.h"

#include <QMdiSubWindow>
#include <QTreeWidget>

#include "ui/captions.h"
#include "ui/lookup/unit_price_window.h"
#include "ui/shell/window_registry.h"
#include "ui/templates/steps_window.h"
#include "ui/templates/template_panels.h"
#include "ui/widgets/edit_protocol_binder.h"
#include "ui/widgets/field_form.h"
#include "ui/widgets/window_prompts.h"

namespace zentavo::ui {

using core::TemplateChange;

TemplateWindow::TemplateWindow(const WindowContext& context, const std::string& mode, ProjectWindowFinder findProject)
    : WindowBase(context, WindowDef{kName, QString::fromUtf8(caption::templates::kWindow), "y", {}, true, true, kHelpTopic},
                 mode),
      m_findProject(std::move(findProject)) {}

// Defined here because the unique_ptr members need the complete form and binder types, which the
// header only declares.
TemplateWindow::~TemplateWindow() = default;

QTreeWidget* TemplateWindow::tree() const { return m_tree->tree(); }
QTreeWidgetItem* TemplateWindow::item(int node) const { return m_tree->item(node); }
bool TemplateWindow::makesProjects() const { return mode() == core::window::owpt; }

bool TemplateWindow::opening() {
  m_document = std::make_unique<core::TemplateDocument>(workspace(), session(), windowPrompts(*this));
  // The working project window lends its projects, its work date and newpjt
  // while it exists; new projects are made only when it opened this window.
  auto [link, projectWindow] = m_findProject ? m_findProject(registry()) : std::pair{nullptr, nullptr};
  m_projectWindow = projectWindow;
  // Only a window that makes projects opens its document with the link. Otherwise the document
  // opens without one and is linked afterwards.
  m_document->open(makesProjects() ? link : nullptr);
  if (link && !makesProjects()) m_document->linkProject(link);
  // Both must exist before the panels, whose constructors bind their boxes to them.
  m_form = std::make_unique<FieldForm>(*this);
  m_binder = std::make_unique<EditProtocolBinder>(library().editProtocol(), this);

  m_tree = new TemplateTreePanel(*this, *m_document, this);
  m_boxes = new TemplateBoxesPanel(*this, this);
  m_project = new NewProjectPanel(*this, this);
  auto redraw = [this](core::TemplateChanges changes) {
    for (TemplatePanelBase* p : std::initializer_list<TemplatePanelBase*>{m_tree, m_boxes, m_project})
      guarded([&] { p->redraw(changes); }, {"apjt"});
  };
  // Subscribing waits until the panels exist, since the callback uses all three. Changes made by
  // open() came too early to be heard, so the next line draws everything once.
  m_hearing = m_document->subscribe(redraw);
  redraw(core::kTemplateShown);  // what the opening showed
  layPanels(this, {{{m_tree, 1}}, {{m_boxes, 2}, {m_project}}}, {});
  connect(&registry(), &WindowRegistry::windowOpened, this, guard([this](const std::string& name) {
            if (name == core::window::owpt) linkProjectWindow();
          }));
  connect(&registry(), &WindowRegistry::windowClosed, this, guard([this](const std::string& name) {
            if (name == core::window::owpt) linkProjectWindow();
          }));
  resize(760, 460);
  setFirstFocus(tree());
  return true;
}

// Without a finder, or with no project window found, both pointers are null and the document is
// unlinked from the old one.
void TemplateWindow::linkProjectWindow() {
  auto [link, projectWindow] = m_findProject ? m_findProject(registry()) : std::pair{nullptr, nullptr};
  m_projectWindow = projectWindow;
  run([&] { m_document->linkProject(link); });
}

// Below and right of the working project window that opened this one.
std::optional<QPoint> TemplateWindow::unstoredPosition() const {
  if (!makesProjects() || !m_projectWindow || !m_projectWindow->frame()) return std::nullopt;
  // A frame at (100, 80) puts this window at (140, 110).
  return m_projectWindow->frame()->pos() + QPoint(40, 30);
}

void TemplateWindow::run(const std::function<void()>& operation) { guarded(operation, {"apjt"}); }

void TemplateWindow::lookUpName() {
  // The lookup may still be open when this window is gone; the QPointer then turns null and no
  // target is given.
  openUnitPriceLookup(*this, "oapt", 2, {}, {.name = [self = QPointer<TemplateWindow>(this)]() -> core::NamePickTarget* {
                        return self ? &self->document() : nullptr;
                      }});
}

void TemplateWindow::openSteps() {
  // Starts as false so that the editor stays closed if the guarded call fails before it assigns an
  // answer.
  bool allowed = false;
  run([&] { allowed = m_document->stepsRequested(); });
  if (allowed) openStepsEditor(*this, *m_document);
}

void TemplateWindow::activated() {
  // The window can be activated before opening() has made the document.
  if (m_document) run([this] { m_document->checkbuttons(); });
}

void TemplateWindow::closing() {
  // Text still being edited is committed while the document is open. The steps window, which works
  // on the same document, is closed last.
  if (m_form) m_form->commitFocused();
  if (m_document) m_document->close();
  if (WindowBase* steps = registry().window(StepsWindow::kName)) steps->closeWindow();
}

void registerTemplateWindows(WindowRegistry& registry, ProjectWindowFinder findProject) {
  // The finder is copied into the factory, which is called long after this function returns.
  registry.registerFactory(TemplateWindow::kName, [findProject](const WindowContext& context, const std::string& mode) {
    return std::make_unique<TemplateWindow>(context, mode, findProject);
  });
  registerStepsWindow(registry);
  registerUnitPriceWindow(registry);
}

}  // namespace zentavo::ui
