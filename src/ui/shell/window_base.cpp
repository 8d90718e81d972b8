#include "ui/shell/window_base.h"

#include <algorithm>
#include <utility>
#include <filesystem>

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>

#include "core/shell/config_tables.h"
#include "store/error.h"
#include "ui/captions.h"
#include "ui/shell/main_window.h"
#include "ui/shell/message_service.h"
#include "ui/shell/window_registry.h"

namespace zentavo::ui {

namespace {

// Set while the kit gives a window its focus back.
bool givingBack = false;

// The control that had the keyboard when the program's window lost it: the
// one that gets it back when the window is activated again.
QWidget* focusAtDeactivation() {
  static QPointer<QWidget> control;
  static const bool followed = [] {
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
      if (old && !now) control = old;
    });
    return true;
  }();
  (void)followed;
  return control.data();
}

}  // namespace

// The sub-window of a WindowBase. Its close is where a window's close is
// decided: canClose() first, then the window's closing work and the position
// save, then the ordinary close of the sub-window (deleted afterwards).
class WindowFrame : public QMdiSubWindow {
 public:
  explicit WindowFrame(WindowBase* window) : m_window(window) {}

  bool closing() const { return m_closing; }
  WindowBase* base() const { return m_window.data(); }
  // Follows the work area's size: a window that sticks out of an area made
  // smaller (the program's window resized or maximised by the window manager
  // after the window opened) shrinks into it again.
  void followArea(QWidget* viewport) { viewport->installEventFilter(this); }
  // Without a title bar the frame draws a thin border of its own, so that the
  // window stands out from the ones behind it.
  void setBordered() {
    m_bordered = true;
    setContentsMargins(2, 2, 2, 2);
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (m_window && !m_window->isClosed()) {
      if (!m_window->canClose()) {
        event->ignore();
        return;
      }
      m_closing = true;
      m_window->finishClose();
      // Before the frame goes: the area would otherwise activate whatever
      // window comes next in its order and move the focus there.
      if (m_window) m_window->handFocusBack();
    }
    m_closing = true;
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted()) m_closing = false;
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && m_window && !m_window->isClosed() && watched != this)
      QTimer::singleShot(0, this, [this] {
        if (m_window) m_window->fitArea();
      });
    return QMdiSubWindow::eventFilter(watched, event);
  }
  void paintEvent(QPaintEvent* event) override {
    QMdiSubWindow::paintEvent(event);
    if (!m_bordered) return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
  }

 private:
  QPointer<WindowBase> m_window;
  bool m_closing = false;
  bool m_bordered = false;
};

WindowBase::WindowBase(const WindowContext& context, WindowDef def, std::string mode)
    : m_context(context), m_def(std::move(def)), m_mode(std::move(mode)) {
  if (objectName().isEmpty()) setObjectName(QString::fromStdString(m_def.name));
  setWindowTitle(m_def.caption);
  (void)focusAtDeactivation();  // followed from the first window on
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && isAncestorOf(now)) m_lastFocus = now;
  });
  if (m_def.helpTopic >= 0) {
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this, [this] { guarded([this] { registry().showHelp(m_def.helpTopic); }); });
  }
}

WindowBase::~WindowBase() = default;

const std::string& WindowBase::positionName() const {
  return m_def.positionName.empty() ? m_def.name : m_def.positionName;
}

QMdiSubWindow* WindowBase::frame() const { return m_frame.data(); }

