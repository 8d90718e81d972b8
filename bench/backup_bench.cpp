// The exit backup over the benchmarks' data set (bench/schedule_data.h, about
// 320 MB in basedata, diary and project), each case beside its floor:
// - nothing changed since the last backup, against looking at every file once
//   (a stat each, the least any backup must do to know nothing changed);
// - one table changed, against copying that table's files with copy_file_range
//   and a sync each, as `cp` would.
// Counters also give the bytes the backup wrote, counted through the store's
// FileSystem. The data set is made once in ZENTAVO_BENCH_BACKUP_DIR (default
// /tmp/zentavo-backup-bench) and reused.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/schema/schema.h"
#include "core/shell/application.h"
#include "floor.h"
#include "schedule_data.h"
#include "store/file_system.h"

namespace fs = std::filesystem;
using namespace zentavo;

namespace {

// The real file system, counting what is written through it.
class CountingFileSystem : public store::FileSystem {
 public:
  ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) override {
    ssize_t n = FileSystem::pwrite(fd, data, size, offset);
    if (n > 0) written += n;
    return n;
  }
  ssize_t copyRange(int from, off_t fromOffset, int to, off_t toOffset, std::size_t size) override {
    ssize_t n = FileSystem::copyRange(from, fromOffset, to, toOffset, size);
    if (n > 0) written += n;
    return n;
  }
  std::int64_t written = 0;
};

const fs::path& dataDir() {
  static const fs::path dir = [] {
    const char* env = std::getenv("ZENTAVO_BENCH_BACKUP_DIR");
    fs::path d = env ? env : "/tmp/zentavo-backup-bench";
    if (!fs::exists(d / "diary" / "mdiary.dbf")) {
      fs::remove_all(d);
      bench::makeScheduleData(d, "bench");
    }
    core::backupDataDirectories(d, d / "tbackup");
    return d;
  }();
  return dir;
}

void statEveryFile(const fs::path& dir) {
  for (std::string_view d : core::kDataDirectories)
    for (const auto& entry : fs::directory_iterator(dir / d)) {
      struct stat st {};
      ::stat(entry.path().c_str(), &st);
      benchmark::DoNotOptimize(st.st_mtim);
    }
}

void copyWithSync(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  struct stat st {};
  ::fstat(in, &st);
  off_t left = st.st_size;
  while (left > 0) {
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(left), 0);
    if (n <= 0) break;
    left -= n;
  }
  ::fdatasync(out);
  ::close(in);
  ::close(out);
}

void BM_ExitBackupNothingChanged(benchmark::State& state) {
  const fs::path& dir = dataDir();
  bench::Stopwatch engine, floor;
  CountingFileSystem counting;
  store::FileSystem::Scoped inPlace(counting);
  for (auto _ : state) {
    // A B A B: the backup and its floor in turn.
    engine.start();
    core::backupDataDirectories(dir, dir / "tbackup");
    engine.stop();
    floor.start();
    statEveryFile(dir);
    floor.stop();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["backup ms"] = engine.nanoseconds() / n / 1e6;
  state.counters["floor ms"] = floor.nanoseconds() / n / 1e6;
  state.counters["x floor"] = engine.nanoseconds() / floor.nanoseconds();
  state.counters["KB written"] = static_cast<double>(counting.written) / n / 1024;
}
BENCHMARK(BM_ExitBackupNothingChanged)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ExitBackupOneTableChanged(benchmark::State& state) {
  const fs::path& dir = dataDir();
  const fs::path table = core::schemaTable("mdiary").path(dir);
  bench::Stopwatch engine, floor;
  CountingFileSystem counting;
  store::FileSystem::Scoped inPlace(counting);
  std::int64_t tableBytes = 0;
  for (auto _ : state) {
    // The table's last byte rewritten: its time moves on, its size stays.
    {
      std::fstream f(table, std::ios::binary | std::ios::in | std::ios::out);
      f.seekp(-1, std::ios::end);
      f.put('\x1a');
    }
    tableBytes += static_cast<std::int64_t>(fs::file_size(table));
    engine.start();
    core::backupDataDirectories(dir, dir / "tbackup");
    engine.stop();
    floor.start();
    statEveryFile(dir);
    copyWithSync(table, dir / "floor-copy");
    floor.stop();
  }
  fs::remove(dir / "floor-copy");
  const double n = static_cast<double>(state.iterations());
  state.counters["backup ms"] = engine.nanoseconds() / n / 1e6;
  state.counters["floor ms"] = floor.nanoseconds() / n / 1e6;
  state.counters["x floor"] = engine.nanoseconds() / floor.nanoseconds();
  state.counters["KB written"] = static_cast<double>(counting.written) / n / 1024;
  state.counters["KB table"] = static_cast<double>(tableBytes) / n / 1024;
}
BENCHMARK(BM_ExitBackupOneTableChanged)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
