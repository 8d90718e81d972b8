// Speed of the compound index layer on a 1,000,000-key tag whose keys hold Korean
// text in code page 949: warm seeks, a walk by skips, an ordered read in batches,
// the bulk build and key-by-key inserts. Each figure stands beside its floor, the
// same work on the same keys held as fixed-width entries in one sorted array: a
// binary search, a walk of the array, std::sort of the array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "floor.h"
#include "store/byte_order.h"
#include "store/cdx/cdx_file.h"
#include "store/codepage.h"

namespace {

using namespace zentavo::store;
using zentavo::bench::bestNanoseconds;
using zentavo::bench::reportAgainstFloor;
using zentavo::bench::Stopwatch;

constexpr int kKeyLength = 59;  // ymd(10) + pname(20) + process1(10) + process2(10) + utility(9)
constexpr std::size_t kProbePrefix = 30;

// A project name of 20 stored bytes: Korean words and a number, blank padded.
std::string projectName(unsigned n) {
  static const char* const kWords[] = {"현장", "공사", "아파트", "도로포장", "교량", "물류창고", "사옥신축", "하천정비"};
  std::string bytes = Codec::cp949().encode(std::string(kWords[n % 8]) + " " + std::to_string(n));
  bytes.resize(20, ' ');
  return bytes;
}

std::vector<std::pair<std::string, RecNo>> makeKeys(std::size_t count) {
  std::mt19937 rng(42);
  std::vector<std::pair<std::string, RecNo>> keys;
  keys.reserve(count);
  char buf[96];
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned day = rng() % 3000;
    const unsigned pjt = rng() % 5000, p1 = rng() % 40, p2 = rng() % 40, utility = rng() % 100;
    std::snprintf(buf, sizeof buf, "%04u.%02u.%02u", 2018 + day / 365, 1 + day / 31 % 12, 1 + day % 28);
    std::string key(buf, 10);
    key += projectName(pjt);
    std::snprintf(buf, sizeof buf, "P%-9uQ%-9uU%-8u", p1, p2, utility);
    key += std::string(buf, 29);
    keys.push_back({key, static_cast<RecNo>(i + 1)});
  }
  return keys;
}

// The floor's form of the keys: key bytes and big-endian record number, fixed width.
struct Entry {
  char bytes[kKeyLength + 4];
  bool operator<(const Entry& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) < 0; }
};

std::vector<Entry> flatEntries(const std::vector<std::pair<std::string, RecNo>>& keys) {
  std::vector<Entry> out(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::memcpy(out[i].bytes, keys[i].first.data(), kKeyLength);
    putBe32(out[i].bytes + kKeyLength, keys[i].second);
  }
  return out;
}

CdxTagInfo tagInfo(const std::string& name) {
  CdxTagInfo info;
  info.name = name;
  info.keyExpression = "ymd+pname+process1+process2+utility";
  info.keyLength = kKeyLength;
  return info;
}

std::filesystem::path benchDir() {
  const auto dir = std::filesystem::temp_directory_path() / "zentavo-cdx-bench";
  std::filesystem::create_directories(dir);
  return dir;
}

const std::vector<std::pair<std::string, RecNo>>& millionKeys() {
  static const auto keys = makeKeys(1000000);
  return keys;
}

const std::vector<Entry>& sortedEntries() {
  static const auto flat = [] {
    auto f = flatEntries(millionKeys());
    std::sort(f.begin(), f.end());
    return f;
  }();
  return flat;
}

// A 1,000,000-key tag built once per run.
const std::filesystem::path& millionFile() {
  static const std::filesystem::path path = [] {
    const auto p = benchDir() / "million.cdx";
    CdxFile cdx = CdxFile::create(p);
    cdx.buildTag(tagInfo("WORK"), millionKeys());
    return p;
  }();
  return path;
}

void BM_SeekWarm(benchmark::State& state) {
  CdxFile cdx = CdxFile::open(millionFile(), false);
  const CdxTag tag = cdx.tag("WORK");
  const auto& keys = millionKeys();
  std::mt19937 rng(7);
  std::vector<std::string> probes;
  for (int i = 0; i < 4096; ++i) probes.push_back(keys[rng() % keys.size()].first.substr(0, kProbePrefix));
  for (const auto& p : probes) benchmark::DoNotOptimize(tag.seek(p));  // warm the cache
  const auto& flat = sortedEntries();
  const double floorNs = bestNanoseconds(5, [&] {
    for (const auto& p : probes) {
      auto it = std::lower_bound(flat.begin(), flat.end(), p, [](const Entry& e, const std::string& prefix) {
        return std::memcmp(e.bytes, prefix.data(), prefix.size()) < 0;
      });
      benchmark::DoNotOptimize(be32(it->bytes + kKeyLength));
    }
  });
  std::size_t i = 0;
  Stopwatch watch;
  watch.start();
  for (auto _ : state) {
    const CdxPosition pos = tag.seek(probes[i++ & 4095]);
    benchmark::DoNotOptimize(pos.recno());
  }
  watch.stop();
  reportAgainstFloor(state, watch.nanoseconds(), static_cast<double>(state.iterations()), floorNs, 4096);
}
BENCHMARK(BM_SeekWarm);