bool WindowBase::open() {
  try {
    if (!opening()) return false;
  } catch (const std::exception& e) {
    handleError(e);
    return false;
  }
  QMdiArea* area = m_context.main.mdiArea();
  auto* frame = new WindowFrame(this);
  frame->setAttribute(Qt::WA_DeleteOnClose);
  frame->setObjectName(QString::fromStdString(m_def.name) + QStringLiteral("SubWindow"));
  const bool sized = testAttribute(Qt::WA_Resized);
  const QSize inner = size();
  frame->setWidget(this);
  // "Always on top" is kept by keepOnTop() rather than by the sub-window's
  // stays-on-top flag: the area would hold such a window over every other,
  // the help window included.
  Qt::WindowFlags flags = frame->windowFlags();
  if (!m_def.titleBar) {
    flags |= Qt::FramelessWindowHint;
    frame->setBordered();
  }
  area->addSubWindow(frame, flags);
  m_frame = frame;
  frame->followArea(area->viewport());
  frame->show();
  // A window that chose its size keeps it inside the sub-window's frame, as
  // far as the work area holds it: on a small screen the window shrinks (its
  // grids take what is left) rather than stick out of the area.
  if (sized && size() != inner) frame->resize(frame->size() + (inner - size()));
  fitArea();
  fitCaption();
  // Placed once its size is final (the middle depends on it).
  restorePosition();
  connect(frame, &QMdiSubWindow::aboutToActivate, this, [this] { reactivating(); });
  connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* activated) {
    if (!m_frame || activated != m_frame || m_closed) return;
    m_wasActive = true;
    guarded([this] { this->activated(); });
  });
  area->setActiveSubWindow(frame);
  QTimer::singleShot(0, this, [this] {
    // Again once the main window has its size (the first window opens while
    // the main window is still being shown).
    fitArea();
    if (m_firstFocus && !m_closed) m_firstFocus->setFocus(Qt::OtherFocusReason);
  });
  if (m_def.alwaysOnTop) {
    // After the area has raised the window it activated.
    connect(area, &QMdiArea::subWindowActivated, this, [this, area](QMdiSubWindow* activated) {
      if (m_frame && activated != m_frame && !m_closed)
        QTimer::singleShot(0, this, [area] { keepOnTop(area, area->activeSubWindow()); });
    });
  }
  return true;
}

void WindowBase::fitArea() {
  if (!m_frame || m_closed) return;
  const QSize room = m_context.main.mdiArea()->viewport()->size();
  const QSize now = m_frame->size();
  // Only a window that sticks out is touched: one that fits keeps the size its
  // owner gave it (a card cut down on purpose stays so).
  if (now.width() <= room.width() && now.height() <= room.height()) return;
  const QSize least = m_frame->minimumSizeHint();
  const QSize fitted(std::max(std::min(now.width(), room.width()), least.width()),
                     std::max(std::min(now.height(), room.height()), least.height()));
  if (fitted != now) m_frame->resize(fitted);
  m_frame->move(std::max(0, std::min(m_frame->x(), room.width() - m_frame->width())),
                std::max(0, std::min(m_frame->y(), room.height() - m_frame->height())));
}

void WindowBase::keepOnTop(QMdiArea* area, QMdiSubWindow* activated) {
  // Only an ordinary window of the program goes under the windows kept on top.
  // A window kept on top that the user activates, newer or older, comes over
  // the others of its kind, as activation raised it; the help window, which
  // stands for the help viewer outside the program, stays where its activation
  // put it: in front.
  auto* ordinary = dynamic_cast<WindowFrame*>(activated);
  if (!ordinary || !ordinary->base() || ordinary->base()->alwaysOnTop()) return;
  // Raised in their stacking order, so that they keep it among themselves.
  for (QMdiSubWindow* frame : area->subWindowList(QMdiArea::StackingOrder)) {
    auto* f = dynamic_cast<WindowFrame*>(frame);
    if (f && f->base() && f->base()->alwaysOnTop() && !f->base()->isClosed()) frame->raise();
  }
}

