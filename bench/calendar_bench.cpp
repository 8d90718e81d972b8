// Time to make the delivered calendar: the full 1900..2100 span the build writes
// (goal: under 10 s on one core), and its parts.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "calendar/calendar_generator.h"
#include "calendar/korean_lunar_calendar.h"
#include "calendar/rise_set.h"

namespace {

using namespace zentavo::calendar;

void BM_Calendar201Years(benchmark::State& state) {
  GeneratorOptions options;  // 1900..2100, Seoul, no tide constants
  const auto path = std::filesystem::temp_directory_path() / "zentavo-bench-calendara.dbf";
  for (auto _ : state) {
    const auto rows = generateCalendar(options);
    writeCalendarTable(path, rows);
    benchmark::DoNotOptimize(rows.data());
  }
  std::filesystem::remove(path);
  state.counters["days"] = 73414;
}
BENCHMARK(BM_Calendar201Years)->Unit(benchmark::kSecond)->Iterations(1);

void BM_LunarMonths201Years(benchmark::State& state) {
  for (auto _ : state) {
    KoreanLunarCalendar calendar(1900, 2100);
    benchmark::DoNotOptimize(calendar.months().data());
  }
}
BENCHMARK(BM_LunarMonths201Years)->Unit(benchmark::kSecond)->Iterations(1);

void BM_RiseSetTables201Years(benchmark::State& state) {
  for (auto _ : state) {
    RiseSetCalculator sky(Location{}, 2415019.5, 2488434.5);
    benchmark::DoNotOptimize(sky.sunLimbAltitude(2451545.0));
  }
}
BENCHMARK(BM_RiseSetTables201Years)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
