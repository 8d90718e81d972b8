// Speed of tables with indexes: seeks and skips through an order beside their
// floors, reindex beside its floor (one scan plus std::sort of the same keys,
// fixed width), appends with three tags kept, and a filtered scan. Tables of
// 1,000,000 rows of the wdpjt layout are built once per run in a temporary
// folder, one with its days scattered over the file and one in date order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>
#include <unistd.h>

#include "floor.h"
#include "store/byte_order.h"
#include "store/cdx/cdx_file.h"
#include "store/cursor.h"
#include "store/workspace.h"

namespace zs = zentavo::store;

namespace {

constexpr int kRows = 1000000;

// The directory is made on the first call and kept in a static, so later calls return the same
// path. The process id in the name keeps two runs at the same time from sharing files. main()
// removes the directory at the end.
std::filesystem::path benchDir() {
  static std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("zentavo-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// The five character fields must stay first and in the order of kKey: their widths, 10 + 19 + 10 +
// 10 + 10 = 59, are the key length that KeyEntry and reindexFloor() rely on.
const char* kLayout = "ymd C(10), pname C(19), process1 C(10), process2 C(10), utility C(10), qtty N(11,3), uprice N(12,2), price N(14,2)";
const char* kKey = "ymd+pname+process1+process2+utility";

// Fields are set by position, so the indexes 0 to 7 must follow kLayout. Values depend on i alone,
// which makes every run build the same rows: i = 12 gives a qtty of 1.5 and a price of 2250.
void fillRow(zs::DbfTable& t, zs::Record& r, int i) {
  char ymd[16];
  std::snprintf(ymd, sizeof ymd, "%04d.%02d.%02d", 2000 + (i * 7919) % 25, 1 + (i / 28) % 12, 1 + i % 28);
  t.setText(r, 0, ymd);
  t.setText(r, 1, "현장_" + std::to_string(i % 977));
  t.setText(r, 2, "step" + std::to_string(i % 13));
  t.setText(r, 3, "sub" + std::to_string(i % 7));
  t.setText(r, 4, "res" + std::to_string(i % 101));
  t.setNumber(r, 5, (i % 1000) / 8.0);
  t.setNumber(r, 6, 1500.5);
  t.setNumber(r, 7, (i % 1000) * 187.5);
}

// Row i of the table in date order: the days follow the record numbers, as a
// diary's rows are appended day by day, and within a day the other fields run
// as in fillRow.
void fillDatedRow(zs::DbfTable& t, zs::Record& r, int i) {
  fillRow(t, r, i);
  char ymd[16];
  std::snprintf(ymd, sizeof ymd, "%04d.%02d.%02d", 2000 + i / 40000, 1 + (i / 3334) % 12, 1 + (i / 120) % 28);
  t.setText(r, 0, ymd);
}

// A 1,000,000-row table with its tag, built once: the days scattered over the
// file (fillRow), or in file order (fillDatedRow).
std::filesystem::path buildTable(const char* name, void (*fill)(zs::DbfTable&, zs::Record&, int)) {
  auto p = benchDir() / name;
  auto t = zs::DbfTable::create(p, zs::parseFieldList(kLayout));
  zs::Record r = t->blank();
  for (int i = 0; i < kRows; ++i) {
    fill(*t, r, i);
    t->append(r);
  }
  t->close();
  auto table = zs::Table::open(p, zs::OpenMode::Exclusive);
  table->createTag({"wdpjt", kKey, "", false, false});
  return p;
}

std::filesystem::path indexedTable() {
  static std::filesystem::path path = buildTable("wdpjt.dbf", fillRow);
  return path;
}

std::filesystem::path datedTable() {
  static std::filesystem::path path = buildTable("dated.dbf", fillDatedRow);
  return path;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_SeekWarm(benchmark::State& state) {
  zs::Workspace ws;
  zs::Cursor& c = ws.use(indexedTable(), "wdpjt", zs::OpenMode::ReadOnly);
  c.setOrder("wdpjt");
  std::mt19937 rng(1);
  std::vector<std::string> keys;
  // Record numbers start at 1, hence the 1 + in go(). Each probe joins only the first two parts of
  // the key expression, so the timed seeks look for a partial key.
  for (int i = 0; i < 4096; ++i) {
    c.go(1 + rng() % kRows);
    keys.push_back(c.text("ymd") + c.text("pname"));
  }
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index because the number of probes, 4096, is a power of two: i = 4096
    // uses probe 0 again.
    bool found = c.seek(keys[i++ & 4095]);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_SeekWarm);

// A walk in index order beside two figures. Its floor: the rows copied out of
// the table held in memory, in the tag's order (so the rows are reached as
// scattered as the walk reaches them), which no read from the file can beat.
// And the engine's batched read of the same rows: the tag's entries 65,536 at
// a time and each batch's rows read together (DbfTable::readRecords), as
// `zentavo-db dump --order` reads them, with no cursor step.
double batchedRead(const std::filesystem::path& path) {
  zs::Workspace ws;
  zs::Cursor& c = ws.use(path, "floor", zs::OpenMode::ReadOnly);
  zs::CdxTag tag = c.table().tag("wdpjt");
  std::vector<zs::CdxEntry> batch;
  std::vector<zs::RecNo> recnos;
  std::string rows;
  zs::DbfTable::ReadBuffers buffers;
  return zentavo::bench::bestNanoseconds(1, [&] {
    std::uint64_t sum = 0;
    zs::CdxPosition pos = tag.first();
    while (!pos.atEnd()) {
      tag.read(pos, 65536, batch);
      recnos.clear();
      for (const zs::CdxEntry& e : batch) recnos.push_back(e.recno);
      c.dbf().readRecords(recnos, rows, buffers);
      for (std::size_t i = 0; i < recnos.size(); ++i) sum += static_cast<unsigned char>(rows[i * c.dbf().recordLength()]);
      if (batch.size() < 65536 || !tag.next(pos)) break;
    }
    benchmark::DoNotOptimize(sum);
  });
}

double memoryFloor(const std::filesystem::path& path, zs::Table& t) {
  std::vector<char> rows(std::filesystem::file_size(path));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (std::fread(rows.data(), 1, rows.size(), f) != rows.size()) std::abort();
  std::fclose(f);
  std::vector<zs::RecNo> order;
  for (const zs::CdxEntry& e : zs::CdxFile::open(std::filesystem::path(path).replace_extension(".cdx"), false).tag("wdpjt").entries()) order.push_back(e.recno);
  const std::size_t header = t.dbf().headerLength(), length = t.dbf().recordLength();
  std::string row(length, ' ');
  return zentavo::bench::bestNanoseconds(1, [&] {
    std::uint64_t sum = 0;
    for (zs::RecNo r : order) {
      std::memcpy(row.data(), rows.data() + header + (r - 1) * length, length);
      sum += static_cast<unsigned char>(row[3]);
    }
    benchmark::DoNotOptimize(sum);
  });
}

// A walk of skips over the whole tag: A B A B, the walk and its floor and the
// batched read in each iteration, medians.
// Argument 0: the days scattered over the file; 1: the days in file order.
void BM_SkipWholeOrder(benchmark::State& state) {
  const std::filesystem::path path = state.range(0) ? datedTable() : indexedTable();
  zs::Workspace ws;
  zs::Cursor& c = ws.use(path, "wdpjt", zs::OpenMode::ReadOnly);
  c.setOrder("wdpjt");
  std::vector<double> engine, floor, batched;
  for (auto _ : state) {
    engine.push_back(zentavo::bench::bestNanoseconds(1, [&] {
      long n = 0;
      for (c.goTop(); !c.eof(); c.skip()) ++n;
      if (n != kRows) std::abort();
    }));
    floor.push_back(memoryFloor(path, c.table()));
    batched.push_back(batchedRead(path));
  }
  zentavo::bench::reportAgainstFloor(state, median(engine), kRows, median(floor), kRows);
  state.counters["batched read ns/item"] = median(batched) / kRows;
}
BENCHMARK(BM_SkipWholeOrder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor of a reindex: the key bytes (the five key fields lie side by side at
// the start of the record) out of one scan into fixed-width entries with their
// record numbers, and std::sort of that one array.
struct KeyEntry {
  // The record number follows the key in big-endian form, so one memcmp orders equal keys by
  // record number: 255 ends in 00 FF and sorts before 256, which ends in 01 00.
  char bytes[59 + 4];
  bool operator<(const KeyEntry& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) < 0; }
};

double reindexFloor(zs::Table& t) {
  std::vector<KeyEntry> keys(kRows);
  return zentavo::bench::bestNanoseconds(2, [&] {
    zs::DbfTable::Scanner scan(t.dbf());
    zs::RecordView row;
    while (scan.next(row)) {
      // Slots are addressed by record number, so the second run overwrites the sorted array in
      // record order and sorts the same input again. This needs record numbers within 1..kRows.
      KeyEntry& e = keys[row.recno - 1];
      // The + 1 steps over the deletion flag that starts each DBF record.
      std::memcpy(e.bytes, row.bytes.data() + 1, 59);
      zs::putBe32(e.bytes + 59, row.recno);
    }
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
  });
}

void BM_Reindex(benchmark::State& state) {
  auto t = zs::Table::open(indexedTable(), zs::OpenMode::Exclusive);
  // The floor is measured before the watch first starts, so its scan and sort stay out of the
  // reindex time.
  const double floorNs = reindexFloor(*t);
  zentavo::bench::Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    t->reindex();
    watch.stop();
  }
  zentavo::bench::reportAgainstFloor(state, watch.nanoseconds(), static_cast<double>(kRows) * state.iterations(), floorNs,
                                     kRows);
}
BENCHMARK(BM_Reindex)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_AppendWithThreeTags(benchmark::State& state) {
  auto p = benchDir() / "append3.dbf";
  zs::DbfTable::create(p, zs::parseFieldList(kLayout))->close();
  {
    auto t = zs::Table::open(p, zs::OpenMode::Exclusive);
    t->createTag({"wdpjt", kKey, "", false, false});
    t->createTag({"pname", "pname", "", false, false});
    t->createTag({"price", "price", "", false, false});
  }
  auto t = zs::Table::open(p, zs::OpenMode::Shared);
  zs::Record r = t->dbf().blank();
  int i = 0;
  for (auto _ : state) {
    // Filling the row is inside the timed loop, so the figure includes formatting the fields as
    // well as the append.
    fillRow(t->dbf(), r, i++);
    t->dbf().append(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendWithThreeTags)->Iterations(100000);

void BM_FilteredScan(benchmark::State& state) {
  zs::Workspace ws;
  zs::Cursor& c = ws.use(indexedTable(), "wdpjt", zs::OpenMode::ReadOnly);
  c.setFilter("pname = 'project_12' AND price > 1000");
  for (auto _ : state) {
    auto view = c.viewRecords();
    benchmark::DoNotOptimize(view.data());
  }
  // The rate counts the rows of the table, not the rows the filter admits.
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FilteredScan)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code ec;
  // The cleanup has to follow the benchmarks, since they share the files in this directory. With
  // the error code overload, a failed removal does not throw and the exit status stays 0.
  std::filesystem::remove_all(benchDir(), ec);
  return 0;
}
