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

bool ChannelsWindow::opening() {
  if (session().dctcode4.find_first_not_of(' ') == std::string::npos) return false;  // only for a contact
  m_channels = std::make_unique<core::ContactChannels>(workspace(), session());
  m_channels->open();
  setWindowTitle(q(m_channels->caption()));
  auto* layout = new QVBoxLayout(this);
  m_pages = new QTabBar(this);
  m_pages->setObjectName(QStringLiteral("pages"));
  for (const char* p : {"Telephone", "e-Mail", "Web"}) m_pages->addTab(QString::fromUtf8(p));
  layout->addWidget(m_pages);
  m_stack = new QStackedWidget(this);
  layout->addWidget(m_stack, 1);
  QHBoxLayout* buttons = buttonRow(*this, this,
                                   {{caption::kAdd, "add", [this] {
                                       m_channels->add();
                                       CursorGrid* l = list(m_channels->page());
                                       l->refresh();
                                       l->setFocus();
                                     }},
                                    {"", "action", [this] { act(); }}});
  layout->addLayout(buttons);
  m_action = findChild<QPushButton*>(QStringLiteral("action"));
  connect(m_pages, &QTabBar::currentChanged, this, guard([this](int page) { activate(page); }));
  activate(0);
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

void ChannelsWindow::activate(int page) {
  auto p = static_cast<core::ChannelPage>(page);
  m_channels->activate(p);
  core::ChannelTable t = core::channelTable(p);
  if (!m_lists[page]) {
    // The code column is left out: every row is the contact's.
    m_lists[page] = listGrid(*this, t.table, QString::fromUtf8(t.table), QString::fromUtf8(t.header),
                             {{ColumnKind::Text, "id", "ID", "@"},
                              {ColumnKind::Text, t.entry, t.header, "000-0000-0000-0000"},
                              {ColumnKind::Text, "cnote", "Note", "가나다라마바사아"}},
                             m_stack);
    m_stack->addWidget(m_lists[page]);
  } else {
    m_lists[page]->refresh();
  }
  m_stack->setCurrentWidget(m_lists[page]);
  m_action->setIcon(QIcon(q((session().programDir / "bitmaps" / t.picture).string())));
  m_action->setText(QString::fromUtf8(t.header));
  m_action->setAccessibleName(QString::fromUtf8(t.header));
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
  core::ChannelPage page = m_channels->page();
  if (page == core::ChannelPage::Telephone) {
    m_channels->telephoneAction(
        [this](const std::string& text, const std::string&) { return ask(q(text)); },
        [this](const std::string& text, const std::string&) { refuse(q(text)); }, m_dial);
  } else {
    QString url = q(page == core::ChannelPage::Mail ? m_channels->mailUrl() : m_channels->webUrl());
    // Failures of the mail program or browser pass without a message.
    QDesktopServices::openUrl(QUrl::fromUserInput(url));
    m_channels->markUsed();
  }
  list(page)->redraw();
}

void registerChannelsWindow(WindowRegistry& registry) {
  registry.registerFactory(ChannelsWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<ChannelsWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
