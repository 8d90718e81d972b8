// The working project window's rules: the list, selection and tabs, the
// scopes and summaries, the step grid's cells and commands through the
// window, the plan period editor, and the saved state.
#include "core/projects/working_project.h"

#include <gtest/gtest.h>

#include <set>

#include "core/projects/project_fixture.h"
#include "core/shell/settings.h"
#include "store/date_text.h"

namespace zentavo::core {
namespace {

// Runs ProjectDocument as the window does, over small project tables that each test fills itself.
// Tables are filled first; the first call of window() then builds and opens the document and
// subscribes to its signal. Results are read through the document's cursors, captions and
// summaries, or from the stored rows through live(). What the signal carries is ORed into `heard`,
// which a test clears when only a later command's report matters. Questions put to the user are
// kept in `shown` and answered from `answers`.
class ProjectDocumentTest : public ProjectsTest {
 protected:
  void SetUp() override {
    ProjectsTest::SetUp();
    dir.session.applyCdec("320");
  }

  // Projects P (n major steps, each with one minor step) and Q (inactive).
  void projects(int majorSteps) {
    // Q is inactive, so the default list hides it. P's capacity of 4 and its amounts of 1000 and
    // 250 are what the summary test divides and subtracts.
    fill("wpjt", {{{"act", "1"}, {"pname", "P"}, {"type", "건축"}, {"item1", "상가"}, {"ymd", "2026.05.01"},
                   {"capacity", "4"}, {"bprice", "1000"}, {"price", "250"}},
                  {{"act", "0"}, {"pname", "Q"}, {"type", "건축"}}});
    std::vector<Row> majors, minors;
    for (int i = 1; i <= majorSteps; ++i) {
      // Numbers are padded to two characters so that their text order is their numeric order: " 2"
      // sorts before "10", while "2" would sort after it.
      const std::string n = (i < 10 ? " " : "") + std::to_string(i);
      majors.push_back({{"pname", "P"}, {"order1", n}, {"process1", "M" + std::to_string(i)}, {"bprice", "100"}});
      minors.push_back({{"pname", "P"}, {"order1", n}, {"process1", "M" + std::to_string(i)}, {"order2", " 1"},
                        {"process2", "m" + std::to_string(i)}});
    }
    fill("wpjt11", majors);
    fill("wpjt12", minors);
  }

  // Subscribes only after open(), so `heard` starts without anything that opening reported. After
  // m_window is reset, the next call builds and opens a new document over the same tables.
  ProjectDocument& window() {
    if (!m_window) {
      m_window.emplace(ws, dir.session, prompts());
      m_window->open();
      m_heard = m_window->signal().subscribe([this](const ProjectUpdate& u) {
        heard.changes |= u.changes;
        heard.requests |= u.requests;
      });
    }
    return *m_window;
  }

  // Reads through the document's own cursor, so its order and filter are tested too. The cursor
  // ends past the last row; callers go to the top before acting on a project.
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    store::Cursor& c = window().projects();
    for (c.goTop(); !c.eof(); c.skip()) out.push_back(c.trimmed("pname"));
    return out;
  }
  // The same walk for any grid, and it too leaves the cursor at its end, with no current row.
  std::vector<std::string> gridRows(store::Cursor& c, const char* field) {
    std::vector<std::string> out;
    for (c.goTop(); !c.eof(); c.skip()) out.push_back(c.trimmed(field));
    return out;
  }

