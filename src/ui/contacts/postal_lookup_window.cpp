/*
 * Builds the postal lookup around its document and reports a confirmed choice to the opener. The
 * document is opened between the panels: the lists and codes come before it, the quick list after,
 * because its grid needs the table that this opens. One function passes changes to the three
 * panels, both for the subscription and for a first drawing by hand. Cancelling closes the window
 * without passing through confirm, so the opener's callback does not run.
 */
#include "ui/contacts/postal_lookup_window.h"

#include <QComboBox>

#include "ui/contacts/postal_panels.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/cursor_grid.h"

namespace zentavo::ui {

PostalLookupWindow::PostalLookupWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context, WindowDef{.name = kName, .caption = {}, .positionKind = "", .alwaysOnTop = true, .centred = true,
                                      .closesOnEscape = true, .titleBar = false},
                 mode) {}

PostalLookupWindow::~PostalLookupWindow() = default;

QComboBox* PostalLookupWindow::provinces() const { return m_lists->list(0); }
QComboBox* PostalLookupWindow::districts() const { return m_lists->list(1); }
QComboBox* PostalLookupWindow::towns() const { return m_lists->list(2); }

bool PostalLookupWindow::opening() {
  m_document = std::make_unique<core::PostalDocument>(workspace(), session(), [this](const std::string& text, const std::string&) {
    return ask(QString::fromStdString(text));
  });
  m_lists = new PostalListsPanel(*this, this);
  m_codes = new PostalCodesPanel(*this, this);
  m_document->open();  // the quick list's table is open from here
  m_quick = new QuickListPanel(*this, this);
  // Given to the subscription and also called directly below. Each panel is redrawn in its own
  // error boundary, so a fault caught in one leaves the others to be drawn.
  auto redraw = [this](core::PostalChanges changes) {
    for (PostalPanelBase* p : std::initializer_list<PostalPanelBase*>{m_lists, m_codes, m_quick})
      guarded([&] { p->redraw(changes); }, {"posddds"});
  };
  m_hearing = m_document->subscribe(redraw, [this](core::PostalFocus where) { focus(where); });
  // Codes also fills the tips of the quick list's buttons. Quick is not named, so the grid just
  // built is not refreshed again.
  redraw({core::PostalChange::Lists, core::PostalChange::Codes, core::PostalChange::Search});  // what the opening showed
  layPanels(this, {}, {{m_quick, 1}}, {{m_lists}, {m_codes}});
  setFirstFocus(m_quick->grid());
  return true;
}

void PostalLookupWindow::run(const std::function<void()>& operation, const char* alias) { guarded(operation, {alias}); }

// A place other than the quick list means the list of towns.
void PostalLookupWindow::focus(core::PostalFocus where) {
  if (where == core::PostalFocus::QuickList)
    m_quick->grid()->setFocus();
  else
    towns()->setFocus();
}

void PostalLookupWindow::confirm() {
  lookup().confirm();
  // Taken out of the member first, because closing may destroy the window and the callback with
  // it; after closeWindow just this local is used. If the writing above throws, this line is not
  // reached: the window stays open and keeps its callback for another try.
  std::function<void()> confirmed = std::move(m_confirmed);
  closeWindow();
  if (confirmed) confirmed();
}

void openPostalLookup(WindowBase& caller, std::function<void()> confirmed) {
  // If no lookup can be shown, the callback is dropped without being run.
  if (auto* lookup = qobject_cast<PostalLookupWindow*>(caller.registry().show(PostalLookupWindow::kName)))
    lookup->handBackTo(std::move(confirmed));
}

void registerPostalLookupWindow(WindowRegistry& registry) {
  registry.registerFactory(PostalLookupWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<PostalLookupWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
