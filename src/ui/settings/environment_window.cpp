/*
 * Runs the settings window, in which one of three settings is visible at a time. Opening builds
 * the widgets of all three in one grid; choose then shows one set and fills it from
 * core::EnvironmentSettings. The registration entry also borrows the customer window from the
 * registry, cuts it down to its upper part and remembers its old size in m_card and the fields
 * beside it. That loan has to be returned through releaseCard before another entry is shown or
 * this window closes. m_filling separates values set by the program from those set by the user.
 */
#include "ui/settings/environment_window.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>

#include "core/shell/window_ids.h"
#include "ui/captions.h"
#include "ui/contacts/customer_window.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/cursor_grid.h"

namespace zentavo::ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The system's printer selection.
class DialogPrinterChooser : public core::PrinterChooser {
 public:
  explicit DialogPrinterChooser(QWidget* parent) : m_parent(parent) {}
  // The dialog writes the choice into the printer object, whose name is read back afterwards. An
  // empty current name leaves the system's default printer preselected, and a cancelled dialog
  // gives no value.
  std::optional<std::string> choose(const std::string& current) override {
    QPrinter printer;
    if (!current.empty()) printer.setPrinterName(q(current));
    QPrintDialog dialog(&printer, m_parent);
    dialog.setWindowTitle(QString::fromUtf8(caption::kEnvPrinter));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return printer.printerName().toStdString();
  }

 private:
  QWidget* m_parent;
};

// The customer card shows its upper part only: the card fields.
constexpr int kCardHeight = 100;

}  // namespace

EnvironmentWindow::EnvironmentWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context,
                 [] {
                   // The base class needs the finished definition before this constructor's body
                   // runs, so a lambda called on the spot fills it in.
                   WindowDef def{kName, QString::fromUtf8(caption::kEnvironment)};
                   def.positionKind.clear();
                   def.alwaysOnTop = true;
                   def.centred = true;
                   return def;
                 }(),
                 mode) {
  setObjectName(QString::fromUtf8(kName));
  // Made here rather than in opening, so settings() and setPrinterChooser can be used before the
  // window opens.
  m_settings = std::make_unique<core::EnvironmentSettings>(workspace(), session());
  m_chooser = std::make_unique<DialogPrinterChooser>(this);
}

EnvironmentWindow::~EnvironmentWindow() = default;