  std::optional<ProjectDocument> m_window;
  // What the document's signal carried.
  ProjectUpdate heard;
  // Declared after the document and so destroyed before it at teardown: the subscription ends
  // while the signal it belongs to still exists.
  ProjectSignal::Subscription m_heard;
};

TEST_F(ProjectDocumentTest, ThreeMajorStepsShowTenStepTabsSevenOfThemBlank) {
  projects(3);
  const auto& tabs = window().tabs();
  // One overview tab and at least ten step tabs. With three steps, tabs 1 to 3 are named and 4 to
  // 10 are blank.
  ASSERT_EQ(tabs.size(), 11u);
  EXPECT_EQ(tabs[0].caption, "종합");
  EXPECT_EQ(tabs[0].tooltip, "프로젝트(P)의 전반적 내용을 보여줍니다.");
  EXPECT_EQ(tabs[2].caption, "M2");
  EXPECT_EQ(tabs[2].tooltip, "공정(M2)의 자원사용 및 작업내용을 기록합니다.");
  EXPECT_EQ(std::count_if(tabs.begin(), tabs.end(), [](const ProjectTab& t) { return t.blank(); }), 7);
  EXPECT_EQ(tabs[5].tooltip, "");

  window().showTab(2);
  EXPECT_FALSE(window().overview());
  // Tab 6 is blank, so asking for it reports no change and tab 2 stays shown.
  EXPECT_FALSE(window().showTab(6).any());
  EXPECT_EQ(window().shownTab(), 2);
  EXPECT_EQ(window().stepColumnHeader(), "소일정");
}

TEST_F(ProjectDocumentTest, TenTabColoursOfTheirOwnRepeatFromTheEleventhStep) {
  projects(14);
  const auto& tabs = window().tabs();
  ASSERT_EQ(tabs.size(), 15u);
  // Colours go in as tuples, which have the ordering a set needs; ten entries left at the end
  // means that no two of the ten tabs share a colour.
  std::set<std::tuple<int, int, int>> colours;
  for (int k = 1; k <= 10; ++k) {
    const Rgb c = tabs[static_cast<std::size_t>(k)].background;
    colours.insert({c.r, c.g, c.b});
    EXPECT_EQ(tabs[static_cast<std::size_t>(k)].text, kWhite);
  }
  EXPECT_EQ(colours.size(), 10u);
  EXPECT_FALSE(colours.count({kOverviewTabColour.r, kOverviewTabColour.g, kOverviewTabColour.b}));
  // The colour of tab k is that of place (k - 1) mod 10: tab 11 gives 0, as tab 1 does, and tab 14
  // gives 3, as tab 4 does.
  EXPECT_EQ(tabs[11].background, tabs[1].background);
  EXPECT_EQ(tabs[14].background, tabs[4].background);
}

TEST_F(ProjectDocumentTest, TheListShowsActiveProjectsAndAsksBeforeDeactivating) {
  projects(1);
  EXPECT_EQ(listed(), (std::vector<std::string>{"P"}));
  EXPECT_EQ(window().activeHeader(), "Act");
  window().toggleListMode();
  EXPECT_EQ(listed(), (std::vector<std::string>{"P", "Q"}));
  EXPECT_EQ(window().listModeLabel(), "모두");
  EXPECT_EQ(window().listTooltip(), "모든 프로젝트 표시");
  window().toggleListMode();

  store::Cursor& list = window().projects();
  list.goTop();
  // The check box has already written its 0 when activeChanged() asks, so a refusal has to put the
  // 1 back.
  list.setNumber("act", 0);
  // This one refusal is used up by the first question; the second call finds none left and is
  // answered yes.
  answers = {false};
  window().activeChanged();
  EXPECT_EQ(shown.back(), "프로젝트(P)를 비활성화 시킬까요?");
  EXPECT_EQ(list.number("act"), 1);
  list.setNumber("act", 0);
  window().activeChanged();
  // Q was inactive from the start, so with P gone the active list is empty.
  EXPECT_EQ(listed(), (std::vector<std::string>{}));
}

TEST_F(ProjectDocumentTest, DeletingAProjectTakesEveryRowOfItsNameAndNoOther) {
  projects(2);
  auto rowsOf = [](const char* table, const char* pname) {
    Row r{{"pname", pname}, {"process1", "M1"}, {"process2", "m1"}};
    if (std::string(table) != "mpjt") r.push_back({"utility", "u"});
    return r;
  };
  // Q's row stands between two of P's, so a deletion that stopped at the first other name, or took
  // just one row, would leave a row of P behind.
  for (const char* t : {"wpjt2", "wpjt21", "wpjt22", "wdpjt", "mpjt"})
    fill(t, {rowsOf(t, "P"), rowsOf(t, "Q"), rowsOf(t, "P")});
  // Q is listed only in this mode, and it must be listed to become the selected project once P is
  // deleted.
  window().toggleListMode();
  window().projects().goTop();
  window().selectProject();
  // The first deletion is refused and must leave both projects; the second, with no answer left in
  // the list, is accepted.
  answers = {false};
  window().deleteProject();
  EXPECT_EQ(live("wpjt", {"pname"}).size(), 2u);
  window().deleteProject();
  EXPECT_EQ(shown.back(), "프로젝트(P)의 모든 내용을 삭제할까요?");
  for (const char* t : {"wpjt", "wpjt11", "wpjt12", "wpjt2", "wpjt21", "wpjt22", "wdpjt", "mpjt"}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(live(t, {"pname"}, "P").size(), 0u);
  }
  EXPECT_EQ(live("wdpjt", {"pname"}, "Q").size(), 1u);
  EXPECT_EQ(window().projectName(), "Q");
}

// P has no steps, so opening the window, which selects it, copies the steps of the `apjt` project
// of the same type. The step's date of 1 is counted from P's 2026.05.01 and gives 2026.05.02.
TEST_F(ProjectDocumentTest, SelectingAProjectWithoutStepsMakesItsPlan) {
  fill("apjt", {{{"pname", "건00"}, {"type", "건축"}}});
  fill("apjt11", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "골조"}, {"date", "1"}}});
  fill("wpjt", {{{"act", "1"}, {"pname", "P"}, {"type", "건축"}, {"ymd", "2026.05.01"}}});
  EXPECT_EQ(window().tabs()[1].caption, "골조");
  EXPECT_EQ(live("wpjt11", {"bymd"}), (std::vector<std::string>{"2026.05.02"}));
}

