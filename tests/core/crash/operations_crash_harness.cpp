// The program's own operations killed with SIGKILL at a random moment: a
// daily-work roll-up, a step rename, a rebuild (plan made again and
// recalculated), a card's registration with its telephone, e-mail and web
// rows, and a vCard import. Each trial forks a child that gets ready, says so
// through a pipe and runs the operation (a typed value is handed to it, and
// written inside its change set); the parent kills it at a random moment
// within the operation's usual length. Then the program
// directory is opened as the program opens it (which undoes what the child
// left unfinished) and checked: the project check finds nothing, every table
// and index checks clean, and the cards are whole.
//
// The trials build on each other: each one works on what the kills before it
// left. ZENTAVO_CRASH_TRIALS sets the trials per operation (a short set by
// default); the counts are printed and recorded as test properties.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include "core/contacts/contact_channels.h"
#include "core/contacts/customer_card.h"
#include "core/contacts/group_picker.h"
#include "core/contacts/vcard.h"
#include "core/data/first_rows.h"
#include "core/program_dir.h"
#include "core/projects/daily_work.h"
#include "core/projects/project_check.h"
#include "core/projects/project_plan.h"
#include "core/projects/project_steps.h"
#include "core/shell/blank_trim.h"
#include "store/crash/crash_support.h"