// The floor of a walk in key order: every entry of the sorted array, its record
// number decoded.
double walkFloor() {
  const auto& flat = sortedEntries();
  return bestNanoseconds(5, [&] {
    std::uint64_t sum = 0;
    for (const Entry& e : flat) sum += be32(e.bytes + kKeyLength);
    benchmark::DoNotOptimize(sum);
  });
}

void BM_SkipWholeTag(benchmark::State& state) {
  CdxFile cdx = CdxFile::open(millionFile(), false);
  const CdxTag tag = cdx.tag("WORK");
  const double floorNs = walkFloor();
  std::size_t total = 0;
  Stopwatch watch;
  watch.start();
  for (auto _ : state) {
    std::size_t n = 0;
    std::uint64_t sum = 0;
    for (CdxPosition p = tag.first(); !p.atEnd(); ++n) {
      sum += p.recno();
      if (!tag.next(p)) break;
    }
    total += n + 1;
    benchmark::DoNotOptimize(sum);
  }
  watch.stop();
  reportAgainstFloor(state, watch.nanoseconds(), static_cast<double>(total), floorNs, 1e6);
}
BENCHMARK(BM_SkipWholeTag)->Unit(benchmark::kMillisecond);

// The same walk on a file just opened, so every leaf is read and decoded on the way.
void BM_SkipWholeTagCold(benchmark::State& state) {
  const double floorNs = walkFloor();
  std::size_t total = 0;
  Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    CdxFile cdx = CdxFile::open(millionFile(), false);
    const CdxTag tag = cdx.tag("WORK");
    std::size_t n = 0;
    std::uint64_t sum = 0;
    for (CdxPosition p = tag.first(); !p.atEnd(); ++n) {
      sum += p.recno();
      if (!tag.next(p)) break;
    }
    watch.stop();
    total += n + 1;
    benchmark::DoNotOptimize(sum);
  }
  reportAgainstFloor(state, watch.nanoseconds(), static_cast<double>(total), floorNs, 1e6);
}
BENCHMARK(BM_SkipWholeTagCold)->Unit(benchmark::kMillisecond);

// The ordered read a dump in index order makes: batches of entries.
void BM_ReadInBatches(benchmark::State& state) {
  CdxFile cdx = CdxFile::open(millionFile(), false);
  const CdxTag tag = cdx.tag("WORK");
  const double floorNs = walkFloor();
  std::size_t total = 0;
  Stopwatch watch;
  watch.start();
  for (auto _ : state) {
    CdxPosition p = tag.first();
    std::uint64_t sum = 0;
    std::vector<CdxEntry> batch;
    while (!p.atEnd()) {
      tag.read(p, 512, batch);
      for (const CdxEntry& e : batch) sum += e.recno;
      total += batch.size();
      if (batch.size() < 512 || !tag.next(p)) break;
    }
    benchmark::DoNotOptimize(sum);
  }
  watch.stop();
  reportAgainstFloor(state, watch.nanoseconds(), static_cast<double>(total), floorNs, 1e6);
}
BENCHMARK(BM_ReadInBatches)->Unit(benchmark::kMillisecond);

void BM_BulkBuild1M(benchmark::State& state) {
  const auto& keys = millionKeys();
  const auto flat = flatEntries(keys);
  double floorNs = 1e300;
  for (int run = 0; run < 3; ++run) {
    auto copy = flat;
    floorNs = std::min(floorNs, bestNanoseconds(1, [&] { std::sort(copy.begin(), copy.end()); }));
    benchmark::DoNotOptimize(copy.data());
  }
  const auto path = benchDir() / "build.cdx";
  Stopwatch watch;
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = keys;  // the caller hands its keys over
    state.ResumeTiming();
    watch.start();
    CdxFile cdx = CdxFile::create(path);
    cdx.buildTag(tagInfo("WORK"), std::move(copy));
    watch.stop();
  }
  reportAgainstFloor(state, watch.nanoseconds(), static_cast<double>(state.iterations() * keys.size()), floorNs,
                     static_cast<double>(keys.size()));
}
BENCHMARK(BM_BulkBuild1M)->Unit(benchmark::kMillisecond);

void BM_Insert100k(benchmark::State& state) {
  const auto keys = makeKeys(100000);
  std::vector<std::pair<std::string, RecNo>> shuffled(keys.begin(), keys.end());
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
  const auto path = benchDir() / "insert.cdx";
  for (auto _ : state) {
    CdxFile cdx = CdxFile::create(path);
    CdxTag tag = cdx.createTag(tagInfo("WORK"));
    for (const auto& [k, r] : shuffled) tag.insert(k, r);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(shuffled.size()));
}
BENCHMARK(BM_Insert100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
