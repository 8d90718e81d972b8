// The table engine across processes: a writer killed with SIGKILL at random
// moments leaves a sound table holding every row it reported written; processes
// appending at once get distinct record numbers; exclusive and shared opens
// exclude each other; a shared reader sees other processes' writes at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "store/dbf_table.h"
#include "store/error.h"
#include "store/crash/crash_support.h"
#include "store/test_dir.h"

namespace zentavo::test {
namespace {

using store::DbfTable;
using store::ErrorCode;
using store::OpenMode;
using store::RecNo;


// Row `seq` of a writer: every field follows from seq, so a torn or misplaced
// row shows up as a mismatch.
std::string rowName(std::uint32_t seq) { return "row " + std::to_string(seq); }
std::string rowMemo(std::uint32_t seq) {
  std::string m;
  for (std::uint32_t i = 0; i < seq % 40; ++i) m += "메모 " + std::to_string(seq) + " ";
  return m;
}

void createTable(const std::filesystem::path& path) {
  store::DbfTable::create(path, store::parseFieldList("name C(20), qty N(12,0), note M"))->close();
}

void appendRow(DbfTable& t, std::uint32_t seq, Report* report) {
  store::Record r = t.blank();
  t.setText(r, 0, rowName(seq));
  t.setNumber(r, 1, seq);
  t.setText(r, 2, rowMemo(seq));
  RecNo recno = t.append(r);
  if (report) *report = {recno, seq};
}

// Checks one record against the row its name says it is; returns that row's seq.
std::uint32_t checkRow(DbfTable& t, RecNo recno) {
  store::Record r = t.read(recno);
  std::string name = t.valueText(r, 0);
  EXPECT_EQ(name.rfind("row ", 0), 0u) << "record " << recno << ": " << name;
  if (name.size() < 5) return 0;
  std::uint32_t seq = static_cast<std::uint32_t>(std::stoul(name.substr(4)));
  EXPECT_EQ(t.number(r, 1), seq) << "record " << recno;
  EXPECT_EQ(t.text(r, 2), rowMemo(seq)) << "record " << recno;
  return seq;
}

TEST(CrashSafety, AWriterKilledAtRandomMomentsLosesNoReportedRow) {
  TestDir dir;
  const auto path = dir / "crash.dbf";
  createTable(path);
  std::mt19937 rng(20261222);
  std::map<RecNo, std::uint32_t> reported;
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::uint32_t base = static_cast<std::uint32_t>(round) * 1000000u;
    pid_t child = spawn([&] {
      close(fds[0]);
      auto t = DbfTable::open(path, OpenMode::Shared);
      for (std::uint32_t seq = base;; ++seq) {
        Report r{};
        appendRow(*t, seq, &r);
        writeAll(fds[1], &r, sizeof r);
      }
    });
    close(fds[1]);
    // Once it is writing, let it go on a while, then kill it wherever it is.
    Report first{};
    bool started = read(fds[0], &first, sizeof first) == static_cast<ssize_t>(sizeof first);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(rng)));
    kill(child, SIGKILL);
    EXPECT_EQ(waitExit(child), 128 + SIGKILL);
    ASSERT_TRUE(started) << "the writer stopped before its first row";
    std::vector<Report> got = readReports(fds[0]);
    got.insert(got.begin(), first);
    close(fds[0]);

    auto t = DbfTable::open(path, OpenMode::Shared);
    EXPECT_EQ(t->check(), std::vector<std::string>{});
    for (const Report& r : got) reported[r.recno] = r.seq;
    RecNo count = t->recordCount();
    RecNo lastReported = reported.empty() ? 0 : reported.rbegin()->first;
    // At most the row being written when the kill came is there unreported.
    EXPECT_GE(count, lastReported);
    EXPECT_LE(count, lastReported + 1);
    for (RecNo recno = 1; recno <= count; ++recno) {
      std::uint32_t seq = checkRow(*t, recno);
      auto it = reported.find(recno);
      if (it != reported.end()) {
        EXPECT_EQ(seq, it->second) << "record " << recno;
      }
    }
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(reported.size(), 100u);
  RecordProperty("reported_rows", static_cast<int>(reported.size()));
}

TEST(SharedAccess, ProcessesAppendingAtOnceGetDistinctRecordNumbers) {
  TestDir dir;
  const auto path = dir / "many.dbf";
  createTable(path);
  constexpr int kWriters = 4;
  constexpr std::uint32_t kRows = 400;
  std::vector<pid_t> children;
  std::vector<int> readers;
  for (int w = 0; w < kWriters; ++w) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    children.push_back(spawn([&, w] {
      close(fds[0]);
      // Opening again and again: an open must read a sound table while others append.
      std::unique_ptr<DbfTable> t;
      for (std::uint32_t i = 0; i < kRows; ++i) {
        if (i % 10 == 0) t = DbfTable::open(path, OpenMode::Shared);
        Report r{};
        appendRow(*t, static_cast<std::uint32_t>(w) * 100000u + i, &r);
        writeAll(fds[1], &r, sizeof r);
      }
    }));
    close(fds[1]);
    readers.push_back(fds[0]);
  }
  std::map<RecNo, std::uint32_t> byRecno;
  for (int w = 0; w < kWriters; ++w) {
    for (const Report& r : readReports(readers[static_cast<std::size_t>(w)])) {
      EXPECT_TRUE(byRecno.emplace(r.recno, r.seq).second) << "record " << r.recno << " given twice";
    }
    close(readers[static_cast<std::size_t>(w)]);
    EXPECT_EQ(waitExit(children[static_cast<std::size_t>(w)]), 0);
  }
  auto t = DbfTable::open(path, OpenMode::ReadOnly);
  ASSERT_EQ(t->recordCount(), kWriters * kRows);
  ASSERT_EQ(byRecno.size(), kWriters * kRows);
  std::set<std::uint32_t> seqs;
  for (RecNo recno = 1; recno <= t->recordCount(); ++recno) {
    std::uint32_t seq = checkRow(*t, recno);
    EXPECT_EQ(seq, byRecno[recno]) << "record " << recno;
    seqs.insert(seq);
  }
  EXPECT_EQ(seqs.size(), kWriters * kRows);
  EXPECT_EQ(t->check(), std::vector<std::string>{});
}