bool EnvironmentWindow::opening() {
  m_entries = new QListWidget(this);
  m_entries->setObjectName(QStringLiteral("settingChooser"));
  m_entries->setAccessibleName(QString::fromUtf8(caption::kEnvironment));
  // The rows must stay in the order of Entry, because a row number is cast straight to an entry.
  for (const char* text : {caption::kEnvRegistration, caption::kEnvDecimals, caption::kEnvPrinter})
    m_entries->addItem(QString::fromUtf8(text));
  m_entries->setFixedWidth(150);
  m_entries->setContextMenuPolicy(Qt::CustomContextMenu);
  // With no current row the list gives -1, which becomes 0 and so the registration entry.
  auto chosen = [this] { choose(static_cast<Entry>(std::max(0, m_entries->currentRow()))); };
  connect(m_entries, &QListWidget::itemClicked, this, guard(chosen));
  connect(m_entries, &QListWidget::itemDoubleClicked, this, guard(chosen));
  connect(m_entries, &QWidget::customContextMenuRequested, this, guard(chosen));

  m_cardChooser = new QComboBox(this);
  m_cardChooser->setObjectName(QStringLiteral("cardChooser"));
  m_cardChooser->setAccessibleName(QString::fromUtf8(caption::kEnvRegistration));
  m_cardChooser->installEventFilter(this);
  // The activated signal comes from the user's choice and not from setCurrentIndex, so chooseCard
  // and eventFilter can move the selection without starting this again.
  connect(m_cardChooser, &QComboBox::activated, this, guard([this](int index) { chooseCard(index); }, {"customer"}));

  auto* layout = new QGridLayout(this);
  layout->addWidget(m_entries, 0, 0, 4, 1);
  // The card chooser, the first spinner row and the printer box share the top row of the grid.
  // They do not collide because choose leaves one set visible.
  layout->addWidget(m_cardChooser, 0, 1, 1, 2);
  const char* spinNames[] = {"quantityDecimals", "unitPriceDecimals", "amountDecimals"};
  const char* spinLabels[] = {caption::kEnvQuantity, caption::kEnvUnitPrice, caption::kEnvAmount};
  // The index ties everything together: name, label, upper limit, the decimal written by
  // setDecimal, and the place in m_spins that showDecimals fills.
  for (int i = 0; i < 3; ++i) {
    auto* spin = new QSpinBox(this);
    spin->setObjectName(QString::fromUtf8(spinNames[i]));
    spin->setAccessibleName(QString::fromUtf8(spinLabels[i]));
    spin->setRange(0, core::EnvironmentSettings::kMostDecimals[static_cast<std::size_t>(i)]);
    auto* label = new QLabel(QString::fromUtf8(spinLabels[i]), this);
    label->setBuddy(spin);
    // This signal also fires when the program sets a value, so without the flag filling the
    // spinners would write the settings back.
    connect(spin, &QSpinBox::valueChanged, this, guard([this, i](int value) {
              if (!m_filling) m_settings->setDecimal(i, value);
            }, {"aconfig", "itemid"}));
    layout->addWidget(label, i, 1);
    layout->addWidget(spin, i, 2);
    m_spins.push_back(spin);
    m_spinLabels.push_back(label);
  }
  m_printer = new QLineEdit(this);
  m_printer->setObjectName(QStringLiteral("printer"));
  m_printer->setAccessibleName(QString::fromUtf8(caption::kEnvPrinter));
  m_printer->setToolTip(QString::fromUtf8(caption::kEnvPrinterTip));
  m_printer->setReadOnly(true);
  // The box's own menu is switched off because eventFilter answers a context menu request with the
  // printer dialog.
  m_printer->setContextMenuPolicy(Qt::NoContextMenu);
  m_printer->installEventFilter(this);
  layout->addWidget(m_printer, 0, 1, 1, 2);
  layout->setRowStretch(3, 1);
  layout->setColumnStretch(2, 1);
  resize(420, 150);
  m_entries->setCurrentRow(0);
  // This must come after all widgets exist, since choose touches each set. When there are own
  // cards it also brings up the customer window.
  choose(Entry::Registration);
  setFirstFocus(m_entries);
  return true;
}

// Otherwise the customer window would be left cut down, without its button.
void EnvironmentWindow::closing() { releaseCard(); }

// Setting the row from code sends no itemClicked, so this does not call itself. The old card is
// released before the new entry is shown; choosing registration again keeps it.
void EnvironmentWindow::choose(Entry entry) {
  m_entries->setCurrentRow(static_cast<int>(entry));
  const bool registration = entry == Entry::Registration;
  const bool decimals = entry == Entry::Decimals;
  m_cardChooser->setVisible(registration);
  for (QSpinBox* s : m_spins) s->setVisible(decimals);
  for (QLabel* l : m_spinLabels) l->setVisible(decimals);
  m_printer->setVisible(entry == Entry::Printer);
  if (!registration) releaseCard();
  switch (entry) {
    case Entry::Registration: guarded([this] { showRegistration(); }, {"customer"}); break;
    case Entry::Decimals: guarded([this] { showDecimals(); }, {"aconfig", "itemid"}); break;
    case Entry::Printer: guarded([this] { showPrinter(); }); break;
  }
}

// Chooser and m_cards are filled in the same order, so an index in one is valid in the other. The
// code kept with each item lets eventFilter find a card, and each visit starts again at the first
// card.
void EnvironmentWindow::showRegistration() {
  m_cards = m_settings->ownCards();
  m_cardChooser->clear();
  for (const core::OwnCard& c : m_cards) m_cardChooser->addItem(q(c.name), q(c.code));
  if (!m_cards.empty()) chooseCard(0);
}

