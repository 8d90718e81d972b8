#include "calendar/rise_set.h"

#include <array>
#include <cmath>

#include "calendar/delta_t.h"
#include "calendar/ephemeris.h"
#include "calendar/moon_series.h"

namespace zentavo::calendar {

namespace {

constexpr double kSunStepDays = 8.0;
constexpr double kMoonResidualStepDays = 10.0;
constexpr double kMoonStepDays = 1.0;
constexpr double kRefraction = 34.0 / 60.0;
constexpr double kEarthRadiusKm = 6378.14;
constexpr double kMoonRadiusKm = 1737.4;
constexpr double kSunSemidiameterAu = 959.63 / 3600.0;  // degrees at 1 AU
constexpr double kSunParallaxAu = 8.794 / 3600.0;
constexpr double kSampleHours = 2.0;  // rises and sets here are never closer than 8 h
constexpr double kHalfMinute = 30.0 / 86400.0;

double rad(double deg) { return deg / kDegPerRad; }

SampledSeries<4>::Value equatorialSample(const EclipticPlace& place, double jdTt) {
  const Nutation n = nutation(jdTt);
  const EquatorialPlace e = toEquatorial(place, n.obliquity);
  return {e.ra, e.dec, e.dist, n.longitude * std::cos(rad(n.obliquity))};
}

}  // namespace

namespace {

// Sun: apparent place, sampled directly.
SampledSeries<4>::Value sunSample(double ut) {
  const double tt = ttFromUt(ut);
  return equatorialSample(sunApparent(tt), tt);
}

// Moon, first stage: what the full series adds to the principal terms, with the
// nutation of the instant. These vary over weeks and years only.
SampledSeries<5>::Value moonResidualSample(double ut) {
  const double tt = ttFromUt(ut);
  const EclipticPlace full = moonMeanOfDate(tt, LunarPrecision::Medium);
  const EclipticPlace principal = principalMoon(tt);
  const Nutation n = nutation(tt);
  return {signedDegrees(full.lon - principal.lon), full.lat - principal.lat, full.dist - principal.dist,
          n.longitude, n.obliquity};
}

}  // namespace

RiseSetCalculator::RiseSetCalculator(Location where, double firstUt, double lastUt) : m_where(where) {
  m_sun = Places(firstUt, lastUt, kSunStepDays, sunSample, {true, false, false, false});
  const SampledSeries<5> residual(firstUt - 2 * kMoonStepDays, lastUt + 2 * kMoonStepDays, kMoonResidualStepDays,
                                  moonResidualSample);
  m_moon = Places(
      firstUt, lastUt, kMoonStepDays,
      [&residual](double ut) {
        const double tt = ttFromUt(ut);
        const auto r = residual.at(ut);
        const EclipticPlace p = principalMoon(tt);
        EclipticPlace place{p.lon + r[0], p.lat + r[1], p.dist + r[2]};
        place.lon = normalizeDegrees(place.lon + r[3] - moonLightTimeDegrees(place.dist));
        const EquatorialPlace e = toEquatorial(place, r[4]);
        return Places::Value{e.ra, e.dec, e.dist, r[3] * std::cos(rad(r[4]))};
      },
      {true, false, false, false});
}

namespace {

// Geocentric altitude (degrees) of a place at jdUt for an observer at lat/lon.
double geocentricAltitude(const SampledSeries<4>::Value& s, double jdUt, const Location& where) {
  const double gast = greenwichMeanSiderealTime(jdUt) + s[3];
  const double hourAngle = rad(gast + where.longitude - s[0]);
  const double lat = rad(where.latitude), dec = rad(s[1]);
  return std::asin(std::sin(lat) * std::sin(dec) + std::cos(lat) * std::cos(dec) * std::cos(hourAngle)) *
         kDegPerRad;
}

}  // namespace

double RiseSetCalculator::sunLimbAltitude(double jdUt) const {
  const auto s = m_sun.at(jdUt);
  const double h = geocentricAltitude(s, jdUt, m_where);
  return h - kSunParallaxAu / s[2] * std::cos(rad(h)) + kSunSemidiameterAu / s[2] + kRefraction;
}

double RiseSetCalculator::moonLimbAltitude(double jdUt) const {
  const auto s = m_moon.at(jdUt);
  const double h = rad(geocentricAltitude(s, jdUt, m_where));
  // Move to the observer on the surface: the Moon is near enough for its
  // parallax (about 1°) to matter.
  const double x = s[2] * std::cos(h);
  const double y = s[2] * std::sin(h) - kEarthRadiusKm;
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
