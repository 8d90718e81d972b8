// Two users at once, each a process of its own on one program directory:
// daily work typed into one project by both, a step renamed while the other
// keeps typing work on it, cards registered into one group by both. Nothing
// is lost between them: every record is counted in the totals, no record
// names a step that is gone, every card has a code of its own.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <set>
#include <thread>

#include "core/contacts/customer_card.h"
#include "core/contacts/group_picker.h"
#include "core/data/first_rows.h"
#include "core/projects/daily_work.h"
#include "core/projects/project_check.h"
#include "core/projects/worklog_fixture.h"
#include "core/shell/blank_trim.h"
#include "store/crash/crash_support.h"
#include "store/error.h"

namespace zentavo::core {
namespace {

class TwoUsersTest : public WorklogTest {
 protected:
  std::vector<std::string> faults() {
    std::vector<std::string> out;
    for (const ProjectFault& f : checkProjects(dir.path())) out.push_back(f.text);
    return out;
  }
  // The live records of P: count and quantity summed.
  std::pair<int, double> records() {
    int n = 0;
    double q = 0;
    auto t = store::DbfTable::open(table("wdpjt"), store::OpenMode::ReadOnly);
    store::DbfTable::Scanner scan(*t);
    store::RecordView row;
    while (scan.next(row)) {
      if (store::DbfTable::deleted(row)) continue;
      ++n;
      q += t->number(row, t->requireField("qtty"));
    }
    return {n, q};
  }
};

// One user's typing: `count` records on A.a, each with a quantity and a unit
// price typed into its cells as the grid writes them, then handled.
void typeRecords(const std::filesystem::path& dir, int count, const std::function<StepKey()>& step) {
  store::Workspace ws;
  DailyWork work(ws, dir);
  for (int i = 0; i < count; ++i) {
    const store::RecNo n = work.add(step(), "2026.04.02", "X");
    store::Cursor& r = work.records();
    r.go(n);
    WorkBefore before = readWorkBefore(r);
    r.setNumber("qtty", 1);
    work.quantityTyped(n, before);
    r.go(n);
    before = readWorkBefore(r);
    r.setNumber("uprice", 10);
    work.unitPriceTyped(n, before);
  }
}

TEST_F(TwoUsersTest, DailyWorkFromTwoUsersIsAllCounted) {
  constexpr int kEach = 120;
  ws.closeAll();
  std::vector<pid_t> users;
  for (int u = 0; u < 2; ++u)
    users.push_back(test::spawn([&] { typeRecords(dir.path(), kEach, [] { return StepKey{"P", "A", std::string("a")}; }); }));
  for (pid_t p : users) EXPECT_EQ(test::waitExit(p), 0);
  EXPECT_EQ(records(), std::make_pair(2 * kEach, 2.0 * kEach));
  EXPECT_EQ(faults(), std::vector<std::string>{});
  EXPECT_EQ(resource(RollupLevel::Minor, "A", "a", "X"), "0 0 0 / 240 2400");
  EXPECT_EQ(projectAmounts(), "0 / 2400");
}

TEST_F(TwoUsersTest, ARenameDuringEntryLeavesNoRecordOnAGoneStep) {
  constexpr int kRecords = 80;
  ws.closeAll();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The typist works on the minor step numbered 1 of A under the name it last
  // saw; when that step is gone it is told so, finds the step's new name and
  // types the record again. The renamer types each new name into the step's
  // row and then runs the rename, as the step grid does.
  pid_t typist = test::spawn([&] {
    close(fds[0]);
    std::string name = "a";
    int refused = 0;
    store::Workspace ws;
    DailyWork work(ws, dir.path());
    auto gone = [&](const StepGone& e) {
      if (++refused > 10000) std::_Exit(7);
      if (std::string(e.what()).find("'A.") == std::string::npos) std::_Exit(5);
      // The name of A's first minor step as it stands now.
      store::Cursor& m = work.keyed().minors();
      forEachProjectRow(m, projectKey(m, "P"), [&](store::DbfTable& t, store::RecordView r) {
        if (trimBlanks(t.text(r, t.requireField("process1"))) == "A" && trimBlanks(t.text(r, t.requireField("order2"))) == "1")
          name = trimBlanks(t.text(r, t.requireField("process2")));
      });
    };
    for (int i = 0; i < kRecords; ++i) {
      store::RecNo n = 0;
      while (n == 0) try {
          n = work.add({"P", "A", name}, "2026.04.02", "X");
        } catch (const StepGone& e) {
          gone(e);
        }
      for (bool done = false; !done;) try {
          store::Cursor& r = work.records();
          r.go(n);
          const WorkBefore before = readWorkBefore(r);
          r.setNumber("price", 100);
          work.amountTyped(n, before);
          done = true;
        } catch (const StepGone& e) {
          gone(e);
        }
    }
    test::writeAll(fds[1], &refused, sizeof refused);
  });
  close(fds[1]);
  pid_t renamer = test::spawn([&] {
    store::Workspace ws;
    ProjectTables t(ws, dir.path());
    const Prompts quiet{[](auto&, auto&) { return true; }, [](auto&, auto&) {}};
    std::string name = "a";
    for (int k = 1; k <= 6; ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
      store::RecNo row = 0;
      forEachProjectRow(t.minors, projectKey(t.minors, "P"), [&](store::DbfTable& d, store::RecordView r) {
        if (trimBlanks(d.text(r, d.requireField("process2"))) == name) row = r.recno;
      });
      t.minors.go(row);
      const std::string next = "a" + std::to_string(k);
      t.minors.setText("process2", next);
      if (!renameStep(ws, dir.path(), t, t.minors, true, name, quiet)) std::_Exit(6);
      name = next;
    }
  });
  EXPECT_EQ(test::waitExit(renamer), 0);
  EXPECT_EQ(test::waitExit(typist), 0);
  int refused = -1;
  EXPECT_EQ(read(fds[0], &refused, sizeof refused), static_cast<ssize_t>(sizeof refused));
  close(fds[0]);
  std::printf("[two users] %d records typed during 6 renames, %d refused for a gone step\n", kRecords, refused);
  EXPECT_EQ(faults(), std::vector<std::string>{});
  EXPECT_EQ(records().first, kRecords);
  EXPECT_EQ(live("wpjt12", {"process2"}, "P"), (std::vector<std::string>{"a6", "b", "c"}));
  EXPECT_EQ(minorAmounts("A", "a6"), "0 / " + std::to_string(100 * kRecords));
}

TEST_F(TwoUsersTest, EntryWaitsForAStructureChangeAndThenSaysTheDataIsHeld) {
  ws.closeAll();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The other user holds the project through a long structure change.
  pid_t other = test::spawn([&] {
    close(fds[0]);
    store::Workspace ws;
    ProjectTables t(ws, dir.path());
    ProjectLock lock = lockProject(t.header, "P");
    const char held = 'h';
    test::writeAll(fds[1], &held, 1);
    std::this_thread::sleep_for(std::chrono::seconds(3));
  });
  close(fds[1]);
  char held = 0;
  ASSERT_EQ(read(fds[0], &held, 1), 1);
  close(fds[0]);
  const std::vector<std::string> before = everything();
  {
    store::Workspace mine;
    DailyWork work(mine, dir.path());
    work.keyed().header().dbf().setLockTimeout(300);
    const auto start = std::chrono::steady_clock::now();
    try {
      work.add({"P", "A", std::string("a")}, "2026.04.02", "X");
      ADD_FAILURE() << "the record was added while the project was held";
    } catch (const store::Error& e) {
      EXPECT_EQ(e.code(), store::ErrorCode::FileInUse) << e.what();
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));  // it waited first
  }
  EXPECT_EQ(everything(), before);
  kill(other, SIGKILL);
  test::waitExit(other);
}

TEST_F(TwoUsersTest, CardsRegisteredByTwoUsersGetCodesOfTheirOwn) {
  constexpr int kEach = 40;
  for (const char* t : {"customer", "cscode4", "cttel", "ctmail", "ctweb"}) dir.makeTable(t);
  for (auto [name, write] : {std::pair<const char*, void (*)(store::DbfTable&, bool)>{"cscode4", writeCustomerGroups},
                             {"customer", writeFirstCustomers}}) {
    auto t = store::Table::open(schemaTable(name).path(dir.path()), store::OpenMode::Exclusive);
    write(t->dbf(), false);
    t->reindex();
  }
  ws.closeAll();
  std::vector<pid_t> users;
  for (int u = 0; u < 2; ++u)
    users.push_back(test::spawn([&, u] {
      Session session = dir.session;
      session.cuser = "user" + std::to_string(u);
      store::Workspace ws;
      CustomerCard card(ws, session, [](auto&, auto&) { return true; });
      card.open();
      for (int i = 0; i < kEach; ++i) {
        card.newCard("사용자" + std::to_string(u) + " 카드 " + std::to_string(i));
        GroupPicker picker(ws, session, GroupPickerMode::Customer);
        picker.open();
        picker.groups().seek("JA");
        if (!picker.close().ok) std::_Exit(4);
      }
    }));
  for (pid_t p : users) EXPECT_EQ(test::waitExit(p), 0);
  store::Workspace own;
  store::Cursor& c = own.use(schemaTable("customer").path(dir.path()), "customer");
  std::set<std::string> codes;
  int ja = 0;
  for (c.goTop(); !c.eof(); c.skip())
    if (c.trimmed("ctcode4").rfind("JA", 0) == 0) {
      ++ja;
      codes.insert(c.trimmed("ctcode4"));
    }
  EXPECT_EQ(ja, 2 * kEach);
  EXPECT_EQ(codes.size(), static_cast<std::size_t>(2 * kEach));
  store::Cursor& g = own.use(schemaTable("cscode4").path(dir.path()), "cscode4");
  g.setOrder("c");
  ASSERT_TRUE(g.seek("JA"));
  EXPECT_EQ(g.number("num"), 2 * kEach);
  EXPECT_EQ(*codes.rbegin(), "JA000" + std::to_string(2 * kEach));
}

}  // namespace
}  // namespace zentavo::core
