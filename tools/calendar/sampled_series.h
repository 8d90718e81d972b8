// A smooth function of time tabulated at equal steps and read back by eight-point
// Lagrange interpolation. The generator samples slow series (VSOP87, ELP) once per
// few days through it instead of evaluating them at every instant it needs.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zentavo::calendar {

template <std::size_t N>
class SampledSeries {
 public:
  using Value = std::array<double, N>;
  static constexpr int kPoints = 8;

  SampledSeries() = default;
  // Samples f over [first, last] with the given step, padded so that every instant
  // of the range has four samples on either side. Components marked angular are
  // degrees kept continuous across 0/360 so that they interpolate.
  template <typename F>
  SampledSeries(double first, double last, double step, F f, std::array<bool, N> angular = {})
      : m_first(first - (kPoints / 2 + 1) * step), m_step(step) {
    const auto count = static_cast<std::size_t>(std::ceil((last - m_first) / step)) + kPoints + 2;
    m_samples.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      Value v = f(m_first + static_cast<double>(i) * step);
      if (!m_samples.empty()) {
        for (std::size_t k = 0; k < N; ++k) {
          if (!angular[k]) continue;
          const double prev = m_samples.back()[k];
          v[k] = prev + std::remainder(v[k] - prev, 360.0);
        }
      }
      m_samples.push_back(v);
    }
  }

  Value at(double t) const {
    const double x = (t - m_first) / m_step;
    long base = static_cast<long>(std::floor(x)) - (kPoints / 2 - 1);
    base = std::clamp(base, 0L, static_cast<long>(m_samples.size()) - kPoints);
    const double u = x - static_cast<double>(base);
    // Weights of the nodes 0..7 at u: w_i = Π_{j≠i} (u − j) / (i − j).
    static constexpr std::array<double, kPoints> kDenominators = {-5040, 720, -240, 144, -144, 240, -720, 5040};
    std::array<double, kPoints> d{};
    double all = 1.0;
    int exact = -1;
    for (int i = 0; i < kPoints; ++i) {
      d[static_cast<std::size_t>(i)] = u - i;
      if (d[static_cast<std::size_t>(i)] == 0.0) exact = i;
      all *= d[static_cast<std::size_t>(i)];
    }
    if (exact >= 0) return m_samples[static_cast<std::size_t>(base + exact)];
    Value out{};
    for (int i = 0; i < kPoints; ++i) {
      const double w = all / (d[static_cast<std::size_t>(i)] * kDenominators[static_cast<std::size_t>(i)]);
      const Value& s = m_samples[static_cast<std::size_t>(base + i)];
      for (std::size_t k = 0; k < N; ++k) out[k] += w * s[k];
    }
    return out;
  }

 private:
  double m_first = 0;
  double m_step = 1;
  std::vector<Value> m_samples;
};

}  // namespace zentavo::calendar
