// Speed of the table engine on the `wdpjt` layout (97-byte records), 1,000,000
// rows: appends (exclusive and shared), a full scan reading every field, random
// go-to-and-read, and pack with 10% of the rows marked. The floor beside them is
// plain sequential writing and reading of a file of the same size in large
// blocks; appends and scans are meant to stay within twice that floor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "store/dbf_table.h"

namespace {

namespace fs = std::filesystem;
using namespace zentavo::store;

constexpr RecNo kRows = 1'000'000;
constexpr std::size_t kBlock = 256 * 1024;
const char* const kLayout =
    "ymd C(10), pname C(19), process1 C(10), process2 C(10), utility C(10), qtty N(11,3), uprice N(12,2), price N(14,2)";

const fs::path& benchDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("zentavo-dbf-bench-" + std::to_string(getpid()));
    fs::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / ("zentavo-dbf-bench-" + std::to_string(getpid())), ec);
    });
    return d;
  }();
  return dir;
}

// Sets the fields of row i, with values that vary the way a work log's do.
void fillRow(DbfTable& t, Record& r, RecNo i) {
  char ymd[16];
  std::snprintf(ymd, sizeof ymd, "%04u.%02u.%02u", 2000 + (i / 372) % 30, 1 + (i / 31) % 12, 1 + i % 28);
  t.setText(r, 0, ymd);
  t.setText(r, 1, "project " + std::to_string(i % 5000));
  t.setText(r, 2, "step " + std::to_string(i % 97));
  t.setText(r, 3, "part " + std::to_string(i % 13));
  t.setText(r, 4, "unit " + std::to_string(i % 7));
  t.setNumber(r, 5, (i % 1000) * 0.125);
  t.setNumber(r, 6, (i % 3000) * 10.5);
  t.setNumber(r, 7, (i % 1000) * 0.125 * (i % 3000) * 10.5);
}

// Distinct prepared rows that the append benchmarks cycle through.
std::vector<Record> preparedRows(DbfTable& t, std::size_t n) {
  std::vector<Record> rows;
  for (std::size_t i = 0; i < n; ++i) {
    Record r = t.blank();
    fillRow(t, r, static_cast<RecNo>(i * 7919));
    rows.push_back(r);
  }
  return rows;
}

// The 1,000,000-row table the read benchmarks share, built once.
const fs::path& fullTable() {
  static const fs::path path = [] {
    fs::path p = benchDir() / "wdpjt_full.dbf";
    auto t = DbfTable::create(p, parseFieldList(kLayout));
    Record r = t->blank();
    for (RecNo i = 0; i < kRows; ++i) {
      fillRow(*t, r, i);
      t->append(r);
    }
    t->close();
    return p;
  }();
  return path;
}

void setBytes(benchmark::State& state, std::uint64_t bytes, std::uint64_t items) {
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
  state.SetItemsProcessed(static_cast<std::int64_t>(items * state.iterations()));
}

std::uint64_t tableBytes() { return fs::file_size(fullTable()); }

long residentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// --- the floor ---------------------------------------------------------------

void BM_FloorSequentialWrite(benchmark::State& state) {
  const std::uint64_t total = tableBytes();
  std::string block(kBlock, 'x');
  const fs::path p = benchDir() / "raw_write.bin";
  for (auto _ : state) {
    int fd = ::open(p.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    for (std::uint64_t done = 0; done < total; done += kBlock) {
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, total - done));
      if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) state.SkipWithError("write failed");
    }
    ::close(fd);
  }
  fs::remove(p);
  setBytes(state, total, kRows);
}

void BM_FloorSequentialRead(benchmark::State& state) {
  const std::uint64_t total = tableBytes();
  std::string block(kBlock, '\0');
  for (auto _ : state) {
    int fd = ::open(fullTable().c_str(), O_RDONLY);
    std::uint64_t sum = 0;
    ssize_t n;
    while ((n = ::read(fd, block.data(), kBlock)) > 0) sum += static_cast<unsigned char>(block[0]);
    ::close(fd);
    benchmark::DoNotOptimize(sum);
  }
  setBytes(state, total, kRows);
}

// --- appends -----------------------------------------------------------------

void appendPrepared(benchmark::State& state, OpenMode mode, RecNo rows) {
  const fs::path p = benchDir() / "wdpjt_append.dbf";
  std::vector<Record> prepared;
  for (auto _ : state) {
    state.PauseTiming();
    DbfTable::create(p, parseFieldList(kLayout))->close();
    auto t = DbfTable::open(p, mode);
    if (prepared.empty()) prepared = preparedRows(*t, 1024);
    state.ResumeTiming();
    for (RecNo i = 0; i < rows; ++i) t->append(prepared[i % prepared.size()]);
    t->close();
  }
  setBytes(state, fs::file_size(p), rows);
}