// Selects the card in the settings, then shows it in the customer window. A failure on the way
// stops the method, but the choice already made stays.
void EnvironmentWindow::chooseCard(int index) {
  if (index < 0 || !m_settings->chooseCard(m_cards, static_cast<std::size_t>(index))) return;
  m_cardChooser->setCurrentIndex(index);
  if (!registry().hasFactory(core::window::cstmr)) return;
  // A card opened by another caller gives way to one without a caller mark.
  if (WindowBase* open = registry().window(core::window::cstmr); open && open != m_card && !open->mode().empty())
    if (!open->closeWindow()) return;
  auto* card = qobject_cast<CustomerWindow*>(registry().show(core::window::cstmr));
  if (!card) return;
  // Its list follows the shared cursor, without its condition.
  card->card().clearCondition();
  // Chosen once more so that the list refreshed next stands on this card even if showing the
  // window or clearing its condition moved the shared cursor.
  m_settings->chooseCard(m_cards, static_cast<std::size_t>(index));
  card->list()->refresh();
  // Cut down once per loan. Doing it again would store the reduced height as the window's own and
  // releaseCard could not restore it.
  if (QMdiSubWindow* frame = card->frame(); frame && m_card != card) {
    m_card = card;
    m_cardHeight = frame->height();
    m_cardMinimum = card->minimumSize();
    // The card keeps its size and the frame shows its top: the fields are cut
    // off below, not squeezed together.
    card->setMinimumSize(card->size());
    if (QLayout* l = frame->layout()) l->setSizeConstraint(QLayout::SetNoConstraint);
    frame->setMinimumSize(0, 0);
    // The difference is what the frame adds around the card. With a frame of 640 and a card of 600
    // it is 40, so the frame becomes 140 high.
    frame->resize(frame->width(), kCardHeight + (frame->height() - card->height()));
  }
  if (auto* back = card->findChild<QPushButton*>(QStringLiteral("giveBack"))) back->hide();
  bringForward();
}

// Undoes chooseCard's changes and hides the frame without closing it. The pointer clears itself if
// the customer window is destroyed first, and then there is nothing to restore.
void EnvironmentWindow::releaseCard() {
  if (!m_card) return;
  m_card->setMinimumSize(m_cardMinimum);
  if (QMdiSubWindow* frame = m_card->frame()) {
    if (QLayout* l = frame->layout()) l->setSizeConstraint(QLayout::SetDefaultConstraint);
    frame->resize(frame->width(), m_cardHeight);
    frame->hide();
  }
  if (auto* back = m_card->findChild<QPushButton*>(QStringLiteral("giveBack"))) back->show();
  // Forgetting the card makes the next chooseCard measure and cut it afresh.
  m_card = nullptr;
}

void EnvironmentWindow::showDecimals() {
  const std::array<int, 3> digits = m_settings->decimals();
  m_filling = true;
  // A spinner clamps a number above its limit; because of the flag the clamped number is not
  // written back.
  for (std::size_t i = 0; i < digits.size(); ++i) m_spins[i]->setValue(digits[i]);
  m_filling = false;
}

void EnvironmentWindow::showPrinter() {
  // The stored name is put in first, so the box shows it while the dialog is open.
  m_printer->setText(q(m_settings->printer()));
  m_printer->setText(q(m_settings->choosePrinter(*m_chooser)));
}

bool EnvironmentWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_cardChooser && event->type() == QEvent::FocusIn) {
    // The name of the current customer, when it is an own card.
    if (store::Cursor* c = workspace().find("customer"); c && !c->eof()) {
      // A customer who is not an own card gives -1 and leaves the selection alone. Moving it here
      // opens no card.
      const int at = m_cardChooser->findData(q(c->trimmed("ctcode4")));
      if (at >= 0) m_cardChooser->setCurrentIndex(at);
    }
  }
  if (watched == m_printer) {
    // Arrow and modifier keys carry no text and pass through. Tab does carry text, so it is
    // excluded by name to keep moving the focus.
    const bool typed = event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->text().isEmpty() &&
                       static_cast<QKeyEvent*>(event)->key() != Qt::Key_Tab &&
                       static_cast<QKeyEvent*>(event)->key() != Qt::Key_Backtab;
    if (typed || event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::ContextMenu) {
      guarded([this] { showPrinter(); });
      // The event is used up, so the box never handles the key or click itself.
      return true;
    }
  }
  return WindowBase::eventFilter(watched, event);
}

void registerEnvironmentWindow(WindowRegistry& registry) {
  registry.registerFactory(EnvironmentWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<EnvironmentWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
