#include "core/printing/project_print.h"

#include <gtest/gtest.h>

#include "core/program_dir.h"
#include "core/shell/blank_trim.h"
#include "store/dbf_table.h"

namespace zentavo::core {
namespace {

using Row = std::vector<std::pair<std::string, std::string>>;

class ProjectPrintTest : public testing::Test {
 protected:
  void makeHeader(const std::string& notes) {
    dir.makeTable("wpjt", {{{"pname", "교량공사"}, {"type", "토목"}, {"item1", "교량"}, {"process", "기초"},
                            {"ymd", "2001.03.01"}, {"bymd1", "2001.03.01"}, {"bymd2", "2001.04.30"},
                            {"ymd1", "2001.03.02"}, {"capacity", "1250.5"}, {"unit", "m"},
                            {"bprice", "123456789012.40"}, {"price", "1500.5"}, {"memo", notes}}});
  }
  void SetUp() override {
    makeHeader("");
    std::vector<Row> majors, minors;
    // Stored out of order: the print follows the step numbers.
    for (auto [n, name] : {std::pair{" 2", "골조"}, {" 1", "기초"}})
      majors.push_back({{"pname", "교량공사"}, {"order1", n}, {"process1", name}, {"ymd", "1차"}, {"bprice", "100"}});
    for (const char* major : {"기초", "골조"})
      for (auto [n, name] : {std::pair{" 3", "셋"}, {" 1", "하나"}, {" 2", "둘"}})
        minors.push_back({{"pname", "교량공사"}, {"process1", major}, {"order2", n}, {"process2", name}});
    dir.makeTable("wpjt11", majors);
    dir.makeTable("wpjt12", minors);
    dir.makeTable("wpjt2", {{{"pname", "교량공사"}, {"utility", "레미콘"}, {"bqtty", "10"}, {"bprice", "500"},
                             {"qtty", "4"}, {"price", "220"}}});
    dir.makeTable("wpjt21", {{{"pname", "교량공사"}, {"process1", "기초"}, {"utility", "철근"}}});
    dir.makeTable("wpjt22", {{{"pname", "교량공사"}, {"process1", "골조"}, {"process2", "둘"}, {"utility", "인부"}}});
    dir.makeTable("wdpjt");
    dir.makeTable("mpjt");
    dir.makeTable("customer", {{{"ctcode4", "0000000"}, {"ctname1", "한빛건설"}}});
  }

  std::vector<std::string> ids(const std::vector<PrintRow>& rows) {
    std::vector<std::string> out;
    for (const PrintRow& r : rows) out.push_back(r.text.at("id"));
    return out;
  }

  test::ProgramDir dir;
  store::Workspace ws;
};

TEST_F(ProjectPrintTest, StatusRowsInStepOrderOnOnePage) {
  ProjectTables tables(ws, dir.session.programDir);
  std::vector<PrintRow> rows = projectPrintRows(tables, 1, ProjectPrintout::Status);
  ASSERT_EQ(rows.size(), 19u);  // 1 title + 2 x (1 empty + 2) + 6 x 2
  EXPECT_EQ(ids(rows), (std::vector<std::string>{"t", " ", "1", "a", "2", "b", "2", "b", "2", "b", " ", "1", "a",
                                                 "2", "b", "2", "b", "2", "b"}));
  EXPECT_EQ(trimBlanks(rows[2].text["process"]), "기초");
  EXPECT_EQ(trimBlanks(rows[3].text["process"]), "1차");  // the step's own date text on its actual row
  EXPECT_EQ(trimBlanks(rows[4].text["process"]), "하나");
  EXPECT_EQ(trimBlanks(rows[8].text["process"]), "셋");
  EXPECT_EQ(trimBlanks(rows[11].text["process"]), "골조");
  EXPECT_EQ(rows[0].text["memo"], "   대/소 일정" + std::string(17, ' ') + "자원(Utility)" + std::string(22, ' ') +
                                      "기간" + std::string(17, ' ') + "사용량*단가" + std::string(18, ' ') + "금액");
  PrintJob job = projectPrintJob(ws, dir.session, 1, ProjectPrintout::Status, "preview");
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_NE(job.pages[0].text.find("Title=한빛건설            ;wpjtdes;preview;[1/1];\r\n"), std::string::npos);
}

TEST_F(ProjectPrintTest, ResourcesComeFirstAndUnderTheirSteps) {
  ProjectTables tables(ws, dir.session.programDir);
  std::vector<PrintRow> rows = projectPrintRows(tables, 1, ProjectPrintout::WithResources);
  std::vector<std::string> got = ids(rows);
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 3), (std::vector<std::string>{"3", "c", "t"}));
  EXPECT_EQ(rows[0].number["qtty"], 10);
  EXPECT_EQ(rows[1].number["price"], 220);
  // 19 status rows, the project's pair, one pair under "기초", one under "골조/둘".
  EXPECT_EQ(got.size(), 25u);
  EXPECT_EQ(std::vector<std::string>(got.begin() + 6, got.begin() + 8), (std::vector<std::string>{"3", "c"}));
}

TEST_F(ProjectPrintTest, NotesOfThreeLinesAddFiveRows) {
  makeHeader("첫째 줄\r\n둘째 줄\r\n셋째 줄");
  ProjectTables tables(ws, dir.session.programDir);
  std::vector<PrintRow> rows = projectPrintRows(tables, 1, ProjectPrintout::Status);
  ASSERT_EQ(rows.size(), 24u);
  const std::vector<std::string> got = ids(rows);
  EXPECT_EQ(std::vector<std::string>(got.begin() + 19, got.end()),
            (std::vector<std::string>{"e", "t", "m", "m", "m"}));
  EXPECT_EQ(rows[20].text["memo"], "   비고");
  EXPECT_EQ(rows[23].text["memo"], "셋째 줄");
}

TEST_F(ProjectPrintTest, HeaderLineWidensAmountsThatNeedIt) {
  ProjectTables tables(ws, dir.session.programDir);
  std::string pname = "교량공사" + std::string(11, ' ');
  EXPECT_EQ(projectPrintLine1(tables, 1),
            pname + ";토목/교량;1,250.5 m     ;기초      ;2001.03.01;2001.03.01~2001.04.30;2001.03.02~          ;"
                    "123456789012;      1501;");
  EXPECT_EQ(wholeAmount(0), "         0");
}

TEST_F(ProjectPrintTest, TheChoiceIsKeptInTheUsersRecord) {
  dir.makeTable("aconfig", {{{"id1", "x"}, {"item1", "tester"}, {"itemid", "320"}}});
  ws.use(core::schemaTable("aconfig").path(dir.path()), "aconfig").setOrder("aconfig");
  EXPECT_EQ(savedProjectPrintout(ws, dir.session), ProjectPrintout::Status);
  saveProjectPrintout(ws, dir.session, ProjectPrintout::WithResources);
  EXPECT_EQ(savedProjectPrintout(ws, dir.session), ProjectPrintout::WithResources);
  EXPECT_EQ(ws.cursor("aconfig").text("itemid").substr(0, 3), "320");
}

}  // namespace
}  // namespace zentavo::core
