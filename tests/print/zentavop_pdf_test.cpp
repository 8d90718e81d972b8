// Each printed form rendered by `zentavop --pdf` from small job files, read
// back with poppler's pdftotext, pdfinfo and pdffonts.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include "core/printing/daily_report.h"
#include "core/printing/print_job.h"
#include "core/printing/project_print.h"
#include "store/test_dir.h"

namespace zentavo::print {
namespace {

namespace fs = std::filesystem;
using core::PrintRow;

// The kind is stored under "id" after the map is moved in, so a non-empty `id` argument replaces
// any "id" already in `text`. A single blank, as in row(" "), is not empty and is stored as a
// kind.
PrintRow row(std::string id, std::map<std::string, std::string> text = {}, std::map<std::string, double> n = {}) {
  PrintRow r;
  r.text = std::move(text);
  if (!id.empty()) r.text["id"] = std::move(id);  // label rows have no kind
  r.number = std::move(n);
  return r;
}

// Padded with blanks on the right; the tests look for the name without the padding, so they hold
// whether or not the form prints it.
const std::string kCompany = "한빛건설            ";

// Fixture shared by the tests below. A test builds a job, puts a page on disk with write(), starts
// the program with zentavop(), then checks out.pdf through expectPages() and expectInOrder(). The
// job files and the child process meet only through `session` and the environment run() sets: both
// must name the same directory and the same user, or the program finds nothing to print.
// GoogleTest makes a new fixture object per test, so `dir` and `session` are not carried over.
class ZentavopPdf : public testing::Test {
 protected:
  void SetUp() override {
    session.programDir = dir.path();
    // A user of this test alone: the companion runs once per user, and tests
    // run side by side must not hand their pages to each other.
    static int n = 0;
    // The process id separates test processes running side by side and the counter separates tests
    // within one process: process 4711 gives pdf4711n1, then pdf4711n2.
    session.cuser = "pdf" + std::to_string(::getpid()) + "n" + std::to_string(++n);
  }