namespace zentavo::core {
namespace {

using Row = std::vector<std::pair<std::string, std::string>>;

int trials() {
  const char* v = std::getenv("ZENTAVO_CRASH_TRIALS");
  int n = v ? std::atoi(v) : 0;
  return n > 0 ? n + 2 : 12;  // two of them measure the operation
}

const char* kProjectTables[] = {"wpjt", "wpjt11", "wpjt12", "wpjt2", "wpjt21", "wpjt22", "wdpjt", "mpjt", "stpu"};
const char* kCardTables[] = {"customer", "cscode4", "cttel", "ctmail", "ctweb"};

class OperationsCrash : public testing::Test {
 protected:
  // P (capacity 200) from the template 건축 (header 건00): major steps A (minor
  // steps a, b) and B (minor step c), resources X and Y planned per capacity.
  void SetUp() override {
    for (const char* t : {"apjt", "apjt11", "apjt12", "apjt21", "apjt22", "aconfig"}) dir.makeTable(t);
    dir.makeTable("apjt", {{{"pname", "건00"}, {"type", "건축"}}});
    dir.makeTable("apjt11", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "A"}, {"date", "1"}, {"day1", "0"}, {"day2", "9"}},
                             {{"pname", "건00"}, {"order1", " 2"}, {"process1", "B"}, {"date", "5"}, {"day1", "0"}, {"day2", "9"}}});
    dir.makeTable("apjt12", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "A"}, {"order2", " 1"}, {"process2", "a"},
                              {"date", "1"}, {"day1", "0"}, {"day2", "3"}},
                             {{"pname", "건00"}, {"order1", " 1"}, {"process1", "A"}, {"order2", " 2"}, {"process2", "b"},
                              {"date", "2"}, {"day1", "0"}, {"day2", "3"}},
                             {{"pname", "건00"}, {"order1", " 2"}, {"process1", "B"}, {"order2", " 1"}, {"process2", "c"},
                              {"date", "5"}, {"day1", "0"}, {"day2", "2"}}});
    dir.makeTable("apjt22", {resource("A", "a", "X", "0.5", "30"), resource("A", "b", "X", "0.25", "40"),
                             resource("A", "b", "Y", "1", "7"), resource("B", "c", "Y", "2", "9")});
    for (const char* t : kProjectTables) dir.makeTable(t);
    dir.makeTable("wpjt", {{{"act", "1"}, {"pname", "P"}, {"type", "건축"}, {"ymd", "2026.04.01"}, {"capacity", "200"}}});
    {
      store::Workspace ws;
      ASSERT_TRUE(newpjt(ws, dir.path(), 1));
    }
    for (const char* t : kCardTables) dir.makeTable(t);
    fill("cscode4", [](store::DbfTable& t) { writeCustomerGroups(t, false); });
    fill("customer", [](store::DbfTable& t) { writeFirstCustomers(t, false); });
  }

  static Row resource(const char* p1, const char* p2, const char* u, const char* q, const char* price) {
    return {{"pname", "건00"}, {"process1", p1}, {"process2", p2}, {"utility", u}, {"uqtty", q}, {"uprice", price}};
  }
  void fill(const char* table, const std::function<void(store::DbfTable&)>& write) {
    auto t = store::Table::open(schemaTable(table).path(dir.path()), store::OpenMode::Exclusive);
    write(t->dbf());
    t->reindex();
  }

  // Forks a child: `prepare` runs first, then the child says it is at work and
  // runs `work`. The parent kills it at a random moment up to the operation's
  // usual length after that (the first trials of a kind are not killed: they
  // measure that length). True when the child finished before the kill.
  bool killDuring(const std::function<void()>& prepare, const std::function<void()>& work) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t child = test::spawn([&] {
      close(fds[0]);
      prepare();
      const char ready = 'r';
      test::writeAll(fds[1], &ready, 1);
      work();
    });
    close(fds[1]);
    char ready = 0;
    const bool started = read(fds[0], &ready, 1) == 1;
    const auto start = std::chrono::steady_clock::now();
    if (m_measuring) {
      char end = 0;
      (void)read(fds[0], &end, 1);  // returns when the child exits
      const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
      m_span = std::max(m_span, took + took / 5);
    } else {
      std::this_thread::sleep_for(
          std::chrono::microseconds(std::uniform_int_distribution<long>(0, static_cast<long>(m_span.count()))(m_rng)));
      kill(child, SIGKILL);
    }
    close(fds[0]);
    const int status = test::waitExit(child);
    EXPECT_TRUE(started) << "the child failed before its work";
    if (status != 128 + SIGKILL) {
      EXPECT_EQ(status, 0) << "the child failed";
    }
    return status == 0;
  }

  // Opens the tables as the program does (the first shared open takes each
  // header lock, which undoes what a dead writer left), then checks each table
  // with its index.
  void reopenAndCheckTables(std::initializer_list<const char*> tables) {
    store::Workspace ws;
    for (const char* name : tables) {
      const TableDef& def = schemaTable(name);
      store::Cursor& c = ws.use(def.path(dir.path()), std::string("chk") + name);
      EXPECT_EQ(c.table().check(def.tags), std::vector<std::string>{}) << name;
    }
  }
  void checkProjectsClean() {
    reopenAndCheckTables({"wpjt", "wpjt11", "wpjt12", "wpjt2", "wpjt21", "wpjt22", "wdpjt", "mpjt", "stpu"});
    for (const ProjectFault& f : checkProjects(dir.path())) ADD_FAILURE() << f.text;
  }

  // Runs the trials, stopping at the first that fails, and records the counts.
  void runTrials(const char* operation, const std::function<bool(int)>& trial) {
    int run = 0, failed = 0, finished = 0;
    m_span = std::chrono::microseconds(0);
    for (int i = 0; i < trials(); ++i) {
      SCOPED_TRACE(std::string(operation) + " trial " + std::to_string(i));
      m_measuring = i < kMeasured;
      const bool before = HasFailure();
      if (trial(i)) ++finished;
      ++run;
      if (HasFailure() && !before) {
        ++failed;
        break;
      }
    }
    std::printf("[crash] %s: %d trials (%d of them unkilled, to measure: %ld us), %d failed, %d finished before the kill\n",
                operation, run, std::min(run, kMeasured), static_cast<long>(m_span.count()), failed,
                finished - std::min(run, kMeasured));
    RecordProperty("trials", run);
    RecordProperty("failed", failed);
  }

  // The live records of project P in wdpjt.
  std::vector<store::RecNo> records(store::Cursor& work) {
    std::vector<store::RecNo> out;
    forEachProjectRow(work, projectKey(work, "P"), [&](store::DbfTable&, store::RecordView r) { out.push_back(r.recno); });
    return out;
  }

  static constexpr int kMeasured = 2;
  test::ProgramDir dir;
  std::mt19937 m_rng{20270104};
  bool m_measuring = false;
  std::chrono::microseconds m_span{0};
};

