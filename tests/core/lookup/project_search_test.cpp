// The memo search and the daily work search: the project clause of the check
// box, composed clauses, going to a date and forward, the saved key, their
// own cursors, and what "<<" hands to the working project.
#include "core/lookup/project_search.h"

#include <gtest/gtest.h>

#include "core/program_dir.h"
#include "core/shell/settings.h"

namespace zentavo::core {
namespace {

using Rows = std::vector<std::vector<std::pair<std::string, std::string>>>;
using Dates = std::vector<std::string>;

// Stands in for the working project and records what it is handed, so a refused call shows as an
// unchanged list. `project` equals the first row of the project table, the one selected after
// opening, so a memo is refused until the search moves to another project.
struct FakeProject : SearchCopyTarget {
  bool step = true;
  std::string project = "교량_2026_001";
  std::vector<std::string> memos;
  std::vector<std::tuple<std::string, double, double>> work;
  int memoChanges = 0;
  bool showsStep() override { return step; }
  std::string currentProject() override { return project; }
  void addMemo(const std::string& note) override { memos.push_back(note); }
  void addWork(const std::string& u, double q, double p) override { work.emplace_back(u, q, p); }
  void memoChanged() override { ++memoChanges; }
};

// Members are destroyed in reverse order of declaration: the search first, then the workspace with
// its open cursors, then the directory that holds the tables.
class Searches : public testing::Test {
 protected:
  void SetUp() override {
    dir.makeTable("wpjt", {{{"pname", "교량_2026_001"}, {"memo", "첫 현장"}},
                           {{"pname", "도로_2026_001"}, {"memo", "포장 구간"}}});
    // The dates and steps sit on the edges the tests probe: 03.31 and 04.01 on either side of a
    // month's end, 03.15 in two years, "Road" for letter case, and 벽돌, 기둥 and 벽체 for comparing
    // minor steps.
    dir.makeTable("mpjt", {{{"ymd", "2026.03.01"}, {"pname", "교량_2026_001"}, {"process1", "기초"}, {"process2", "벽체"}, {"note", "a"}},
                           {{"ymd", "2026.03.15"}, {"pname", "도로_2026_001"}, {"process1", "Road"}, {"process2", "벽돌"}, {"note", "b"}},
                           {{"ymd", "2026.03.31"}, {"pname", "교량_2026_001"}, {"process1", "골조"}, {"process2", "기둥"}, {"note", "c"}},
                           {{"ymd", "2026.04.01"}, {"pname", "교량_2026_001"}, {"process1", "골조"}, {"process2", "벽체"}, {"note", "d"}},
                           {{"ymd", "2027.03.15"}, {"pname", "도로_2026_001"}, {"process1", "포장"}, {"process2", "다짐"}, {"note", "e"}}});
    // The first row has a unit price of 50 and an amount of 150, so the copy test can tell which
    // of the two is handed over.
    dir.makeTable("wdpjt", {{{"ymd", "2026.03.02"}, {"pname", "교량_2026_001"}, {"process1", "기초"}, {"process2", "벽체"},
                             {"utility", "시멘트"}, {"qtty", "3"}, {"uprice", "50"}, {"price", "150"}},
                            {{"ymd", "2026.03.03"}, {"pname", "교량_2026_001"}, {"process1", "기초"}, {"process2", "벽체"},
                             {"utility", "모래"}, {"qtty", "2"}, {"price", "40"}},
                            {{"ymd", "2026.03.04"}, {"pname", "도로_2026_001"}, {"process1", "포장"}, {"process2", "다짐"},
                             {"utility", "자갈"}, {"qtty", "1"}, {"price", "10"}}});
  }

  ProjectSearch& open(SearchKind kind) {
    search = std::make_unique<ProjectSearch>(ws, dir.session, kind);
    search->open("2026.01.01");
    return *search;
  }

  // Walks the cursor under its present filter and order and leaves it at the end, so a test that
  // needs a current row must position the cursor again afterwards.
  Dates listed() {
    Dates out;
    store::Cursor& c = search->results();
    for (c.goTop(); !c.eof(); c.skip()) out.push_back(c.text("ymd"));
    return out;
  }

