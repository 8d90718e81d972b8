#include "calendar/korean_lunar_calendar.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "calendar/delta_t.h"
#include "calendar/ephemeris.h"
#include "calendar/korea_time.h"

namespace zentavo::calendar {

namespace {

constexpr double kSynodicMonth = 29.530588861;
constexpr double kMeanNewMoon2000 = 2451550.09766;  // TT, the mean new moon of 2000-01-06
constexpr double kTropicalYear = 365.242190;
// Secant steps after which the estimate is final (see secantRoot): the
// elongation bends by about 1.5° a day², the Sun's longitude far less.
constexpr double kNewMoonSettled = 0.002;
constexpr double kTermSettled = 0.01;

// Secant search for a zero of f from t0 and t0 + step (TT). The error after a
// secant step shrinks with the product of the last two steps, so once a step is
// below `settled` days the estimate is already good to a few hundredths of a
// second and is taken without another evaluation.
template <typename F>
double secantRoot(F f, double t0, double step, double settled) {
  double a = t0, fa = f(a);
  double b = t0 + step, fb = f(b);
  for (int i = 0; i < 20 && fb != fa; ++i) {
    const double c = b - fb * (b - a) / (fb - fa);
    if (std::abs(c - b) < settled) return c;
    a = b;
    fa = fb;
    b = c;
    fb = f(b);
  }
  return b;
}

// The instant of new moon number k (k = 0 in January 2000) from the mean lunation
// and the largest periodic terms of Meeus's series (Astronomical Algorithms,
// ch. 49): good to a few minutes, which is all the search needs as a start.
double approximateNewMoonTt(double k) {
  const double t = k / 1236.85;
  const double e = 1.0 - 0.002516 * t - 0.0000074 * t * t;
  const auto r = [](double deg) { return deg / kDegPerRad; };
  const double m = r(2.5534 + 29.10535670 * k);
  const double mp = r(201.5643 + 385.81693528 * k + 0.0107582 * t * t);
  const double f = r(160.7108 + 390.67050284 * k - 0.0016118 * t * t);
  return kMeanNewMoon2000 + kSynodicMonth * k + 0.00015437 * t * t - 0.40720 * std::sin(mp) +
         0.17241 * e * std::sin(m) + 0.01608 * std::sin(2 * mp) + 0.01039 * std::sin(2 * f) +
         0.00739 * e * std::sin(mp - m) - 0.00514 * e * std::sin(mp + m) + 0.00208 * e * e * std::sin(2 * m) -
         0.00111 * std::sin(mp - 2 * f) - 0.00057 * std::sin(mp + 2 * f) + 0.00056 * e * std::sin(2 * mp + m) -
         0.00042 * std::sin(3 * mp);
}

long calendarDay(double jdUt) { return civilDay(jdUt, calendarOffsetHours(jdUt)); }

struct Gregorian {
  int year, month, day;
};

Gregorian gregorianOf(long jdn) {
  // Fliegel–Van Flandern inverse.
  long l = jdn + 68569;
  const long n = 4 * l / 146097;
  l = l - (146097 * n + 3) / 4;
  const long i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  const long j = 80 * l / 2447;
  const int day = static_cast<int>(l - 2447 * j / 80);
  l = j / 11;
  const int month = static_cast<int>(j + 2 - 12 * l);
  const int year = static_cast<int>(100 * (n - 49) + i + l);
  return {year, month, day};
}

long jdnOf(int y, int m, int d) {
  const long a = (14 - m) / 12;
  const long yy = y + 4800 - a;
  const long mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

}  // namespace

double newMoonNear(double jdUt) {
  const double jdTt = ttFromUt(jdUt);
  const double k = std::round((jdTt - kMeanNewMoon2000) / kSynodicMonth);
  auto f = [](double t) { return moonSunElongation(t, LunarPrecision::Fine); };
  return utFromTt(secantRoot(f, approximateNewMoonTt(k), 0.001, kNewMoonSettled));
}

double solarLongitudeTime(double lonDeg, double guessJdUt) {
  auto f = [lonDeg](double t) { return signedDegrees(sunApparent(t).lon - lonDeg); };
  double t = ttFromUt(guessJdUt);
  // Bring the guess within a few minutes with the Sun's motion, which varies with
  // its mean anomaly M (0.9856° a day, ±3.4 %).
  const double m = (357.529 + 0.98560028 * (t - 2451545.0)) / kDegPerRad;
  const double rate = 360.0 / kTropicalYear * (1.0 + 0.0334 * std::cos(m) + 0.0007 * std::cos(2 * m));
  t -= f(t) / rate;
  return utFromTt(secantRoot(f, t, 0.002, kTermSettled));
}

KoreanLunarCalendar::KoreanLunarCalendar(int firstYear, int lastYear) {
  if (firstYear > lastYear) throw std::invalid_argument("first year after last year");
  // New moons from early November of the year before to mid-January two years on,
  // so that the 11th months on either side of the range are known.
  const double startUt = static_cast<double>(jdnOf(firstYear - 1, 11, 1)) - 0.5;
  const double endUt = static_cast<double>(jdnOf(lastYear + 2, 1, 20)) - 0.5;
  std::vector<double> newMoons;
  for (double t = newMoonNear(startUt); t < endUt; t = newMoonNear(t + kSynodicMonth)) {
    newMoons.push_back(t);
  }
  std::vector<long> starts;
  starts.reserve(newMoons.size());
  for (double t : newMoons) starts.push_back(calendarDay(t));

  // Principal terms (longitudes 0, 30, ..., 330) as civil days; a month holds a
  // term when its day lies in [start, next start).
  const std::size_t monthCount = starts.size() - 1;
  std::vector<bool> hasTerm(monthCount, false);
  std::vector<std::size_t> solsticeMonths;
  auto monthIndex = [&](long day) -> std::optional<std::size_t> {
    auto it = std::upper_bound(starts.begin(), starts.end(), day);
    if (it == starts.begin() || it == starts.end()) return std::nullopt;
    return static_cast<std::size_t>(it - starts.begin() - 1);
  };
  for (int y = firstYear - 1; y <= lastYear + 1; ++y) {
    for (int k = 0; k < 12; ++k) {
      const double lon = 270.0 + 30.0 * k;  // from the winter solstice of year y on
      // Guess: the solstice near 21 December, then a mean month per term.
      const double guess = static_cast<double>(jdnOf(y, 12, 21)) + k * kTropicalYear / 12.0;
      const double t = solarLongitudeTime(std::fmod(lon, 360.0), guess);
      const auto index = monthIndex(calendarDay(t));
      if (!index) continue;
      hasTerm[*index] = true;
      if (k == 0) solsticeMonths.push_back(*index);
    }
  }

  // Number the months from each 11th month to the next.
  std::vector<LunarMonth> months;
  for (std::size_t s = 0; s + 1 < solsticeMonths.size(); ++s) {
    const std::size_t from = solsticeMonths[s], to = solsticeMonths[s + 1];
    const bool leapYear = to - from == 13;
    if (to - from != 12 && !leapYear) throw std::logic_error("solstice months not 12 or 13 months apart");
    bool leapTaken = false;
    int number = 11;
    for (std::size_t i = from; i < to; ++i) {
      LunarMonth m;
      m.firstDay = starts[i];
      m.length = static_cast<int>(starts[i + 1] - starts[i]);
      m.newMoonUt = newMoons[i];
      if (i == from) {
        m.month = 11;
      } else if (leapYear && !leapTaken && !hasTerm[i]) {
        m.month = number;
        m.leap = true;
        leapTaken = true;
      } else {
        number = number % 12 + 1;
        m.month = number;
      }
      months.push_back(m);
    }
  }
  // Lunar years: a new year starts with each ordinary first month.
  int year = 0;
  std::size_t firstNewYear = months.size();
  for (std::size_t i = 0; i < months.size(); ++i) {
    if (months[i].month == 1 && !months[i].leap) {
      year = gregorianOf(months[i].firstDay).year;
      if (firstNewYear == months.size()) firstNewYear = i;
    }
    months[i].year = year;
  }
  for (std::size_t i = 0; i < firstNewYear && i < months.size(); ++i) {
    months[i].year = months[firstNewYear].year - 1;
  }
  m_months = std::move(months);
}

const LunarMonth* KoreanLunarCalendar::monthOf(long jdn) const {
  auto it = std::upper_bound(m_months.begin(), m_months.end(), jdn,
                             [](long day, const LunarMonth& m) { return day < m.firstDay; });
  if (it == m_months.begin()) return nullptr;
  const LunarMonth& m = *(it - 1);
  if (jdn >= m.firstDay + m.length) return nullptr;
  return &m;
}

std::optional<LunarDate> KoreanLunarCalendar::lunarDate(long jdn) const {
  const LunarMonth* m = monthOf(jdn);
  if (!m) return std::nullopt;
  return LunarDate{m->year, m->month, m->leap, static_cast<int>(jdn - m->firstDay + 1)};
}

}  // namespace zentavo::calendar
