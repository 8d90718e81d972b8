// Registering a running project as a template: the offsets and quantities per
// unit from the project's dates and resource rows, and the template's rows
// overwritten in stored order.
#include "core/templates/project_registration.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/program_dir.h"
#include "store/error.h"

namespace zentavo::core {
namespace {

using Row = std::vector<std::pair<std::string, std::string>>;

// The dates of a step stand in the order planned reference, start and end, then actual reference,
// start and end. An expected offset that is not named keeps its default.
struct OffsetCase {
  const char* name;
  StepDates step;
  const char* base;
  StepOffsets expected;
};

// The project of 2 May and its steps.
TEST(RegistrationOffsets, MajorStepsCountFromTheProjectsBaseDay) {
  // The reference day counts from the base day, start and end count from the reference: 5 May less
  // 2 May is 3, 4 less 5 is -1, 10 less 5 is 5. A missing planned reference is replaced by the
  // planned start. A missing actual one is replaced by the planned reference, then by the actual
  // start, but not by the planned start. A day such as 30 February counts as no date.
  const OffsetCase cases[] = {
      {"plan reference, start and end", {"2026.05.05", "2026.05.04", "2026.05.10", "", "", ""}, "2026.05.02",
       {.bdate = 3, .bday1 = -1, .bday2 = 5, .date = 3}},
      {"actual from the planned reference", {"2026.05.05", "", "", "", "2026.05.06", "2026.05.12"}, "2026.05.02",
       {.bdate = 3, .date = 3, .day1 = 1, .day2 = 7}},
      {"no planned reference day", {"", "2026.05.05", "2026.05.09", "", "", ""}, "2026.05.02",
       {.bdate = 3, .bday1 = 0, .bday2 = 4}},
      {"actual reference day", {"", "", "", "2026.05.03", "2026.05.01", "2026.05.04"}, "2026.05.02",
       {.date = 1, .day1 = -2, .day2 = 1}},
      {"actual start and end only", {"", "", "", "", "2026.05.07", "2026.05.08"}, "2026.05.02",
       {.date = 5, .day2 = 1}},
      {"invalid dates", {"2026.02.30", "    .  .  ", "", "2026.13.01", "", "x"}, "2026.05.02", {}},
      {"no base day", {"2026.05.05", "2026.05.04", "2026.05.10", "", "", ""}, "    .  .  ", {}},
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(majorOffsets(c.step, c.base), c.expected);
  }
  // The second date is used when the first is blank; otherwise the first one wins.
  EXPECT_EQ(projectBaseDay("    .  .  ", "2026.05.02"), "2026.05.02");
  EXPECT_EQ(projectBaseDay("2026.05.01", "2026.05.02"), "2026.05.01");
}

TEST(RegistrationOffsets, MinorStepsCountFromTheirMajorStepsReferenceDays) {
  const StepDates major{"", "2026.05.05", "", "", "2026.05.06", ""};
  EXPECT_EQ(planReference(major), "2026.05.05");   // no bymd: its start
  EXPECT_EQ(actualReference(major), "2026.05.06");  // no ymd nor bymd: its actual start
  // Without an actual reference day a minor step takes its own actual start, where a major step
  // would take its planned reference first. So date is 8 less 6, which is 2, day1 stays 0 and day2
  // is 11 less 8, which is 3.
  const StepDates minor{"2026.05.07", "2026.05.06", "2026.05.09", "", "2026.05.08", "2026.05.11"};
  EXPECT_EQ(minorOffsets(minor, planReference(major), actualReference(major)),
            (StepOffsets{.bdate = 2, .bday1 = -1, .bday2 = 2, .date = 2, .day2 = 3}));
  // Without the major step's reference days no offset is set, not even start and end, which count
  // from the minor step's own day.
  EXPECT_EQ(minorOffsets(minor, "", ""), StepOffsets{});
}

// Quantities are divided by the capacity: 100 / 40 is 2.5 and 80 / 40 is 2. The actual price is a
// total, so its unit price is 4000 / 80, or 50, while the planned price is per unit already. A
// zero capacity or a zero quantity leaves the quotient at 0 instead of dividing.
TEST(RegistrationOffsets, QuantitiesPerUnitOfScale) {
  struct Case {
    double bqtty, buprice, qtty, price, capacity;
    PerUnit expected;
  } cases[] = {
      {100, 30, 80, 4000, 40, {.buqtty = 2.5, .buprice = 30, .uqtty = 2, .uprice = 50}},
      {100, 30, 80, 4000, 0, {.buprice = 30, .uprice = 50}},
      {100, 30, 0, 4000, 40, {.buqtty = 2.5, .buprice = 30}},
  };
  for (const Case& c : cases) EXPECT_EQ(perUnit(c.bqtty, c.buprice, c.qtty, c.price, c.capacity), c.expected);
  // Both end days count and their order does not matter: -1 to 5 is 7 days, 4 to 0 is 5.
  EXPECT_EQ(periodDays(-1, 5), 7);
  EXPECT_EQ(periodDays(4, 0), 5);
}

class Registration : public testing::Test {
 protected:
  void SetUp() override {
    // Offsets in the expected rows count from this 2 May, and quantities are divided by this
    // capacity of 40.
    dir.makeTable("wpjt", {{{"pname", "건상주_2026_001"}, {"type", "건설"}, {"item1", "상가"},
                            {"process", "기초"}, {"unit", "평"}, {"ymd", "2026.05.02"}, {"capacity", "40"}}});
    auto step = [](const char* o1, const char* p1, const char* o2, const char* p2, const char* bymd, const char* bymd1,
                   const char* bymd2) {
      return Row{{"pname", "건상주_2026_001"}, {"order1", o1}, {"process1", p1}, {"order2", o2},
                 {"process2", p2},             {"bymd", bymd}, {"bymd1", bymd1}, {"bymd2", bymd2}};
    };
    // The second step has no reference day and falls back to its start; the third has no dates and
    // no minor steps, which gives zero offsets and a common minor step.
    dir.makeTable("wpjt11", {step(" 1", "기초", "", "", "2026.05.05", "2026.05.04", "2026.05.10"),
                             step(" 2", "골조", "", "", "", "2026.05.11", "2026.05.20"),
                             step(" 3", "마감", "", "", "", "", "")});
    dir.makeTable("wpjt12", {step(" 1", "기초", " 1", "터파기", "2026.05.06", "2026.05.05", "2026.05.07"),
                             step(" 1", "기초", " 2", "타설", "", "2026.05.08", "2026.05.10"),
                             step(" 2", "골조", " 1", "철골", "", "2026.05.11", "2026.05.20")});
    dir.makeTable("wpjt21", {{{"pname", "건상주_2026_001"}, {"process1", "기초"}, {"utility", "레미콘"},
                              {"bqtty", "100"}, {"buprice", "30"}, {"qtty", "80"}, {"price", "4000"}}});
    dir.makeTable("wpjt22", {{{"pname", "건상주_2026_001"}, {"process1", "기초"}, {"process2", "타설"},
                              {"utility", "인부"}, {"bqtty", "20"}, {"buprice", "100"}, {"qtty", "0"},
                              {"price", "0"}}});
    // The old process text shows whether a registration has written to the template's own row.
    dir.makeTable("apjt", {{{"pname", "건상00"}, {"type", "건설"}, {"item1", "상가"}, {"process", "옛것"}}});
    std::vector<Row> five;
    for (int i = 1; i <= 5; ++i) five.push_back({{"pname", "건상00"}, {"order1", " " + std::to_string(i)}});
    // A row of another template sits between the second and third step, so overwriting by position
    // instead of by name would damage it.
    five.insert(five.begin() + 2, Row{{"pname", "다른00"}, {"order1", " 9"}});
    dir.makeTable("apjt11", five);
    for (const char* t : {"apjt12", "apjt21", "apjt22"}) dir.makeTable(t);
  }

