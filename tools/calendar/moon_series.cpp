/*
 * Evaluates a shortened trigonometric series for the Moon's longitude, latitude and distance in a
 * single pass over two constant tables. The time gives a few base angles, a table row combines
 * them into one argument, and the weighted sines and cosines are summed in the tables' integer
 * units before being scaled to degrees and kilometres. Nutation and light time are not added.
 */
#include "calendar/moon_series.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace zentavo::calendar {

namespace {

// Multiples of D, M, M', F and the coefficient of the sine (longitude, 1e-6°)
// and cosine (distance, 1e-3 km).
struct LonDistTerm {
  // Signed because the multiples may be negative: {2, 0, -1, 0} stands for the argument 2D - M'.
  signed char d, m, mp, f;
  int lon;
  int dist;
};

// A zero distance coefficient marks a row that contributes to the longitude alone. Sine and cosine
// share the row's argument, so the two coefficients must stay paired.
constexpr std::array<LonDistTerm, 36> kLonDist = {{
    {0, 0, 1, 0, 6288774, -20905355}, {2, 0, -1, 0, 1274027, -3699111}, {2, 0, 0, 0, 658314, -2955968},
    {0, 0, 2, 0, 213618, -569925},    {0, 1, 0, 0, -185116, 48888},     {0, 0, 0, 2, -114332, -3149},
    {2, 0, -2, 0, 58793, 246158},     {2, -1, -1, 0, 57066, -152138},   {2, 0, 1, 0, 53322, -170733},
    {2, -1, 0, 0, 45758, -204586},    {0, 1, -1, 0, -40923, -129620},   {1, 0, 0, 0, -34720, 108743},
    {0, 1, 1, 0, -30383, 104755},     {2, 0, 0, -2, 15327, 10321},      {0, 0, 1, 2, -12528, 0},
    {0, 0, 1, -2, 10980, 79661},      {4, 0, -1, 0, 10675, -34782},     {0, 0, 3, 0, 10034, -23210},
    {4, 0, -2, 0, 8548, -21636},      {2, 1, -1, 0, -7888, 24208},      {2, 1, 0, 0, -6766, 30824},
    {1, 0, -1, 0, -5163, -8379},      {1, 1, 0, 0, 4987, -16675},       {2, -1, 1, 0, 4036, -12831},
    {2, 0, 2, 0, 3994, -10445},       {4, 0, 0, 0, 3861, -11650},       {2, 0, -3, 0, 3665, 14403},
    {0, 1, -2, 0, -2689, -7003},      {2, 0, -1, 2, -2602, 0},          {2, -1, -2, 0, 2390, 10056},
    {1, 0, 1, 0, -2348, 6322},        {2, -2, 0, 0, 2236, -9884},       {0, 1, 2, 0, -2120, 5751},
    {0, 2, 0, 0, -2069, 0},           {2, -2, -1, 0, 2048, -4950},      {2, 0, 1, -2, -1773, 4130},
}};

struct LatTerm {
  signed char d, m, mp, f;
  int lat;  // 1e-6°
};

// Latitude has its own arguments, with an odd multiple of F in the rows, so it cannot share the
// table above.
constexpr std::array<LatTerm, 20> kLat = {{
    {0, 0, 0, 1, 5128122}, {0, 0, 1, 1, 280602}, {0, 0, 1, -1, 277693}, {2, 0, 0, -1, 173237},
    {2, 0, -1, 1, 55413},  {2, 0, -1, -1, 46271}, {2, 0, 0, 1, 32573},  {0, 0, 2, 1, 17198},
    {2, 0, 1, -1, 9266},   {0, 0, 2, -1, 8822},   {2, -1, 0, -1, 8216}, {2, 0, -2, -1, 4324},
    {2, 0, 1, 1, 4200},    {2, 1, 0, -1, -3359},  {2, -1, -1, 1, 2463}, {2, -1, 0, 1, 2211},
    {2, -1, -1, -1, 2065}, {0, 1, -1, -1, -1870}, {4, 0, -1, -1, 1828}, {0, 1, 0, 1, -1794},
}};

double rad(double deg) { return deg / kDegPerRad; }

}  // namespace

EclipticPlace principalMoon(double jdTt) {
  const double t = (jdTt - 2451545.0) / 36525.0;
  const double t2 = t * t, t3 = t2 * t;
  // lp stays in degrees because it is only added to the result; the angles below go into sines and
  // cosines and are converted to radians.
  const double lp = 218.3164477 + 481267.88123421 * t - 0.0015786 * t2 + t3 / 538841.0;
  const double d = rad(297.8501921 + 445267.1114034 * t - 0.0018819 * t2 + t3 / 545868.0);
  const double m = rad(357.5291092 + 35999.0502909 * t - 0.0001536 * t2);
  const double mp = rad(134.9633964 + 477198.8675055 * t + 0.0087414 * t2 + t3 / 69699.0);
  const double f = rad(93.2720950 + 483202.0175233 * t - 0.0036539 * t2);
  const double e = 1.0 - 0.002516 * t - 0.0000074 * t2;
  // Rows containing M scale with the eccentricity of the Earth's orbit, by e for ±1 and e² for ±2.
  // In 1900, t is -1 and e about 1.00251, so the coefficient -185116 counts as roughly -185580.
  auto eccentricity = [e](int mult) { return std::abs(mult) == 2 ? e * e : std::abs(mult) == 1 ? e : 1.0; };

  double sumLon = 0, sumDist = 0, sumLat = 0;
  for (const auto& k : kLonDist) {
    const double arg = k.d * d + k.m * m + k.mp * mp + k.f * f;
    const double ecc = eccentricity(k.m);
    sumLon += ecc * k.lon * std::sin(arg);
    sumDist += ecc * k.dist * std::cos(arg);
  }
  for (const auto& k : kLat) {
    sumLat += eccentricity(k.m) * k.lat * std::sin(k.d * d + k.m * m + k.mp * mp + k.f * f);
  }
  // The leading row alone adds up to 6.288774° in longitude. With M' at zero it takes 20905.355 km
  // off the mean distance, leaving about 364095 km.
  return EclipticPlace{normalizeDegrees(lp + sumLon * 1e-6), sumLat * 1e-6, 385000.56 + sumDist * 1e-3};
}

}  // namespace zentavo::calendar
