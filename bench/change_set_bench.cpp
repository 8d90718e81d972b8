// What change sets cost, per set, at the store: one "typed record" of the
// daily-work shape, an append to the records table and three totals raised
// under their locks in three more tables (resource, step, project), each table
// with a tag. Four ways, side by side in one run:
//   plain           the four writes without a set (each with its synced intent mark)
//   set             the same writes as one change set
//   plain, no sync  the writes without a set, on a file system whose syncs
//                   return at once: the floor, and about the store before it
//                   synced anything
//   set, no sync    the set on that file system: what the set costs besides its syncs
// Each way runs `kRecords` records, `kRepeats` times; printed per record are
// the median wall time and CPU time in ms, and the syncs counted.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "store/change_set.h"
#include "store/file_system.h"
#include "store/table.h"

namespace {

namespace fs = std::filesystem;
using namespace zentavo::store;

constexpr int kRecords = 200;
constexpr int kRepeats = 5;

class CountingFileSystem : public FileSystem {
 public:
  explicit CountingFileSystem(bool syncs) : m_syncs(syncs) {}
  int sync(int fd) override {
    ++count;
    return m_syncs ? FileSystem::sync(fd) : 0;
  }
  int syncDirectory(const fs::path& dir) override {
    ++count;
    return m_syncs ? FileSystem::syncDirectory(dir) : 0;
  }
  std::atomic<long> count{0};

 private:
  bool m_syncs;
};

void makeTable(const fs::path& path, int rows) {
  DbfTable::create(path, parseFieldList("name C(20), qtty N(11,3), price N(14,2)"))->close();
  auto t = Table::open(path, OpenMode::Exclusive);
  t->createTag({"name", "name", "", false, false});
  for (int i = 1; i <= rows; ++i) {
    Record r = t->dbf().blank();
    t->dbf().setText(r, 0, "row " + std::to_string(i));
    t->dbf().append(r);
  }
}

double cpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Figure {
  double wallMs, cpuMs, syncs;
};

Figure run(const fs::path& dir, bool inSet, bool syncs) {
  std::vector<double> walls, cpus, counts;
  for (int rep = 0; rep < kRepeats; ++rep) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    makeTable(dir / "wd.dbf", 2000);
    makeTable(dir / "w22.dbf", 500);
    makeTable(dir / "w12.dbf", 200);
    makeTable(dir / "w.dbf", 50);
    ::sync();
    CountingFileSystem cfs(syncs);
    FileSystem::Scoped scoped(cfs);
    auto wd = Table::open(dir / "wd.dbf", OpenMode::Shared);
    auto w22 = Table::open(dir / "w22.dbf", OpenMode::Shared);
    auto w12 = Table::open(dir / "w12.dbf", OpenMode::Shared);
    auto w = Table::open(dir / "w.dbf", OpenMode::Shared);
    cfs.count = 0;
    const double cpu0 = cpuMs();
    const auto wall0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRecords; ++i) {
      auto record = [&] {
        Record r = wd->dbf().blank();
        wd->dbf().setText(r, 0, "work " + std::to_string(i));
        wd->dbf().setNumber(r, 1, 1.5);
        wd->dbf().setNumber(r, 2, 1200);
        wd->dbf().append(r);
        w22->dbf().addToNumbers(1 + static_cast<RecNo>(i % 500), {{1, 1.5}, {2, 1200}});
        w12->dbf().addToNumbers(1 + static_cast<RecNo>(i % 200), {{2, 1200}});
        w->dbf().addToNumbers(1 + static_cast<RecNo>(i % 50), {{2, 1200}});
      };
      if (inSet) {
        ChangeSet set("daily work");
        record();
        set.commit();
      } else {
        record();
      }
    }
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
    walls.push_back(wall / kRecords);
    cpus.push_back((cpuMs() - cpu0) / kRecords);
    counts.push_back(static_cast<double>(cfs.count) / kRecords);
  }
  return {median(walls), median(cpus), median(counts)};
}

std::string load() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / ("zentavo-cs-bench-" + std::to_string(getpid()));
  std::printf("load average before: %s (%u cores)\n", load().c_str(), std::thread::hardware_concurrency());
  std::printf("%-16s %12s %12s %8s   (per record, median of %d runs of %d records)\n", "", "wall ms", "cpu ms", "syncs",
              kRepeats, kRecords);
  struct Way {
    const char* name;
    bool set, syncs;
  } ways[] = {{"plain, no sync", false, false}, {"plain", false, true}, {"set, no sync", true, false}, {"set", true, true}};
  for (const Way& w : ways) {
    Figure f = run(dir, w.set, w.syncs);
    std::printf("%-16s %12.3f %12.3f %8.1f\n", w.name, f.wallMs, f.cpuMs, f.syncs);
  }
  std::printf("load average after: %s\n", load().c_str());
  std::error_code ec;
  fs::remove_all(dir, ec);
}
