#include "core/printing/daily_report.h"

#include <gtest/gtest.h>

#include "core/program_dir.h"
#include "core/shell/blank_trim.h"

namespace zentavo::core {
namespace {

using Row = std::vector<std::pair<std::string, std::string>>;

std::vector<int> blankRuns(const std::string& s) {
  std::vector<int> out;
  int run = 0;
  for (char c : s) {
    if (c == ' ') {
      ++run;
    } else if (run) {
      out.push_back(run);
      run = 0;
    }
  }
  return out;
}

TEST(DailyReportText, HeadingsNumberFormsAndPeriods) {
  EXPECT_EQ(blankRuns(dailyReportHeading()), (std::vector<int>{1, 14, 1, 17, 8, 2, 2, 4, 8}));
  EXPECT_EQ(blankRuns(workListHeading()), (std::vector<int>{1, 10, 1, 17, 8, 2, 2, 4, 8}));
  const std::pair<std::string, std::string> forms[] = {
      {form51(0), "     "}, {form51(3.5), "  3.5"}, {form51(-2), " -2.0"}, {form3(80), " 80"},
      {form3(0), "   "},    {form4(1234), "1234"}, {form4(0), "    "}};
  for (const auto& [got, want] : forms) EXPECT_EQ(got, want);
  EXPECT_EQ(periodText("2001.03.05.월", "2001.03.10.토"), "2001.03.05.월~10.토");
  EXPECT_EQ(periodText("2001.03.05.월", "2001.04.02.월"), "2001.03.05.월~04.02.월");
  EXPECT_EQ(periodText("2001.12.31.월", "2002.01.02.수"), "2001.12.31.월~2002.01.02.수");
  EXPECT_EQ(projectHeading("도로  ", "토목", " ", "", "  "), "도로(토목)");
}

class DailyReportTest : public testing::Test {
 protected:
  void SetUp() override {
    dir.session.clanguage = "local";
    dir.makeTable("wpjt", {{{"pname", "교량공사"}, {"type", "토목"}, {"item1", "교량"}, {"item3", "A"},
                            {"capacity", "1250.5"}, {"unit", "m"}},
                           {{"pname", "도로"}, {"type", "토목"}}});
    dir.makeTable("wpjt11", {{{"pname", "교량공사"}, {"process1", "기초"}}, {{"pname", "도로"}, {"process1", "포장"}}});
    dir.makeTable("wpjt12", {{{"pname", "교량공사"}, {"process1", "기초"}, {"process2", "하나"}},
                             {{"pname", "도로"}, {"process1", "포장"}, {"process2", "다짐"}}});
    auto work = [](const char* ymd, const char* p, const char* p1, const char* p2, const char* u, const char* q,
                   const char* price) {
      return Row{{"ymd", ymd}, {"pname", p},   {"process1", p1}, {"process2", p2},
                 {"utility", u}, {"qtty", q}, {"price", price}};
    };
    dir.makeTable("wdpjt", {work("2001.03.05", "교량공사", "기초", "하나", "굴삭기", "2.5", "750000"),
                            work("2001.03.05", "교량공사", "기초", "하나", "인부", "4", "480000"),
                            work("2001.03.05", "교량공사", "기초", "없음", "인부", "1", "1"),
                            work("2001.03.05", "도로", "포장", "다짐", "롤러", "1", "300000"),
                            work("2001.03.06", "교량공사", "기초", "하나", "인부", "2", "240000"),
                            work("2001.03.04", "교량공사", "기초", "하나", "인부", "9", "9")});
    auto memo = [](const char* ymd, const char* p, const char* p1, const char* p2, const char* note) {
      return Row{{"ymd", ymd}, {"pname", p}, {"process1", p1}, {"process2", p2}, {"note", note}};
    };
    dir.makeTable("mpjt", {memo("2001.03.05", "교량공사", "기초", "하나", "터파기 시작"),
                           memo("2001.03.05", "교량공사", "기초", "없음", "잃은 메모"),
                           memo("2001.03.06", "교량공사", "기초", "하나", "우천 중지")});
    dir.makeTable("calendar", {{{"ymd", "2001.03.05"}, {"id", "1"}, {"lymd", "2001.02.11"}, {"sun1", "06:50"},
                                {"sun2", "18:30"}}});
    dir.makeTable("diary", {{{"ymd", "2001.03.05"}, {"weath", "맑음"}, {"rain", "3.5"}, {"temp1", "10.5"},
                             {"temp2", "2"}, {"hum", "80"}, {"note", "비고 첫 줄\r\n둘째 줄"}}});
    dir.makeTable("customer", {{{"ctcode4", "0000000"}, {"ctname1", "한빛건설"}}});
  }

