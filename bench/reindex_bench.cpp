// Reindex against its floor on 1,000,000 rows (Korean names in code page 949,
// numbers, dates, a memo on every fourth row): the reindex of one character tag
// and one numeric tag, beside the floor of reading both key columns straight from
// the file into fixed-width keys (in ranges on every core) and sorting the two
// arrays at once on the cores the reindex shares out between its tags (each
// array split among its threads, the sorted runs merged in parallel rounds),
// taken in turn with the reindex (A B A B) and given as medians; and three tags
// against one, to show that several tags are built from one scan of the table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "floor.h"
#include "store/byte_order.h"
#include "store/table.h"

namespace {

namespace fs = std::filesystem;
using namespace zentavo::store;
using zentavo::bench::bestNanoseconds;

constexpr int kRows = 1000000;
const char* const kLayout = "name C(20), qty N(10,0), day D, note M";

fs::path benchDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("zentavo-reindex-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / ("zentavo-reindex-bench-" + std::to_string(::getpid())), ec);
    });
    return d;
  }();
  return dir;
}

// The table, without tags, built once; each benchmark indexes a copy of it.
const fs::path& plainTable() {
  static const fs::path path = [] {
    static const char* const kFamily[] = {"김", "이", "박", "최", "정", "강", "조", "윤", "장", "임"};
    static const char* const kGiven[] = {"민준", "서연", "도윤", "하은", "시우", "지우", "주원", "서윤", "건우", "채원"};
    fs::path p = benchDir() / "plain.dbf";
    auto t = DbfTable::create(p, parseFieldList(kLayout));
    Record r = t->blank();
    for (int i = 0; i < kRows; ++i) {
      const unsigned h = static_cast<unsigned>(i) * 2654435761u;
      t->setText(r, 0, std::string(kFamily[h % 10]) + kGiven[(h >> 8) % 10] + " " + std::to_string(h % 100000));
      t->setNumber(r, 1, static_cast<double>((h >> 4) % 1000000));
      char day[16];
      std::snprintf(day, sizeof day, "%04u.%02u.%02u", 2000 + h % 25, 1 + (h >> 3) % 12, 1 + (h >> 7) % 28);
      t->setDate(r, 2, day);
      t->setText(r, 3, i % 4 == 0 ? "작업 메모 " + std::to_string(i) : std::string());
      t->append(r);
    }
    t->close();
    return p;
  }();
  return path;
}

fs::path indexedCopy(const std::string& name, const std::vector<TagDef>& tags) {
  const fs::path dbf = benchDir() / (name + ".dbf");
  fs::path memo = dbf;
  memo.replace_extension(".fpt");
  fs::path plainMemo = plainTable();
  plainMemo.replace_extension(".fpt");
  fs::copy_file(plainTable(), dbf, fs::copy_options::overwrite_existing);
  fs::copy_file(plainMemo, memo, fs::copy_options::overwrite_existing);
  auto t = Table::open(dbf, OpenMode::Exclusive);
  for (const TagDef& tag : tags) t->createTag(tag);
  return dbf;
}

const TagDef kName{"NAME", "name", "", false, false};
const TagDef kQty{"QTY", "qty", "", false, false};
const TagDef kDay{"DAY", "day", "", false, false};

// Runs fn(0) .. fn(count - 1) on threads of their own, fn(0) on this one.
template <class F>
void inParallel(std::size_t count, F&& fn) {
  std::vector<std::thread> pool;
  for (std::size_t i = 1; i < count; ++i) pool.emplace_back(fn, i);
  if (count > 0) fn(0);
  for (std::thread& t : pool) t.join();
}

// Reads the table file in large blocks, a range of records on each of
// `threads` threads, and hands each record to fn (from several threads at once).
template <class F>
void eachRawRecord(const fs::path& path, unsigned threads, F&& fn) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  unsigned char head[32];
  if (::pread(fd, head, 32, 0) != 32) std::abort();
  const std::uint32_t count = le32(head + 4);
  const std::size_t headerLength = le16(head + 8), recordLength = le16(head + 10);
  inParallel(threads, [&](std::size_t t) {
    const std::uint32_t begin = static_cast<std::uint32_t>(std::uint64_t{count} * t / threads);
    const std::uint32_t end = static_cast<std::uint32_t>(std::uint64_t{count} * (t + 1) / threads);
    std::vector<char> block(recordLength * 4096);
    for (std::uint32_t first = begin; first < end; first += 4096) {
      const std::size_t n = std::min<std::size_t>(4096, end - first);
      if (::pread(fd, block.data(), n * recordLength, static_cast<off_t>(headerLength + first * recordLength)) < 0) std::abort();
      for (std::size_t i = 0; i < n; ++i) fn(block.data() + i * recordLength, first + i + 1);
    }
  });
  ::close(fd);
}

