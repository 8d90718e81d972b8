/*
 * Runs the data set-up synchronously on the GUI thread and keeps its window painted by processing
 * events between steps. run() opens m_setup and takes its captions, then either calls work()
 * directly or blocks in a local event loop until a button or a close ends it. Progress comes back
 * from m_setup through setBar(), setText(), setTitle(), pause() and pump(). Each of these routes
 * ends in finish(), which closes m_setup, brings the main menu back and closes the frame. m_busy
 * and m_finished decide what a click or a close may do at any moment.
 */
#include "ui/shell/setup_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "store/error.h"
#include "ui/shell/main_window.h"
#include "ui/shell/message_service.h"

namespace zentavo::ui {

namespace {

constexpr int kPumpIntervalMs = 30;  // long steps repaint at about this rate

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// m_setup receives *this before the labels and the bar are created, so no progress may be reported
// through it until this body has run.
SetupWindow::SetupWindow(core::Session& session, store::Workspace& workspace, int mode, MainWindow& main)
    : m_session(session), m_main(main), m_setup(session, workspace, mode, *this), m_mode(mode) {
  setObjectName(QStringLiteral("reindex"));

  m_title = new QLabel(this);
  m_title->setObjectName(QStringLiteral("reindexTitle"));
  QFont titleFont = m_title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
  titleFont.setBold(true);
  m_title->setFont(titleFont);
  m_title->setAlignment(Qt::AlignCenter);

  m_explanation = new QLabel(this);
  m_explanation->setObjectName(QStringLiteral("reindexExplanation"));
  m_explanation->setWordWrap(true);
  m_explanation->setAlignment(Qt::AlignCenter);

  m_progressText = new QLabel(this);
  m_progressText->setObjectName(QStringLiteral("reindexProgressText"));
  m_progressText->setWordWrap(true);
  m_progressText->setMinimumHeight(m_progressText->fontMetrics().height() * 2);

  // The bar is a coloured label whose width is the progress, on a track of the
  // full width so the layout never moves.
  m_barTrack = new QWidget(this);
  m_barTrack->setObjectName(QStringLiteral("reindexBarTrack"));
  m_barTrack->setFixedSize(kBarWidth, 14);
  m_bar = new QLabel(m_barTrack);
  m_bar->setObjectName(QStringLiteral("reindexBar"));
  m_bar->setAutoFillBackground(true);
  QPalette barPalette = m_bar->palette();
  barPalette.setColor(QPalette::Window, QColor(0x1f, 0x6f, 0x8b));
  m_bar->setPalette(barPalette);
  m_bar->setGeometry(0, 0, 0, 14);
  m_bar->hide();

  auto* line = new QFrame(this);
  line->setObjectName(QStringLiteral("reindexLine"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);

  m_continue = new QPushButton(this);
  m_continue->setObjectName(QStringLiteral("reindexContinue"));
  m_exit = new QPushButton(this);
  m_exit->setObjectName(QStringLiteral("reindexExit"));
  // Both buttons stay disabled until run() has opened the set-up in mode 0; in the other modes
  // they are not enabled at all.
  m_continue->setEnabled(false);
  m_exit->setEnabled(false);
  connect(m_continue, &QPushButton::clicked, this, &SetupWindow::work);
  connect(m_exit, &QPushButton::clicked, this, &SetupWindow::finish);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_continue);
  buttons->addWidget(m_exit);
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 16);
  layout->setSpacing(10);
  layout->addWidget(m_title);
  layout->addWidget(m_explanation);
  layout->addSpacing(6);
  layout->addWidget(m_progressText);
  layout->addWidget(m_barTrack, 0, Qt::AlignHCenter);
  layout->addWidget(line);
  layout->addLayout(buttons);