TEST_F(OperationsCrash, RollUpLandsWholeOrNotAtAll) {
  const StepKey steps[] = {{"P", "A", std::string("a")}, {"P", "A", std::string("b")}, {"P", "B", std::string("c")}};
  runTrials("daily-work roll-up", [&](int i) {
    std::mt19937 pick(static_cast<unsigned>(i));
    auto any = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(pick); };
    std::optional<store::Workspace> ws;
    std::optional<DailyWork> work;
    std::function<void()> handle;
    const bool finished = killDuring(
        [&] {
          ws.emplace();
          work.emplace(*ws, dir.path());
          std::vector<store::RecNo> live = records(work->records());
          const int kind = live.empty() ? 0 : any(5);
          if (kind == 0) {  // a new record with its resource, then its quantity typed
            const StepKey& s = steps[any(3)];
            const store::RecNo n = work->add(s, "2026.04.0" + std::to_string(1 + any(9)), any(2) ? "X" : "Y");
            const std::string q = std::to_string(1 + any(9));
            handle = [&, n, q] { work->typeInto(n, "qtty", q); };
            return;
          }
          const store::RecNo n = live[static_cast<std::size_t>(any(static_cast<int>(live.size())))];
          store::Cursor& r = work->records();
          r.go(n);
          const std::string utility = r.trimmed("utility") == "X" ? "Y" : "X";
          const std::string value = std::to_string(10 * (1 + any(30)));
          switch (kind) {
            case 1:
              handle = [&, n, value] { work->typeInto(n, "uprice", value); };
              return;
            case 2:
              handle = [&, n, value] { work->typeInto(n, "price", value + "0"); };
              return;
            case 3:
              handle = [&, n, utility] { work->typeInto(n, "utility", utility); };
              return;
            default:
              handle = [&, n] { work->remove(n, Prompts{[](auto&, auto&) { return true; }, [](auto&, auto&) {}}); };
          }
        },
        [&] { handle(); });
    checkProjectsClean();
    return finished;
  });
}

TEST_F(OperationsCrash, RenameMovesEveryRowOrNone) {
  {
    // Records and memos on the steps, so that a rename touches every table.
    store::Workspace ws;
    DailyWork work(ws, dir.path());
    for (const char* p2 : {"a", "b"})
      for (int k = 0; k < 4; ++k) {
        const store::RecNo n = work.add({"P", "A", std::string(p2)}, "2026.04.0" + std::to_string(2 + k), "X");
        store::Cursor& r = work.records();
        r.go(n);
        const WorkBefore before = readWorkBefore(r);
        r.setNumber("price", 100 + k);
        work.amountTyped(n, before);
      }
    ProjectTables t(ws, dir.path());
    t.memos.appendBlank([](store::DbfTable& d, store::Record& r) {
      d.setText(r, d.requireField("ymd"), "2026.04.03");
      d.setText(r, d.requireField("pname"), "P");
      d.setText(r, d.requireField("process1"), "A");
      d.setText(r, d.requireField("process2"), "a");
    });
  }
  runTrials("step rename", [&](int i) {
    std::optional<store::Workspace> ws;
    std::optional<ProjectTables> t;
    bool minor = i % 2 == 0;
    store::RecNo row = 0;
    std::string old;
    const bool finished = killDuring(
        [&] {
          ws.emplace();
          t.emplace(*ws, dir.path());
          store::Cursor& level = minor ? t->minors : t->majors;
          const char* field = minor ? "process2" : "process1";
          forEachProjectRow(level, projectKey(level, "P"), [&](store::DbfTable& d, store::RecordView r) {
            const std::string name = trimBlanks(d.text(r, d.requireField(field)));
            if (row == 0 && (name == "a" || name == "a2" || name == "A" || name == "A2")) {
              row = r.recno;
              old = name;
            }
          });
        },
        [&] {
          store::Cursor& level = minor ? t->minors : t->majors;
          level.go(row);
          renameStepTo(*ws, dir.path(), *t, level, minor, old.size() == 1 ? old + "2" : old.substr(0, 1),
                       Prompts{[](auto&, auto&) { return true; }, [](auto&, auto&) {}});
        });
    checkProjectsClean();
    return finished;
  });
}

TEST_F(OperationsCrash, RebuildLandsWholeOrNotAtAll) {
  runTrials("rebuild (plan and recalculation)", [&](int i) {
    std::optional<store::Workspace> ws;
    const bool finished = killDuring(
        [&] {
          ws.emplace();
          store::Cursor& h = ws->use(schemaTable("wpjt").path(dir.path()), "wpjt");
          h.go(1);
          h.setNumber("capacity", 100 + 37 * (i % 9));  // a new capacity: every plan quantity changes
        },
        [&] { rebuild(*ws, dir.path(), 1); });
    checkProjectsClean();
    return finished;
  });
}

