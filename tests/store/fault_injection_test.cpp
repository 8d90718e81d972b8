// Failing file systems under real tables: a short write while appending, a rename
// refused while packing, a full disk while reindexing. Each must report the error
// and leave the table, its memos and its index as they were, with a clean check.
#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "store/error.h"
#include "store/fault_file_system.h"
#include "store/table.h"
#include "store/test_dir.h"

namespace zentavo::test {
namespace {

using store::DbfTable;
using store::FileSystem;
using store::ErrorCode;
using store::OpenMode;
using store::RecordView;
using store::Table;

// A table of names (Korean text), numbers and memos with a tag on each of the
// first two, holding `rows` rows; every fifth row deleted.
void makeTable(const std::filesystem::path& path, int rows) {
  DbfTable::create(path, store::parseFieldList("name C(24), qty N(8,0), note M"))->close();
  auto t = Table::open(path, OpenMode::Exclusive);
  t->createTag({"NAME", "name", "", false, false});
  t->createTag({"QTY", "qty", "", false, false});
  DbfTable& d = t->dbf();
  for (int i = 1; i <= rows; ++i) {
    store::Record r = d.blank();
    d.setText(r, 0, "거래처 " + std::to_string(i * 7919 % 1000));
    d.setNumber(r, 1, i);
    d.setText(r, 2, "메모 " + std::string(static_cast<std::size_t>(i % 90), 'x'));
    d.setDeleted(r, i % 5 == 0);
    d.append(r);
  }
}

// Every row as text (deleted mark, fields, memo), and the keys of every tag.
std::vector<std::string> contents(const std::filesystem::path& path) {
  auto t = Table::open(path, OpenMode::ReadOnly);
  std::vector<std::string> out;
  DbfTable::Scanner scan(t->dbf());
  RecordView row;
  while (scan.next(row)) {
    std::string line = DbfTable::deleted(row) ? "*" : " ";
    for (int f = 0; f < t->dbf().fieldCount(); ++f) line += "|" + t->dbf().valueText(row, f);
    out.push_back(line);
  }
  for (const auto& info : t->tags())
    for (const auto& e : t->tag(info.name).entries()) out.push_back(info.name + ":" + e.key + "#" + std::to_string(e.recno));
  return out;
}

// "" when equal, else the first line that differs (the lists are long).
std::string difference(const std::vector<std::string>& now, const std::vector<std::string>& before) {
  for (std::size_t i = 0; i < std::max(now.size(), before.size()); ++i) {
    const std::string a = i < now.size() ? now[i] : "(none)";
    const std::string b = i < before.size() ? before[i] : "(none)";
    if (a != b) return "line " + std::to_string(i + 1) + ": " + a + " (was " + b + ")";
  }
  return {};
}

std::vector<std::string> checkOf(const std::filesystem::path& path) { return Table::open(path, OpenMode::Exclusive)->check(); }

template <class Fn>
std::string ioErrorOf(Fn fn) {
  try {
    fn();
  } catch (const store::Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Io) << e.what();
    return e.what();
  }
  ADD_FAILURE() << "no error raised";
  return {};
}

// The append stops part way through the memo or the record: the error reaches the
// caller and the table keeps its rows, memos and keys.
TEST(FaultInjection, ShortWriteWhileAppendingLeavesTheTableAsItWas) {
  TestDir dir;
  const auto path = dir / "a.dbf";
  makeTable(path, 40);
  const std::vector<std::string> before = contents(path);
  for (OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
    // 0: nothing stored; 5: inside the memo block; 600 and 640: inside the record.
    for (std::int64_t budget : {0, 5, 600, 640}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(mode)) + " budget " + std::to_string(budget));
      FaultFileSystem fs;
      {
        FileSystem::Scoped use(fs);
        auto t = Table::open(path, mode);
        DbfTable& d = t->dbf();
        store::Record r = d.blank();
        d.setText(r, 0, "끝나지 않는 행");
        d.setNumber(r, 1, 99);
        fs.failWritesAfter(budget, EIO);
        const std::string message = ioErrorOf([&] {
          d.setText(r, 2, std::string(600, 'm'));
          d.append(r);
          d.flush();
        });
        EXPECT_NE(message.find("write failed"), std::string::npos) << message;
        EXPECT_GT(fs.failures(), 0);
        fs.heal();
      }
      EXPECT_EQ(difference(contents(path), before), "");
      EXPECT_EQ(checkOf(path), std::vector<std::string>{});
    }
  }
}