void WindowBase::restorePosition() {
  std::optional<std::pair<int, int>> position;
  if (!m_def.positionKind.empty()) {
    try {
      position = core::windowPosition(m_context.workspace, m_def.positionKind, m_context.session.cuser, positionName());
    } catch (const std::exception& e) {
      handleError(e);
    }
  }
  std::optional<QPoint> unstored;
  if (!position) guarded([&] { unstored = unstoredPosition(); });
  if (position)
    m_frame->move(position->first, position->second);
  else if (unstored)
    m_frame->move(*unstored);
  else if (m_def.centred)
    m_context.main.centre(m_frame);
  // Inside the area as it is now, whatever placed it (a position stored while
  // the area was scrolled or on a larger screen, or the area's own placement):
  // its top-left corner first, where the title bar can be reached.
  const QSize area = m_context.main.mdiArea()->viewport()->size();
  m_frame->move(std::max(0, std::min(m_frame->x(), area.width() - m_frame->width())),
                std::max(0, std::min(m_frame->y(), area.height() - m_frame->height())));
}

void WindowBase::bringForward() {
  if (!m_frame) return;
  if (m_frame->isMinimized()) m_frame->showNormal();
  m_frame->show();
  // Activating raises it above the ordinary windows; those kept on top then
  // rise above it.
  m_context.main.mdiArea()->setActiveSubWindow(m_frame);
}

bool WindowBase::closeWindow() {
  if (m_closed) return true;
  if (!m_frame) return false;
  return m_frame->close();
}

QPoint WindowBase::storedPosition() const {
  if (!m_frame) return {};
  // A minimised or maximised sub-window stores where it stands when restored.
  if (m_frame->isMinimized() || m_frame->isMaximized()) m_frame->showNormal();
  return m_frame->pos();
}

void WindowBase::setCaller(WindowBase* caller) {
  if (caller == this) return;
  m_caller = caller;
  m_callerFocus.clear();
  if (!caller) return;
  QWidget* focus = QApplication::focusWidget();
  if (!focus || !caller->isAncestorOf(focus)) focus = caller->m_lastFocus;
  for (QWidget* w = focus; w && w != caller; w = w->parentWidget()) m_callerFocus.emplace_back(w);
}


bool WindowBase::entered(const QEvent* event) {
  if (event->type() != QEvent::FocusIn) return false;
  const Qt::FocusReason why = static_cast<const QFocusEvent*>(event)->reason();
  if (givingBack || why == Qt::PopupFocusReason) return false;
  // The program's window activated again gives the focus back where it was;
  // a control the program chose meanwhile gets it with the same reason, and
  // that is an entering.
  return why != Qt::ActiveWindowFocusReason || QApplication::focusWidget() != focusAtDeactivation();
}

