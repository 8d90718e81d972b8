#include "ui/contacts/channels_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/captions.h"
#include "ui/contacts/modem_dialler.h"
#include "ui/shell/main_window.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

ChannelsWindow::ChannelsWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context, WindowDef{.name = kName, .caption = {}, .positionKind = "", .alwaysOnTop = true, .centred = true},
                 mode),
      m_dial(modemDialler()) {}

ChannelsWindow::~ChannelsWindow() = default;

// The pages, the list of the page shown and the commands.
class ChannelPagesPanel : public Panel<core::ChannelChange> {
 public:
  ChannelPagesPanel(ChannelsWindow& window, QWidget* parent) : Panel(window, "", "pagesGroup", parent), m_w(window) {
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabBar(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    for (const char* p : {"Telephone", "e-Mail", "Web"}) m_pages->addTab(QString::fromUtf8(p));
    layout->addWidget(m_pages);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);
    layout->addLayout(buttonRow(window, this,
                                {{caption::kAdd, "add",
                                  [this] {
                                    m_w.guarded([this] { m_w.document().add(); });
                                    if (CursorGrid* l = list(m_w.channels().page())) l->setFocus();
                                  }},
                                 {"", "action", [this] { m_w.act(); }}}));
    m_action = findChild<QPushButton*>(QStringLiteral("action"));
    connect(m_pages, &QTabBar::currentChanged, &window, window.guard([this](int page) {
              m_w.document().activate(static_cast<core::ChannelPage>(page));
            }));
  }
  CursorGrid* list(core::ChannelPage page) const { return m_lists[static_cast<int>(page)]; }

  void redraw(core::ChannelChanges changes) override {
    const core::ChannelPage page = m_w.channels().page();
    const int i = static_cast<int>(page);
    const core::ChannelTable t = core::channelTable(page);
    if (changes.has(core::ChannelChange::Page)) {
      if (!m_lists[i]) {
        // The code column is left out: every row is the contact's.
        m_lists[i] = listGrid(m_w, t.table, QString::fromUtf8(t.table), QString::fromUtf8(t.header),
                              {{ColumnKind::Text, "id", "ID", "@"},
                               {ColumnKind::Text, t.entry, t.header, "000-0000-0000-0000"},
                               {ColumnKind::Text, "cnote", "Note", "가나다라마바사아"}},
                              m_stack);
        m_stack->addWidget(m_lists[i]);
      }
      m_stack->setCurrentWidget(m_lists[i]);
      m_action->setIcon(QIcon(q((m_w.session().programDir / "bitmaps" / t.picture).string())));
      m_action->setText(QString::fromUtf8(t.header));
    }
    if (changes.has(core::ChannelChange::Entries) && m_lists[i]) m_lists[i]->refresh();
  }

 private:
  ChannelsWindow& m_w;
  QTabBar* m_pages = nullptr;
  QStackedWidget* m_stack = nullptr;
  CursorGrid* m_lists[3] = {nullptr, nullptr, nullptr};
  QPushButton* m_action = nullptr;
};

CursorGrid* ChannelsWindow::list(core::ChannelPage page) const { return m_panel->list(page); }

bool ChannelsWindow::opening() {
  if (session().dctcode4.find_first_not_of(' ') == std::string::npos) return false;  // only for a contact
  m_document = std::make_unique<core::ChannelsDocument>(workspace(), session());
  m_document->open();
  setWindowTitle(q(channels().caption()));
  m_panel = new ChannelPagesPanel(*this, this);
  m_hearing = m_document->subscribe([this](core::ChannelChanges changes) {
    guarded([&] { m_panel->redraw(changes); }, {core::channelTable(channels().page()).table});
  });
  layPanels(this, {}, {{m_panel, 1}});
  m_document->activate(core::ChannelPage::Telephone);
  // The dialog closes itself when another window takes the focus. Not while
  // its action runs or a message box is up: the box's coming and going moves
  // the activation about, and the dialog must outlive its own question. The
  // close waits for the event loop and happens only if the other window still
  // has the focus then.
  QMdiArea* area = mainWindow().mdiArea();
  connect(area, &QMdiArea::subWindowActivated, this, [this, area](QMdiSubWindow* now) {
    if (!now || !frame() || now == frame() || isClosed() || m_acting || QApplication::activeModalWidget()) return;
    QTimer::singleShot(0, this, [this, area] {
      if (!m_acting && !QApplication::activeModalWidget() && area->activeSubWindow() != frame()) closeWindow();
    });
  });
  return true;
}

void ChannelsWindow::act() {
  m_acting = true;
  struct Done {
    ChannelsWindow* w;
    // The user goes on in the dialog once its question is answered.
    ~Done() {
      w->m_acting = false;
      w->bringForward();
    }
  } done{this};
  core::ChannelPage page = channels().page();
  if (page == core::ChannelPage::Telephone) {
    m_document->dial([this](const std::string& text, const std::string&) { return ask(q(text)); },
                     [this](const std::string& text, const std::string&) { refuse(q(text)); }, m_dial);
  } else {
    QString url = q(page == core::ChannelPage::Mail ? channels().mailUrl() : channels().webUrl());
    // Failures of the mail program or browser pass without a message.
    QDesktopServices::openUrl(QUrl::fromUserInput(url));
    m_document->used();
  }
}

void registerChannelsWindow(WindowRegistry& registry) {
  registry.registerFactory(ChannelsWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<ChannelsWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
