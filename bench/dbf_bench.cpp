// Speed of the table engine on the `wdpjt` layout with a memo (Korean names and
// steps in code page 949, a memo on every fourth row), 1,000,000 rows: appends
// (exclusive and shared), a full scan reading every field, random go-to-and-read,
// and pack of a table with memos and two tags, 10% of its rows marked.
//
// Each figure stands beside its floor and prints the ratio ("x floor"):
// - exclusive appends and pack: writing the same bytes raw, in large blocks;
// - shared appends: the system calls one safe shared append cannot do without
//   (lock, read the count, write the record, write the count, unlock), raw;
// - scans: reading the same bytes raw, and for the scan that decodes every field,
//   reading them raw and decoding the text fields with the code page table into
//   one buffer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "floor.h"
#include "store/byte_order.h"
#include "store/table.h"

namespace {

namespace fs = std::filesystem;
using namespace zentavo::store;
using zentavo::bench::bestNanoseconds;
using zentavo::bench::reportAgainstFloor;
using zentavo::bench::Stopwatch;

constexpr RecNo kRows = 1'000'000;
constexpr std::size_t kBlock = 256 * 1024;
const char* const kLayout =
    "ymd C(10), pname C(19), process1 C(10), process2 C(10), utility C(10), qtty N(11,3), uprice N(12,2), price N(14,2), "
    "note M";
constexpr int kTextFields = 5;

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
void fillRow(DbfTable& t, Record& r, RecNo i, bool withMemo) {
  static const char* const kProjects[] = {"아파트 신축", "도로 포장", "교량 보수", "물류창고", "사옥 리모델링"};
  static const char* const kSteps[] = {"기초", "골조", "미장", "도장", "전기", "설비", "마감"};
  char ymd[16];
  std::snprintf(ymd, sizeof ymd, "%04u.%02u.%02u", 2000 + (i / 372) % 30, 1 + (i / 31) % 12, 1 + i % 28);
  t.setText(r, 0, ymd);
  t.setText(r, 1, std::string(kProjects[i % 5]) + " " + std::to_string(i % 5000));
  t.setText(r, 2, std::string(kSteps[i % 7]) + std::to_string(i % 97));
  t.setText(r, 3, "부분" + std::to_string(i % 13));
  t.setText(r, 4, "단위" + std::to_string(i % 7));
  t.setNumber(r, 5, (i % 1000) * 0.125);
  t.setNumber(r, 6, (i % 3000) * 10.5);
  t.setNumber(r, 7, (i % 1000) * 0.125 * (i % 3000) * 10.5);
  if (withMemo) t.setText(r, 8, i % 4 == 0 ? "작업 일지: " + std::string(kSteps[i % 7]) + " 완료, 자재 확인 " + std::to_string(i) : "");
}

// Distinct prepared rows that the append benchmarks cycle through (memos apart:
// each append of a row with a memo would write the memo again).
std::vector<Record> preparedRows(DbfTable& t, std::size_t n) {
  std::vector<Record> rows;
  for (std::size_t i = 0; i < n; ++i) {
    Record r = t.blank();
    fillRow(t, r, static_cast<RecNo>(i * 7919), false);
    rows.push_back(r);
  }
  return rows;
}

fs::path memoOf(fs::path p) { return p.replace_extension(".fpt"); }

// The 1,000,000-row table the read benchmarks share, built once.
const fs::path& fullTable() {
  static const fs::path path = [] {
    fs::path p = benchDir() / "wdpjt_full.dbf";
    auto t = DbfTable::create(p, parseFieldList(kLayout));
    Record r = t->blank();
    for (RecNo i = 0; i < kRows; ++i) {
      fillRow(*t, r, i, true);
      t->append(r);
    }
    t->close();
    return p;
  }();
  return path;
}

long residentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// --- floors --------------------------------------------------------------------

double writeFloor(std::uint64_t total) {
  std::string block(kBlock, 'x');
  const fs::path p = benchDir() / "raw_write.bin";
  const double ns = bestNanoseconds(3, [&] {
    int fd = ::open(p.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    for (std::uint64_t done = 0; done < total; done += kBlock) {
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, total - done));
      if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) std::abort();
    }
    ::close(fd);
  });
  fs::remove(p);
  return ns;
}

// Reads a file whole in large blocks, handing each block to fn.
template <class F>
void readWhole(const fs::path& p, F&& fn) {
  std::string block(kBlock, '\0');
  int fd = ::open(p.c_str(), O_RDONLY);
  ssize_t n;
  while ((n = ::read(fd, block.data(), kBlock)) > 0) fn(std::string_view(block.data(), static_cast<std::size_t>(n)));
  ::close(fd);
}

double readFloor() {
  return bestNanoseconds(3, [&] {
    std::uint64_t sum = 0;
    for (const fs::path& p : {fullTable(), memoOf(fullTable())})
      readWhole(p, [&](std::string_view b) { sum += static_cast<unsigned char>(b[0]); });
    benchmark::DoNotOptimize(sum);
  });
}