// A child that opens the table in `mode`, says so on a pipe, and keeps it open
// until the parent closes its end of a second pipe.
class Holder {
 public:
  Holder(const std::filesystem::path& path, OpenMode mode) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    m_pid = spawn([&] {
      close(ready[0]);
      close(release[1]);
      auto t = DbfTable::open(path, mode);
      char c = 1;
      writeAll(ready[1], &c, 1);
      read(release[0], &c, 1);  // returns when the parent closes its end
    });
    close(ready[1]);
    close(release[0]);
    m_release = release[1];
    char c = 0;
    m_opened = read(ready[0], &c, 1) == 1;
    close(ready[0]);
  }
  ~Holder() { release(); }
  bool opened() const { return m_opened; }
  int release() {
    if (m_release >= 0) {
      close(m_release);
      m_release = -1;
      m_status = waitExit(m_pid);
    }
    return m_status;
  }

 private:
  pid_t m_pid = -1;
  int m_release = -1;
  bool m_opened = false;
  int m_status = -1;
};

ErrorCode openError(const std::filesystem::path& path, OpenMode mode) {
  try {
    DbfTable::open(path, mode);
  } catch (const store::Error& e) {
    return e.code();
  }
  return ErrorCode::Invalid;  // no error: not what any caller expects
}

TEST(SharedAccess, ExclusiveAndSharedOpensExcludeEachOtherAcrossProcesses) {
  TestDir dir;
  const auto path = dir / "lock.dbf";
  createTable(path);
  {
    Holder shared(path, OpenMode::Shared);
    ASSERT_TRUE(shared.opened());
    EXPECT_EQ(openError(path, OpenMode::Exclusive), ErrorCode::FileInUse);
    EXPECT_NO_THROW(DbfTable::open(path, OpenMode::Shared));
    EXPECT_NO_THROW(DbfTable::open(path, OpenMode::ReadOnly));
    EXPECT_EQ(shared.release(), 0);
  }
  {
    Holder exclusive(path, OpenMode::Exclusive);
    ASSERT_TRUE(exclusive.opened());
    EXPECT_EQ(openError(path, OpenMode::Shared), ErrorCode::FileInUse);
    EXPECT_EQ(openError(path, OpenMode::ReadOnly), ErrorCode::FileInUse);
    EXPECT_EQ(openError(path, OpenMode::Exclusive), ErrorCode::FileInUse);
    EXPECT_EQ(exclusive.release(), 0);
  }
  // Once the holder is gone the exclusive open goes through.
  EXPECT_NO_THROW(DbfTable::open(path, OpenMode::Exclusive));
}

TEST(SharedAccess, AReaderSeesAnotherProcesssWritesAtItsNextRead) {
  TestDir dir;
  const auto path = dir / "seen.dbf";
  createTable(path);
  auto reader = DbfTable::open(path, OpenMode::Shared);
  auto writeInChild = [&](auto&& body) {
    pid_t pid = spawn([&] {
      auto t = DbfTable::open(path, OpenMode::Shared);
      body(*t);
    });
    ASSERT_EQ(waitExit(pid), 0);
  };
  writeInChild([](DbfTable& t) {
    appendRow(t, 1, nullptr);
    appendRow(t, 2, nullptr);
  });
  ASSERT_EQ(reader->recordCount(), 2u);
  EXPECT_EQ(checkRow(*reader, 2), 2u);

  writeInChild([](DbfTable& t) {
    store::Record r = t.read(1);
    t.setText(r, 0, "row 7");
    t.setNumber(r, 1, 7);
    t.setText(r, 2, rowMemo(7));
    t.write(r);
    t.setDeleted(2, true);
    appendRow(t, 3, nullptr);
  });
  EXPECT_EQ(reader->recordCount(), 3u);
  EXPECT_EQ(checkRow(*reader, 1), 7u);
  EXPECT_TRUE(DbfTable::deleted(reader->read(2)));
  EXPECT_EQ(checkRow(*reader, 3), 3u);
  // A scan started now sees the same.
  DbfTable::Scanner scan(*reader);
  store::RecordView row;
  int rows = 0;
  while (scan.next(row)) ++rows;
  EXPECT_EQ(rows, 3);
}

}  // namespace
}  // namespace zentavo::test
