// Speed of the compound index layer: warm seeks and a full walk of a
// 1,000,000-key tag, the bulk build of 1,000,000 keys beside the floor of an
// in-memory sort of the same keys, and key-by-key inserts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "store/cdx/cdx_file.h"

namespace {

using namespace zentavo::store;

constexpr int kKeyLength = 59;  // ymd(10) + pname(20) + process1(10) + process2(10) + utility(9)

std::vector<std::pair<std::string, RecNo>> makeKeys(std::size_t count) {
  std::mt19937 rng(42);
  std::vector<std::pair<std::string, RecNo>> keys;
  keys.reserve(count);
  char buf[96];
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned day = rng() % 3000;
    const unsigned pjt = rng() % 5000, p1 = rng() % 40, p2 = rng() % 40, utility = rng() % 100;
    std::snprintf(buf, sizeof buf, "%04u.%02u.%02uPJT%-17uP%-9uQ%-9uU%-8u", 2018 + day / 365, 1 + day / 31 % 12,
                  1 + day % 28, pjt, p1, p2, utility);
    keys.push_back({std::string(buf, kKeyLength), static_cast<RecNo>(i + 1)});
  }
  return keys;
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
  for (int i = 0; i < 4096; ++i) probes.push_back(keys[rng() % keys.size()].first.substr(0, 30));
  for (const auto& p : probes) benchmark::DoNotOptimize(tag.seek(p));  // warm the cache
  std::size_t i = 0;
  for (auto _ : state) {
    const CdxPosition pos = tag.seek(probes[i++ & 4095]);
    benchmark::DoNotOptimize(pos.recno());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeekWarm);

void BM_SkipWholeTag(benchmark::State& state) {
  CdxFile cdx = CdxFile::open(millionFile(), false);
  const CdxTag tag = cdx.tag("WORK");
  std::size_t total = 0;
  for (auto _ : state) {
    std::size_t n = 0;
    for (CdxPosition p = tag.first(); !p.atEnd(); ++n)
      if (!tag.next(p)) break;
    total += n + 1;
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(total));
}
BENCHMARK(BM_SkipWholeTag)->Unit(benchmark::kMillisecond);

void BM_BulkBuild1M(benchmark::State& state) {
  const auto& keys = millionKeys();
  const auto path = benchDir() / "build.cdx";
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = keys;  // the caller hands its keys over
    state.ResumeTiming();
    CdxFile cdx = CdxFile::create(path);
    cdx.buildTag(tagInfo("WORK"), std::move(copy));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}
BENCHMARK(BM_BulkBuild1M)->Unit(benchmark::kMillisecond);

// The floor for a build: sorting the same (key, recno) pairs in memory.
void BM_SortFloor1M(benchmark::State& state) {
  const auto& keys = millionKeys();
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = keys;
    state.ResumeTiming();
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}
BENCHMARK(BM_SortFloor1M)->Unit(benchmark::kMillisecond);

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
