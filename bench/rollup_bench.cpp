// What a typed daily-work record costs now that its roll-up is one change set
// under the project's lock, beside the floor of the same row writes made one
// by one without a set or a lock (as the roll-up wrote them before). A
// quantity is typed into a record that has a unit price, so the record, the
// standard row, the three resource rows, the minor and major step and the
// project header change. The project: 20 major steps, 200 minor steps with
// three resources each, 20,000 records, in a program directory under /tmp.
//
// Each is run 7 times and the median reported: "Time" is wall time (the
// syncs of the journal and the tables wait for the disk), "CPU" the process's
// CPU time. The goal: a typed record within one frame of CPU, 16 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "core/schema/schema.h"
#include "core/projects/daily_work.h"
#include "schema_tables.h"
#include "store/table.h"

namespace zc = zentavo::core;
namespace zs = zentavo::store;

namespace {

constexpr int kMajors = 20, kMinors = 200, kResources = 3, kRecords = 20000;

using zentavo::bench::makeTable;

std::string major(int m) { return "대" + std::to_string(m % kMajors + 1); }
std::string minor(int n) { return "소" + std::to_string(n + 1); }
std::string resource(int i) { return "자원" + std::to_string(i % kResources); }
void none(zs::DbfTable&, zs::Record&, int) {}

struct BenchDir {
  BenchDir() {
    dir = std::filesystem::temp_directory_path() / ("zentavo-changeset-bench-" + std::to_string(::getpid()));
    for (const char* d : {"basedata", "diary", "project"}) std::filesystem::create_directories(dir / d);
    for (const char* t : {"mpjt", "stpu"}) makeTable(dir, t, 0, none);
    auto text = [](zs::DbfTable& t, zs::Record& r, const char* f, const std::string& v) { t.setText(r, t.requireField(f), v); };
    auto number = [](zs::DbfTable& t, zs::Record& r, const char* f, double v) { t.setNumber(r, t.requireField(f), v); };
    // Every record is 1 at 10: the sums at each level follow from the counts.
    const double perMinor = static_cast<double>(kRecords) / kMinors;
    makeTable(dir, "wpjt", 1, [&](zs::DbfTable& t, zs::Record& r, int) {
      text(t, r, "pname", "P");
      number(t, r, "capacity", 10);
      number(t, r, "price", 10.0 * kRecords);
    });
    makeTable(dir, "wpjt11", kMajors, [&](zs::DbfTable& t, zs::Record& r, int m) {
      text(t, r, "pname", "P");
      text(t, r, "process1", major(m));
      number(t, r, "price", 10.0 * perMinor * kMinors / kMajors);
    });
    makeTable(dir, "wpjt12", kMinors, [&](zs::DbfTable& t, zs::Record& r, int n) {
      text(t, r, "pname", "P");
      text(t, r, "process1", major(n));
      text(t, r, "process2", minor(n));
      number(t, r, "price", 10.0 * perMinor);
    });
    makeTable(dir, "wpjt22", kMinors * kResources, [&](zs::DbfTable& t, zs::Record& r, int i) {
      text(t, r, "pname", "P");
      text(t, r, "process1", major(i / kResources));
      text(t, r, "process2", minor(i / kResources));
      text(t, r, "utility", resource(i));
      number(t, r, "qtty", perMinor / kResources);
      number(t, r, "price", 10.0 * perMinor / kResources);
    });
    makeTable(dir, "wpjt21", kMajors * kResources, [&](zs::DbfTable& t, zs::Record& r, int i) {
      text(t, r, "pname", "P");
      text(t, r, "process1", major(i / kResources));
      text(t, r, "utility", resource(i));
    });
    makeTable(dir, "wpjt2", kResources, [&](zs::DbfTable& t, zs::Record& r, int i) {
      text(t, r, "pname", "P");
      text(t, r, "utility", resource(i));
    });
    makeTable(dir, "wdpjt", kRecords, [&](zs::DbfTable& t, zs::Record& r, int i) {
      const int n = i % kMinors;
      text(t, r, "ymd", "2026.05.01");
      text(t, r, "pname", "P");
      text(t, r, "process1", major(n));
      text(t, r, "process2", minor(n));
      text(t, r, "utility", resource(i / kMinors));
      number(t, r, "qtty", 1);
      number(t, r, "uprice", 10);
      number(t, r, "price", 10);
    });
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
};

BenchDir& data() {
  static BenchDir d;
  return d;
}

// The record typed into: record 1 (minor step 소1, resource 자원0), its
// quantity between 2 and 3.
constexpr zs::RecNo kRecord = 1;

void BM_TypedRecordAsOneChangeSet(benchmark::State& state) {
  zs::Workspace ws;
  zc::DailyWork work(ws, data().dir);
  int i = 0;
  for (auto _ : state) work.typeInto(kRecord, "qtty", ++i % 2 ? "3" : "2");
}
BENCHMARK(BM_TypedRecordAsOneChangeSet)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(40)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The floor: the rows the roll-up changes, each written on its own under its
// record lock, found by the same keyed seeks, without a set or the project lock.
void BM_TypedRecordFloorWithoutChangeSet(benchmark::State& state) {
  zs::Workspace ws;
  zc::KeyedTables k(ws, data().dir);
  const zc::ResourceKey key{"P", major(0), minor(0), resource(0)};
  int i = 0;
  for (auto _ : state) {
    const double q = ++i % 2 ? 3 : 2, dq = i % 2 ? 1 : -1;
    zs::Cursor& r = k.work();
    r.go(kRecord);
    r.replace([&](zs::DbfTable& t, zs::Record& row) {
      t.setNumber(row, t.requireField("qtty"), q);
      t.setNumber(row, t.requireField("price"), 10 * q);
    });
    k.standards().go(k.standardOrAppend(key.utility));
    k.standards().setNumber("uqtty", q / 10);
    for (zc::RollupLevel level : {zc::RollupLevel::Minor, zc::RollupLevel::Major, zc::RollupLevel::Project}) {
      zs::Cursor& c = k.resources(level);
      c.go(k.resourceOrAppend(level, key));
      c.addToNumbers({{"qtty", dq}});
      c.addToNumbers({{"price", 10 * dq}});
    }
    zc::KeyedTables::add(k.minors(), k.findMinor(key.pname, key.process1, key.process2), "price", 10 * dq);
    zc::KeyedTables::add(k.majors(), k.findMajor(key.pname, key.process1), "price", 10 * dq);
    zc::KeyedTables::add(k.header(), k.findHeader(key.pname), "price", 10 * dq);
  }
}
BENCHMARK(BM_TypedRecordFloorWithoutChangeSet)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(40)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