// Raw reads of the table with the text fields decoded into one buffer and the
// number fields parsed.
double decodeFloor(const DbfTable& t) {
  const Codec& codec = t.codec();
  const std::size_t header = fs::file_size(fullTable()) - static_cast<std::size_t>(kRows) * t.recordLength() - 1;
  std::vector<std::pair<std::size_t, std::size_t>> fields;
  for (int f = 0; f < kTextFields; ++f) fields.emplace_back(t.field(f).offset, static_cast<std::size_t>(t.field(f).length));
  std::vector<std::pair<std::size_t, std::size_t>> numbers;
  for (int f = kTextFields; f < 8; ++f) numbers.emplace_back(t.field(f).offset, static_cast<std::size_t>(t.field(f).length));
  std::string out(static_cast<std::size_t>(t.recordLength()) * 3 * 4096, '\0');
  return bestNanoseconds(3, [&] {
    std::string pending;
    std::size_t skip = header;
    std::size_t chars = 0;
    double sum = 0;
    readWhole(fullTable(), [&](std::string_view b) {
      if (skip >= b.size()) {
        skip -= b.size();
        return;
      }
      pending.append(b.substr(skip));
      skip = 0;
      char* o = out.data();
      std::size_t at = 0;
      for (; at + t.recordLength() <= pending.size(); at += t.recordLength()) {
        for (const auto& [offset, length] : fields) {
          std::string_view v = std::string_view(pending).substr(at + offset, length);
          while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
          o = codec.decodeInto(v, o);
        }
        for (const auto& [offset, length] : numbers) {
          const char* q = pending.data() + at + offset;
          const char* end = q + length;
          while (q < end && *q == ' ') ++q;
          double v = 0;
          std::from_chars(q, end, v);
          sum += v;
        }
      }
      chars += static_cast<std::size_t>(o - out.data());
      pending.erase(0, at);
    });
    benchmark::DoNotOptimize(chars);
    benchmark::DoNotOptimize(sum);
  });
}

// The calls of one shared append, raw, per row.
double sharedAppendFloor(RecNo rows, std::size_t recordLength) {
  const fs::path p = benchDir() / "raw_shared.bin";
  std::string record(recordLength, 'r');
  const double ns = bestNanoseconds(3, [&] {
    int fd = ::open(p.c_str(), O_CREAT | O_TRUNC | O_RDWR, 0644);
    std::uint32_t count = 0;
    ::pwrite(fd, &count, 4, 4);
    for (RecNo i = 0; i < rows; ++i) {
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fl.l_start = 0x7FFFFFFE;
      fl.l_len = 1;
      ::fcntl(fd, F_OFD_SETLK, &fl);
      if (::pread(fd, &count, 4, 4) != 4) std::abort();
      ::pwrite(fd, record.data(), record.size(), static_cast<off_t>(512 + count * recordLength));
      ++count;
      ::pwrite(fd, &count, 4, 4);
      fl.l_type = F_UNLCK;
      ::fcntl(fd, F_OFD_SETLK, &fl);
    }
    ::close(fd);
  });
  fs::remove(p);
  return ns;
}

// --- appends -------------------------------------------------------------------

void appendPrepared(benchmark::State& state, OpenMode mode, RecNo rows) {
  const fs::path p = benchDir() / "wdpjt_append.dbf";
  std::vector<Record> prepared;
  Stopwatch watch;
  for (auto _ : state) {
    state.PauseTiming();
    DbfTable::create(p, parseFieldList(kLayout))->close();
    auto t = DbfTable::open(p, mode);
    if (prepared.empty()) prepared = preparedRows(*t, 1024);
    state.ResumeTiming();
    watch.start();
    for (RecNo i = 0; i < rows; ++i) t->append(prepared[i % prepared.size()]);
    t->close();
    watch.stop();
  }
  const double floorNs = mode == OpenMode::Shared ? sharedAppendFloor(rows, prepared.front().bytes.size())
                                                  : writeFloor(fs::file_size(p));
  reportAgainstFloor(state, watch.nanoseconds(), static_cast<double>(rows * state.iterations()), floorNs,
                     static_cast<double>(rows));
}

void BM_AppendExclusive(benchmark::State& state) { appendPrepared(state, OpenMode::Exclusive, kRows); }
void BM_AppendShared(benchmark::State& state) { appendPrepared(state, OpenMode::Shared, kRows / 10); }

// Appends with every field set through the typed setters (encoding, number
// formatting and the memos included), as a program filling rows does.
void BM_AppendExclusiveWithSetters(benchmark::State& state) {
  const fs::path p = benchDir() / "wdpjt_setters.dbf";
  Stopwatch watch;
  for (auto _ : state) {
    state.PauseTiming();
    auto t = DbfTable::create(p, parseFieldList(kLayout));
    state.ResumeTiming();
    watch.start();
    Record r = t->blank();
    for (RecNo i = 0; i < kRows; ++i) {
      fillRow(*t, r, i, true);
      t->append(r);
    }
    t->close();
    watch.stop();
  }
  reportAgainstFloor(state, watch.nanoseconds(), static_cast<double>(kRows * state.iterations()),
                     writeFloor(fs::file_size(p) + fs::file_size(memoOf(p))), static_cast<double>(kRows));
}

