/*
 * Joins the customer card's panels to its card file. Operations go in through run; while one is
 * going on, changes are passed to the panels and requests come to answer, which moves the focus or
 * opens another window. Work that starts from entering or double-clicking a box is put off with a
 * zero timer, so the event is finished before the card file acts. A request to close also waits,
 * in m_closeAfter, until the operation has returned.
 */
#include "ui/contacts/customer_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTimer>
#include <algorithm>

#include "core/printing/card_print.h"
#include "ui/captions.h"
#include "ui/contacts/customer_panels.h"
#include "ui/contacts/group_picker_window.h"
#include "ui/contacts/postal_lookup_window.h"
#include "ui/printing/print_jobs.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/field_form.h"

namespace zentavo::ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

using What = core::CardRequest::What;

CustomerWindow::CustomerWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context,
                 WindowDef{.name = kName, .caption = QString::fromUtf8(caption::card::kWindow), .positionKind = "",
                           .helpTopic = 105},
                 mode) {}

CustomerWindow::~CustomerWindow() = default;

// Needs opening to have run, since m_list is null until then.
CursorGrid* CustomerWindow::list() const { return m_list->grid(); }

// The order matters: the card file comes first, then the form that the boxes panel takes, then the
// panels, and the subscription last, because its callbacks use all of them.
bool CustomerWindow::opening() {
  m_file = std::make_unique<core::CardFile>(workspace(), session(), [this](const std::string& text, const std::string&) {
    return ask(q(text));
  });
  m_file->open();
  // A mode that names no caller leaves the card with the mark None.
  m_file->card().setCallerMark(core::callerMarkOf(mode()).value_or(core::CallerMark::None));
  m_form = std::make_unique<FieldForm>(*this);

  m_boxes = new CardBoxesPanel(*this, *m_form, this);
  m_list = new CardListPanel(*this, this);
  m_search = new CardSearchPanel(*this, this);
  m_print = new CardPrintPanel(*this, this);
  // m_hearing is declared after m_file, so it is destroyed before the card file it listens to.
  m_hearing = m_file->subscribe(
      [this](core::CardChanges changes) {
        // The error boundary is set around each panel and not around the loop, so a fault caught
        // in one redraw does not keep the next panels from theirs.
        for (CardPanelBase* p : std::initializer_list<CardPanelBase*>{m_boxes, m_list, m_search, m_print})
          guarded([&] { p->redraw(changes); }, {"customer"});
      },
      [this](const core::CardRequest& request) { answer(request); });
  layPanels(this, {{{m_boxes}}, {{m_list, 1}}}, {{m_search}, {m_print}});
  // eventFilter compares the watched object with these boxes and the list; a box that needs a rule
  // there must be added here too.
  for (const char* f : {"ctname1", "cttel1", "ctpos", "ctcode4"}) m_form->box("customer", f)->installEventFilter(this);
  list()->installEventFilter(this);
  // The card file was opened before the subscription, so nothing it announced then reached a
  // panel. The boxes and the print choice are therefore drawn once by hand.
  const core::CardChanges shown{core::CardChange::Card, core::CardChange::NewCaption, core::CardChange::Start};
  for (CardPanelBase* p : std::initializer_list<CardPanelBase*>{m_boxes, m_print}) p->redraw(shown);
  setFirstFocus(list());
  // The card keeps no position record: it opens at the same place every time,
  // moved left as far as a narrow screen needs to show it whole.
  QTimer::singleShot(0, this, [this] {
    if (!frame()) return;
    const QWidget* area = frame()->parentWidget();
    // The free width beside the frame, held between 0 and 240 below. An area of 1000 with a frame
    // of 900 gives x = 100, an area of 1400 gives 240, and an area narrower than the frame gives a
    // negative room and so x = 0.
    const int room = area ? area->width() - frame()->width() : 240;
    frame()->move(std::clamp(room, 0, 240), 50);
  });
  return true;
}

// The box that still has the focus is written first, so that its last typing is not lost with the
// window.
void CustomerWindow::closing() {
  m_form->commitFocused();
  // The slot is cleared just when it still holds this table's name; another value in it is left
  // alone.
  if (session().tpara[3] == core::Slot(std::string("customer"))) session().tpara[3] = false;
}

// Without a field, a fault is placed at the table alone.
void CustomerWindow::run(const std::function<void()>& operation, const char* field) {
  guarded(operation, field ? Place{"customer", field} : Place{"customer"});
  // The flag is read and cleared in one step before closing. Closing has to wait until here
  // because the request arrives while the card file is still inside the operation.
  if (std::exchange(m_closeAfter, false)) closeWindow();
}

void CustomerWindow::registerCard() {
  // Asked again although eventFilter has asked already: this may run from a timer, and a
  // registration can have begun in between.
  if (m_file->registering()) return;
  m_form->commitFocused();
  run([this] { m_file->enterCode(); }, "ctcode4");
}

