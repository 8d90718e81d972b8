// ΔT = TT − UT: the difference between the uniform time of the ephemerides and
// the time kept by the Earth's rotation. The Sun and Moon series want TT; civil
// clocks and sidereal time follow UT, so every event search goes through here.
#pragma once

namespace zentavo::calendar {

// ΔT in seconds for a decimal year. 1900..2005: the Espenak–Meeus polynomials;
// 2005..2025: yearly measured values, interpolated; after 2025: Espenak's 2014
// extrapolation, shifted to join the last measured value.
double deltaTSeconds(double decimalYear);

// Julian day in TT for a Julian day in UT, and back.
double ttFromUt(double jdUt);
double utFromTt(double jdTt);

}  // namespace zentavo::calendar
