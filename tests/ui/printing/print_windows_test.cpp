// Printing from the windows: the daily report window's controls, its grids
// and its job handed to a companion script; the customer card's job waiting
// behind a page the companion has not taken, and Esc giving it up.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <sstream>

#include "core/schema/schema.h"
#include "core/shell/settings.h"
#include "store/codepage.h"
#include "store/cursor.h"
#include "ui/contacts/customer_window.h"
#include "ui/printing/daily_report_window.h"
#include "ui/printing/print_jobs.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/table_rows.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

// Seeds project 교량공사 with one major and one minor step, a work record on 2001.03.05, another on
// 2001.03.06 and a memo on the first day only. A report for 2001.03.05 must therefore show one
// work row and one memo; a second work row would mean that the date no longer limits the list.
void dayRows(store::Workspace& ws, const fs::path& dir) {
  append(ws, dir, "wpjt", {{"pname", "교량공사"}, {"type", "토목"}, {"ymd1", "2001.03.01"}, {"ymd2", "2001.03.31"}});
  append(ws, dir, "wpjt11", {{"pname", "교량공사"}, {"order1", " 1"}, {"process1", "기초"}});
  append(ws, dir, "wpjt12", {{"pname", "교량공사"}, {"order1", " 1"}, {"process1", "기초"}, {"order2", " 1"},
                             {"process2", "터파기"}});
  append(ws, dir, "wdpjt", {{"ymd", "2001.03.05"}, {"pname", "교량공사"}, {"process1", "기초"}, {"process2", "터파기"},
                            {"utility", "굴삭기"}, {"qtty", "2"}, {"price", "600000"}});
  append(ws, dir, "wdpjt", {{"ymd", "2001.03.06"}, {"pname", "교량공사"}, {"process1", "기초"}, {"process2", "터파기"},
                            {"utility", "인부"}, {"qtty", "3"}, {"price", "360000"}});
  append(ws, dir, "mpjt", {{"ymd", "2001.03.05"}, {"pname", "교량공사"}, {"process1", "기초"}, {"process2", "터파기"},
                           {"note", "우천으로 오후 중지"}});
}

// A companion that copies each page aside as taken/<n>.txt and deletes the table.
fs::path companionScript(const fs::path& dir) {
  // The script counts and copies into this folder with relative paths, so the folder has to exist
  // first and the script has to be started in the program directory.
  fs::create_directories(dir / "taken");
  fs::path script = dir / "fake-companion.sh";
  // The page number is the count of files already taken plus one: an empty folder gives 0 + 1,
  // hence 1.txt. The page is copied before the table is deleted, because a table that is gone lets
  // the next job go ahead. The stream is a temporary, so the script is closed and complete before
  // it is made executable.
  std::ofstream(script) << "#!/bin/sh\n"
                           "n=$(( $(ls taken | wc -l) + 1 ))\n"
                           "cp pdtester.txt taken/$n.txt\n"
                           "rm pdtester.dbf\n";
  fs::permissions(script, fs::perms::owner_all);
  // The print jobs are one shared instance that outlives a harness, so a test that prints calls
  // this function first to point them at its own directory.
  PrintJobs::instance().setCompanionProgram(QString::fromStdString(script.string()));
  PrintJobs::instance().setInterval(50);
  return script;
}

