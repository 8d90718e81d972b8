/*
 * Turns libnova's places of the Sun and Moon into apparent ones by corrections in degrees:
 * precession first, then nutation with aberration for the Sun or light time for the Moon.
 * Precession must come first because nutation is measured from the mean equinox of date. The
 * sidereal time at the end is the one function here that takes UT.
 */
#include "calendar/ephemeris.h"

#include <libnova/libnova.h>

#include <cmath>

namespace zentavo::calendar {

namespace {

constexpr double kJ2000 = 2451545.0;
constexpr double kArcsec = 1.0 / 3600.0;
// Annual aberration constant over the Sun's distance in AU.
constexpr double kAberration = 20.4898 * kArcsec;
constexpr double kLightKmPerSecond = 299792.458;

double rad(double deg) { return deg / kDegPerRad; }

// libnova's truncation argument for each lunar precision (its own units).
double lunarTruncation(LunarPrecision p) {
  switch (p) {
    case LunarPrecision::Fine: return 1e-6;
    case LunarPrecision::Medium: return 1e-5;
    case LunarPrecision::Coarse: return 1e-4;
  }
  return 1e-6;
}

}  // namespace

double normalizeDegrees(double deg) {
  // fmod keeps the sign of its argument, so -30 stays -30 here and needs the added turn to become
  // 330.
  double r = std::fmod(deg, 360.0);
  if (r < 0) r += 360.0;
  return r;
}

double signedDegrees(double deg) {
  double r = normalizeDegrees(deg);
  // 190 becomes -170 while 180 stays 180, so the jump lies half a turn away from zero and a root
  // search can cross zero smoothly.
  if (r > 180.0) r -= 360.0;
  return r;
}

Nutation nutation(double jdTt) {
  ln_nutation n{};
  ln_get_nutation(jdTt, &n);
  return Nutation{n.longitude, n.ecliptic + n.obliquity};
}

EclipticPlace precessFromJ2000(const EclipticPlace& place, double jdTt) {
  // Rigorous precession in ecliptic coordinates from J2000 (Lieske's angles
  // η, Π, p as given by Meeus, Astronomical Algorithms, ch. 21).
  const double t = (jdTt - kJ2000) / 36525.0;
  const double eta = (47.0029 * t - 0.03302 * t * t + 0.000060 * t * t * t) * kArcsec;
  const double bigPi = 174.876384 - (869.8089 * t - 0.03536 * t * t) * kArcsec;
  const double p = (5029.0966 * t + 1.11113 * t * t - 0.000006 * t * t * t) * kArcsec;
  const double lon = rad(place.lon), lat = rad(place.lat);
  const double e = rad(eta), pi = rad(bigPi);
  const double a = std::cos(e) * std::cos(lat) * std::sin(pi - lon) - std::sin(e) * std::sin(lat);
  const double b = std::cos(lat) * std::cos(pi - lon);
  const double c = std::cos(e) * std::sin(lat) + std::sin(e) * std::cos(lat) * std::sin(pi - lon);
  EclipticPlace out;
  // At J2000 both p and eta are zero, atan2 gives bigPi - lon, and the input longitude comes back
  // unchanged.
  out.lon = normalizeDegrees(p + bigPi - std::atan2(a, b) * kDegPerRad);
  out.lat = std::asin(c) * kDegPerRad;
  out.dist = place.dist;
  return out;
}

EclipticPlace sunApparent(double jdTt) {
  ln_helio_posn h{};
  ln_get_solar_geom_coords(jdTt, &h);
  EclipticPlace place = precessFromJ2000(EclipticPlace{h.L, h.B, h.R}, jdTt);
  const Nutation n = nutation(jdTt);
  // Aberration sets the Sun back by about 20.5″ at 1 AU, and by more when it is nearer. Nutation
  // in longitude leaves the latitude alone.
  place.lon = normalizeDegrees(place.lon + n.longitude - kAberration / h.R);
  return place;
}

EclipticPlace moonMeanOfDate(double jdTt, LunarPrecision precision) {
  ln_rect_posn r{};
  ln_get_lunar_geo_posn(jdTt, &r, lunarTruncation(precision));
  const double dist = std::sqrt(r.X * r.X + r.Y * r.Y + r.Z * r.Z);
  // atan2 yields -180..180, hence the reduction to 0..360 before the place is precessed.
  EclipticPlace j2000{normalizeDegrees(std::atan2(r.Y, r.X) * kDegPerRad), std::asin(r.Z / dist) * kDegPerRad, dist};
  return precessFromJ2000(j2000, jdTt);
}

// At 384400 km the light takes about 1.28 s, which gives 0.000196°, or 0.7″.
double moonLightTimeDegrees(double distKm) {
  // We see the Moon where it was dist/c seconds ago; its mean motion is 13.176° a day.
  return 13.176358 * distKm / kLightKmPerSecond / 86400.0;
}

EclipticPlace moonApparent(double jdTt, LunarPrecision precision) {
  EclipticPlace place = moonMeanOfDate(jdTt, precision);
  place.lon = normalizeDegrees(place.lon + nutation(jdTt).longitude - moonLightTimeDegrees(place.dist));
  return place;
}

double moonSunElongation(double jdTt, LunarPrecision precision) {
  // With the Moon at 2° and the Sun at 359° the raw difference is -357, which becomes 3. The sign
  // thus tells whether new moon has passed.
  return signedDegrees(moonApparent(jdTt, precision).lon - sunApparent(jdTt).lon);
}

EquatorialPlace toEquatorial(const EclipticPlace& place, double obliquity) {
  const double lon = rad(place.lon), lat = rad(place.lat), eps = rad(obliquity);
  // Both atan2 arguments are divided by cos(lat), which is positive between the poles, so the
  // quadrant is kept.
  const double ra = std::atan2(std::sin(lon) * std::cos(eps) - std::tan(lat) * std::sin(eps), std::cos(lon));
  const double dec = std::asin(std::sin(lat) * std::cos(eps) + std::cos(lat) * std::sin(eps) * std::sin(lon));
  return EquatorialPlace{normalizeDegrees(ra * kDegPerRad), dec * kDegPerRad, place.dist};
}

// Passing TT instead would turn the Earth too far: 69 s of ΔT amounts to about 0.29°.
double greenwichMeanSiderealTime(double jdUt) {
  const double d = jdUt - kJ2000;
  const double t = d / 36525.0;
  return normalizeDegrees(280.46061837 + 360.98564736629 * d + 0.000387933 * t * t - t * t * t / 38710000.0);
}

}  // namespace zentavo::calendar