// --- reads ---------------------------------------------------------------------

// Every field read as a program shows it: the text decoded, the numbers parsed.
void BM_ScanEveryField(benchmark::State& state) {
  auto t = DbfTable::open(fullTable(), OpenMode::ReadOnly);
  const double floorNs = decodeFloor(*t);
  long before = residentKb(), growth = 0;
  Stopwatch watch;
  std::string text;
  for (auto _ : state) {
    watch.start();
    DbfTable::Scanner scan(*t);
    RecordView row;
    std::size_t chars = 0;
    double sum = 0;
    while (scan.next(row)) {
      text.clear();
      for (int f = 0; f < kTextFields; ++f) t->appendValueText(row, f, text);
      chars += text.size();
      for (int f = 5; f < 8; ++f) sum += t->number(row, f);
    }
    watch.stop();
    benchmark::DoNotOptimize(chars);
    benchmark::DoNotOptimize(sum);
    growth = std::max(growth, residentKb() - before);
  }
  state.counters["rss_growth_kb"] = static_cast<double>(growth);
  reportAgainstFloor(state, watch.nanoseconds(), static_cast<double>(kRows * state.iterations()), floorNs,
                     static_cast<double>(kRows));
}

// The scan handing out record views only: the cost of the buffered reads.
void BM_ScanRecords(benchmark::State& state) {
  auto t = DbfTable::open(fullTable(), OpenMode::ReadOnly);
  const double floorNs = readFloor();
  Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    DbfTable::Scanner scan(*t);
    RecordView row;
    std::size_t sum = 0;
    while (scan.next(row)) sum += static_cast<unsigned char>(row.bytes[0]);
    watch.stop();
    benchmark::DoNotOptimize(sum);
  }
  reportAgainstFloor(state, watch.nanoseconds(), static_cast<double>(kRows * state.iterations()), floorNs,
                     static_cast<double>(kRows));
}

// Every memo read (one row in four has one).
void BM_ScanMemos(benchmark::State& state) {
  auto t = DbfTable::open(fullTable(), OpenMode::ReadOnly);
  const double floorNs = readFloor();
  Stopwatch watch;
  std::string text;
  for (auto _ : state) {
    watch.start();
    DbfTable::Scanner scan(*t);
    RecordView row;
    std::size_t chars = 0;
    while (scan.next(row)) {
      text.clear();
      t->appendValueText(row, 8, text);
      chars += text.size();
    }
    watch.stop();
    benchmark::DoNotOptimize(chars);
  }
  reportAgainstFloor(state, watch.nanoseconds(), static_cast<double>(kRows * state.iterations()), floorNs,
                     static_cast<double>(kRows));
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

void BM_PackTenPercentMarkedWithMemosAndTags(benchmark::State& state) {
  const fs::path marked = benchDir() / "wdpjt_marked.dbf";
  {
    fs::copy_file(fullTable(), marked, fs::copy_options::overwrite_existing);
    fs::copy_file(memoOf(fullTable()), memoOf(marked), fs::copy_options::overwrite_existing);
    auto t = Table::open(marked, OpenMode::Exclusive);
    t->createTag({"YMD", "ymd", "", false, false});
    t->createTag({"PNAME", "pname", "", false, false});
    for (RecNo i = 1; i <= kRows; i += 10) t->dbf().setDeleted(i, true);
  }
  fs::path index = marked;
  index.replace_extension(".cdx");
  const std::uint64_t bytes = fs::file_size(marked) + fs::file_size(memoOf(marked)) + fs::file_size(index);
  const fs::path p = benchDir() / "wdpjt_pack.dbf";
  fs::path pIndex = p;
  pIndex.replace_extension(".cdx");
  Stopwatch watch;
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(marked, p, fs::copy_options::overwrite_existing);
    fs::copy_file(memoOf(marked), memoOf(p), fs::copy_options::overwrite_existing);
    fs::copy_file(index, pIndex, fs::copy_options::overwrite_existing);
    auto t = Table::open(p, OpenMode::Exclusive);
    state.ResumeTiming();
    watch.start();
    t->dbf().pack();
    watch.stop();
  }
  // The floor: reading the files and writing as many bytes again.
  const double floorNs = readFloor() + writeFloor(bytes);
  reportAgainstFloor(state, watch.nanoseconds(), static_cast<double>(kRows * state.iterations()), floorNs,
                     static_cast<double>(kRows));
}

}  // namespace

BENCHMARK(BM_AppendExclusive)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_AppendExclusiveWithSetters)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_AppendShared)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ScanEveryField)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ScanRecords)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ScanMemos)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_RandomGoToAndRead)->Unit(benchmark::kMicrosecond)->Iterations(200000)->Repetitions(3);
BENCHMARK(BM_PackTenPercentMarkedWithMemosAndTags)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

BENCHMARK_MAIN();
