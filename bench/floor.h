// Figures beside their floors: a benchmark times its own loop and the floor's,
// and reports both per item with their ratio (counters "ns/item", "floor ns/item",
// "x floor"), so that every run prints how far the engine is from the minimum.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

namespace zentavo::bench {

// The shortest of `runs` timings of fn(), in nanoseconds.
template <class F>
double bestNanoseconds(int runs, F&& fn) {
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    const auto end = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::nano>(end - start).count());
  }
  return best;
}

// Wall time of a loop, started and stopped by the benchmark around its body.
class Stopwatch {
 public:
  void start() { m_start = std::chrono::steady_clock::now(); }
  void stop() { m_total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - m_start).count(); }
  double nanoseconds() const { return m_total; }

 private:
  std::chrono::steady_clock::time_point m_start;
  double m_total = 0;
};

inline void reportAgainstFloor(benchmark::State& state, double engineNs, double engineItems, double floorNs,
                               double floorItems) {
  const double perItem = engineNs / engineItems;
  const double floorPerItem = floorNs / floorItems;
  state.counters["ns/item"] = perItem;
  state.counters["floor ns/item"] = floorPerItem;
  state.counters["x floor"] = perItem / floorPerItem;
}

}  // namespace zentavo::bench