// The cards of a group: every coded card once, its serial within the counter,
// the counter no further than the last card, and every channel row a card's.
void checkCards(const std::filesystem::path& dir, std::string_view group, std::size_t rowsPerCard) {
  store::Workspace ws;
  std::map<std::string, int> codes;
  store::Cursor& cards = ws.use(schemaTable("customer").path(dir), "customer");
  int highest = 0;
  for (cards.goTop(); !cards.eof(); cards.skip()) {
    const std::string code = cards.trimmed("ctcode4");
    if (code.substr(0, 2) != group) continue;
    EXPECT_EQ(++codes[code], 1) << "code " << code << " twice";
    highest = std::max(highest, std::stoi(code.substr(2)));
  }
  store::Cursor& groups = ws.use(schemaTable("cscode4").path(dir), "cscode4");
  groups.setOrder("c");
  ASSERT_TRUE(groups.seek(std::string(group)));
  EXPECT_EQ(static_cast<int>(groups.number("num")), highest) << "the counter of " << group;
  std::map<std::string, std::size_t> rows;
  for (const char* t : {"cttel", "ctmail", "ctweb"}) {
    store::Cursor& c = ws.use(schemaTable(t).path(dir), t);
    for (c.goTop(); !c.eof(); c.skip()) {
      const std::string code = c.trimmed("ctcode4");
      if (code.substr(0, 2) != group) continue;
      EXPECT_TRUE(codes.count(code)) << t << " row of " << code << ", which is no card";
      ++rows[code];
    }
  }
  if (rowsPerCard) {
    for (const auto& [code, n] : codes) EXPECT_EQ(rows[code], rowsPerCard) << "the rows of " << code;
  }
}

TEST_F(OperationsCrash, CardRegistrationKeepsCounterAndCodeTogether) {
  runTrials("card registration with its channels", [&](int i) {
    std::optional<store::Workspace> ws;
    std::optional<CustomerCard> card;
    const bool finished = killDuring(
        [&] {
          ws.emplace();
          ws->use(schemaTable("aconfig").path(dir.path()), "aconfig").setOrder("aconfig");
          card.emplace(*ws, dir.session, [](auto&, auto&) { return true; });
          card->open();
          card->newCard("카드 " + std::to_string(i));
        },
        [&] {
          GroupPicker picker(*ws, dir.session, GroupPickerMode::Customer);
          picker.open();
          picker.groups().seek("JA");
          if (!picker.close().ok) std::_Exit(4);
          ContactChannels channels(*ws, dir.session);
          channels.open();
          for (ChannelPage page : {ChannelPage::Telephone, ChannelPage::Mail, ChannelPage::Web}) {
            channels.activate(page);
            channels.add();
          }
        });
    reopenAndCheckTables({"customer", "cscode4", "cttel", "ctmail", "ctweb"});
    checkCards(dir.path(), "JA", 0);  // channels are added one by one after the registration
    return finished;
  });
}

TEST_F(OperationsCrash, VCardImportKeepsEachCardWholeAndARetryFinishesIt) {
  runTrials("vCard import, then the import again", [&](int i) {
    std::string text;
    for (int k = 0; k < 6; ++k)
      text += "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:가져온 " + std::to_string(i) + "-" + std::to_string(k) +
              "\r\nTEL:02-555-" + std::to_string(1000 + k) + "\r\nTEL;TYPE=fax:02-555-9999\r\nTEL:010-1234-5678\r\n"
              "EMAIL:a" + std::to_string(k) + "@b.example\r\nEMAIL:c@d.example\r\nURL:https://e.example/\r\n"
              "X-ZENTAVO-GROUP:HA\r\nEND:VCARD\r\n";
    const std::filesystem::path customer = schemaTable("customer").path(dir.path());
    const bool finished = killDuring([] {}, [&] { importVCards(customer, text); });
    reopenAndCheckTables({"customer", "cscode4", "cttel", "ctmail", "ctweb"});
    {
      SCOPED_TRACE("after the kill");
      checkCards(dir.path(), "HA", 6);  // three telephones, two e-mails, one web page
    }
    VCardImport again = importVCards(customer, text);
    EXPECT_EQ(again.added + again.skipped, 6);
    EXPECT_EQ(again.refused, 0);
    checkCards(dir.path(), "HA", 6);
    return finished;
  });
}

}  // namespace
}  // namespace zentavo::core