TEST_F(ProjectDocumentTest, AStepTabListsItsMinorStepsAndGivesAStepWithoutOneACommonStep) {
  projects(2);
  // fill() replaces the rows that projects() made, so M2 now has no minor step. M1's two are
  // written in reverse, which shows that the grid orders them by `order2` and not by their place
  // in the table.
  fill("wpjt12", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "M1"}, {"order2", " 2"}, {"process2", "b"}},
                  {{"pname", "P"}, {"order1", " 1"}, {"process1", "M1"}, {"order2", " 1"}, {"process2", "a"}}});
  window().showTab(1);
  EXPECT_EQ(gridRows(window().stepGrid(), "process2"), (std::vector<std::string>{"a", "b"}));
  window().showTab(2);
  EXPECT_EQ(gridRows(window().stepGrid(), "process2"), (std::vector<std::string>{"공통"}));
  // The common step is stored, not just displayed, with its major step's number and name and the
  // first minor number.
  EXPECT_EQ(live("wpjt12", {"order1", "process1", "order2", "process2"}, "P").back(), " 2|M2| 1|공통");
}

// The step names' lookup starts from the step grid's row, at either level;
// the plan row's resource lookup from nothing.
TEST_F(ProjectDocumentTest, ALookupStartsFromTheRowItIsOpenedOn) {
  projects(2);
  ProjectDocument& w = window();
  // On the overview tab the grid holds major steps, so the search text is the major step's name;
  // on a step tab it is the minor step's.
  w.stepGrid().goTop();
  EXPECT_EQ(w.lookupFor("owpt2").search, "M1");
  EXPECT_EQ(w.lookupFor("owpt2").category, 3);
  EXPECT_TRUE(w.stepWithoutPlan());
  // A start date alone is enough for the step to count as planned.
  w.stepGrid().setText("bymd1", "2026.05.01");
  EXPECT_FALSE(w.stepWithoutPlan());
  w.showTab(2);
  EXPECT_EQ(w.lookupFor("owpt2").search, "m2");
  // The date went to the major step M1; m2 has none of its own.
  EXPECT_TRUE(w.stepWithoutPlan());
  const PriceLookupStart plan = w.lookupFor("owpt3");
  EXPECT_EQ(plan.category, 4);
  EXPECT_EQ(plan.search, "");
}

// The plan rows change only on a step tab with the step's own scope.
TEST_F(ProjectDocumentTest, PlanRowsChangeOnlyWhileThePlanIsEditable) {
  projects(1);
  ProjectDocument& w = window();
  w.showTab(1);
  // A step tab alone is not enough: the document opens with another resource scope, so the add is
  // refused until the scope is the step's.
  EXPECT_FALSE(w.addPlanResource());
  EXPECT_FALSE(w.planRowWithoutResource());
  w.setResourceScope(ResourceScope::Step);
  EXPECT_TRUE(w.addPlanResource());
  EXPECT_TRUE(w.planRowWithoutResource());  // the new row names no resource yet
  EXPECT_EQ(live("wpjt22", {"process2"}, "P").size(), 1u);
  w.setResourceScope(ResourceScope::Whole);
  // Back in the whole scope the removal is refused too, and the count below shows that the row is
  // still there.
  EXPECT_FALSE(w.removePlanResource());
  EXPECT_EQ(live("wpjt22", {"process2"}, "P").size(), 1u);
  w.setResourceScope(ResourceScope::Step);
  w.removePlanResource();
  EXPECT_TRUE(live("wpjt22", {"process2"}, "P").empty());
}

