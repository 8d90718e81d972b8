/*
 * Finds ΔT through a chain of year limits tested in ascending order, so a branch relies on the
 * earlier ones having returned. Both conversions turn a Julian day into a decimal year, look up ΔT
 * there and apply it as a fraction of a day.
 */
#include "calendar/delta_t.h"

#include <array>
#include <cmath>

namespace zentavo::calendar {

namespace {

// ΔT at the start of each year 2005..2025 (IERS measurements, rounded).
constexpr std::array<double, 21> kMeasured = {
    64.69, 64.85, 65.15, 65.46, 65.78, 66.07, 66.32, 66.60, 66.91, 67.28, 67.64,
    68.10, 68.59, 68.97, 69.22, 69.36, 69.36, 69.29, 69.20, 69.18, 69.14};
constexpr double kFirstMeasured = 2005.0;
constexpr double kLastMeasured = 2025.0;

double espenak2014(double y) {
  const double t = y - 2015.0;
  return 67.62 + 0.3645 * t + 0.0039755 * t * t;
}

}  // namespace

double deltaTSeconds(double y) {
  if (y < 1900.0) {
    // Espenak–Meeus, 1860..1900.
    const double t = y - 1860.0;
    return 7.62 + 0.5737 * t - 0.251754 * t * t + 0.01680668 * t * t * t -
           0.0004473624 * std::pow(t, 4) + std::pow(t, 5) / 233174.0;
  }
  if (y < 1920.0) {
    const double t = y - 1900.0;
    return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * std::pow(t, 4);
  }
  if (y < 1941.0) {
    const double t = y - 1920.0;
    return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
  }
  if (y < 1961.0) {
    const double t = y - 1950.0;
    return 29.07 + 0.407 * t - t * t / 233.0 + t * t * t / 2547.0;
  }
  if (y < 1986.0) {
    const double t = y - 1975.0;
    return 45.45 + 1.067 * t - t * t / 260.0 - t * t * t / 718.0;
  }
  if (y < kFirstMeasured) {
    const double t = y - 2000.0;
    return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * std::pow(t, 4) +
           0.00002373599 * std::pow(t, 5);
  }
  // Here x lies in [0, 20), so i is at most 19 and i + 1 stays inside the 21 entries. For 2010.5,
  // x is 5.5 and the result is 66.07 + 0.25 * 0.5 = 66.195 s.
  if (y < kLastMeasured) {
    const double x = y - kFirstMeasured;
    const auto i = static_cast<std::size_t>(x);
    const double frac = x - static_cast<double>(i);
    return kMeasured[i] + (kMeasured[i + 1] - kMeasured[i]) * frac;
  }
  // The shift is 69.14 - 71.66 = -2.52 s, so the curve starts from the last table value in 2025
  // without a jump.
  return espenak2014(y) + (kMeasured.back() - espenak2014(kLastMeasured));
}

namespace {
double decimalYear(double jd) { return 2000.0 + (jd - 2451545.0) / 365.25; }
}  // namespace

double ttFromUt(double jdUt) { return jdUt + deltaTSeconds(decimalYear(jdUt)) / 86400.0; }

double utFromTt(double jdTt) {
  // ΔT changes by well under a second a year, so one correction is exact enough.
  const double guess = jdTt - deltaTSeconds(decimalYear(jdTt)) / 86400.0;
  // The correction is subtracted from jdTt again, not from guess, or ΔT would be taken off twice.
  return jdTt - deltaTSeconds(decimalYear(guess)) / 86400.0;
}

}  // namespace zentavo::calendar