void BM_AppendExclusive(benchmark::State& state) { appendPrepared(state, OpenMode::Exclusive, kRows); }
void BM_AppendShared(benchmark::State& state) { appendPrepared(state, OpenMode::Shared, kRows); }

// Appends with every field set through the typed setters (encoding and number
// formatting included), as a program filling rows does.
void BM_AppendExclusiveWithSetters(benchmark::State& state) {
  const fs::path p = benchDir() / "wdpjt_setters.dbf";
  for (auto _ : state) {
    state.PauseTiming();
    auto t = DbfTable::create(p, parseFieldList(kLayout));
    state.ResumeTiming();
    Record r = t->blank();
    for (RecNo i = 0; i < kRows; ++i) {
      fillRow(*t, r, i);
      t->append(r);
    }
    t->close();
  }
  setBytes(state, fs::file_size(p), kRows);
}

// --- reads -------------------------------------------------------------------

void BM_ScanEveryField(benchmark::State& state) {
  auto t = DbfTable::open(fullTable(), OpenMode::ReadOnly);
  long before = residentKb(), growth = 0;
  for (auto _ : state) {
    DbfTable::Scanner scan(*t);
    RecordView row;
    std::size_t chars = 0;
    double sum = 0;
    while (scan.next(row)) {
      for (int f = 0; f < 5; ++f) chars += t->text(row, f).size();
      for (int f = 5; f < 8; ++f) sum += t->number(row, f);
    }
    benchmark::DoNotOptimize(chars);
    benchmark::DoNotOptimize(sum);
    growth = std::max(growth, residentKb() - before);
  }
  state.counters["rss_growth_kb"] = static_cast<double>(growth);
  setBytes(state, tableBytes(), kRows);
}

// The scan with the raw field bytes only (no decoding): the engine's own cost.
void BM_ScanRawFields(benchmark::State& state) {
  auto t = DbfTable::open(fullTable(), OpenMode::ReadOnly);
  for (auto _ : state) {
    DbfTable::Scanner scan(*t);
    RecordView row;
    std::size_t sum = 0;
    while (scan.next(row))
      for (int f = 0; f < 8; ++f) sum += static_cast<unsigned char>(t->raw(row, f)[0]);
    benchmark::DoNotOptimize(sum);
  }
  setBytes(state, tableBytes(), kRows);
}

// The scan handing out record views only: the cost of the buffered reads.
void BM_ScanRecords(benchmark::State& state) {
  auto t = DbfTable::open(fullTable(), OpenMode::ReadOnly);
  for (auto _ : state) {
    DbfTable::Scanner scan(*t);
    RecordView row;
    std::size_t sum = 0;
    while (scan.next(row)) sum += static_cast<unsigned char>(row.bytes[0]);
    benchmark::DoNotOptimize(sum);
  }
  setBytes(state, tableBytes(), kRows);
}

void BM_RandomGoToAndRead(benchmark::State& state) {
  auto t = DbfTable::open(fullTable(), OpenMode::Shared);
  std::mt19937 rng(42);
  std::uniform_int_distribution<RecNo> pick(1, kRows);
  Record r;
  double sum = 0;
  for (auto _ : state) {
    t->readInto(pick(rng), r);
    sum += t->number(r, 7);
    benchmark::DoNotOptimize(t->text(r, 1));
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}

// --- pack ----------------------------------------------------------------------

void BM_PackTenPercentMarked(benchmark::State& state) {
  const fs::path marked = benchDir() / "wdpjt_marked.dbf";
  {
    fs::copy_file(fullTable(), marked, fs::copy_options::overwrite_existing);
    auto t = DbfTable::open(marked, OpenMode::Exclusive);
    for (RecNo i = 1; i <= kRows; i += 10) t->setDeleted(i, true);
    t->close();
  }
  const fs::path p = benchDir() / "wdpjt_pack.dbf";
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(marked, p, fs::copy_options::overwrite_existing);
    auto t = DbfTable::open(p, OpenMode::Exclusive);
    state.ResumeTiming();
    t->pack();
    t->close();
  }
  setBytes(state, fs::file_size(marked), kRows);
}

}  // namespace

BENCHMARK(BM_FloorSequentialWrite)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_FloorSequentialRead)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_AppendExclusive)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_AppendExclusiveWithSetters)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_AppendShared)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ScanEveryField)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ScanRawFields)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ScanRecords)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_RandomGoToAndRead)->Unit(benchmark::kMicrosecond)->Iterations(200000)->Repetitions(3);
BENCHMARK(BM_PackTenPercentMarked)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

BENCHMARK_MAIN();