// What the memo and daily work searches copy in with "<<": booked as typed.
TEST_F(ProjectDocumentTest, ASearchCopiesAWorkRecordAndAMemoInAsIfTyped) {
  projects(1);
  ProjectDocument& w = window();
  w.setWorkDate("2026.05.03");
  // Called through the interface, since that is how a search reaches the window it copies into.
  SearchCopyTarget& target = w;
  EXPECT_FALSE(target.showsStep());  // the overview tab
  w.showTab(1);
  ASSERT_TRUE(target.showsStep());
  EXPECT_EQ(target.currentProject(), "P");
  // Cleared so that the WorkGrid change found below can only come from addWork().
  heard = {};
  // Only the quantity and the amount are passed; the unit price of 50.00 in the record is 150 / 3.
  target.addWork("시멘트", 3, 150);
  EXPECT_EQ(live("wdpjt", {"ymd", "process1", "process2", "utility", "qtty", "uprice", "price"}, "P"),
            (std::vector<std::string>{"2026.05.03|M1|m1|시멘트|3.000|50.00|150.00"}));
  // The roll-ups rose as for typed values, at every level.
  EXPECT_EQ(live("wpjt22", {"utility", "qtty", "price"}, "P"), (std::vector<std::string>{"시멘트|3.000|150.00"}));
  EXPECT_EQ(live("wpjt21", {"utility", "qtty", "price"}, "P"), (std::vector<std::string>{"시멘트|3.000|150.00"}));
  EXPECT_EQ(live("wpjt2", {"utility", "qtty", "price"}, "P"), (std::vector<std::string>{"시멘트|3.000|150.00"}));
  // P started with an actual amount of 250, and the record adds its 150.
  EXPECT_EQ(live("wpjt", {"price"}, "P"), (std::vector<std::string>{"400.00"}));
  EXPECT_TRUE(heard.changes.has(ProjectChange::WorkGrid));
  // The memo gets its date and step from the window: the work date set above and the tab's current
  // minor step.
  target.addMemo("지난 현장에서 옮김");
  EXPECT_EQ(live("mpjt", {"ymd", "process2", "note"}, "P"),
            (std::vector<std::string>{"2026.05.03|m1|지난 현장에서 옮김"}));
}

TEST_F(ProjectDocumentTest, TheResourceGridFollowsTheTabTheScopeAndTheCurrentStep) {
  projects(2);
  fill("wpjt2", {{{"pname", "P"}, {"utility", "T"}}});
  fill("wpjt21", {{{"pname", "P"}, {"process1", "M1"}, {"utility", "A1"}}, {{"pname", "P"}, {"process1", "M2"}, {"utility", "A2"}}});
  fill("wpjt22", {{{"pname", "P"}, {"process1", "M2"}, {"process2", "m2"}, {"utility", "B2"}}});
  struct Case {
    int tab;
    ResourceScope scope;
    ResourceLevel level;
    std::vector<std::string> rows;
    bool editable;
  };
  // The tab and the scope together choose the level: overview and whole give the project, overview
  // and step the current major step, a step tab and whole that major step, a step tab and step its
  // minor step. Only the last lets the plan be edited.
  for (const Case& c : {Case{0, ResourceScope::Whole, ResourceLevel::Project, {"T"}, false},
                        Case{0, ResourceScope::Step, ResourceLevel::Major, {"A1"}, false},
                        Case{2, ResourceScope::Whole, ResourceLevel::Major, {"A2"}, false},
                        Case{2, ResourceScope::Step, ResourceLevel::Minor, {"B2"}, true}}) {
    // Puts the tab and the scope in one number, so a failure tells which case it belongs to.
    SCOPED_TRACE(c.tab * 10 + static_cast<int>(c.scope));
    window().showTab(c.tab);
    window().setResourceScope(c.scope);
    EXPECT_EQ(window().resourceLevel(), c.level);
    EXPECT_EQ(gridRows(window().resourceGrid(), "utility"), c.rows);
    EXPECT_EQ(window().resourcePlanEditable(), c.editable);
  }
  // Still on the last case, tab 2 in the step scope, so the caption and the title both name its
  // minor step.
  EXPECT_EQ(window().resourceScopeCaption(), "m2");
  EXPECT_EQ(window().resourceTitle(), "m2");
}

