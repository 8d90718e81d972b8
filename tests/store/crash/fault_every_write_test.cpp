// A short write and a full disk at every write call of one append, one batch of
// appends, one rewrite, one pack and one reindex: whatever call fails, once the
// disk has room again and the table is opened, it is the old table or the new
// one, whole, and it checks clean.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <mutex>

#include "store/error.h"
#include "store/file_system.h"
#include "store/table.h"
#include "store/crash/crash_support.h"
#include "store/test_dir.h"

namespace zentavo::test {
namespace {

using store::DbfTable;
using store::FileSystem;
using store::OpenMode;
using store::Table;

// Fails the n-th write call from the start (counting from 0) and every one
// after it: a short write stores the first half of that call and returns
// short, a full disk stores nothing. Renames go through.
class FailingCall : public FileSystem {
 public:
  enum class How { ShortWrite, FullDisk };
  void failFrom(int call, How how) {
    std::lock_guard lock(m_mutex);
    m_failFrom = call;
    m_how = how;
    m_calls = 0;
  }
  void heal() {
    std::lock_guard lock(m_mutex);
    m_failFrom = -1;
  }
  int calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }
  ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) override {
    int call;
    {
      std::lock_guard lock(m_mutex);
      call = m_calls++;
      if (m_failFrom < 0 || call < m_failFrom) return FileSystem::pwrite(fd, data, size, offset);
    }
    if (m_how == How::ShortWrite && call == m_failFrom && size > 1) return FileSystem::pwrite(fd, data, size / 2, offset);
    errno = m_how == How::ShortWrite ? EIO : ENOSPC;
    return -1;
  }

 private:
  mutable std::mutex m_mutex;
  int m_failFrom = -1;
  How m_how = How::FullDisk;
  int m_calls = 0;
};

void makeTable(const std::filesystem::path& path) {
  DbfTable::create(path, store::parseFieldList("name C(16), qty N(6,0), note M"))->close();
  auto t = Table::open(path, OpenMode::Exclusive);
  t->createTag({"name", "name", "", false, false});
  t->createTag({"qty", "str(qty,6)", "", false, false});
  for (int i = 1; i <= 120; ++i) {
    store::Record r = t->dbf().blank();
    t->dbf().setText(r, 0, "이름 " + std::to_string(i * 37 % 120));
    t->dbf().setNumber(r, 1, i);
    if (i % 3) t->dbf().setText(r, 2, std::string(static_cast<std::size_t>(i * 5), 'm'));
    if (i % 7 == 0) DbfTable::setDeleted(r, true);
    t->dbf().append(r);
  }
}

struct Operation {
  const char* name;
  std::function<void(const std::filesystem::path&)> run;
  bool changesRows = true;  // reindex rewrites the index only: old and new hold the same
};

// The case as the test log names it.
void PrintTo(const Operation& c, std::ostream* os) { *os << c.name; }

store::Record newRow(DbfTable& d, int n) {
  store::Record r = d.blank();
  d.setText(r, 0, "새 행 " + std::to_string(n));
  d.setNumber(r, 1, 1000 + n);
  d.setText(r, 2, std::string(300, 'n'));
  return r;
}

const Operation kOperations[] = {
    {"shared append",
     [](const std::filesystem::path& p) {
       auto t = Table::open(p, OpenMode::Shared);
       t->dbf().append(newRow(t->dbf(), 1));
     }},
    {"exclusive append",
     [](const std::filesystem::path& p) {
       auto t = Table::open(p, OpenMode::Exclusive);
       t->dbf().append(newRow(t->dbf(), 1));
       t->dbf().flush();
     }},
    {"batch of appends",
     [](const std::filesystem::path& p) {
       auto t = Table::open(p, OpenMode::Shared);
       DbfTable::Batch batch(t->dbf());
       for (int i = 0; i < 12; ++i) t->dbf().append(newRow(t->dbf(), i));
       batch.commit();
     }},
    {"rewrite",
     [](const std::filesystem::path& p) {
       auto t = Table::open(p, OpenMode::Shared);
       store::Record r = t->dbf().read(5);
       t->dbf().setText(r, 0, "바뀐 이름");
       t->dbf().setNumber(r, 1, 777);
       t->dbf().write(r);
     }},
    {"pack", [](const std::filesystem::path& p) { Table::open(p, OpenMode::Exclusive)->dbf().pack(); }},
    {"reindex", [](const std::filesystem::path& p) { Table::open(p, OpenMode::Exclusive)->reindex(); }, false},
};

class FaultAtEveryWrite : public testing::TestWithParam<Operation> {};

TEST_P(FaultAtEveryWrite, LeavesTheOldTableOrTheNewOne) {
  const Operation& op = GetParam();
  TestDir dir;
  const auto master = dir / "master.dbf";
  const auto work = dir / "work.dbf";
  makeTable(master);
  copyTableFiles(master, work);
  const std::vector<std::string> before = tableContents(work);
  FailingCall fs;
  int calls = 0;
  {
    FileSystem::Scoped use(fs);
    op.run(work);
    calls = fs.calls();
  }
  const std::vector<std::string> after = tableContents(work);
  if (op.changesRows) {
    ASSERT_NE(after, before);
  }
  RecordProperty("write_calls", calls);
  ASSERT_GT(calls, 0);
  int failedRuns = 0;
  for (FailingCall::How how : {FailingCall::How::ShortWrite, FailingCall::How::FullDisk}) {
    for (int call = 0; call < calls; ++call) {
      SCOPED_TRACE(std::string(how == FailingCall::How::ShortWrite ? "short write" : "full disk") + " at write call " +
                   std::to_string(call) + " of " + std::to_string(calls));
      copyTableFiles(master, work);
      {
        FileSystem::Scoped use(fs);
        fs.failFrom(call, how);
        try {
          op.run(work);
        } catch (const store::Error& e) {
          ++failedRuns;
          EXPECT_EQ(e.code(), store::ErrorCode::Io) << e.what();
        }
        fs.heal();
      }
      Table::open(work, OpenMode::Shared);  // as the next user opens it: mends what the failure left
      const std::vector<std::string> now = tableContents(work);
      EXPECT_TRUE(now == before || now == after) << "neither the old table nor the new one";
      EXPECT_EQ(Table::open(work, OpenMode::ReadOnly)->check(), std::vector<std::string>{});
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(failedRuns, 0);
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultAtEveryWrite, testing::ValuesIn(kOperations),
                         [](const testing::TestParamInfo<Operation>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace zentavo::test
