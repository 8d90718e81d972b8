/*
 * Shows the local help pages in a text browser with a back and a contents button. A topic number
 * becomes a page name, is looked up in the help directory, and is either loaded or answered with a
 * notice.
 */
#include "ui/shell/help_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/captions.h"

namespace zentavo::ui {

HelpWindow::HelpWindow(std::filesystem::path helpDir, QWidget* parent) : QWidget(parent), m_dir(std::move(helpDir)) {
  setObjectName(QStringLiteral("helpWindow"));
  setWindowTitle(QStringLiteral("Help"));

  m_browser = new QTextBrowser(this);
  m_browser->setObjectName(QStringLiteral("helpBrowser"));
  // Links to outside addresses open in the desktop's browser instead of replacing the help page.
  m_browser->setOpenExternalLinks(true);
  m_browser->setSearchPaths({QString::fromStdString(m_dir.string())});

  auto* back = new QPushButton(QString::fromUtf8(caption::help::kBack), this);
  back->setObjectName(QStringLiteral("helpBack"));
  // There is no history yet; from here on the browser's backwardAvailable signal switches the
  // button.
  back->setEnabled(false);
  auto* contents = new QPushButton(QString::fromUtf8(caption::help::kContents), this);
  contents->setObjectName(QStringLiteral("helpContents"));
  connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
  connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  connect(contents, &QPushButton::clicked, this, [this] { showTopic(0); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(back);
  buttons->addWidget(contents);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(m_browser);
  resize(760, 560);
}

// Topic 12 gives "12.html" and topic 0 gives "index.html".
QString HelpWindow::pageName(int topic) {
  return topic == 0 ? QStringLiteral("index.html") : QString::number(topic) + QStringLiteral(".html");
}

void HelpWindow::showTopic(int topic) {
  QString file = QString::fromStdString((m_dir / pageName(topic).toStdString()).string());
  // Checked beforehand so that the reader sees which file is absent, as plain text, rather than an
  // empty page.
  if (!QFileInfo::exists(file)) {
    m_browser->setPlainText(QString::fromUtf8(caption::help::kNoPage) + file);
    return;
  }
  m_browser->setSource(QUrl::fromLocalFile(file));
}

}  // namespace zentavo::ui