TEST_F(ProjectDocumentTest, SummariesUseTheDisplayFormatsAndCapacityZeroShowsTheAmounts) {
  projects(1);
  // The difference is 1000 - 250 = 750. No step has a period here, so the days are blank, padded
  // to their width like the other texts.
  StepSummary s = window().stepSummary();
  EXPECT_EQ(s.planAmount, "            1,000");
  EXPECT_EQ(s.difference, "              750");
  EXPECT_EQ(s.days, "    ");
  // Per unit of capacity: 1000 / 4 = 250.00 planned and 250 / 4 = 62.50 actual.
  ResourceSummary r = window().resourceSummary();
  EXPECT_EQ(r.planAmount, "          1,000");
  EXPECT_EQ(r.planPerUnit, "        250.00");
  EXPECT_EQ(r.actualPerUnit, "         62.50");

  store::Cursor& list = window().projects();
  // There is nothing to divide by at zero, so the per-unit figure is the amount itself, 1,000.00.
  list.setNumber("capacity", 0);
  r = window().resourceSummary();
  EXPECT_EQ(r.planPerUnit, "      1,000.00");
  // On a step tab the summary is the major step's own, so M1's 100 replaces the project's 1000.
  window().showTab(1);
  EXPECT_EQ(window().stepSummary().planAmount, "            100");
}

