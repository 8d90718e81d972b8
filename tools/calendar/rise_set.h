// Sunrise, sunset, moonrise and moonset at one place, as the official almanac
// defines them: the instant the upper limb touches the sea-level horizon, with
// 34′ of standard refraction, seen from the surface (topocentric) for the Moon.
//
// Positions are tabulated once for the whole range (the Sun every 8 days, the Moon
// every 2) and interpolated, which keeps two centuries of days to a few seconds of
// work while staying within a few arcseconds of the series.
#pragma once

#include <optional>
#include <vector>

namespace zentavo::calendar {

struct Location {
  double latitude = 37.5665;    // degrees north
  double longitude = 126.9780;  // degrees east
};

// Minutes after local midnight, rounded to the nearest minute; empty when the
// body does not rise (or set) on that civil day.
struct DayEvents {
  std::optional<int> rise;
  std::optional<int> set;
};

// Positions of one body sampled at equal steps of UT and interpolated with
// eight-point Lagrange polynomials.
class PlaceTable {
 public:
  struct Sample {
    double ra = 0;    // degrees, unwrapped so that it runs on without jumps
    double dec = 0;   // degrees
    double dist = 0;  // AU for the Sun, km for the Moon
    double equationOfEquinoxes = 0;  // degrees
  };
  template <typename F>
  PlaceTable(double firstUt, double lastUt, double step, F sample);
  Sample at(double jdUt) const;

 private:
  double m_first = 0;
  double m_step = 1;
  std::vector<Sample> m_samples;
};

class RiseSetCalculator {
 public:
  // Tables cover the days from firstUt to lastUt (UT Julian days).
  RiseSetCalculator(Location where, double firstUt, double lastUt);

  // Events on the civil day jdn of a clock running offsetHours ahead of UT.
  DayEvents sun(long jdn, double offsetHours) const;
  DayEvents moon(long jdn, double offsetHours) const;

  // Altitude of the upper limb over the horizon, refraction counted, in degrees:
  // positive while the body is up.
  double sunLimbAltitude(double jdUt) const;
  double moonLimbAltitude(double jdUt) const;

 private:
  template <typename F>
  DayEvents events(long jdn, double offsetHours, F altitude) const;

  Location m_where;
  PlaceTable m_sun;
  PlaceTable m_moon;
};

}  // namespace zentavo::calendar