namespace {

// A control that can take the keyboard as it stands.
bool canTakeFocus(const QWidget* w) {
  return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

}  // namespace

void WindowBase::handFocusBack() {
  WindowBase* to = m_caller.data();
  // A caller closing too (a window that closes the editors it opened) hands
  // the focus on itself once it has gone.
  if (!to || to->isClosed() || !to->m_frame || to->m_frame->closing() || m_context.registry.closingAll()) return;
  // Only a window the user is in hands the focus on: one closed while another
  // window has the keyboard (or whose closing work moved it already) leaves
  // it where it is.
  QWidget* focus = QApplication::focusWidget();
  const bool holds = focus ? (focus == m_frame || m_frame->isAncestorOf(focus))
                           : m_context.main.mdiArea()->activeSubWindow() == m_frame;
  if (!holds) return;
  QWidget* control = nullptr;
  for (const QPointer<QWidget>& w : m_callerFocus)
    if (canTakeFocus(w) && to->isAncestorOf(w)) {
      control = w;
      break;
    }
  to->takeFocusBack(control);
}

void WindowBase::takeFocusBack(QWidget* control) {
  if (!m_frame) return;
  if (m_frame->isMinimized()) m_frame->showNormal();
  m_frame->show();
  if (!canTakeFocus(control) || !isAncestorOf(control)) control = m_lastFocus;
  // The focus first, so that the area's activation finds it in place and
  // leaves it there; its reason marks it a return for the entering rules.
  const bool wasGivingBack = std::exchange(givingBack, true);
  if (canTakeFocus(control)) control->setFocus(Qt::ActiveWindowFocusReason);
  m_context.main.mdiArea()->setActiveSubWindow(m_frame);
  givingBack = wasGivingBack;
}

void WindowBase::reactivating() {
  // The first activation is the opening's, whose focus is an entering.
  if (!m_wasActive || m_closed || !m_frame) return;
  QWidget* focus = QApplication::focusWidget();
  if (focus && (focus == m_frame || m_frame->isAncestorOf(focus))) return;  // a click into a control
  if (QWidget* last = m_lastFocus; canTakeFocus(last)) {
    const bool wasGivingBack = std::exchange(givingBack, true);
    last->setFocus(Qt::ActiveWindowFocusReason);
    givingBack = wasGivingBack;
  }
}

void WindowBase::closeEvent(QCloseEvent* event) {
  // A close of the window itself (rather than of its sub-window) goes through
  // the sub-window, so the frame never stays behind empty.
  if (m_frame && !m_frame->closing() && !m_closed) {
    event->setAccepted(m_frame->close());
    return;
  }
  event->accept();
}

void WindowBase::fitCaption() {
  if (!m_frame || !m_def.titleBar || windowTitle().isEmpty()) return;
  QStyleOptionTitleBar option;
  option.initFrom(m_frame);
  option.subControls = QStyle::SC_All;
  option.titleBarFlags = m_frame->windowFlags();
  option.titleBarState = m_frame->windowState();
  option.rect = QRect(0, 0, m_frame->width(), m_frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, m_frame));
  const QRect label = m_frame->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, m_frame);
  // The title is drawn bold in some styles: measure it so.
  QFont font = m_frame->font();
  font.setBold(true);
  const int wanted = m_frame->width() - label.width() + QFontMetrics(font).horizontalAdvance(windowTitle()) + 8;
  const int room = m_context.main.mdiArea()->viewport()->width();
  if (m_frame->width() < wanted) m_frame->resize(std::min(wanted, std::max(room, m_frame->width())), m_frame->height());
}

void WindowBase::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowTitleChange) fitCaption();
}

void WindowBase::keyPressEvent(QKeyEvent* event) {
  // Reaches the window only when the focused control passed the key on: an
  // open editor or a typed box takes Escape to give up its typing.
  if (m_def.closesOnEscape && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    closeWindow();
    return;
  }
  QWidget::keyPressEvent(event);
}

void WindowBase::finishClose() {
  try {
    closing();
  } catch (const std::exception& e) {
    handleError(e);
  }
  savePosition();
  m_closed = true;
  emit closed(this);
}

void WindowBase::savePosition() {
  if (m_def.positionKind.empty()) return;
  const QPoint at = storedPosition();
  try {
    core::saveWindowPosition(m_context.workspace, m_def.positionKind, m_context.session.cuser, positionName(), at.x(),
                             at.y());
  } catch (const std::exception& e) {
    handleError(e);
  }
}

namespace {

// Whether the reason in Korean says all there is to say about the error.
bool toldInFull(const std::exception& error) {
  const auto* e = dynamic_cast<const store::Error*>(&error);
  if (!e) return false;
  switch (e->code()) {
    case store::ErrorCode::FileInUse:
    case store::ErrorCode::Encoding:
    case store::ErrorCode::Overflow:
      return true;
    default:
      return false;
  }
}

// Why a store error happened, in the user's words. `readOnly`: the table the
// handler worked on is open read-only.
QString reason(const std::exception& error, bool readOnly) {
  const auto* e = dynamic_cast<const store::Error*>(&error);
  if (!e) return {};
  if (readOnly && e->code() == store::ErrorCode::Invalid)
    return QString::fromUtf8(caption::failure::kReadOnlyTable);
  switch (e->code()) {
    case store::ErrorCode::FileInUse:
      return QString::fromUtf8(caption::failure::kInUse);
    case store::ErrorCode::NotFound:
      return QString::fromUtf8(caption::failure::kNotFound);
    case store::ErrorCode::Corrupt:
      return QString::fromUtf8(caption::failure::kCorrupt);
    case store::ErrorCode::Io:
      return QString::fromUtf8(caption::failure::kIo);
    case store::ErrorCode::Encoding:
      return QString::fromUtf8(caption::failure::kEncoding);
    case store::ErrorCode::Overflow:
      return QString::fromUtf8(caption::failure::kOverflow);
    case store::ErrorCode::BadExpression:
      return QString::fromUtf8(caption::failure::kBadExpression);
    case store::ErrorCode::Invalid:
      return QString::fromUtf8(caption::failure::kInvalid);
  }
  return {};
}

}  // namespace

