// Pack near its floor: a table of 1,000,000 rows with a memo on most rows and
// three tags, a tenth of them marked deleted, packed (rows, memos and index
// built anew) against the floor of a plain copy of the same files through one
// buffer. Goal: the pack within 2 times the copy. The same copy with its files
// synced is timed beside it, for reference.
// ZENTAVO_PACK_ROWS sets another row count. ZENTAVO_PACK_MASTER names a folder
// that keeps the master table between runs (building it takes a while): it is
// built there when missing or of another row count, and reused otherwise; the
// benchmark only ever reads it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "store/table.h"

namespace {

namespace fs = std::filesystem;
using zentavo::store::DbfTable;
using zentavo::store::OpenMode;
using zentavo::store::Table;

std::uint32_t rows() {
  const char* v = std::getenv("ZENTAVO_PACK_ROWS");
  long n = v ? std::atol(v) : 0;
  return n > 0 ? static_cast<std::uint32_t>(n) : 1000000u;
}

const fs::path& folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("zentavo-pack-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

fs::path withExt(const fs::path& p, const char* ext) {
  fs::path q = p;
  q.replace_extension(ext);
  return q;
}

const char* keptFolder() {
  const char* v = std::getenv("ZENTAVO_PACK_MASTER");
  return v && *v ? v : nullptr;
}

// A kept master of this row count, untouched since it was made: its files carry
// the sizes recorded beside them when it was built.
bool reusable(const fs::path& p) {
  std::ifstream in(withExt(p, ".made"));
  std::uint64_t n = 0, dbf = 0, fpt = 0, cdx = 0;
  if (!(in >> n >> dbf >> fpt >> cdx) || n != rows()) return false;
  std::error_code ec;
  return fs::file_size(withExt(p, ".dbf"), ec) == dbf && fs::file_size(withExt(p, ".fpt"), ec) == fpt &&
         fs::file_size(withExt(p, ".cdx"), ec) == cdx;
}

// The master table, made once per run (or kept, see ZENTAVO_PACK_MASTER).
const fs::path& master() {
  static const fs::path path = [] {
    const char* kept = keptFolder();
    if (kept) fs::create_directories(kept);
    fs::path p = (kept ? fs::path(kept) : folder()) / "master.dbf";
    if (kept && reusable(p)) return p;
    std::error_code ec;
    fs::remove(withExt(p, ".made"), ec);
    DbfTable::create(p, zentavo::store::parseFieldList("pname C(19), utility C(10), ymd C(10), qtty N(11,3), note M"))
        ->close();
    auto t = Table::open(p, OpenMode::Exclusive);
    t->createTag({"pname", "pname", "", false, false});
    t->createTag({"utility", "utility", "", false, false});
    t->createTag({"ymd", "ymd+pname", "", false, false});
    DbfTable& d = t->dbf();
    std::mt19937 rng(7);
    for (std::uint32_t i = 0; i < rows(); ++i) {
      zentavo::store::Record r = d.blank();
      d.setText(r, 0, "project_" + std::to_string(rng() % 5000));
      d.setText(r, 1, "u" + std::to_string(rng() % 300));
      d.setText(r, 2, "2024." + std::to_string(10 + rng() % 3) + "." + std::to_string(10 + rng() % 18));
      d.setNumber(r, 3, (rng() % 100000) / 1000.0);
      if (i % 4 != 0) d.setText(r, 4, std::string(40 + rng() % 200, 'x') + " 작업 기록 " + std::to_string(i));
      if (i % 10 == 3) DbfTable::setDeleted(r, true);
      d.append(r);
    }
    d.flush();
    t.reset();
    if (kept)
      std::ofstream(withExt(p, ".made")) << rows() << ' ' << fs::file_size(withExt(p, ".dbf")) << ' '
                                         << fs::file_size(withExt(p, ".fpt")) << ' ' << fs::file_size(withExt(p, ".cdx"))
                                         << '\n';
    return p;
  }();
  return path;
}

// Writes what the system holds of the file to the disk.
void syncFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::close(fd);
}

// The table to pack, copied from the master and on the disk before the clock
// runs: a table packed is one that was written long before, and writing back
// the fresh copy would otherwise fall into the pack's time.
void copyTable(const fs::path& to) {
  for (const char* ext : {".dbf", ".fpt", ".cdx"}) {
    fs::copy_file(withExt(master(), ext), withExt(to, ext), fs::copy_options::overwrite_existing);
    syncFile(withExt(to, ext));
  }
}

// The table's record and memo files read and written once into new files
// through a large buffer, as a copy program would; `sync` then syncs each file
// to the disk before the next is begun.
void copyFiles(benchmark::State& state, const char* name, bool sync) {
  const fs::path to = folder() / name;
  std::vector<char> buffer(4 << 20);
  for (auto _ : state) {
    // Into new files, as the pack writes its own: truncating the last round's
    // copy would put the freeing of its pages on the clock.
    state.PauseTiming();
    for (const char* ext : {".dbf", ".fpt"}) fs::remove(withExt(to, ext));
    state.ResumeTiming();
    for (const char* ext : {".dbf", ".fpt"}) {
      {
        std::ifstream in(withExt(master(), ext), std::ios::binary);
        std::ofstream out(withExt(to, ext), std::ios::binary | std::ios::trunc);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
          out.write(buffer.data(), in.gcount());
        out.flush();
      }
      if (sync) syncFile(withExt(to, ext));
    }
  }
}

// The floor.
void BM_FloorPlainCopy(benchmark::State& state) { copyFiles(state, "copy.dbf", false); }

// For reference beside the floor: the same copy made durable, as the pack must
// sync its new files before it may replace the old ones.
void BM_FloorCopyAndSync(benchmark::State& state) { copyFiles(state, "synced.dbf", true); }

void BM_PackWithMemosAndThreeTags(benchmark::State& state) {
  const fs::path work = folder() / "work.dbf";
  for (auto _ : state) {
    state.PauseTiming();
    copyTable(work);
    state.ResumeTiming();
    auto t = Table::open(work, OpenMode::Exclusive);
    t->dbf().pack();
    t->dbf().flush();
  }
}

BENCHMARK(BM_FloorPlainCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->UseRealTime();
BENCHMARK(BM_FloorCopyAndSync)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->UseRealTime();
BENCHMARK(BM_PackWithMemosAndThreeTags)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  master();  // built before the clock runs
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Removed here, not by a static's destructor: the folder's path is itself a
  // function's static, gone by then.
  std::error_code ec;
  fs::remove_all(folder(), ec);
  return 0;
}