  test::ProgramDir dir;
  store::Workspace ws;
  std::unique_ptr<ProjectSearch> search;
};

TEST_F(Searches, TheCheckBoxKeepsOneProjectsClauseAlone) {
  ProjectSearch& s = open(SearchKind::Memos);
  ASSERT_EQ(s.selectedProject(), "교량_2026_001");
  s.setProjectOnly(true, {});
  EXPECT_EQ(listed(), (Dates{"2026.03.01", "2026.03.31", "2026.04.01"}));
  s.setField(SearchField::Minor);
  SearchInputs in;
  in.minor = "벽";
  // The clause joins the project's own: of the three 교량 rows the one with 기둥 drops out, and the
  // two with 벽체 stay.
  s.compose(Joiner::And, in);
  EXPECT_EQ(listed(), (Dates{"2026.03.01", "2026.04.01"}));
  // Another project: its clause alone.
  s.projects().skip();
  // Selecting a project while the box is set replaces the whole filter. Had the 벽 clause survived,
  // the 2027.03.15 row, whose minor step is 다짐, would be missing.
  s.selectProject({});
  EXPECT_EQ(listed(), (Dates{"2026.03.15", "2027.03.15"}));
  // Clearing the box while its project's clause is held clears every clause.
  s.compose(Joiner::And, in);
  ASSERT_EQ(listed(), (Dates{"2026.03.15"}));
  // The 벽 clause goes along with the project's, which is why all five rows return and not just
  // those with 벽.
  s.setProjectOnly(false, {});
  EXPECT_EQ(s.filterText(), "");
  EXPECT_EQ(listed().size(), 5u);
}

// The steps run in order on one search, each choosing its field and then composing, so a later
// joiner acts on the filter the earlier steps left.
struct ComposeCase {
  const char* what;
  SearchKind kind;
  std::vector<std::tuple<SearchField, Joiner, SearchInputs>> steps;
  Dates expected;
};

class SearchClauses : public Searches, public testing::WithParamInterface<ComposeCase> {};

TEST_P(SearchClauses, ClausesNarrowTheResults) {
  const ComposeCase& c = GetParam();
  ProjectSearch& s = open(c.kind);
  for (const auto& [field, joiner, in] : c.steps) {
    s.setField(field);
    s.compose(joiner, in);
  }
  EXPECT_EQ(listed(), c.expected) << s.filterText();
  // The box's text reads back to the same results.
  const std::string shown = s.filterText();
  // Cleared first, since otherwise the check below would pass on the filter that is still
  // standing.
  s.clear();
  s.readFilterBack(shown);
  EXPECT_EQ(listed(), c.expected);
}

SearchInputs major(const char* t) { SearchInputs i; i.major = t; return i; }
SearchInputs resource(const char* t) { SearchInputs i; i.resource = t; return i; }
SearchInputs date(const char* t) { SearchInputs i; i.date = t; return i; }
SearchInputs monthDay(const char* t) { SearchInputs i; i.monthDay = t; return i; }

// In the date range And sets the first day and Or the last, both included: 03.01 to 03.31 keeps
// the rows of both those days and leaves out 04.01. Each case's name becomes part of the test's
// name, so it must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchClauses,
    testing::Values(
        ComposeCase{"AMonthAsARange", SearchKind::Memos,
                    {{SearchField::DateRange, Joiner::And, date("2026.03.01")},
                     {SearchField::DateRange, Joiner::Or, date("2026.03.31")},
                     {SearchField::DateRange, Joiner::Or, date("2026.02.30")}},  // no date: nothing added
                    {"2026.03.01", "2026.03.15", "2026.03.31"}},
        ComposeCase{"BlankMonthDayWithAndChangesNothing", SearchKind::Memos,
                    {{SearchField::Major, Joiner::And, major("골조")}, {SearchField::MonthDay, Joiner::And, monthDay("  .  ")}},
                    {"2026.03.31", "2026.04.01"}},
        ComposeCase{"BlankMonthDayWithOrSelectsEveryRow", SearchKind::Memos,
                    {{SearchField::Major, Joiner::And, major("골조")}, {SearchField::MonthDay, Joiner::Or, monthDay("  .  ")}},
                    {"2026.03.01", "2026.03.15", "2026.03.31", "2026.04.01", "2027.03.15"}},
        // Month and day only, never a year that reads the same.
        ComposeCase{"MonthDay", SearchKind::Memos, {{SearchField::MonthDay, Joiner::And, monthDay("03.15")}},
                    {"2026.03.15", "2027.03.15"}},
        ComposeCase{"LowerCaseLatin", SearchKind::Memos, {{SearchField::Major, Joiner::And, major("road")}},
                    {"2026.03.15"}},
        ComposeCase{"EitherResource", SearchKind::DailyWork,
                    {{SearchField::Resource, Joiner::And, resource("시멘트")}, {SearchField::Resource, Joiner::Or, resource("모래")}},
                    {"2026.03.02", "2026.03.03"}}),
    [](const testing::TestParamInfo<ComposeCase>& info) { return std::string(info.param.what); });

TEST_F(Searches, GoingToADateThenForwardToTheInput) {
  ProjectSearch& s = open(SearchKind::Memos);
  SearchInputs in;
  s.setField(SearchField::DateRange);
  // No row has this day, so the cursor lands on the next later one, 03.15, while the inputs take
  // the day that was asked for.
  s.goToDate("2026.03.10", in);
  EXPECT_EQ(in.date, "2026.03.10");
  EXPECT_EQ(in.monthDay, "03.10");
  EXPECT_EQ(s.results().text("ymd"), "2026.03.15");
  // Field 2: from the current row forward while the minor step is smaller
  // than the input (벽돌 and 기둥 are; 벽체 is not).
  s.setField(SearchField::Minor);
  s.results().goTop();
  // Starting on the second row matters: the first row also has 벽체, and a search from the top would
  // stop there instead of at 04.01.
  s.results().skip();
  in.minor = "벽체";
  s.find(in);
  EXPECT_EQ(s.results().text("ymd"), "2026.04.01");
  EXPECT_EQ(inputsOfRow(s.results()).minor, "벽체");
  // Past the end it starts again at the first row.
  in.minor = "힣";
  // 힣 is the last Hangul syllable, so each minor step here is smaller and the search runs off the
  // end.
  s.find(in);
  EXPECT_TRUE(s.results().eof());
  in.minor = "";
  s.find(in);
  EXPECT_EQ(s.results().text("ymd"), "2026.03.01");
}

TEST_F(Searches, TheKeyKeepsTheDayFieldAndProject) {
  ProjectSearch& s = open(SearchKind::DailyWork);
  s.projects().skip();
  SearchInputs in;
  s.goToDate("2026.03.05", in);
  s.setField(SearchField::Resource);
  s.close();
  Settings settings(dir.session.programDir);
  // The key is written on closing: the year, then month and day padded with a blank to two places
  // (" 3", " 5"), then 3 for the resource field, then the project's name with nothing between.
  EXPECT_EQ(settings.projectIni().readString("Project", "obtdymd", "", 50).text, "2026 3 53도로_2026_001");
  ProjectSearch again(ws, dir.session, SearchKind::DailyWork);
  // The day passed in gives way to the one in the saved key.
  again.open("2026.01.01");
  EXPECT_EQ(again.day(), "2026.03.05");
  EXPECT_EQ(again.field(), SearchField::Resource);
  EXPECT_EQ(again.selectedProject(), "도로_2026_001");
  again.close();
}

TEST_F(Searches, TwoSearchesOpenTogetherKeepTheirOwnCursors) {
  ProjectSearch memos(ws, dir.session, SearchKind::Memos);
  ProjectSearch work(ws, dir.session, SearchKind::DailyWork);
  memos.open("2026.01.01");
  work.open("2026.01.01");
  // From here the two searches differ in both filter and selected project, so a shared cursor
  // would show up in the checks below.
  memos.setProjectOnly(true, {});
  work.projects().skip();
  EXPECT_EQ(memos.selectedProject(), "교량_2026_001");
  memos.close();
  // The other's cursors stay open and unfiltered.
  EXPECT_EQ(work.selectedProject(), "도로_2026_001");
  EXPECT_EQ(work.results().filter(), "");
  work.setField(SearchField::Resource);
  EXPECT_TRUE(work.compose(Joiner::And, resource("자갈")).has(ProjectSearchChange::Results));
  work.close();
}

TEST_F(Searches, CopyHandsTheRowToTheWorkingProject) {
  ProjectSearch& s = open(SearchKind::DailyWork);
  FakeProject project;
  s.results().goTop();
  ASSERT_TRUE(s.copyInto(project));
  ASSERT_EQ(project.work.size(), 1u);
  // The number after the quantity is the row's amount, 150, not its unit price, 50.
  EXPECT_EQ(project.work[0], std::make_tuple(std::string("시멘트"), 3.0, 150.0));
  project.step = false;  // the overview tab: nothing
  EXPECT_FALSE(s.copyInto(project));
  EXPECT_EQ(project.work.size(), 1u);
}

TEST_F(Searches, TheMemoOfAnotherProjectIsAppendedOnALineOfItsOwn) {
  ProjectSearch& s = open(SearchKind::Memos);
  FakeProject project;
  EXPECT_FALSE(s.appendMemoTo(project));  // the same project
  s.projects().skip();
  // The selected project's memo goes to the end of the working project's memo in the same table.
  // The selection still stands on 도로 afterwards, so the test has to seek 교량 to read the joined
  // text.
  ASSERT_TRUE(s.appendMemoTo(project));
  EXPECT_EQ(project.memoChanges, 1);
  EXPECT_EQ(s.selectedProject(), "도로_2026_001");
  store::Cursor& p = s.projects();
  p.seek("교량_2026_001");
  EXPECT_EQ(p.text("memo"), "첫 현장\r\n포장 구간");
}

}  // namespace
}  // namespace zentavo::core
