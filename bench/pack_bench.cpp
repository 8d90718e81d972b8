// Pack near its floor: a table of 1,000,000 rows with a memo on most rows and
// three tags, a tenth of them marked deleted, packed (rows, memos and index
// built anew) against the floor of a plain copy of the same files through one
// buffer. Goal: the pack within 2 times the copy.
// ZENTAVO_PACK_ROWS sets another row count.
#include <benchmark/benchmark.h>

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

// The master table, made once per run.
const fs::path& master() {
  static const fs::path path = [] {
    fs::path p = folder() / "master.dbf";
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
    return p;
  }();
  return path;
}

void copyTable(const fs::path& to) {
  for (const char* ext : {".dbf", ".fpt", ".cdx"})
    fs::copy_file(withExt(master(), ext), withExt(to, ext), fs::copy_options::overwrite_existing);
}

// The floor: the table's record and memo files read and written once through a
// large buffer, as a copy program would.
void BM_FloorPlainCopy(benchmark::State& state) {
  const fs::path to = folder() / "copy.dbf";
  std::vector<char> buffer(4 << 20);
  for (auto _ : state) {
    for (const char* ext : {".dbf", ".fpt"}) {
      std::ifstream in(withExt(master(), ext), std::ios::binary);
      std::ofstream out(withExt(to, ext), std::ios::binary | std::ios::trunc);
      while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
        out.write(buffer.data(), in.gcount());
      out.flush();
    }
  }
}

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

BENCHMARK(BM_FloorPlainCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_PackWithMemosAndThreeTags)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

struct Cleanup {
  ~Cleanup() {
    std::error_code ec;
    fs::remove_all(folder(), ec);
  }
} cleanup;

}  // namespace

int main(int argc, char** argv) {
  master();  // built before the clock runs
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
