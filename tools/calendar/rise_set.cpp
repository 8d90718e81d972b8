#include "calendar/rise_set.h"

#include <array>
#include <cmath>

#include "calendar/delta_t.h"
#include "calendar/ephemeris.h"

namespace zentavo::calendar {

namespace {

constexpr int kPoints = 8;
constexpr double kSunStepDays = 8.0;
constexpr double kMoonStepDays = 2.0;
constexpr double kRefraction = 34.0 / 60.0;
constexpr double kEarthRadiusKm = 6378.14;
constexpr double kMoonRadiusKm = 1737.4;
constexpr double kSunSemidiameterAu = 959.63 / 3600.0;  // degrees at 1 AU
constexpr double kSunParallaxAu = 8.794 / 3600.0;
constexpr double kSampleHours = 2.0;  // rises and sets here are never closer than 8 h
constexpr double kHalfMinute = 30.0 / 86400.0;

double rad(double deg) { return deg / kDegPerRad; }

PlaceTable::Sample equatorialSample(const EclipticPlace& place, double jdTt) {
  const Nutation n = nutation(jdTt);
  const EquatorialPlace e = toEquatorial(place, n.obliquity);
  return {e.ra, e.dec, e.dist, n.longitude * std::cos(rad(n.obliquity))};
}

}  // namespace

template <typename F>
PlaceTable::PlaceTable(double firstUt, double lastUt, double step, F sample) : m_step(step) {
  // Pad the range so that every instant in it has four samples on either side.
  m_first = firstUt - (kPoints / 2 + 1) * step;
  const auto count = static_cast<std::size_t>(std::ceil((lastUt - m_first) / step)) + kPoints + 2;
  m_samples.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Sample s = sample(m_first + static_cast<double>(i) * step);
    if (!m_samples.empty()) {
      // Keep right ascension continuous across 0°/360°.
      const double prev = m_samples.back().ra;
      s.ra = prev + signedDegrees(s.ra - prev);
    }
    m_samples.push_back(s);
  }
}

PlaceTable::Sample PlaceTable::at(double jdUt) const {
  const double x = (jdUt - m_first) / m_step;
  auto base = static_cast<long>(std::floor(x)) - (kPoints / 2 - 1);
  base = std::max(0L, std::min(base, static_cast<long>(m_samples.size()) - kPoints));
  const double u = x - static_cast<double>(base);
  // Lagrange weights for nodes 0..7 at u.
  std::array<double, kPoints> w{};
  for (int i = 0; i < kPoints; ++i) {
    double num = 1.0, den = 1.0;
    for (int j = 0; j < kPoints; ++j) {
      if (j == i) continue;
      num *= u - j;
      den *= i - j;
    }
    w[static_cast<std::size_t>(i)] = num / den;
  }
  Sample out{};
  for (int i = 0; i < kPoints; ++i) {
    const Sample& s = m_samples[static_cast<std::size_t>(base + i)];
    const double wi = w[static_cast<std::size_t>(i)];
    out.ra += wi * s.ra;
    out.dec += wi * s.dec;
    out.dist += wi * s.dist;
    out.equationOfEquinoxes += wi * s.equationOfEquinoxes;
  }
  return out;
}

RiseSetCalculator::RiseSetCalculator(Location where, double firstUt, double lastUt)
    : m_where(where),
      m_sun(firstUt, lastUt, kSunStepDays,
            [](double ut) {
              const double tt = ttFromUt(ut);
              return equatorialSample(sunApparent(tt), tt);
            }),
      m_moon(firstUt, lastUt, kMoonStepDays, [](double ut) {
        const double tt = ttFromUt(ut);
        return equatorialSample(moonApparent(tt, LunarPrecision::Coarse), tt);
      }) {}

namespace {

// Geocentric altitude (degrees) of a place at jdUt for an observer at lat/lon.
double geocentricAltitude(const PlaceTable::Sample& s, double jdUt, const Location& where) {
  const double gast = greenwichMeanSiderealTime(jdUt) + s.equationOfEquinoxes;
  const double hourAngle = rad(gast + where.longitude - s.ra);
  const double lat = rad(where.latitude), dec = rad(s.dec);
  return std::asin(std::sin(lat) * std::sin(dec) + std::cos(lat) * std::cos(dec) * std::cos(hourAngle)) *
         kDegPerRad;
}

}  // namespace

double RiseSetCalculator::sunLimbAltitude(double jdUt) const {
  const PlaceTable::Sample s = m_sun.at(jdUt);
  const double h = geocentricAltitude(s, jdUt, m_where);
  return h - kSunParallaxAu / s.dist * std::cos(rad(h)) + kSunSemidiameterAu / s.dist + kRefraction;
}

double RiseSetCalculator::moonLimbAltitude(double jdUt) const {
  const PlaceTable::Sample s = m_moon.at(jdUt);
  const double h = rad(geocentricAltitude(s, jdUt, m_where));
  // Move to the observer on the surface: the Moon is near enough for its
  // parallax (about 1°) to matter.
  const double x = s.dist * std::cos(h);
  const double y = s.dist * std::sin(h) - kEarthRadiusKm;
  const double topoDist = std::hypot(x, y);
  const double topoAlt = std::atan2(y, x) * kDegPerRad;
  return topoAlt + std::asin(kMoonRadiusKm / topoDist) * kDegPerRad + kRefraction;
}

template <typename F>
DayEvents RiseSetCalculator::events(long jdn, double offsetHours, F altitude) const {
  // The window is shifted back by half a minute, so that an event that rounds to
  // 00:00 belongs to this day and one that rounds to 24:00 to the next.
  const double midnight = static_cast<double>(jdn) - 0.5 - offsetHours / 24.0;
  const double start = midnight - kHalfMinute;
  const int steps = static_cast<int>(24.0 / kSampleHours);
  const double dt = kSampleHours / 24.0;
  DayEvents out;
  double a = start, fa = altitude(a);
  for (int i = 1; i <= steps; ++i) {
    const double b = start + i * dt;
    const double fb = altitude(b);
    if ((fa < 0) != (fb < 0)) {
      // Regula falsi with the Illinois change: converges in a handful of steps.
      double lo = a, flo = fa, hi = b, fhi = fb;
      int side = 0;
      double t = lo;
      for (int k = 0; k < 40; ++k) {
        t = (lo * fhi - hi * flo) / (fhi - flo);
        const double ft = altitude(t);
        if (std::abs(ft) < 1e-6) break;
        if ((ft < 0) == (flo < 0)) {
          lo = t;
          flo = ft;
          if (side == -1) fhi /= 2;
          side = -1;
        } else {
          hi = t;
          fhi = ft;
          if (side == 1) flo /= 2;
          side = 1;
        }
        if (hi - lo < 0.2 / 86400.0) break;
      }
      const int minute = static_cast<int>(std::floor((t - midnight) * 1440.0 + 0.5));
      if (minute >= 0 && minute < 1440) {
        auto& slot = fa < 0 ? out.rise : out.set;
        if (!slot) slot = minute;
      }
    }
    a = b;
    fa = fb;
  }
  return out;
}

DayEvents RiseSetCalculator::sun(long jdn, double offsetHours) const {
  return events(jdn, offsetHours, [this](double t) { return sunLimbAltitude(t); });
}

DayEvents RiseSetCalculator::moon(long jdn, double offsetHours) const {
  return events(jdn, offsetHours, [this](double t) { return moonLimbAltitude(t); });
}

}  // namespace zentavo::calendar