// Reads a taken page in binary, so that its \r\n line ends survive for the comparison, and decodes
// it from code page 949 to match the literals here. A missing file reads as empty text, so callers
// wait for the file first.
std::string taken(const fs::path& dir, int n) {
  std::ifstream in(dir / "taken" / (std::to_string(n) + ".txt"), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return store::Codec::cp949().decode(s.str());
}

TEST(DailyReportWindow, ShowsTheDayAndHandsItsReportOver) {
  WindowHarness h(dayRows);
  companionScript(h.dir());
  auto* w = h.open<DailyReportWindow>("opdr");
  ASSERT_NE(w, nullptr);
  h.type("startDate", "2001.03.05");
  h.leave();
  // Only the first 11 characters are compared, the ten of the date and the dot after it, which
  // leaves out whatever the box shows behind them.
  EXPECT_EQ(h.find<QLineEdit>("startDate")->text().left(11), "2001.03.05.");
  auto* work = h.find<CursorGrid>("resourceGrid");
  auto* memos = h.find<CursorGrid>("memoGrid");
  EXPECT_EQ(work->model()->rowCount(), 1);
  EXPECT_EQ(memos->model()->rowCount(), 1);
  EXPECT_EQ(work->model()->index(0, 7).data().toString().trimmed(), "600,000");  // the amount format
  // The memo's project and steps are read-only, its text is not.
  for (int c : {1, 2, 3}) EXPECT_FALSE(memos->model()->flags(memos->model()->index(0, c)) & Qt::ItemIsEditable) << c;
  EXPECT_TRUE(memos->model()->flags(memos->model()->index(0, 4)) & Qt::ItemIsEditable);
  EXPECT_FALSE(h.find<QLineEdit>("endDate")->isVisible());

  h.press("preview");
  // The companion is a process of its own, so its copy appears some time after the button press.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(h.dir() / "taken" / "1.txt"); }, 10000));
  const std::string text = taken(h.dir(), 1);
  EXPECT_NE(text.find(";dayrep1;preview;[1/1];\r\nLine1=일일보고서;"), std::string::npos) << text;
  EXPECT_FALSE(PrintJobs::instance().running());

  // The work list: the end box and the project list show, the note box goes.
  auto* kind = h.find<QComboBox>("printout");
  // Setting the index in code does not emit activated(), which Qt keeps for a choice made by the
  // user, so the signal is sent by hand.
  kind->setCurrentIndex(1);
  emit kind->activated(1);
  h.settle();
  EXPECT_TRUE(h.find<QLineEdit>("endDate")->isVisible());
  EXPECT_FALSE(h.find<QCheckBox>("noteBox")->isVisible());
  w->closeWindow();
  h.settle();
  // A fresh Settings object reads the choice back from the program directory after the window has
  // closed, so the check covers what was stored and not what the window still held.
  std::optional<core::DailyReportChoice> saved = core::Settings(h.dir()).opdrymd();
  ASSERT_TRUE(saved);
  // The stored choice counts from one: index 1 of the combo box is saved as 2.
  EXPECT_EQ(saved->printout, 2);
  EXPECT_EQ(saved->checks, (std::array<bool, 4>{true, true, true, false}));
}

TEST(CardPrint, WaitsBehindAPendingPageAndEscGivesUp) {
  WindowHarness h;
  companionScript(h.dir());
  const fs::path pending = h.dir() / "pdtester.dbf";
  // The mere presence of this table holds a new job back. The text file beside it carries a known
  // word, so that an overwrite would show.
  std::ofstream(pending) << "a page the companion has not taken";
  std::ofstream(h.dir() / "pdtester.txt") << "earlier";
  h.open<CustomerWindow>("cstmr");
  h.press("print");
  auto* wait = h.main.findChild<QProgressDialog*>("printWait");
  ASSERT_NE(wait, nullptr);
  EXPECT_TRUE(PrintJobs::instance().running());
  // Gives a job that ignored the pending table time to write its page before the text is read.
  QTest::qWait(150);
  {
    std::ifstream in(h.dir() / "pdtester.txt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "earlier");  // never written over
  }
  QTest::keyClick(wait, Qt::Key_Escape);
  h.settle();
  EXPECT_FALSE(PrintJobs::instance().running());
  // Giving up drops the waiting job only; the page already pending stays for the companion.
  EXPECT_TRUE(fs::exists(pending));

  fs::remove(pending);
  h.press("print");
  // The number 1 also shows that the job given up never reached the companion, since a page taken
  // from it would have made this one 2.txt.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(h.dir() / "taken" / "1.txt"); }, 10000));
  EXPECT_NE(taken(h.dir(), 1).find(";lcustomerp;tax1;;\r\nLine1="), std::string::npos);
}

}  // namespace
}  // namespace zentavo::ui::testing
