#include "core/printing/print_job.h"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "core/schema/schema.h"
#include "core/program_dir.h"
#include "store/codepage.h"
#include "store/dbf_table.h"

extern char** environ;

namespace zentavo::core {
namespace {

namespace fs = std::filesystem;
using State = PrintJobRunner::State;

TEST(JobField, SemicolonsAndLineBreaksNeverShiftTheFields) {
  const std::pair<const char*, const char*> cases[] = {
      {"가;나", "가；나"}, {"a\r\nb", "a b"}, {"a\nb\rc", "a b c"}, {"plain", "plain"}};
  for (auto [in, out] : cases) EXPECT_EQ(jobField(in), out) << in;
  // The full-width semicolon is A3BB in code page 949.
  EXPECT_EQ(store::Codec::cp949().encode(jobField(";")), "\xA3\xBB");
}

TEST(NoteLines, CutByBytesAtBlanksNeverInsideACharacter) {
  auto bytes = [](const std::string& s) { return store::Codec::cp949().encode(s).size(); };
  // 50 words of two syllables: 4 bytes each and a blank, so 25 words (124 bytes) to a line.
  std::string words;
  for (int i = 0; i < 50; ++i) words += (i ? " " : "") + std::string("가나");
  std::vector<std::string> lines = noteLines(words);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(bytes(lines[0]), 124u);
  EXPECT_EQ(lines[0] + " " + lines[1], words);
  // No blank: a hard break after 64 syllables (128 bytes).
  std::string solid;
  for (int i = 0; i < 65; ++i) solid += "다";
  lines = noteLines(solid);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(bytes(lines[0]), 128u);
  EXPECT_EQ(lines[1], "다");
  // Own line ends kept, trailing empty lines dropped.
  EXPECT_EQ(noteLines("하나\r\n둘\n\n셋\r\n\r\n"), (std::vector<std::string>{"하나", "둘", "", "셋"}));
}

TEST(PageCount, FirstPageThenFurtherPages) {
  struct Case {
    int rows, first, further, pages;
  };
  const Case cases[] = {{19, 38, 46, 1}, {38, 38, 46, 1}, {84, 38, 46, 2}, {85, 38, 46, 3}, {0, 42, 46, 1},
                        {42, 42, 46, 1}, {43, 42, 46, 2}, {88, 42, 46, 2}, {89, 42, 46, 3}};
  for (const Case& c : cases) EXPECT_EQ(pageCount(c.rows, c.first, c.further), c.pages) << c.rows;
}

TEST(PagedJob, CutsRowsAndMarksEveryPage) {
  std::vector<PrintRow> rows(85);
  for (int i = 0; i < 85; ++i) rows[static_cast<std::size_t>(i)].text["memo"] = std::to_string(i);
  PrintJob job = pagedJob("pdproject", rows, 38, 46, [](int k, int p) { return pageMark(k, p); });
  ASSERT_EQ(job.pages.size(), 3u);
  EXPECT_EQ(job.pages[0].rows.size(), 38u);
  EXPECT_EQ(job.pages[1].rows.size(), 46u);
  EXPECT_EQ(job.pages[2].rows.size(), 1u);
  EXPECT_EQ(job.pages[1].rows.front().text["memo"], "38");
  EXPECT_EQ(job.pages[2].text, "[3/3]");
  EXPECT_EQ(pagedJobText("회사;명", "wpjtdes", "preview", "[1/3]", "a;"),
            "[PrintData]\r\nTitle=회사；명;wpjtdes;preview;[1/3];\r\nLine1=a;\r\n");
}

// The companion of these tests: a script that copies the page aside, as
// 1.txt/1.dbf, 2.txt/2.dbf, ..., and deletes the table; or a process that
// never takes its page.
class PrintJobProtocol : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path() / "taken");
    script = dir.path() / "companion.sh";
    std::ofstream(script) << "#!/bin/sh\n"
                             "n=$(( $(ls taken | wc -l) / 2 + 1 ))\n"
                             "cp pdtester.txt taken/$n.txt\n"
                             "cp pdtester.dbf taken/$n.dbf\n"
                             "rm pdtester.dbf\n";
    fs::permissions(script, fs::perms::owner_all);
  }
  void TearDown() override {
    for (long pid : started) {
      ::kill(static_cast<pid_t>(pid), SIGKILL);
      ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
    }
  }

  std::optional<long> spawn(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return std::nullopt;
    started.push_back(pid);
    return pid;
  }

  PrintJobRunner::Companion companion(std::function<std::optional<long>()> start) {
    return {std::move(start), [](long pid) {
              int status = 0;
              return ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG) == 0;
            }};
  }
  PrintJobRunner::Companion taking() {
    return companion([this] { return spawn({"/bin/sh", script.string()}); });
  }
  PrintJobRunner::Companion neverTaking() {
    return companion([this] { return spawn({"/bin/sleep", "30"}); });
  }

  // Polls as the window's timer does, until the job leaves the waiting state.
  State settle(PrintJobRunner& runner, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + limit;
    State s = runner.poll();
    while (s == State::Waiting && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      s = runner.poll();
    }
    return s;
  }

  PrintJob job(int pages) {
    std::vector<PrintRow> rows(static_cast<std::size_t>(38 + 46 * (pages - 1)));
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].text["memo"] = "row " + std::to_string(i + 1);
    return pagedJob("pdproject", rows, 38, 46, [](int k, int p) {
      return pagedJobText("회사", "wpjtdes", "preview", pageMark(k, p), "x;");
    });
  }

  std::string taken(int n, const char* ext) {
    std::ifstream in(dir.path() / "taken" / (std::to_string(n) + ext), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return store::Codec::cp949().decode(s.str());
  }
  int takenRows(int n) {
    return static_cast<int>(
        store::DbfTable::open(dir.path() / "taken" / (std::to_string(n) + ".dbf"), store::OpenMode::ReadOnly)
            ->recordCount());
  }

  test::ProgramDir dir;
  fs::path script;
  std::vector<long> started;
};