// A resource row's use beside its plan: a unit price over no quantity is
// blank (0), and so is the unit price left unless both quantities are set.
TEST_F(ProjectDocumentTest, AResourceRowsUseAndWhatIsLeftOfItsPlan) {
  // Drops the padding so that the cases can list bare numbers. A text of blanks only has no first
  // non-blank, and erasing up to npos then leaves it empty, which is how a blank figure compares
  // equal to "".
  auto trim = [](std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    return s;
  };
  struct Case {
    double bqtty, bprice, qtty, price;
    std::vector<std::string> shown;  // quantity, unit price, amount, and what is left of each
  };
  // In the first case the use costs 300 / 2 = 150 a unit against a plan of 1000 / 4 = 250, so 100
  // is left; the quantity left is 4 - 2 and the amount left 1000 - 300. In the last nothing was
  // planned, so what is left goes negative.
  const Case cases[] = {
      {4, 1000, 2, 300, {"2.000", "150.00", "300", "2.000", "100.00", "700"}},
      {4, 1000, 0, 50, {"", "", "50", "4.000", "", "950"}},
      {0, 0, 2, 300, {"2.000", "150.00", "300", "-2.000", "", "-300"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> shown;
    for (ResourceUse f : {ResourceUse::Quantity, ResourceUse::UnitPrice, ResourceUse::Amount, ResourceUse::QuantityLeft,
                          ResourceUse::UnitPriceLeft, ResourceUse::AmountLeft})
      shown.push_back(trim(window().resourceUse(f, c.bqtty, c.bprice, c.qtty, c.price)));
    EXPECT_EQ(shown, c.shown) << c.bqtty << " " << c.qtty;
  }
  // A step row's figures are the summary's: its periods, the plan's days less the actual's, the amounts.
  const Period plan{"2026.05.01", "2026.05.10"}, actual{"2026.05.03", "2026.05.14"};
  auto figure = [&](StepFigure f, bool wide = false) { return window().stepFigure(f, plan, actual, 1000, 250, wide); };
  EXPECT_EQ(figure(StepFigure::Plan), "2026.05.01~2026.05.10");
  // Counting both end days, the plan has 10 days and the actual period 12, so the step ran 2 days
  // over.
  EXPECT_EQ(trim(figure(StepFigure::Days)), "-2");
  EXPECT_EQ(trim(figure(StepFigure::Difference)), "750");
  // The wide form is the same figure in a field two characters longer.
  EXPECT_EQ(figure(StepFigure::PlanAmount).size() + 2, figure(StepFigure::PlanAmount, true).size());
}

TEST_F(ProjectDocumentTest, TheWorkDateSetsTheYearAndTheDaysFromTheBaseDate) {
  projects(1);
  window().setWorkDate("2027.04.28");
  EXPECT_EQ(dir.session.dyyyy, "2027");
  // Counted from P's base date 2026.05.01: a full year would be 365 days, and 04.28 is three days
  // short of it. The day before the base date gives -1.
  EXPECT_EQ(window().daysFromBase(), 362);
  window().setWorkDate("2026.04.30");
  EXPECT_EQ(window().daysFromBase(), -1);
  // No such day: the call reports no change and the date set before it stays.
  EXPECT_FALSE(window().setWorkDate("2026.02.30").any());
  EXPECT_EQ(window().workDate(), "2026.04.30");
}

TEST_F(ProjectDocumentTest, ClosingAndOpeningAgainRestoresDateScopeAndProject) {
  projects(1);
  // A comes before P, so a window that merely took the first project would come back on A; finding
  // P shows that the saved name was used.
  fill("wpjt", {{{"act", "1"}, {"pname", "A"}}, {{"act", "1"}, {"pname", "P"}, {"ymd", "2026.05.01"}}});
  window().projects().seek("P");
  window().selectProject();
  window().setWorkDate("2026.06.07");
  window().setResourceScope(ResourceScope::Step);
  window().close();
  // The saved state is a single text: the date with month and day padded by blanks, one digit,
  // then the project's name.
  EXPECT_EQ(Settings(dir.path()).projectIni().readString("Project", "owptymd", "", 50).text, "2026 6 72P");
  // Ends this document, so the next window() opens a new one that has to restore what close()
  // wrote.
  m_window.reset();
  EXPECT_EQ(window().projectName(), "P");
  EXPECT_EQ(window().workDate(), "2026.06.07");
  EXPECT_EQ(window().resourceScope(), ResourceScope::Step);
}

TEST_F(ProjectDocumentTest, ARememberedProjectThatIsNotListedIsNotSelected) {
  projects(1);
  // Written before the window first opens. Q is inactive and so not in the list: its name is
  // passed over for P, yet the date stored beside it is still used.
  Settings(dir.path()).setOwptymd(dateKeyFromYmd("2026.06.07", 1, "Q"));
  EXPECT_EQ(window().projectName(), "P");
  EXPECT_EQ(window().workDate(), "2026.06.07");
}

TEST_F(ProjectDocumentTest, AddedStepsComeEmptyAndAskForTheirName) {
  projects(3);
  window().stepGrid().goTop();
  window().stepGrid().skip(1);  // M2
  // perform() returns the command's changes and also sends them through the signal, which is why
  // both `c` and `heard` are checked.
  ProjectChanges c = window().perform([&] { return window().addStep(StepPlace::Before); });
  EXPECT_TRUE(heard.requests.has(ProjectRequest::FocusStepName));
  EXPECT_TRUE(heard.changes.has(ProjectChange::Tabs));
  EXPECT_TRUE(c.has(ProjectChange::Tabs));
  // The new step takes number 2, and M2 moves on to the third tab with its name unchanged.
  EXPECT_EQ(window().stepGrid().text("order1"), " 2");
  EXPECT_EQ(window().stepGrid().trimmed("process1"), "");
  EXPECT_EQ(window().tabs()[2].caption, "");
  EXPECT_EQ(window().tabs()[3].caption, "M2");
}

TEST_F(ProjectDocumentTest, AMinorStepAddedToAnEmptyTabCarriesItsMajorStepsNumber) {
  projects(2);
  ProjectDocument& w = window();
  w.showTab(2);
  answers = {true};
  // Deleting the tab's only minor step leaves the grid with no current row, so the next add cannot
  // copy the major step's number and name from one and has to get them from the major step itself.
  ASSERT_TRUE(w.deleteStep().any());
  ASSERT_TRUE(w.stepGrid().eof());
  w.addStep(StepPlace::After);
  EXPECT_EQ(live("wpjt12", {"order1", "process1", "order2"}, "P").back(), " 2|M2| 1");
}

TEST_F(ProjectDocumentTest, ARenamedStepThroughTheCellRetitlesItsTab) {
  projects(2);
  // A work record that names the old step, to see that the rename reaches it.
  fill("wdpjt", {{{"pname", "P"}, {"process1", "M1"}, {"process2", "m1"}}});
  ProjectDocument& w = window();
  EditProtocol& cells = w.editProtocol();
  w.stepGrid().goTop();
  // What a pick of the name lookup does: remember, write, mark typed, leave.
  PickCell cell = w.pickCell("owpt2");
  ASSERT_EQ(cell.row, &w.stepGrid());
  cells.gotFocus(cell.cell);
  cell.row->setText(cell.field, "기초");
  cells.markTyped();
  // The rename runs here, on leaving the cell: no rename command is called, yet the tab title and
  // the work record below both change.
  cells.lostFocus(cell.cell);
  EXPECT_TRUE(heard.changes.has(ProjectChange::Tabs));
  EXPECT_EQ(w.tabs()[1].caption, "기초");
  EXPECT_EQ(live("wdpjt", {"process1"}), (std::vector<std::string>{"기초"}));
}

TEST_F(ProjectDocumentTest, ThePlanEditorStartsAtTodayForAStepWithoutPlanAndWidensTheParents) {
  projects(1);
  // The major step is planned for 05.01~05.03, while its minor step m1 has no plan yet.
  fill("wpjt11", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "M1"}, {"bymd1", "2026.05.01"}, {"bymd2", "2026.05.03"}}});
  ProjectDocument& w = window();
  w.showTab(1);
  std::optional<PlanEditor> e = w.openPlanEditor();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->caption, "계획(m1)");
  EXPECT_EQ(e->mode, "owpt22");
  const std::string today = store::today();
  EXPECT_EQ(e->shown, (Period{today, today}));
  // Merely showing the editor stores the period it offers, so the step has a plan before either
  // picker is touched.
  w.planEditorShown(e->shown);
  EXPECT_EQ(live("wpjt12", {"bymd1", "bymd2"}), (std::vector<std::string>{today + "|" + today}));
  w.planStartChanged("2026.04.20");
  w.planEndChanged("2026.05.09");
  w.planEditorClosed();
  // The major step now spans 04.20~05.09: its own 05.01~05.03 was too short on both sides for the
  // minor step's new dates.
  EXPECT_EQ(live("wpjt11", {"bymd1", "bymd2"}), (std::vector<std::string>{"2026.04.20|2026.05.09"}));
  EXPECT_EQ(w.stepSummary().plan, "2026.04.20~2026.05.09");

  // An edited step shows its plan in the pickers.
  e = w.openPlanEditor();
  EXPECT_EQ(e->shown, (Period{"2026.04.20", "2026.05.09"}));
}

