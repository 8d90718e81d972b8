// The least a program with zentavo's first window needs, to time zentavo's
// start against (bench/program_bench.sh): a main window with a menu bar and an
// MDI area holding one window with a month calendar and a table of Korean text,
// shown, then the event loop. Qt is set up as zentavo sets it up (the style's
// icons from Qt's own set, not searched for in the desktop's themes) and the
// main window fills the screen as zentavo's does, so that both paint the same
// area into a backing store of the same size.
#include <QApplication>
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTableWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QIcon::setThemeSearchPaths({QStringLiteral(":/icons")});
  QMainWindow main;
  main.setWindowTitle(QStringLiteral("Zentavo"));
  for (const char* menu : {"파일", "기초자료", "일정", "공사", "도움말"}) main.menuBar()->addMenu(QString::fromUtf8(menu));
  auto* area = new QMdiArea;
  main.setCentralWidget(area);
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  layout->addWidget(new QCalendarWidget);
  auto* table = new QTableWidget(20, 4);
  table->setHorizontalHeaderLabels({QStringLiteral("시간"), QStringLiteral("내용"), QStringLiteral("거래처"), QStringLiteral("비고")});
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 4; ++c) table->setItem(r, c, new QTableWidgetItem(QStringLiteral("일정 %1-%2").arg(r).arg(c)));
  layout->addWidget(table);
  QMdiSubWindow* sub = area->addSubWindow(page);
  sub->setWindowTitle(QStringLiteral("일정"));
  if (QScreen* screen = QGuiApplication::primaryScreen()) main.setGeometry(screen->availableGeometry());
  main.showMaximized();
  sub->show();
  return app.exec();
}