  static std::vector<std::string> summary(const std::vector<PrintRow>& rows) {
    std::vector<std::string> out;
    for (const PrintRow& r : rows) {
      auto t = [&](const char* f) {
        auto it = r.text.find(f);
        return it == r.text.end() ? std::string() : trimBlanks(it->second);
      };
      std::string line = t("id") + "|" + t("ymd") + "|" + t("process") + "|" + t("utility") + "|";
      if (auto it = r.number.find("price"); it != r.number.end()) line += std::to_string(static_cast<long>(it->second));
      line += "|" + (t("id") == "t" ? std::string("heading") : t("memo"));
      out.push_back(line);
    }
    return out;
  }

  test::ProgramDir dir;
  store::Workspace ws;
};

TEST_F(DailyReportTest, DayRowsByProjectAndStepWithWeatherAndNote) {
  DailyReportTables t(ws, dir.session);
  const DailyReportOptions all{1, true, true, true, true};
  std::vector<PrintRow> rows = dailyReportRows(t, "2001.03.05", all);
  // The memo and the record of the minor step "없음", which the project lacks, add no triple.
  EXPECT_EQ(summary(rows), (std::vector<std::string>{
                               "m|||||" + trimBlanks(rows[0].text["memo"]),
                               "e|||||",
                               "t|||||heading",
                               "|||||",
                               "p|||||교량공사(토목/교량/A)",
                               "1||기초/하나|굴삭기|750000|",
                               "1|||인부|480000|",
                               "2|||||터파기 시작",
                               "|||||",
                               "p|||||도로(토목)",
                               "1||포장/다짐|롤러|300000|",
                               "e|||||",
                               "t|||||heading",
                               "m|||||비고 첫 줄",
                               "m|||||둘째 줄"}));
  EXPECT_EQ(rows[12].text["memo"], "   비고");
  const std::string weather = rows[0].text["memo"];
  EXPECT_EQ(weather.rfind("일출/몰(06:50/18:30)          풍향/속/습도(", 0), 0u);
  EXPECT_NE(weather.find("/     / 80)"), std::string::npos);  // wind speed 0 as blanks, humidity in 3

  const DailyReportOptions none{1, false, false, false, false};
  EXPECT_EQ(summary(dailyReportRows(t, "2001.03.05", none)), (std::vector<std::string>{"t|||||heading"}));
}

TEST_F(DailyReportTest, HeaderLinesOfBothKinds) {
  DailyReportTables t(ws, dir.session);
  EXPECT_EQ(dateBoxText(ws, dir.session, "2001.03.05").substr(0, 11), "2001.03.05.");
  const std::string start = "2001.03.05.월";
  EXPECT_EQ(dailyReportLine1(t, "한빛건설            ", start),
            "일일보고서;한빛건설            ;2001.03.05.월(음:2001.02.11(윤));맑음(  3.5);기온:( 10.5/  2.0);;;;;;");
  dir.session.applyCdec("120");
  EXPECT_EQ(workListLine1(t, dir.session, "한빛건설", "교량공사", start, "2001.03.10.토"),
            "작업리스트;교량공사           (1,250.5 m);(토목/교량/A);한빛건설;2001.03.05.월~10.토;;;;;;;");
  PrintJob job = dailyReportJob(ws, dir.session, {}, start, start, "", "prompt");
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_NE(job.pages[0].text.find("Title=한빛건설            ;dayrep1;prompt;[1/1];\r\nLine1=일일보고서;"),
            std::string::npos);
}

TEST_F(DailyReportTest, WorkListDayByDay) {
  DailyReportTables t(ws, dir.session);
  const DailyReportOptions list{2, true, true, true, false};
  EXPECT_EQ(summary(workListRows(t, "교량공사", "2001.03.05", "2001.03.06", list)),
            // In the tags' order: "없음" sorts before "하나".
            (std::vector<std::string>{"t|||||heading",
                                      "1|2001.03.05|기초/없음|인부|1|",
                                      "1||기초/하나|굴삭기|750000|",
                                      "1|||인부|480000|",
                                      "2||기초/없음|||잃은 메모",
                                      "2||기초/하나|||터파기 시작",
                                      "1|2001.03.06|기초/하나|인부|240000|",
                                      "2||기초/하나|||우천 중지"}));
  // An invalid date, or a start after the end: the heading alone.
  for (auto [from, to] : {std::pair{"2001.03.05", "2001.13.01"}, {"2001.03.06", "2001.03.05"}})
    EXPECT_EQ(summary(workListRows(t, "교량공사", from, to, list)), (std::vector<std::string>{"t|||||heading"})) << from;
}

}  // namespace
}  // namespace zentavo::core