TEST_F(ProjectDocumentTest, RecalculationAndRebuildAskFirst) {
  projects(1);
  // One refusal for each question. The recalculation asked for after the comparison is the third
  // and is accepted.
  answers = {false, false};
  // A copy of the stored contents, to show that a refused command writes nothing.
  const auto before = everything();
  EXPECT_FALSE(window().recalculateAsked().any());
  EXPECT_FALSE(window().rebuildAsked().any());
  EXPECT_EQ(shown, (std::vector<std::string>{"프로젝트(P)를 모두 재 계산할까요?", "프로젝트(P) 자료를 모두 지우고  다시작성할까요?"}));
  EXPECT_EQ(everything(), before);
  EXPECT_TRUE(window().recalculateAsked().has(ProjectChange::Tabs));
  // No resource rows exist to add up, so the filled-in plan amount of 1000 becomes zero.
  EXPECT_EQ(live("wpjt", {"bprice"}, "P"), (std::vector<std::string>{"0.00"}));
}

// Recalculation makes a major step's plan period its minor steps' span; where
// that narrows it, the status line says so, and where nothing narrows, nothing.
TEST_F(ProjectDocumentTest, ARecalculationThatNarrowsAPlanPeriodSaysWhichAndHowMuch) {
  fill("wpjt", {{{"act", "1"}, {"pname", "P"}, {"ymd", "2027.03.01"}}});
  // The first step's plan is wider than its minor step's single day and will be cut to it; the
  // second already equals its minor step's span, so the notice must not name it.
  fill("wpjt11", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "골조공사"}, {"bymd1", "2027.03.07"}, {"bymd2", "2027.03.18"}},
                  {{"pname", "P"}, {"order1", " 2"}, {"process1", "마감"}, {"bymd1", "2027.03.20"}, {"bymd2", "2027.03.21"}}});
  fill("wpjt12", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "골조공사"}, {"order2", " 1"}, {"process2", "공통"},
                   {"bymd1", "2027.03.09"}, {"bymd2", "2027.03.09"}},
                  {{"pname", "P"}, {"order1", " 2"}, {"process1", "마감"}, {"order2", " 1"}, {"process2", "공통"},
                   {"bymd1", "2027.03.20"}, {"bymd2", "2027.03.21"}}});
  ProjectDocument& w = window();
  w.perform([&] { return w.recalculateAsked(); });
  EXPECT_TRUE(heard.requests.has(ProjectRequest::ShowNotice));
  EXPECT_EQ(w.notice(), "계획 기간이 소일정에 맞추어 줄었습니다: 골조공사 2027.03.07~2027.03.18 → 2027.03.09~2027.03.09");

  // The first run stored the narrowed period, so the second finds nothing to cut and must stay
  // silent.
  heard = {};
  w.perform([&] { return w.recalculateAsked(); });
  EXPECT_FALSE(heard.requests.has(ProjectRequest::ShowNotice));
}