// The first rename of the pack's commit is refused: the error names the pack, the
// old files stand (deleted rows still there), and the table is open and usable.
TEST(FaultInjection, FailedRenameWhilePackingLeavesTheTableAsItWas) {
  TestDir dir;
  const auto path = dir / "p.dbf";
  makeTable(path, 60);
  const std::vector<std::string> before = contents(path);
  FaultFileSystem fs;
  {
    FileSystem::Scoped use(fs);
    auto t = Table::open(path, OpenMode::Exclusive);
    fs.failRenames(EXDEV);
    const std::string message = ioErrorOf([&] { t->dbf().pack(); });
    EXPECT_NE(message.find("pack could not replace the table, which is as it was"), std::string::npos) << message;
    fs.heal();
    EXPECT_EQ(t->dbf().recordCount(), 60u);
    EXPECT_EQ(t->check(), std::vector<std::string>{});
  }
  EXPECT_EQ(difference(contents(path), before), "");
  EXPECT_EQ(checkOf(path), std::vector<std::string>{});
  for (const char* leftover : {"p.dbf.pack", "p.fpt.pack", "p.dbf.packed"})
    EXPECT_FALSE(std::filesystem::exists(dir / leftover)) << leftover;
  // And the pack goes through once renames work.
  Table::open(path, OpenMode::Exclusive)->dbf().pack();
  EXPECT_EQ(Table::open(path, OpenMode::ReadOnly)->dbf().recordCount(), 48u);
  EXPECT_EQ(checkOf(path), std::vector<std::string>{});
}

// Records, in order, the files made, written, synced and renamed, by file name.
class RecordingFileSystem : public FaultFileSystem {
 public:
  std::vector<std::string> events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
  }
  int open(const std::filesystem::path& path, int flags, mode_t mode) override {
    const int fd = FaultFileSystem::open(path, flags, mode);
    if (fd >= 0) {
      std::lock_guard lock(m_mutex);
      m_names[fd] = path.filename().string();
      if (flags & O_CREAT) m_events.push_back("create " + m_names[fd]);
    }
    return fd;
  }
  int close(int fd) override {
    {
      std::lock_guard lock(m_mutex);
      m_names.erase(fd);
    }
    return FaultFileSystem::close(fd);
  }
  ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) override {
    note("write", fd);
    return FaultFileSystem::pwrite(fd, data, size, offset);
  }
  int sync(int fd) override {
    note("sync", fd);
    return FaultFileSystem::sync(fd);
  }
  void rename(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) override {
    {
      std::lock_guard lock(m_mutex);
      m_events.push_back("rename " + from.filename().string());
    }
    FaultFileSystem::rename(from, to, ec);
  }

 private:
  void note(const char* what, int fd) {
    std::lock_guard lock(m_mutex);
    auto it = m_names.find(fd);
    m_events.push_back(std::string(what) + " " + (it == m_names.end() ? "?" : it->second));
  }
  mutable std::mutex m_mutex;
  std::map<int, std::string> m_names;
  std::vector<std::string> m_events;
};

