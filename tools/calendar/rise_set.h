// Sunrise, sunset, moonrise and moonset at one place, as the official almanac
// defines them: the instant the upper limb touches the sea-level horizon, with
// 34′ of standard refraction, seen from the surface (topocentric) for the Moon.
//
// Positions are tabulated once for the whole range and interpolated: the Sun every
// 8 days; the Moon from the full ELP series every 10 days with its principal terms
// taken out (moon_series.h), put back on a daily table. Two centuries of days
// take about a second and stay within a few arcseconds of the series.
#pragma once

#include <array>
#include <optional>

#include "calendar/sampled_series.h"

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

  // Apparent right ascension (unwrapped) and declination in degrees, distance (AU
  // for the Sun, km for the Moon), equation of the equinoxes in degrees.
  using Places = SampledSeries<4>;
  Location m_where;
  Places m_sun;
  Places m_moon;
};

}  // namespace zentavo::calendar