// What the field of a place holds, for a value that did not fit: " (...)" or "".
QString WindowBase::room(const Place& where) const {
  store::Cursor* c = where.field.empty() ? nullptr : m_context.workspace.find(where.alias);
  if (!c) return {};
  const store::DbfTable& t = c->dbf();
  const int f = t.fieldIndex(where.field);
  if (f < 0) return {};
  const store::Field& field = t.field(f);
  if (field.type == store::FieldType::Character)
    return QString::fromUtf8(caption::failure::kTextRoom).arg(field.length).arg(field.length / 2);
  if (field.type == store::FieldType::Numeric || field.type == store::FieldType::Float)
    return QString::fromUtf8(caption::failure::kNumberRoom).arg(field.length).arg(field.decimals);
  return {};
}

bool WindowBase::guarded(const std::function<void()>& handler, const Place& where) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    handleError(e, where);
  }
  return false;
}

QString WindowBase::stopMessage(const std::exception& error, const Place& where) const {
  QString text = QString::fromUtf8(caption::failure::kNotDone);
  bool readOnly = false;
  if (!where.alias.empty()) {
    QString table = QString::fromStdString(where.alias);
    if (store::Cursor* c = m_context.workspace.find(where.alias)) {
      readOnly = c->dbf().mode() == store::OpenMode::ReadOnly;
      std::error_code ec;
      auto path = std::filesystem::relative(c->dbf().path(), m_context.session.programDir, ec);
      table += QStringLiteral(" (") + QString::fromStdString((ec ? c->dbf().path() : path).generic_string()) +
               QLatin1Char(')');
    }
    text += QString::fromUtf8(caption::failure::kTable) + table;
    if (!where.caption.isEmpty())
      text += QString::fromUtf8(caption::failure::kField) + QLatin1Char('\'') + where.caption + QStringLiteral("'(") +
              QString::fromStdString(where.field) + QLatin1Char(')');
    else if (!where.field.empty())
      text += QString::fromUtf8(caption::failure::kField) + QString::fromStdString(where.field);
  }
  const auto* storeError = dynamic_cast<const store::Error*>(&error);
  const bool readOnlyRefusal = readOnly && storeError && storeError->code() == store::ErrorCode::Invalid;
  QString why = reason(error, readOnly);
  if (storeError && storeError->code() == store::ErrorCode::Overflow) why += room(where);
  if (!why.isEmpty()) text += QString::fromUtf8(caption::failure::kWhy) + why;
  if (why.isEmpty() || !(readOnlyRefusal || toldInFull(error)))
    text += QStringLiteral("\n\n(") + QString::fromUtf8(error.what()) + QLatin1Char(')');
  return text;
}

void WindowBase::handleError(const std::exception& error, const Place& where) {
  MessageService::refuse(this->isVisible() ? static_cast<QWidget*>(this) : &m_context.main,
                         stopMessage(error, where));
}

bool WindowBase::ask(const QString& text) const {
  return MessageService::ask(const_cast<WindowBase*>(this), text);
}

void WindowBase::refuse(const QString& text) const { MessageService::refuse(const_cast<WindowBase*>(this), text); }

}  // namespace zentavo::ui
