// The principal periodic terms of the lunar theory ELP-2000/82 as abridged by
// Meeus (Astronomical Algorithms, ch. 47): the Moon's geocentric place on the mean
// ecliptic and equinox of date to about 10″.
//
// The generator does not print positions from it. It removes the fast terms from
// the full ELP series so that the rest varies slowly enough to be sampled every
// few days: full = this + (full − this), and only the bracket is tabulated.
#pragma once

#include "calendar/ephemeris.h"

namespace zentavo::calendar {

// Mean ecliptic of date; dist in km.
EclipticPlace principalMoon(double jdTt);

}  // namespace zentavo::calendar
