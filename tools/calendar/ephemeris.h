// Apparent places of the Sun and the Moon for the calendar generator.
//
// The series come from libnova: VSOP87 for the Earth and ELP 2000-82B for the Moon.
// libnova hands both back on the ecliptic and equinox of J2000 and leaves the Sun
// without aberration, so this file precesses them to the equinox of date, adds
// nutation, the Sun's annual aberration and the Moon's light time. All times here
// are Julian days in TT unless a name says UT.
#pragma once

namespace zentavo::calendar {

inline constexpr double kDegPerRad = 57.295779513082320876798;

struct EclipticPlace {
  double lon = 0;   // degrees, 0..360, equinox of date
  double lat = 0;   // degrees
  double dist = 0;  // Sun: astronomical units; Moon: kilometres
};

struct EquatorialPlace {
  double ra = 0;    // degrees, 0..360
  double dec = 0;   // degrees
  double dist = 0;  // as in EclipticPlace
};

struct Nutation {
  double longitude = 0;  // Δψ, degrees
  double obliquity = 0;  // true obliquity of date ε, degrees
};

// How many terms of the lunar series to keep: the full series costs about 4 ms
// per place, the truncations about 0.4 ms (≈1″) and 0.1 ms (≈5″).
enum class LunarPrecision { Fine, Medium, Coarse };

Nutation nutation(double jdTt);

// Rotates ecliptic coordinates from the equinox of J2000 to the mean equinox of date.
EclipticPlace precessFromJ2000(const EclipticPlace& place, double jdTt);

// Apparent geocentric Sun: equinox of date, nutation and aberration included.
EclipticPlace sunApparent(double jdTt);
// Geometric geocentric Moon on the mean ecliptic and equinox of date (no nutation).
EclipticPlace moonMeanOfDate(double jdTt, LunarPrecision precision);
// How far the Moon moves in longitude while its light reaches us (degrees).
double moonLightTimeDegrees(double distKm);
// Apparent geocentric Moon: equinox of date, nutation and light time included.
EclipticPlace moonApparent(double jdTt, LunarPrecision precision);

// Apparent Moon longitude minus apparent Sun longitude, degrees in (−180, 180].
double moonSunElongation(double jdTt, LunarPrecision precision);

EquatorialPlace toEquatorial(const EclipticPlace& place, double obliquity);

// Greenwich mean sidereal time in degrees for a UT Julian day.
double greenwichMeanSiderealTime(double jdUt);

// Degrees reduced to [0, 360) and to (−180, 180].
double normalizeDegrees(double deg);
double signedDegrees(double deg);

}  // namespace zentavo::calendar
