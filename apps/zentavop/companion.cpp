/*
 * Gathers the pages of a print job, which arrive one by one over a per-user local socket, and
 * shows or prints them or writes them to a PDF. One process takes the name with serve; others pass
 * their page to it through handOver and accept reads it. Pages from either route meet in add,
 * which collects them until the job is complete, cut short or timed out. Then gathered passes them
 * to show, and next takes up waiting pages or ends the event loop.
 */
#include "companion.h"

#include <iostream>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>

#include "core/shell/settings.h"
#include "print/print_document.h"

namespace zentavo::print {

namespace {

// Both handOver and serve must build the name here, or the two sides would not find each other.
QString serverName(const std::string& user) { return QStringLiteral("zentavop-") + QString::fromStdString(user); }

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

Companion::Companion(std::filesystem::path dir, std::string user, QString pdfFile, int waitSeconds)
    : m_dir(std::move(dir)), m_user(std::move(user)), m_pdf(std::move(pdfFile)) {
  // Single shot, restarted by add after each page that leaves the job incomplete, so the limit
  // runs from the latest page, not from the first.
  m_wait.setSingleShot(true);
  m_wait.setInterval(waitSeconds * 1000);
  connect(&m_wait, &QTimer::timeout, this, [this] { gathered(true); });
  connect(&m_server, &QLocalServer::newConnection, this, &Companion::accept);
}

// Sends one page per connection. False means that nobody answered within a second.
bool Companion::handOver(const std::string& user, const JobPage& page) {
  QLocalSocket socket;
  socket.connectToServer(serverName(user));
  if (!socket.waitForConnected(1000)) return false;
  socket.write(toJson(page));
  socket.flush();
  socket.waitForBytesWritten(5000);
  // Closing the connection marks the end of the page: accept parses only on disconnection.
  socket.disconnectFromServer();
  // Qt does not allow waiting for a disconnection that has already happened, hence the state
  // check.
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(5000);
  return true;
}

// Call this only after handOver found nobody: on Unix removeServer deletes the socket file even if
// a running instance owns it.
bool Companion::serve(JobPage first) {
  if (!m_server.listen(serverName(m_user))) {
    // A name left by an instance that ended without closing it.
    QLocalServer::removeServer(serverName(m_user));
    if (!m_server.listen(serverName(m_user))) return false;
  }
  // Taken once the event loop runs, so that its end can end the loop.
  QTimer::singleShot(0, this, [this, page = std::move(first)]() mutable { add(std::move(page)); });
  return true;
}

void Companion::accept() {
  while (QLocalSocket* socket = m_server.nextPendingConnection()) {
    // A page may arrive in several pieces, so each connection collects its own bytes until it
    // closes. A connection that sent nothing adds no page.
    auto* buffer = new QByteArray;
    connect(socket, &QLocalSocket::readyRead, this, [socket, buffer] { buffer->append(socket->readAll()); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
      buffer->append(socket->readAll());
      if (!buffer->isEmpty()) add(fromJson(*buffer));
      delete buffer;
      socket->deleteLater();
    });
  }
}

void Companion::add(JobPage page) {
  // The dialogs in show run their own event loop, so accept can deliver pages while one is open.
  if (m_showing) {
    m_later.push_back(std::move(page));
    return;
  }
  // A page 1, or a page of another form, begins a job of its own: the job
  // being gathered will get no further page, so what came of it is shown.
  if (!m_job.empty() && (page.pageNumber() == 1 || page.form != m_job.front().form ||
                         page.pageCount() != m_job.front().pageCount())) {
    // Queued before gathered runs, because that ends in next, which would exit the program if it
    // found nothing waiting.
    m_later.push_back(std::move(page));
    gathered(true);
    return;
  }
  m_job.push_back(std::move(page));
  // With a page count of 3, the first two pages each restart the timer and the third completes the
  // job; a single page completes it at once.
  if (static_cast<int>(m_job.size()) >= m_job.front().pageCount())
    gathered(false);
  else
    m_wait.start();
}

void Companion::gathered(bool timedOut) {
  m_wait.stop();
  if (m_job.empty()) return;
  std::vector<JobPage> pages = std::move(m_job);
  // A moved-from vector has no guaranteed content, and the later checks rely on this one being
  // empty.
  m_job.clear();
  if (timedOut) {
    const QString text = QStringLiteral("인쇄 자료의 다음 쪽이 오지 않았습니다 (%1쪽 중 %2쪽 받음). 받은 쪽만 보여 줍니다.")
                             .arg(pages.front().pageCount())
                             .arg(pages.size());
    if (m_pdf.isEmpty()) {
      QMessageBox::warning(nullptr, QStringLiteral("zentavop"), text);
    } else {
      std::cerr << "zentavop: the job's next page never came: " << pages.size() << " of "
                << pages.front().pageCount() << " pages written\n";
      m_exit = 3;
    }
  }
  show(pages);
  next();
}

void Companion::show(const std::vector<JobPage>& pages) {
  m_showing = true;
  PrintDocument document(pages, numbersFor(userDigits(m_dir, m_user)));
  if (!m_pdf.isEmpty()) {
    if (!writePdf(document, m_pdf)) {
      std::cerr << "zentavop: cannot write " << m_pdf.toStdString() << "\n";
      // Replaces the 3 that gathered may just have set for the same incomplete job.
      m_exit = 1;
    }
    m_showing = false;
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(defaultPageLayout());
  printer.setDocName(q(document.title()));
  // The user's own printer, when it is one this machine knows.
  if (std::optional<std::string> own = core::Settings(m_dir).privatePrinter(m_user))
    if (QPrinterInfo::availablePrinterNames().contains(q(*own))) printer.setPrinterName(q(*own));
  // Holds the document by reference, which works because both dialogs finish before show returns.
  auto render = [&document](QPrinter* p) { document.render(*p); };
  if (pages.front().mode == "prompt") {
    QPrintDialog dialog(&printer);
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setWindowTitle(q(document.title()));
    if (dialog.exec() == QDialog::Accepted) render(&printer);
  } else {
    QPrintPreviewDialog preview(&printer);
    preview.setObjectName(QStringLiteral("printPreview"));
    preview.setWindowTitle(q(document.title()));
    // The preview can ask for painting more than once, so each call renders the whole document.
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, render);
    if (auto* bar = preview.findChild<QToolBar*>()) {
      QAction* save = bar->addAction(QStringLiteral("PDF로 저장"));
      save->setObjectName(QStringLiteral("savePdf"));
      connect(save, &QAction::triggered, &preview, [&] {
        QString file = QFileDialog::getSaveFileName(&preview, QStringLiteral("PDF로 저장"),
                                                    q(pages.front().form) + QStringLiteral(".pdf"),
                                                    QStringLiteral("PDF (*.pdf)"));
        if (file.isEmpty()) return;
        // Uses the printer's current layout, so page settings changed in the preview reach the
        // PDF.
        if (!writePdf(document, file, printer.pageLayout()))
          QMessageBox::warning(&preview, QStringLiteral("zentavop"), file + QStringLiteral(" 파일을 쓸 수 없습니다."));
      });
    }
    preview.resize(900, 1000);
    preview.exec();
  }
  m_showing = false;
}

void Companion::next() {
  while (!m_later.empty() && m_job.empty()) {
    JobPage page = std::move(m_later.front());
    m_later.pop_front();
    add(std::move(page));
    if (m_showing) return;
  }
  // Reached with nothing gathered or waiting, this ends the loop with the status recorded along
  // the way.
  if (m_job.empty() && m_later.empty()) QCoreApplication::exit(m_exit);
}

}  // namespace zentavo::print
