// A change set that another process left unfinished, undone by this program
// when it next touches the table, is said in the main window's status line,
// naming the operation.
#include <QCoreApplication>
#include <QStatusBar>

#include <sys/wait.h>
#include <unistd.h>

#include "store/change_set.h"
#include "store/table.h"
#include "ui/program_fixture.h"

namespace zentavo::ui::testing {
namespace {

TEST(RecoveryStatus, AnUndoneSetIsSaidInTheStatusLine) {
  ProgramDir dir;
  Program p(dir.path(), "tester");
  const fs::path table = dir.path() / "left.dbf";
  store::DbfTable::create(table, store::parseFieldList("qty N(8,0)"))->close();
  {
    auto t = store::Table::open(table, store::OpenMode::Exclusive);
    t->dbf().append(t->dbf().blank());
  }
  // Another process dies in the middle of a set.
  pid_t child = fork();
  if (child == 0) {
    auto t = store::Table::open(table, store::OpenMode::Shared);
    store::ChangeSet set("일일작업 사용량");
    t->dbf().addToNumber(1, 0, 5);
    _exit(0);  // no commit, no rollback: as a kill leaves it
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  {
    auto t = store::Table::open(table, store::OpenMode::Shared);  // the first take of its header lock undoes the set
    EXPECT_EQ(t->dbf().number(t->dbf().read(1), 0), 0);
  }
  QCoreApplication::processEvents();
  const QString line = p.window.statusBar()->currentMessage();
  EXPECT_TRUE(line.contains(QStringLiteral("되돌렸습니다")) && line.contains(QStringLiteral("일일작업 사용량")))
      << line.toStdString();
}

}  // namespace
}  // namespace zentavo::ui::testing