template <std::size_t K>
struct Entry {
  char bytes[K + 4];
  bool operator<(const Entry& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) < 0; }
};

// Sorts v on `threads` threads: one run each, then runs merged pairwise, each
// round's merges side by side.
template <class T>
void parallelSort(std::vector<T>& v, unsigned threads) {
  threads = std::max(1u, threads);
  const std::size_t n = v.size(), run = (n + threads - 1) / threads;
  inParallel(threads, [&](std::size_t i) {
    std::sort(v.begin() + static_cast<std::ptrdiff_t>(std::min(n, i * run)),
              v.begin() + static_cast<std::ptrdiff_t>(std::min(n, (i + 1) * run)));
  });
  for (std::size_t width = run; width < n; width *= 2) {
    const std::size_t pairs = (n + 2 * width - 1) / (2 * width);
    inParallel(pairs, [&](std::size_t i) {
      const std::size_t lo = i * 2 * width, mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
      std::inplace_merge(v.begin() + static_cast<std::ptrdiff_t>(lo), v.begin() + static_cast<std::ptrdiff_t>(mid),
                         v.begin() + static_cast<std::ptrdiff_t>(hi));
    });
  }
}

// The floor: both key columns out of the file into fixed-width entries (the
// number as the eight sortable bytes of its double), read in ranges on every
// core as reindex reads them, then the two arrays sorted at the same time, the
// cores shared between them by their bytes, as reindex shares them between its
// tags.
double floorOnce() {
  static std::vector<Entry<20>> names(kRows);
  static std::vector<Entry<8>> numbers(kRows);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const auto start = std::chrono::steady_clock::now();
  eachRawRecord(plainTable(), cores, [&](const char* rec, std::size_t recno) {
    Entry<20>& e = names[recno - 1];
    std::memcpy(e.bytes, rec + 1, 20);
    putBe32(e.bytes + 20, static_cast<std::uint32_t>(recno));
    const char* q = rec + 21;
    while (*q == ' ') ++q;
    double v = 0;
    std::from_chars(q, rec + 31, v);
    std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    bits = (bits & (1ull << 63)) ? ~bits : bits | (1ull << 63);
    Entry<8>& n = numbers[recno - 1];
    for (int b = 0; b < 8; ++b) n.bytes[b] = static_cast<char>(bits >> (56 - 8 * b));
    putBe32(n.bytes + 8, static_cast<std::uint32_t>(recno));
  });
  const unsigned forNames = std::max(1u, cores * 24 / (24 + 12));
  std::thread other([&] { parallelSort(numbers, std::max(1u, cores - forNames)); });
  parallelSort(names, forNames);
  other.join();
  benchmark::DoNotOptimize(names.data());
  benchmark::DoNotOptimize(numbers.data());
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_ReindexCharAndNumericTags(benchmark::State& state) {
  const fs::path path = indexedCopy("two", {kName, kQty});
  auto t = Table::open(path, OpenMode::Exclusive);
  std::vector<double> engine, floor;
  for (int round = 0; round < 5; ++round) {
    floor.push_back(floorOnce());
    engine.push_back(bestNanoseconds(1, [&] { t->reindex(); }));
  }
  for (auto _ : state) benchmark::DoNotOptimize(engine.data());
  state.counters["reindex ms"] = median(engine) / 1e6;
  state.counters["floor ms"] = median(floor) / 1e6;
  state.counters["x floor"] = median(engine) / median(floor);
}
BENCHMARK(BM_ReindexCharAndNumericTags)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReindexThreeTagsAgainstOne(benchmark::State& state) {
  const fs::path one = indexedCopy("one", {kName});
  const fs::path three = indexedCopy("three", {kName, kQty, kDay});
  auto t1 = Table::open(one, OpenMode::Exclusive);
  auto t3 = Table::open(three, OpenMode::Exclusive);
  const double ns1 = bestNanoseconds(3, [&] { t1->reindex(); });
  const double ns3 = bestNanoseconds(3, [&] { t3->reindex(); });
  for (auto _ : state) benchmark::DoNotOptimize(ns3);
  state.counters["one tag ms"] = ns1 / 1e6;
  state.counters["three tags ms"] = ns3 / 1e6;
  state.counters["x one tag"] = ns3 / ns1;
}
BENCHMARK(BM_ReindexThreeTagsAgainstOne)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