TEST_F(PrintJobProtocol, ThreePagesEachTakenBeforeTheNext) {
  PrintJobRunner runner(dir.session, taking());
  ASSERT_TRUE(runner.start(job(3)));
  EXPECT_TRUE(fs::exists(dir.session.printWorkTable()));  // the staging table while the job runs
  PrintJobRunner other(dir.session, taking());
  EXPECT_FALSE(runner.start(job(1)));                      // one job at a time
  EXPECT_EQ(settle(runner), State::Finished);
  // The last page may still be on its way: wait for the companion to take it.
  for (int i = 0; i < 500 && fs::exists(dir.session.printJobTable()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(taken(1, ".txt").substr(0, 48), "[PrintData]\r\nTitle=회사;wpjtdes;preview;[1/3];");
  EXPECT_NE(taken(3, ".txt").find("[3/3]"), std::string::npos);
  EXPECT_EQ(takenRows(1), 38);
  EXPECT_EQ(takenRows(2), 46);
  EXPECT_EQ(takenRows(3), 46);
  EXPECT_FALSE(fs::exists(dir.session.printWorkTable()));
  EXPECT_FALSE(fs::exists(dir.path() / "pdtester.new"));
}

TEST_F(PrintJobProtocol, EscAfterTheFirstPageLeavesThatPageWithTheCompanion) {
  PrintJobRunner runner(dir.session, neverTaking());
  ASSERT_TRUE(runner.start(job(3)));
  EXPECT_EQ(runner.poll(), State::Waiting);
  EXPECT_EQ(runner.pagesHandedOver(), 1);
  runner.abandon();
  EXPECT_FALSE(runner.running());
  EXPECT_FALSE(fs::exists(dir.session.printWorkTable()));
  EXPECT_TRUE(fs::exists(dir.session.printJobTable()));  // page 1 stays
  EXPECT_EQ(started.size(), 1u);                          // no companion started again
}

TEST_F(PrintJobProtocol, AStaleStagingTableBlocksNothing) {
  std::ofstream(dir.session.printWorkTable()) << "left by a crash";
  PrintJobRunner runner(dir.session, taking());
  ASSERT_TRUE(runner.start(job(2)));
  EXPECT_EQ(settle(runner), State::Finished);
  EXPECT_FALSE(fs::exists(dir.session.printWorkTable()));
}

TEST_F(PrintJobProtocol, ACompanionThatCannotStartOrEndsWithoutItsPageDeletesThePage) {
  PrintJobRunner cannot(dir.session, companion([] { return std::nullopt; }));
  ASSERT_TRUE(cannot.start(job(2)));
  EXPECT_EQ(cannot.poll(), State::Failed);
  EXPECT_NE(cannot.message().find("시작하지 못했습니다"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.session.printJobTable()));
  EXPECT_FALSE(fs::exists(dir.session.printWorkTable()));

  PrintJobRunner ends(dir.session, companion([this] { return spawn({"/bin/true"}); }));
  ASSERT_TRUE(ends.start(job(2)));
  EXPECT_EQ(settle(ends), State::Failed);
  EXPECT_NE(ends.message().find("가져가지 않고 끝났습니다"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.session.printJobTable()));
  EXPECT_EQ(ends.pagesHandedOver(), 1);
}

TEST_F(PrintJobProtocol, AWaitingPageKeepsItsTextUntilTaken) {
  // The last page of an earlier job, its companion still running.
  PrintJobRunner runner(dir.session, neverTaking());
  ASSERT_TRUE(runner.start(job(1)));
  ASSERT_EQ(runner.poll(), State::Finished);
  const fs::path text = dir.session.printJobText();
  std::ifstream first(text, std::ios::binary);
  std::string before((std::istreambuf_iterator<char>(first)), {});

  PrintJob card;
  card.layout = "pdaddress";
  card.pages.push_back({"[PrintData]\r\nTitle=회사;lcustomerp;tax1;;\r\n", std::vector<PrintRow>(2)});
  ASSERT_TRUE(runner.start(card));
  EXPECT_EQ(runner.poll(), State::Waiting);
  std::ifstream again(text, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);  // not overwritten

  fs::remove(dir.session.printJobTable());  // the companion took it
  EXPECT_EQ(runner.poll(), State::Finished);
  std::ifstream now(text, std::ios::binary);
  EXPECT_NE(std::string((std::istreambuf_iterator<char>(now)), {}).find("lcustomerp"), std::string::npos);
  EXPECT_EQ(store::DbfTable::open(dir.session.printJobTable(), store::OpenMode::ReadOnly)->recordCount(), 2u);
}

}  // namespace
}  // namespace zentavo::core