// The project's rows are the same whether the tables have the project tags
// (read through them) or not (files made before the tags: filtered and scanned).
class ProjectTagsTest : public ProjectDocumentTest, public testing::WithParamInterface<bool> {};

TEST_P(ProjectTagsTest, TheGridsAndTheRecalculationShowTheProjectsOwnRows) {
  // P and Q interleaved in every table, Q's rows first.
  std::vector<Row> majors, minors, resources, work;
  // The loops run downwards, so rows are stored against the order the grids must show, and a grid
  // that kept the storage order would fail.
  for (const char* p : {"Q", "P"})
    for (int m = 2; m >= 1; --m) {
      const std::string n = " " + std::to_string(m), name = "M" + std::to_string(m);
      majors.push_back({{"pname", p}, {"order1", n}, {"process1", name}});
      for (int k = 2; k >= 1; --k) {
        const std::string minor = name + "m" + std::to_string(k);
        minors.push_back({{"pname", p}, {"order1", n}, {"process1", name}, {"order2", " " + std::to_string(k)},
                          {"process2", minor}});
        // The resource's name carries the project's letter, so a row of Q showing up in P's grid
        // is seen at once.
        resources.push_back({{"pname", p}, {"process1", name}, {"process2", minor}, {"utility", std::string("U") + p}});
        // The day is m + k, so P's four records fall on 05.02, 05.03 twice and 05.04.
        work.push_back({{"pname", p}, {"ymd", "2026.05.0" + std::to_string(m + k)}, {"process1", name},
                        {"process2", minor}, {"utility", std::string("U") + p}, {"qtty", "1"}, {"price", "10"}});
      }
    }
  fill("wpjt", {{{"act", "1"}, {"pname", "P"}, {"ymd", "2026.05.01"}}, {{"act", "1"}, {"pname", "Q"}, {"ymd", "2026.05.01"}}});
  fill("wpjt11", majors);
  fill("wpjt12", minors);
  fill("wpjt22", resources);
  fill("wdpjt", work);
  if (!GetParam())
    for (const char* t : {"wpjt11", "wpjt12", "wpjt2", "wpjt21", "wpjt22", "wdpjt", "mpjt"}) {
      // The tags are dropped under exclusive access, before window() first opens the tables.
      auto table = store::Table::open(this->table(t), store::OpenMode::Exclusive);
      table->dropTag("pjt");
      // Dropped only where it exists, since not every one of these tables has this second tag.
      if (table->hasTag("pjtd")) table->dropTag("pjtd");
    }
  ProjectDocument& w = window();
  ASSERT_EQ(w.projectName(), "P");
  EXPECT_EQ(gridRows(w.stepGrid(), "process1"), (std::vector<std::string>{"M1", "M2"}));
  w.perform([&] { return w.recalculateAsked(); });
  // Four records of 10 make 40. Q has as many, but its amount stays blank because only the
  // selected project is recalculated.
  EXPECT_EQ(live("wpjt", {"price"}, "P"), std::vector<std::string>{"40.00"});
  EXPECT_EQ(live("wpjt", {"price"}, "Q"), std::vector<std::string>{""});
  w.showTab(2);
  EXPECT_EQ(gridRows(w.stepGrid(), "process2"), (std::vector<std::string>{"M2m1", "M2m2"}));
  // The step grid's row M2m1 current again, as the grid keeps one.
  w.stepGrid().goTop();
  // gridRows() left the grid at its end; the document has to be told of the move, because the
  // resource and work lists below follow the current step.
  w.stepRowChanged();
  w.setResourceScope(ResourceScope::Step);
  EXPECT_EQ(gridRows(w.resourceGrid(), "utility"), std::vector<std::string>{"UP"});
  w.work().setScope(WorkScope::Minor);
  // M2m1 has m = 2 and k = 1, hence the single record of 05.03; the project scope then lists all
  // four of P's days in date order.
  EXPECT_EQ(gridRows(w.work().grid(), "ymd"), std::vector<std::string>{"2026.05.03"});
  w.work().setScope(WorkScope::Project);
  EXPECT_EQ(gridRows(w.work().grid(), "ymd"),
            (std::vector<std::string>{"2026.05.02", "2026.05.03", "2026.05.03", "2026.05.04"}));
}

// Runs the same checks with the tags kept and with them dropped, each under a name that says
// which.
INSTANTIATE_TEST_SUITE_P(Tables, ProjectTagsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithTheProjectTags" : "WithoutThem";
                         });

}  // namespace
}  // namespace zentavo::core