  // The rows are read by file path, and each begins with its deletion mark: a blank for a live
  // row, an asterisk for a deleted one.
  std::vector<std::string> rows(const char* table) { return dir.rowsOf(schemaTable(table).path(dir.path())); }

  test::ProgramDir dir;
  store::Workspace ws;
};

TEST_F(Registration, FiveTemplateStepsReceivingThreeKeepThreeWithPlannedOffsetsAndActualUse) {
  ProjectRegistration reg(ws, dir.session);
  reg.load("건상주_2026_001");
  EXPECT_EQ(reg.project().content, "건설/상가");
  // The working project moves on after loading: what was loaded is registered.
  {
    // A second workspace changes the table as another user would; the template must still receive
    // the process that was loaded.
    store::Workspace other;
    store::Cursor& p = other.use(schemaTable("wpjt").path(dir.path()));
    p.setText("process", "골조");
  }
  store::Cursor& apjt = ws.use(schemaTable("apjt").path(dir.path()), "apjt");
  // The first source chooses the dates for the offsets, the second the quantities and prices of
  // the resources.
  reg.registerInto(apjt, RecordSource::Plan, RecordSource::Actual);
  EXPECT_EQ(apjt.trimmed("process"), "기초");
  EXPECT_EQ(apjt.trimmed("unit"), "평");
  // pname|order1|process1|order2|process2|date|day1|day2, stored order kept.
  EXPECT_EQ(rows("apjt11"), (std::vector<std::string>{" |건상00| 1|기초|||3|-1|5", " |건상00| 2|골조|||9|0|9",
                                                       " |다른00| 9||||||", " |건상00| 3|마감|||0|0|0",
                                                       "*|건상00| 4||||||", "*|건상00| 5||||||"}));
  // The major step without minor steps has its common one.
  EXPECT_EQ(rows("apjt12"), (std::vector<std::string>{" |건상00| 1|기초| 1|터파기|1|-1|1",
                                                       " |건상00| 1|기초| 2|타설|3|0|2",
                                                       " |건상00| 2|골조| 1|철골|0|0|9",
                                                       " |건상00| 3|마감| 1|공통|0|0|0"}));
  // process1|process2|utility|uqtty|uprice: actual 80 at 4,000 over 40.
  EXPECT_EQ(rows("apjt21"), (std::vector<std::string>{" |건상00|기초||레미콘|2.000|50.00"}));
  // The actual quantity and price are both zero here, so the plan of 20 at 100 must not slip in.
  EXPECT_EQ(rows("apjt22"), (std::vector<std::string>{" |건상00|기초|타설|인부|0.000|0.00"}));

  // Registering again with the sources exchanged overwrites the same rows, so the resource table
  // still has one row, now with 100 / 40 at the planned price of 30.
  reg.registerInto(apjt, RecordSource::Actual, RecordSource::Plan);
  EXPECT_EQ(rows("apjt21"), (std::vector<std::string>{" |건상00|기초||레미콘|2.500|30.00"}));
  EXPECT_EQ(rows("apjt11")[0], " |건상00| 1|기초|||3|0|0");  // actual from the planned reference day
}

TEST_F(Registration, ARegistrationThatCannotFinishLeavesTheTemplateAsItWas) {
  ProjectRegistration reg(ws, dir.session);
  reg.load("건상주_2026_001");
  const std::vector<std::string> before = rows("apjt11");
  // Another user holds the last of the four tables alone.
  int ready[2];
  // The pipe tells the parent when the table is held; without it the registration could run before
  // the child has opened the table.
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    // The table stays held as long as this object lives, so the child must neither leave the block
    // nor exit before the parent is done.
    auto held = store::DbfTable::open(schemaTable("apjt22").path(dir.path()), store::OpenMode::Exclusive);
    char c = 1;
    (void)!write(ready[1], &c, 1);
    // The child sleeps here, with the table open, until the parent kills it.
    pause();
    _exit(0);
  }
  char c = 0;
  // This read blocks until the child's byte arrives, and the byte is sent after the exclusive
  // open.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  store::Cursor& apjt = ws.use(schemaTable("apjt").path(dir.path()), "apjt");
  // The first three tables are free, so the registration has to find the held one before it
  // changes any of them.
  EXPECT_THROW(reg.registerInto(apjt, RecordSource::Plan, RecordSource::Actual), store::Error);
  kill(child, SIGKILL);
  // Waiting for the child makes sure that it has ended, and its hold on the table with it, before
  // the tables are looked at again.
  waitpid(child, nullptr, 0);
  // The cursor was opened before the failed attempt, so it is refreshed before its value is
  // compared.
  apjt.refresh();
  EXPECT_EQ(apjt.trimmed("process"), "옛것");
  EXPECT_EQ(rows("apjt11"), before);
  EXPECT_TRUE(rows("apjt12").empty());
}

TEST_F(Registration, TheGridsFollowTheSelectedSteps) {
  ProjectRegistration reg(ws, dir.session);
  reg.load("건상주_2026_001");
  // Loading alone has already selected the first major step, with its two minor steps and one
  // resource.
  EXPECT_EQ(reg.minors().viewRecords().size(), 2u);
  EXPECT_EQ(reg.majorResources().viewRecords().size(), 1u);
  // Moving the cursor does not change the dependent grid by itself; selectMinor makes the
  // resources follow.
  reg.minors().skip();  // 타설
  reg.selectMinor();
  EXPECT_EQ(reg.minorResources().viewRecords().size(), 1u);
  // Two steps on from the first major step is the third, which has no minor steps of its own and
  // so shows the common one.
  reg.majors().skip(2);  // 마감
  reg.selectMajor();
  ASSERT_EQ(reg.minors().viewRecords().size(), 1u);
  EXPECT_EQ(reg.minors().trimmed("process2"), "공통");
  EXPECT_TRUE(reg.majorResources().viewRecords().empty());
  EXPECT_EQ(reg.confirmation("건설/상가"), "프로젝트(건상주_2026_001)내용을 건설/상가의 기초자료로 등록시킬까요?");
}

// Two users register at once, each in scratch tables of their own.
TEST_F(Registration, EachUserHasScratchTablesOfTheirOwn) {
  ProjectRegistration mine(ws, dir.session);
  mine.load("건상주_2026_001");
  // The copy differs from the first session in the user name alone, so different scratch paths
  // must come from that name.
  core::Session otherUser = dir.session;
  otherUser.cuser = "other";
  store::Workspace otherWs;
  ProjectRegistration theirs(otherWs, otherUser);
  // The first registration is still open at this point, so shared scratch tables would collide
  // here.
  EXPECT_NO_THROW(theirs.load("건상주_2026_001"));
  EXPECT_NE(mine.scratchPath("bpjt11"), theirs.scratchPath("bpjt11"));
  EXPECT_EQ(theirs.majors().viewRecords().size(), 3u);
  // A project name without a row is refused with an error and not loaded as an empty project.
  EXPECT_THROW(mine.load("없는것"), store::Error);
}

}  // namespace
}  // namespace zentavo::core