// Called by the card file in the middle of an operation. Setting the focus here can set off the
// entry rules of eventFilter, whose timers then run after this operation.
void CustomerWindow::answer(const core::CardRequest& request) {
  auto focus = [this](const char* field) {
    if (QWidget* box = m_form->box("customer", field)) box->setFocus();
  };
  switch (request.what) {
    case What::FocusName: return focus("ctname1");
    case What::FocusCode: return focus("ctcode4");
    case What::FocusArea: return focus("cttel1");
    case What::FocusAddress:
      if (auto* a = qobject_cast<QLineEdit*>(m_form->box("customer", "ctadress"))) {
        a->setFocus();
        // Puts the cursor behind the address without selecting it, so that typing adds to the
        // text.
        a->end(false);
      }
      return;
    case What::FocusList: return list()->setFocus();
    case What::PickGroup: return pickGroup(request.groupMode);
    case What::PostalLookup: {
      // The lookup may outlast this window. The QPointer turns null when the window is destroyed,
      // and a late confirmation then does nothing.
      QPointer<CustomerWindow> self(this);
      openPostalLookup(*this, [self] {
        if (self) self->run([&] { self->m_file->addressChosen(); });
      });
      return;
    }
    case What::Telephone:
      // The dialog is shown if a factory is registered for it; otherwise the request passes
      // without effect.
      if (registry().hasFactory(core::window::ltmw)) registry().show(core::window::ltmw);
      return;
    case What::Refuse: refuse(q(request.text)); return;
    // Closing is just noted here; run does it once the operation is over.
    case What::Close: m_closeAfter = true; return;
  }
}

// Modes other than Customer open the picker for the search. The callback passes on the mode the
// picker reports, not the one asked for here, and does nothing if the card has been destroyed
// meanwhile.
void CustomerWindow::pickGroup(core::GroupPickerMode mode) {
  QPointer<CustomerWindow> self(this);
  openGroupPicker(*this, mode == core::GroupPickerMode::Customer ? "customer" : "찾기",
                  [self](core::GroupPickerMode given, const core::GroupPick& pick) {
                    if (self) self->run([&] { self->m_file->groupPicked(given, pick); }, "ctcode4");
                  });
}

// Holds the entry rules of the watched boxes and the Enter key of the list. Focus and double-click
// events are passed on to the base, so the boxes still handle them in the usual way; Enter on the
// list stops here.
bool CustomerWindow::eventFilter(QObject* watched, QEvent* event) {
  const bool postal = watched == m_form->box("customer", "cttel1") || watched == m_form->box("customer", "ctpos");
  if (WindowBase::entered(event)) {
    if (watched == m_form->box("customer", "ctcode4") && !m_file->registering()) {
      QTimer::singleShot(0, this, [this] { registerCard(); });
    } else if (postal && m_file->card().opensPostalLookup()) {
      // Entering a postal box acts when the card says it opens the lookup, and passes false. A
      // double-click skips that question and passes true. Both write the focused box first, so the
      // card file works on what was typed.
      QTimer::singleShot(0, this, [this] {
        m_form->commitFocused();
        run([this] { m_file->postalCodeEntered(false); });
      });
    }
    // Entering the name box puts the cursor after the name.
    if (auto* name = qobject_cast<QLineEdit*>(m_form->box("customer", "ctname1")); name && watched == name)
      QTimer::singleShot(0, name, [name] { name->end(false); });
  } else if (event->type() == QEvent::MouseButtonDblClick && postal) {
    QTimer::singleShot(0, this, [this] {
      m_form->commitFocused();
      run([this] { m_file->postalCodeEntered(true); });
    });
  } else if (event->type() == QEvent::KeyPress && watched == list()) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      run([this] { m_file->giveBack(); });
      // The key is used up here, so the list does not act on it as well.
      return true;
    }
  }
  return WindowBase::eventFilter(watched, event);
}

void CustomerWindow::print() {
  std::optional<core::CardLayout> layout = core::cardLayoutOf(m_print->choice().toStdString());
  // A choice that is not a known layout prints nothing.
  if (!layout) return;
  // The job's rows are made at once; the application's print jobs hand its
  // page to the companion behind their own wait.
  core::PrintJob job = core::cardPrintJob(workspace(), session(), *layout, m_print->freeText(1).toStdString(),
                                          m_print->freeText(2).toStdString(), m_file->card().start());
  // Comes after the job is made, because the job takes the card's current start.
  m_file->labelsWritten();
  PrintJobs::instance().run(this, session(), std::move(job));
}

// The mark is worked out here as well as in opening, because a card that is already open does not
// go through opening again for a new caller. If no card can be shown, the target is dropped.
void openCustomerCard(WindowBase& caller, const std::string& mode, core::CardPickTarget target) {
  auto* card = qobject_cast<CustomerWindow*>(caller.registry().show(CustomerWindow::kName, mode));
  if (!card) return;
  const core::CallerMark mark = core::callerMarkOf(mode).value_or(core::CallerMark::None);
  card->run([&] { card->file().handOff(mark, std::move(target)); });
}

void registerCustomerWindow(WindowRegistry& registry) {
  registry.registerFactory(CustomerWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<CustomerWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