  struct Run {
    int code;
    std::string out;
  };
  // Runs a program to its end, waiting at most 60 seconds, and returns its exit code and output.
  // `out` is all of standard output followed by all of standard error, so a check on it cannot
  // tell which stream a message came from, nor how the two were interleaved.
  Run run(const QString& program, const QStringList& args, bool offscreen = true) {
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(dir.path().string()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform lets a GUI program start on a machine without a display.
    if (offscreen) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Must equal the user in `session`, under which write() leaves the pages.
    env.insert(QStringLiteral("USER"), QString::fromStdString(session.cuser));
    // The program directory as the program passes it on.
    env.insert(QStringLiteral("ZENTAVO_DIR"), QString::fromStdString(dir.path().string()));
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(60000);
    return {p.exitCode(), (p.readAllStandardOutput() + p.readAllStandardError()).toStdString()};
  }
  Run zentavop(const QStringList& args) { return run(QStringLiteral(ZENTAVOP), args); }
  // Calls a poppler tool as "tool extra... out.pdf -"; the final "-" makes pdftotext write to
  // standard output instead of a file beside the PDF.
  std::string pdf(const char* tool, const QStringList& extra = {}) {
    return run(QString::fromLatin1(tool), extra + QStringList{pdfPath(), QStringLiteral("-")}).out;
  }
  QString pdfPath() const { return QString::fromStdString((dir.path() / "out.pdf").string()); }

  // pdfinfo's page count and whether the page is A4 (595 x 842 pt).
  void expectPages(int pages) {
    std::string info = run(QStringLiteral("pdfinfo"), {pdfPath()}).out;
    // The blanks are those of pdfinfo's own column layout and must match exactly. The newline
    // after the count keeps an expected 1 from matching 12.
    EXPECT_NE(info.find("Pages:           " + std::to_string(pages) + "\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;
    std::string fonts = run(QStringLiteral("pdffonts"), {pdfPath()}).out;
    int lines = 0;
    // `at` points at the last three dashes of the rule under pdffonts' header, so at + 4, past
    // "---" and the newline, is the start of the first font row. Without a header the loop body
    // does not run, and the count after the loop catches it.
    for (std::size_t at = fonts.find("---\n"); at != std::string::npos && at + 4 < fonts.size();) {
      std::size_t end = fonts.find('\n', at + 4);
      std::string line = fonts.substr(at + 4, end - at - 4);
      if (line.empty()) break;
      ++lines;
      EXPECT_NE(line.find("TrueType"), std::string::npos) << line;
      EXPECT_NE(line.find(" yes "), std::string::npos) << "not embedded: " << line;
      // rfind with position 0 can match only at the start of the line, so this is a "begins with"
      // test on the font name, the first column.
      EXPECT_EQ(line.rfind("Nanum", 0), 0u) << line;
      // Steps back so that at + 4 is again the start of a row: with the newline at 200, `at`
      // becomes 197 and the next row begins at 201.
      at = end - 3;
    }
    // An empty font table would pass every check inside the loop, so at least one row is demanded.
    EXPECT_GT(lines, 0) << fonts;
  }
  // The strings in this order in the text of the PDF.
  void expectInOrder(const std::string& text, const std::vector<std::string>& parts) {
    // Each search begins after the previous hit, so a string listed twice must occur twice. A miss
    // leaves `at` where it was, and the remaining parts are still looked for from there, so one
    // run reports all that is missing.
    std::size_t at = 0;
    for (const std::string& p : parts) {
      std::size_t found = text.find(p, at);
      EXPECT_NE(found, std::string::npos) << "missing after offset " << at << ": " << p << "\n" << text;
      if (found != std::string::npos) at = found + p.size();
    }
  }

  // Writes one page only, counted from 0; `page` must be below job.pages.size(). Tests with
  // several pages can thus choose when each one becomes pending.
  void write(const core::PrintJob& job, std::size_t page) { core::writePage(session, job.layout, job.pages[page]); }
  // Builds a one-page job for the address forms. `layout` goes into the third field of Title and
  // selects the form; Line1 and Line11 hold the user's own company data, the same in each test,
  // while `line2` varies. `line2` is passed without a line end, since the next piece supplies it.
  core::PrintJob card(const std::string& layout, const std::string& line2, std::vector<PrintRow> rows) {
    core::PrintJob job;
    job.layout = "pdaddress";
    job.pages.push_back({"[PrintData]\r\nTitle=" + kCompany + ";lcustomerp;" + layout +
                             ";;\r\nLine1=111-22-33333;한빛건설;이사장;부산광역시 중구;중앙동 1;건설;토목;\r\n"
                             "Line11=051)123-4567;051-765-4321;own@hanbit.example;\r\nLine2=" + line2 +
                             "\r\nLine3=;;;;\r\nLine4=;;\r\n",
                         std::move(rows)});
    return job;
  }
  // `side` becomes the first letter of each field name: 'a' gives actad1, 'b' gives bctad1. The
  // names of the two sides never collide, so two labels can be merged into one row.
  PrintRow label(char side, const std::string& name, const std::string& pos) {
    std::string s(1, side);
    return row("", {{s + "ctad1", "부산광역시 해운대구"}, {s + "ctad2", "우동 1번지"}, {s + "ctname1", name},
                    {s + "ctname3", "김대표"}, {s + "ctpos", pos}});
  }

  test::TestDir dir;
  core::Session session;
};

// Covers the hand-over between two running instances: the first is started with only page 1
// pending and waits, then page 2 is written and a second start passes it on. The order of steps
// matters, since writing both pages at once would let the first instance collect them alone.
TEST_F(ZentavopPdf, DailyReportOfTwoPagesGatheredFromTwoStarts) {
  std::vector<PrintRow> rows{row("t", {{"memo", core::dailyReportHeading()}}), row(" "),
                             row("p", {{"memo", "한강교량(토목/교량)"}}),
                             row("1", {{"process", "기초/터파기"}, {"utility", "굴삭기"}}, {{"qtty", 2.5}, {"price", 750000}}),
                             row("2", {{"memo", "오전 우천으로 작업 지연"}})};
  // Five rows above and forty here make 45, enough for pagedJob to spread them over two pages with
  // the limits passed below; the assertion on the page count guards that premise.
  for (int i = 1; i <= 40; ++i) rows.push_back(row("m", {{"memo", "비고 줄 " + std::to_string(i)}}));
  core::PrintJob job = core::pagedJob("pddaily", rows, 42, 46, [](int k, int p) {
    return core::pagedJobText(kCompany, "dayrep1", "preview", core::pageMark(k, p),
                              "일일보고서;" + kCompany + ";2001.03.05.월(음:2001.02.11);맑음(  3.5);기온:( 10.5/  2.0);;;;;;");
  });
  ASSERT_EQ(job.pages.size(), 2u);
  write(job, 0);
  // Started by hand because run() blocks until the program ends, while this instance has to stay
  // alive during the second start. It needs the same USER and ZENTAVO_DIR as run() sets, or the
  // two starts would not find each other.
  QProcess first;
  first.setWorkingDirectory(QString::fromStdString(dir.path().string()));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("USER"), QString::fromStdString(session.cuser));
  env.insert(QStringLiteral("ZENTAVO_DIR"), QString::fromStdString(dir.path().string()));
  first.setProcessEnvironment(env);
  first.start(QStringLiteral(ZENTAVOP), {QStringLiteral("--pdf"), pdfPath(), QStringLiteral("--wait"), QStringLiteral("20")});
  ASSERT_TRUE(first.waitForStarted());
  // The first instance takes page 1; the next start hands page 2 over to it.
  for (int i = 0; i < 1000 && fs::exists(session.printJobTable()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The vanished table is the sign that page 1 has been taken. The polling above makes up to 1000
  // checks 10 ms apart, so a stuck program fails here after some ten seconds instead of hanging
  // the test.
  ASSERT_FALSE(fs::exists(session.printJobTable()));
  write(job, 1);
  // Started without --pdf: the output file is the first instance's, and this start only has to
  // deliver its page and exit with 0.
  Run second = zentavop({});
  EXPECT_EQ(second.code, 0) << second.out;
  // out.pdf may be read only after the first instance has ended, since that is the process writing
  // it.
  ASSERT_TRUE(first.waitForFinished(30000));
  EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
  expectPages(2);
  // With -layout pdftotext keeps the cells of a table row on one line from left to right, which
  // the order of the expected strings relies on.
  std::string text = pdf("pdftotext", {QStringLiteral("-layout")});
  // The job holds no unit price; the expected 300,000 is price divided by quantity, 750000 / 2.5.
  // "비고 줄 40" is listed after "[2/2]" to show that the last row landed on the second page.
  expectInOrder(text, {"한빛건설", "[1/2]", "작업일지", "2001.03.05.월(음:2001.02.11)", "맑음( 3.5)", "프로젝트명",
                       "대/소 일정", "자원(Utility),작업내용", "금액", "한강교량(토목/교량)", "기초/터파기", "굴삭기",
                       "2.500", "300,000", "750,000", "오전 우천으로 작업 지연", "비고 줄 1", "[2/2]", "비고 줄 40"});
}

// Resource rows come before the heading row and schedule rows after it, and the text must keep
// that order. The unit price is again derived: 500000 / 10 prints as 50,000.00. The row of kind
// "1" is expected with 계획 and its two dates joined by "~", the row of kind "a" with 실적 and a
// single date.
TEST_F(ZentavopPdf, ProjectStatusWithResources) {
  std::vector<PrintRow> rows{row("3", {{"process", "레미콘"}}, {{"qtty", 10}, {"price", 500000}}),
                             row("c", {}, {{"qtty", 4}, {"price", 220000}}),
                             row("t", {{"memo", core::projectPrintHeading()}}),
                             row(" "),
                             row("1", {{"process", "기초"}, {"ymd1", "2001.03.01"}, {"ymd2", "2001.03.31"}},
                                 {{"price", 1500000}}),
                             row("a", {{"process", "2001.03.02"}, {"ymd1", "2001.03.02"}}, {{"price", 700000}}),
                             row("2", {{"process", "터파기"}, {"ymd1", "2001.03.01"}, {"ymd2", "2001.03.10"}},
                                 {{"price", 900000}})};
  core::PrintJob job = core::pagedJob("pdproject", rows, 38, 46, [](int k, int p) {
    return core::pagedJobText(kCompany, "wpjtdes", "preview", core::pageMark(k, p),
                              "교량공사           ;토목/교량;1,250.5 m     ;기초      ;2001.03.01;2001.03.01~2001.04.30;"
                              "2001.03.02~          ;   1500000;    700000;");
  });
  write(job, 0);
  Run r = zentavop({QStringLiteral("--pdf"), pdfPath()});
  ASSERT_EQ(r.code, 0) << r.out;
  expectPages(1);
  expectInOrder(pdf("pdftotext", {QStringLiteral("-layout")}),
                {"한빛건설", "[1/1]", "프로젝트 현황", "교량공사", "토목/교량", "1,250.5 m", "2001.03.01~2001.04.30",
                 "레미콘", "10.000 * 50,000.00", "500,000", "대/소 일정", "자원(Utility)", "기간", "사용량*단가", "금액", "기초",
                 "계획", "2001.03.01~2001.03.31", "1,500,000", "2001.03.02", "실적", "700,000", "터파기", "900,000"});
}

// Two forms from the same job layout, told apart by the name in Title. The company name is
// expected twice on the invoice, once in the page head and once as the supplier, and each address
// is expected as two job fields joined by a blank.
TEST_F(ZentavopPdf, TaxInvoiceAndOwnAddress) {
  write(card("tax1", "123-45-67890;가나상사;김대표;부산광역시 해운대구;우동 1번지;도소매;철물;", {row(""), row("")}), 0);
  Run r = zentavop({QStringLiteral("--pdf"), pdfPath()});
  ASSERT_EQ(r.code, 0) << r.out;
  expectPages(1);
  std::string text = pdf("pdftotext", {QStringLiteral("-layout")});
  expectInOrder(text, {"한빛건설", "[1/1]", "세금계산서", "등록번호", "111-22-33333", "123-45-67890", "상호(법인명)",
                       "한빛건설", "가나상사", "부산광역시 중구 중앙동 1", "부산광역시 해운대구 우동 1번지", "051)123-4567",
                       "품목", "합계금액"});

  // Prints to the same path as before, so the checks below also show that the second run replaced
  // the invoice.
  write(card("aaaa11", ";;;;;;;", {row("")}), 0);
  r = zentavop({QStringLiteral("--pdf"), pdfPath()});
  ASSERT_EQ(r.code, 0) << r.out;
  expectPages(1);
  expectInOrder(pdf("pdftotext", {QStringLiteral("-layout")}),
                {"사용자 주소", "한빛건설", "대표: 이사장", "부산광역시 중구", "전화: 051)123-4567", "own@hanbit.example"});
}

TEST_F(ZentavopPdf, LabelSheetsOfEightRowsAndEnvelopes) {
  // Ten rows of two labels: two sheets; the second holds rows 9 and 10.
  std::vector<PrintRow> rows;
  // Row i carries customers 2i - 1 and 2i: row 1 has 고객1 and 고객2, row 10 has 고객19 and 고객20.
  for (int i = 1; i <= 10; ++i) {
    PrintRow r = label('a', "고객" + std::to_string(2 * i - 1), "612-020");
    PrintRow b = label('b', "고객" + std::to_string(2 * i), "");
    // map::insert leaves existing keys alone; nothing is lost because the two sides use different
    // first letters.
    r.text.insert(b.text.begin(), b.text.end());
    rows.push_back(r);
  }
  // The first two fields of Line2 are the sender and the form of address after the name. The jobs
  // below that leave them empty are expected to print 귀하 instead.
  write(card("dmad1", "보내는 사람 한빛;고객님;;;;;;", rows), 0);
  Run r = zentavop({QStringLiteral("--pdf"), pdfPath()});
  ASSERT_EQ(r.code, 0) << r.out;
  expectPages(2);
  std::string text = pdf("pdftotext", {QStringLiteral("-layout")});
  // Eight rows of two labels fill the first sheet up to 고객16, so 고객17 has to come after the
  // "[2/2]" mark.
  expectInOrder(text, {"[1/2]", "주소 라벨", "보내는 사람 한빛", "(우) 612-020", "부산광역시 해운대구", "고객1 김대표 고객님",
                       "고객2 김대표 고객님", "고객16", "[2/2]", "고객17", "고객20"});
  EXPECT_EQ(text.find("고객21"), std::string::npos);

  write(card("dmad4", ";;;;;;;", {label('a', "받는분", "612-020"), row(""), label('a', "둘째분", "")}), 0);
  r = zentavop({QStringLiteral("--pdf"), pdfPath()});
  ASSERT_EQ(r.code, 0) << r.out;
  expectPages(2);  // one envelope a sheet, the blank row skipped
  expectInOrder(pdf("pdftotext", {QStringLiteral("-layout")}),
                {"[1/2]", "DM 봉투", "한빛건설", "받는분 김대표 귀하", "[2/2]", "둘째분 김대표 귀하"});
}

// The work list shares the "pddaily" job layout with the daily report and differs by "dayrep2" in
// its text. Its unit price is derived as well: 360000 / 3 gives 120,000.00.
TEST_F(ZentavopPdf, WorkListAndTheOtherLabelSheets) {
  std::vector<PrintRow> rows{row("t", {{"memo", core::workListHeading()}}),
                             row("1", {{"ymd", "2001.03.05"}, {"process", "기초/터파기"}, {"utility", "인부"}},
                                 {{"qtty", 3}, {"price", 360000}}),
                             row("2", {{"process", "기초/터파기"}, {"memo", "우천 중지"}})};
  core::PrintJob list = core::pagedJob("pddaily", rows, 42, 46, [](int k, int p) {
    return core::pagedJobText(kCompany, "dayrep2", "prompt", core::pageMark(k, p),
                              "작업리스트;교량공사           (1,250.5 m);(토목/교량);" + kCompany +
                                  ";2001.03.05.월~10.토;;;;;;;");
  });
  write(list, 0);
  Run r = zentavop({QStringLiteral("--pdf"), pdfPath()});
  ASSERT_EQ(r.code, 0) << r.out;
  expectPages(1);
  expectInOrder(pdf("pdftotext", {QStringLiteral("-layout")}),
                {"[1/1]", "작업리스트", "교량공사", "(1,250.5 m)", "2001.03.05.월~10.토", "날짜", "프로젝트/대/소 일정",
                 "2001.03.05", "기초/터파기", "인부", "3.000", "120,000.00", "360,000", "기초/터파기", "우천 중지"});

  // Two across with the sender on every label; one across, 8 rows a sheet.
  std::vector<PrintRow> two{label('a', "첫째분", "612-020")};
  write(card("dmad2", ";;;;;;;", two), 0);
  r = zentavop({QStringLiteral("--pdf"), pdfPath()});
  ASSERT_EQ(r.code, 0) << r.out;
  expectPages(1);
  // Line2 names no sender here, so the company's own name is expected after 보내는 곳.
  expectInOrder(pdf("pdftotext", {QStringLiteral("-layout")}),
                {"주소 라벨", "첫째분 김대표 귀하", "보내는 곳: 한빛건설"});
  std::vector<PrintRow> nine;
  // One label more than a sheet holds, so that 분9 must start the second sheet.
  for (int i = 1; i <= 9; ++i) nine.push_back(label('a', "분" + std::to_string(i), ""));
  write(card("dmad3", ";;;;;;;", nine), 0);
  r = zentavop({QStringLiteral("--pdf"), pdfPath()});
  ASSERT_EQ(r.code, 0) << r.out;
  expectPages(2);
  expectInOrder(pdf("pdftotext", {QStringLiteral("-layout")}), {"[1/2]", "분1 ", "분8 ", "[2/2]", "분9 "});
}

// With no page written beforehand, --pdf must end with code 2, say so, and leave no file behind.
TEST_F(ZentavopPdf, NothingPendingIsAnErrorAndHelpNamesTheOptions) {
  Run none = zentavop({QStringLiteral("--pdf"), pdfPath()});
  EXPECT_EQ(none.code, 2);
  EXPECT_NE(none.out.find("no print job is pending"), std::string::npos) << none.out;
  EXPECT_FALSE(fs::exists(dir.path() / "out.pdf"));
  Run help = zentavop({QStringLiteral("--help")});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--pdf <file>"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--dir <path>"), std::string::npos) << help.out;
  Run version = zentavop({QStringLiteral("--version")});
  EXPECT_EQ(version.code, 0);
  EXPECT_NE(version.out.find("zentavop"), std::string::npos) << version.out;
  // --dir names the folder before ZENTAVO_DIR: a job pending there is found.
  const fs::path other = dir.path() / "other";
  fs::create_directories(other);
  Run elsewhere = zentavop({QStringLiteral("--dir"), QString::fromStdString(other.string()), QStringLiteral("--pdf"),
                            pdfPath()});
  // No job is written to `other`, so this run fails with code 2 too. What proves that --dir wins
  // is the message naming that folder, although run() has set ZENTAVO_DIR to the test directory.
  EXPECT_EQ(elsewhere.code, 2);
  EXPECT_NE(elsewhere.out.find(other.string()), std::string::npos) << elsewhere.out;
}

}  // namespace
}  // namespace zentavo::print

// The application object has to exist before the tests use QProcess and live until they end. Its
// event loop is never started, which is why the tests rely on the blocking waitFor calls rather
// than on signals.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