// The commit marker makes the new files the table even if the process dies right
// after it: so each of them is written and synced in full before the marker is
// made, and the marker is synced before the first rename.
TEST(FaultInjection, PackSyncsTheNewFilesBeforeItWritesTheCommitMarker) {
  TestDir dir;
  const auto path = dir / "p.dbf";
  makeTable(path, 60);
  RecordingFileSystem fs;
  {
    FileSystem::Scoped use(fs);
    Table::open(path, OpenMode::Exclusive)->dbf().pack();
  }
  EXPECT_EQ(Table::open(path, OpenMode::ReadOnly)->dbf().recordCount(), 48u);
  const std::vector<std::string> events = fs.events();
  auto last = [&](const std::string& event, std::size_t before) {
    for (std::size_t i = before; i-- > 0;)
      if (events[i] == event) return static_cast<long>(i);
    return -1L;
  };
  const auto marker = std::find(events.begin(), events.end(), "create p.dbf.packed");
  ASSERT_NE(marker, events.end());
  const std::size_t made = static_cast<std::size_t>(marker - events.begin());
  const auto renamed = std::find_if(events.begin(), events.end(), [](const std::string& e) { return e.starts_with("rename "); });
  ASSERT_NE(renamed, events.end());
  const std::size_t firstRename = static_cast<std::size_t>(renamed - events.begin());
  for (const char* work : {"p.dbf.pack", "p.fpt.pack", "p.cdx.pack"}) {
    SCOPED_TRACE(work);
    const long written = last(std::string("write ") + work, firstRename);
    const long synced = last(std::string("sync ") + work, made);
    EXPECT_GE(written, 0);
    EXPECT_GE(synced, 0) << "not synced before the marker";
    EXPECT_GT(synced, written) << "written after its last sync before the marker";
  }
  EXPECT_GT(last("sync p.dbf.packed", firstRename), static_cast<long>(made)) << "the marker is not synced before the renames";
}

// The disk fills while the tags are rebuilt: the error reaches the caller and the
// index still holds every key it held.
TEST(FaultInjection, FullDiskWhileReindexingLeavesTheIndexAsItWas) {
  TestDir dir;
  const auto path = dir / "r.dbf";
  makeTable(path, 3000);
  const std::vector<std::string> before = contents(path);
  // Exclusive: a new file is built aside; shared: new trees inside the file.
  for (OpenMode mode : {OpenMode::Exclusive, OpenMode::Shared}) {
    for (std::int64_t budget : {0, 512, 20000}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(mode)) + " budget " + std::to_string(budget));
      FaultFileSystem fs;
      {
        FileSystem::Scoped use(fs);
        auto t = Table::open(path, mode);
        fs.failWritesAfter(budget, ENOSPC);
        const std::string message = ioErrorOf([&] { t->reindex(); });
        EXPECT_NE(message.find(std::strerror(ENOSPC)), std::string::npos) << message;
        fs.heal();
      }
      EXPECT_EQ(difference(contents(path), before), "");
      EXPECT_EQ(checkOf(path), std::vector<std::string>{});
    }
  }
}

// A sync is skipped only when nothing was written since the last one that
// succeeded: a sync the disk failed is reported, and the next flush tries again.
TEST(FaultInjection, FailedSyncIsReportedAndTriedAgain) {
  TestDir dir;
  const auto path = dir / "s.dbf";
  makeTable(path, 10);
  FaultFileSystem fs;
  FileSystem::Scoped use(fs);
  auto t = Table::open(path, OpenMode::Exclusive);
  DbfTable& d = t->dbf();
  d.flush();
  const int clean = fs.syncs();
  d.flush();
  EXPECT_EQ(fs.syncs(), clean) << "nothing written, yet synced";

  store::Record r = d.blank();
  d.setText(r, 0, "동기화");
  d.setText(r, 2, "메모");
  d.append(r);
  fs.failSyncs(1);
  const std::string message = ioErrorOf([&] { d.flush(); });
  EXPECT_NE(message.find("sync failed"), std::string::npos) << message;
  const int failed = fs.syncs();
  d.flush();
  EXPECT_GE(fs.syncs(), failed + 2) << "the failed file and the memo file are synced at the retry";
  const int retried = fs.syncs();
  d.flush();
  EXPECT_EQ(fs.syncs(), retried);
}

}  // namespace
}  // namespace zentavo::test