  applyCaptions(core::SetupCaptions{});
  // The track plus both side margins and 40 spare pixels: 330 + 48 + 40 = 418.
  setMinimumWidth(kBarWidth + 2 * 24 + 40);
}

SetupWindow::~SetupWindow() { qApp->removeEventFilter(this); }

void SetupWindow::execute(core::Session& session, store::Workspace& workspace, int mode, MainWindow& main) {
  auto* window = new SetupWindow(session, workspace, mode, main);
  window->run();
  // The frame owns the window; neither is referenced once run() has returned.
  if (window->m_frame)
    delete window->m_frame.data();
  else
    delete window;
}

void SetupWindow::applyCaptions(const core::SetupCaptions& captions) {
  setWindowTitle(qs(captions.form));
  m_title->setText(qs(captions.title));
  m_explanation->setText(qs(captions.explanation));
  m_progressText->setText(qs(captions.progress));
  m_continue->setText(qs(captions.continueButton));
  m_exit->setText(qs(captions.exitButton));
}

void SetupWindow::run() {
  m_main.installReducedMenu();
  m_frame = m_main.mdiArea()->addSubWindow(this, Qt::SubWindow | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                                                      Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  m_frame->setObjectName(QStringLiteral("reindexSubWindow"));
  m_frame->adjustSize();
  m_main.centre(m_frame);
  m_frame->show();
  m_frame->raise();
  // Installed on the application, so a key pressed in any widget can end a pause, whichever has
  // the focus.
  qApp->installEventFilter(this);

  // No menu command may run while tables are being opened and rebuilt.
  m_busy = true;
  if (QWidget* bar = m_main.menuWidget()) bar->setEnabled(false);
  // Painted directly rather than through pump(), so the window is on screen before open() occupies
  // the thread.
  paintNow();
  bool ready = false;
  try {
    m_setup.open();
    applyCaptions(m_setup.initialise());
    ready = true;
  } catch (const std::exception& error) {
    report(error);
  }
  m_busy = false;
  if (QWidget* bar = m_main.menuWidget()) bar->setEnabled(true);

  // A failed opening still goes through finish(), which closes the set-up and restores the main
  // menu.
  if (!ready) {
    finish();
    return;
  }
  if (m_mode != 0) {
    work();
    return;
  }
  m_continue->setEnabled(true);
  m_exit->setEnabled(true);
  m_continue->setDefault(true);
  m_continue->setFocus();
  QEventLoop wait;
  // finish() ends the wait through this pointer. It is cleared after exec() because the loop is a
  // local of this function.
  m_wait = &wait;
  wait.exec();
  m_wait = nullptr;
  // The loop also ends when the program is told to end (the reduced menu's
  // "Exit"): the window closes as after "Exit".
  if (!m_finished) finish();
}

void SetupWindow::work() {
  // Refuses a second start while a run is in progress or after the window has finished.
  if (m_busy || m_finished) return;
  m_busy = true;
  m_continue->setEnabled(false);
  m_exit->setEnabled(false);
  if (QWidget* bar = m_main.menuWidget()) bar->setEnabled(false);
  try {
    m_setup.work();
  } catch (const std::exception& error) {
    report(error);
  }
  m_busy = false;
  // Reached after a failure too: once the error has been reported the window closes, with no
  // second attempt.
  finish();
}

void SetupWindow::report(const std::exception& error) {
  if (dynamic_cast<const core::SetupRefused*>(&error)) {
    // The refusal names the tables in use and the users the run markers show.
    MessageService::refuse(this, QString::fromUtf8(error.what()), QStringLiteral("Brelind"));
    return;
  }
  MessageService::error(this, qs(error.what()));
}

void SetupWindow::finish() {
  if (m_finished) return;
  // Set before anything else, so that the frame's close below is accepted by closeEvent() and a
  // repeated call returns at once.
  m_finished = true;
  try {
    m_setup.close();
  } catch (const std::exception& error) {
    report(error);
  }
  m_main.installMainMenu();
  if (m_frame) m_frame->close();
  if (m_wait) m_wait->quit();
}

void SetupWindow::closeEvent(QCloseEvent* event) {
  if (m_finished) {
    event->accept();
    return;
  }
  // Closing by the title bar is "Exit" while waiting for a button, and refused
  // while the work runs.
  event->ignore();
  if (!m_busy) finish();
}

bool SetupWindow::eventFilter(QObject* watched, QEvent* event) {
  // The key is swallowed, so it ends the pause without also acting on the focused widget. Outside
  // a pause keys pass through untouched.
  if (m_pause && event->type() == QEvent::KeyPress) {
    m_pause->quit();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void SetupWindow::setBar(int width) {
  // Widths outside the track are cut to its ends: 400 becomes 330 and -5 becomes 0, which hides
  // the bar.
  m_barValue = std::clamp(width, 0, kBarWidth);
  m_bar->setGeometry(0, 0, m_barValue, m_barTrack->height());
  m_bar->setVisible(m_barValue > 0);
  pump();
}

void SetupWindow::setText(const std::string& text) {
  m_progressText->setText(qs(text));
  pump();
}

void SetupWindow::setTitle(const std::string& text) {
  m_title->setText(qs(text));
  pump();
}

void SetupWindow::pause(int milliseconds) {
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  // While this is set, eventFilter() can end the loop early. Unlike paintNow(), this loop delivers
  // user input, so m_busy is what holds off a close during the work.
  m_pause = &loop;
  timer.start(milliseconds);
  loop.exec();
  m_pause = nullptr;
}

void SetupWindow::pump() {
  // The first call paints because the timer has not started. After that, a call 10 ms after the
  // last paint is skipped and one after 30 ms paints; a skipped change stays in its label and
  // appears with a later paint.
  if (m_lastPump.isValid() && m_lastPump.elapsed() < kPumpIntervalMs) return;
  paintNow();
}

void SetupWindow::paintNow() {
  m_lastPump.start();
  // Clicks and keys are left queued, so no button or close handler is entered by user input in the
  // middle of a step.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace zentavo::ui
