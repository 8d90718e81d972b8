/*
 * Predicts tide heights and the times of high and low water by summing harmonic terms. The parser
 * turns a text of constants into amplitudes and Greenwich phases, and TidePredictor then ties each
 * constituent to its row in one static table, which supplies argument, speed and nodal formula
 * alike. Heights are a sum of cosines over those rows; a day's extremes are found where the
 * analytic slope of the same sum changes sign. The predictor's methods are const and work only
 * from what its constructor built.
 */
#include "calendar/tide_predictor.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "calendar/ephemeris.h"
#include "store/error.h"

namespace zentavo::calendar {

namespace {

using store::ErrorCode;

// Which nodal formula a constituent follows.
enum class Nodal { None, M2, K1, O1, K2, J1, OO1, Mf, Mm, MSf, M2Squared, M2Cubed };

// One row yields both the argument (offset plus the multiples times the longitudes) and the speed
// (the same multiples times kRates), so the two cannot drift apart when a row is edited.
struct ConstituentDef {
  std::string_view name;
  std::array<int, 6> doodson;  // multiples of tau, s, h, p, N' (= −N), p1
  double offset;               // degrees
  Nodal nodal;
};

// Names must be upper case, because findDef compares them with an upper-cased key. Compound tides
// add the multiples of their parents: M2 {2, 0, 0} plus S2 {2, 2, -2} gives MS4 {4, 2, -2}, which
// takes M2's nodal formula because S2 has none. Rows may be reordered, since indexes into the
// table are worked out when a predictor is built.
constexpr std::array<ConstituentDef, 25> kConstituents = {{
    {"M2", {2, 0, 0, 0, 0, 0}, 0, Nodal::M2},
    {"S2", {2, 2, -2, 0, 0, 0}, 0, Nodal::None},
    {"N2", {2, -1, 0, 1, 0, 0}, 0, Nodal::M2},
    {"K2", {2, 2, 0, 0, 0, 0}, 0, Nodal::K2},
    {"K1", {1, 1, 0, 0, 0, 0}, 90, Nodal::K1},
    {"O1", {1, -1, 0, 0, 0, 0}, -90, Nodal::O1},
    {"P1", {1, 1, -2, 0, 0, 0}, -90, Nodal::None},
    {"Q1", {1, -2, 0, 1, 0, 0}, -90, Nodal::O1},
    {"2N2", {2, -2, 0, 2, 0, 0}, 0, Nodal::M2},
    {"MU2", {2, -2, 2, 0, 0, 0}, 0, Nodal::M2},
    {"NU2", {2, -1, 2, -1, 0, 0}, 0, Nodal::M2},
    {"L2", {2, 1, 0, -1, 0, 0}, 180, Nodal::M2},
    {"T2", {2, 2, -3, 0, 0, 1}, 0, Nodal::None},
    {"J1", {1, 2, 0, -1, 0, 0}, 90, Nodal::J1},
    {"OO1", {1, 3, 0, 0, 0, 0}, 90, Nodal::OO1},
    {"M4", {4, 0, 0, 0, 0, 0}, 0, Nodal::M2Squared},
    {"MS4", {4, 2, -2, 0, 0, 0}, 0, Nodal::M2},
    {"MN4", {4, -1, 0, 1, 0, 0}, 0, Nodal::M2Squared},
    {"S4", {4, 4, -4, 0, 0, 0}, 0, Nodal::None},
    {"M6", {6, 0, 0, 0, 0, 0}, 0, Nodal::M2Cubed},
    {"MF", {0, 2, 0, 0, 0, 0}, 0, Nodal::Mf},
    {"MM", {0, 1, 0, -1, 0, 0}, 0, Nodal::Mm},
    {"MSF", {0, 2, -2, 0, 0, 0}, 0, Nodal::MSf},
    {"SSA", {0, 0, 2, 0, 0, 0}, 0, Nodal::None},
    {"SA", {0, 0, 1, 0, 0, 0}, 0, Nodal::None},
}};

// Rates of tau, s, h, p, N' and p1 in degrees per mean solar hour.
constexpr std::array<double, 6> kRates = {14.4920521, 0.5490165, 0.0410686, 0.0046418, 0.0022064, 0.0000020};

// The cast to unsigned char matters: std::toupper is undefined for negative values, which bytes of
// UTF-8 text can be where char is signed.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

const ConstituentDef* findDef(std::string_view name) {
  const std::string key = upper(name);
  for (const auto& d : kConstituents) {
    if (d.name == key) return &d;
  }
  return nullptr;
}

const ConstituentDef& requireDef(std::string_view name) {
  const ConstituentDef* d = findDef(name);
  if (!d) throw std::invalid_argument("unknown tidal constituent " + std::string(name));
  return *d;
}

double rad(double deg) { return deg / kDegPerRad; }

// M2 gives 2 × 14.4920521 = 28.9841042° per hour; S2 adds 2 × 0.5490165 − 2 × 0.0410686 to that
// and comes to 30°, two cycles in a solar day.
double speedOf(const ConstituentDef& d) {
  double s = 0;
  for (std::size_t i = 0; i < 6; ++i) s += d.doodson[i] * kRates[i];
  return s;
}

// The longitudes must stand in the same order as the doodson multiples and kRates. The node enters
// negated because the fifth multiple counts N' = −N, whose rate is positive.
double argumentOf(const ConstituentDef& d, const AstronomicalArguments& a) {
  const std::array<double, 6> x = {a.tau, a.s, a.h, a.p, -a.n, a.p1};
  double v = d.offset;
  for (std::size_t i = 0; i < 6; ++i) v += d.doodson[i] * x[i];
  return normalizeDegrees(v);
}

// With the node at 0° the M2 factor is 1.0004 − 0.0373 + 0.0002 = 0.9633, and at 180° it is
// 1.0379. K1 and O1 swing the other way: at 0° their factors are 1.1128 and 1.1827.
NodalCorrection nodalOf(Nodal kind, double nodeDeg) {
  const double n = rad(nodeDeg);
  const double c1 = std::cos(n), c2 = std::cos(2 * n), c3 = std::cos(3 * n);
  const double s1 = std::sin(n), s2 = std::sin(2 * n), s3 = std::sin(3 * n);
  const NodalCorrection m2{1.0004 - 0.0373 * c1 + 0.0002 * c2, -2.14 * s1};
  switch (kind) {
    case Nodal::None: return {};
    case Nodal::M2: return m2;
    // Compound tides multiply the factors of their parents and add their angles, so M4 at node 0°
    // has f = 0.9633² ≈ 0.928. MSf takes M2's angle with the opposite sign.
    case Nodal::M2Squared: return {m2.f * m2.f, 2 * m2.u};
    case Nodal::M2Cubed: return {m2.f * m2.f * m2.f, 3 * m2.u};
    case Nodal::MSf: return {m2.f, -m2.u};
    case Nodal::K1:
      return {1.0060 + 0.1150 * c1 - 0.0088 * c2 + 0.0006 * c3, -8.86 * s1 + 0.68 * s2 - 0.07 * s3};
    case Nodal::O1:
      return {1.0089 + 0.1871 * c1 - 0.0147 * c2 + 0.0014 * c3, 10.80 * s1 - 1.34 * s2 + 0.19 * s3};
    case Nodal::K2:
      return {1.0241 + 0.2863 * c1 + 0.0083 * c2 - 0.0015 * c3, -17.74 * s1 + 0.68 * s2 - 0.04 * s3};
    case Nodal::J1:
      return {1.0129 + 0.1676 * c1 - 0.0170 * c2 + 0.0016 * c3, -12.94 * s1 + 1.34 * s2 - 0.19 * s3};
    case Nodal::OO1:
      return {1.1027 + 0.6504 * c1 + 0.0317 * c2 - 0.0014 * c3, -36.68 * s1 + 4.02 * s2 - 0.57 * s3};
    case Nodal::Mf: return {1.043 + 0.414 * c1, -23.74 * s1 + 2.68 * s2 - 0.38 * s3};
    case Nodal::Mm: return {1.000 - 0.130 * c1, 0};
  }
  return {};
}

}  // namespace

// Time runs in Julian centuries of 36525 days from J2000.0 (JD 2451545.0), negative before it.
// Each longitude is a linear mean motion reduced to one turn.
AstronomicalArguments astronomicalArguments(double jdUt) {
  const double t = (jdUt - 2451545.0) / 36525.0;
  AstronomicalArguments a;
  a.s = normalizeDegrees(218.3164477 + 481267.88123421 * t);
  a.h = normalizeDegrees(280.46646 + 36000.76983 * t);
  a.p = normalizeDegrees(83.3532465 + 4069.0137287 * t);
  // The node moves backwards, 1934.136° a century, so it takes about 18.61 years to go round.
  a.n = normalizeDegrees(125.04452 - 1934.136261 * t);
  a.p1 = normalizeDegrees(282.93735 + 1.71946 * t);
  // Doodson's lunar time: the mean Sun's hour angle counted from its lower transit
  // (15° for each hour of UT since midnight), plus h − s. The phase offsets of the
  // constituent table (K1 +90°, O1 −90°, ...) belong to this origin.
  const double dayFraction = jdUt + 0.5 - std::floor(jdUt + 0.5);
  // Julian days begin at noon, hence the added half day: dayFraction is 0 at 00:00 UT. For S2,
  // 2·tau + 2·s − 2·h leaves 720° × dayFraction, so its argument is zero at midnight and noon UT.
  a.tau = normalizeDegrees(360.0 * dayFraction + a.h - a.s);
  return a;
}

bool isKnownConstituent(std::string_view name) { return findDef(name) != nullptr; }

double constituentSpeed(std::string_view name) { return speedOf(requireDef(name)); }

double equilibriumArgument(std::string_view name, double jdUt) {
  return argumentOf(requireDef(name), astronomicalArguments(jdUt));
}

NodalCorrection nodalCorrection(std::string_view name, double nodeLongitude) {
  return nodalOf(requireDef(name).nodal, nodeLongitude);
}

namespace {

// Runs of separators count as one, so "M2, 282.0" gives two fields and an empty column vanishes
// instead of yielding an empty field. Treating '\r' as a separator lets files with CRLF line ends
// parse.
std::vector<std::string> splitFields(std::string_view line) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : line) {
    if (c == ',' || c == '\t' || c == ' ' || c == ';' || c == '\r') {
      if (!cur.empty()) out.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// The whole field must be consumed, so "12cm" is refused. std::from_chars ignores the locale,
// takes no leading '+', but does accept "inf" and "nan", which the isfinite test turns away.
double parseNumber(const std::string& text, const std::string& where) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
    throw store::Error(ErrorCode::Invalid, where + ": \"" + text + "\" is not a number");
  }
  return value;
}

}  // namespace

// Lines may come in any order: constituents wait in pending with their phases as written, since
// the meridian needed to convert them may follow later. The first bad line throws, and nothing
// partial is returned.
HarmonicConstants parseHarmonicConstants(std::string_view text, const std::string& source) {
  HarmonicConstants out;
  bool haveMsl = false, haveMeridian = false;
  double meridian = 0;
  struct Pending {
    std::string name;
    double amplitude, phase;
  };
  std::vector<Pending> pending;
  std::size_t lineNo = 0;
  std::size_t pos = 0;
  // The last line needs no newline: eol then falls on text.size() and pos moves past it, which
  // ends the loop.
  while (pos <= text.size()) {
    const std::size_t eol = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++lineNo;
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const auto fields = splitFields(line);
    if (fields.empty()) continue;
    const std::string where = source + " line " + std::to_string(lineNo);
    const std::string key = upper(fields[0]);
    if (key == "PORT") {
      for (std::size_t i = 1; i < fields.size(); ++i) out.port += (i > 1 ? " " : "") + fields[i];
      continue;
    }
    if (key == "MSL" || key == "MERIDIAN") {
      if (fields.size() != 2) throw store::Error(ErrorCode::Invalid, where + ": " + fields[0] + " wants one value");
      if (key == "MSL") {
        out.meanSeaLevel = parseNumber(fields[1], where);
        haveMsl = true;
      } else {
        const std::string v = upper(fields[1]);
        // A bare number is degrees of longitude, not hours: nine hours ahead of UT is written 135.
        meridian = v == "KST" ? 135.0 : (v == "GMT" || v == "UTC") ? 0.0 : parseNumber(fields[1], where);
        if (meridian < -180 || meridian > 180) {
          throw store::Error(ErrorCode::Invalid, where + ": meridian " + fields[1] + " outside -180..180");
        }
        haveMeridian = true;
      }
      continue;
    }
    if (!isKnownConstituent(fields[0])) {
      throw store::Error(ErrorCode::Invalid, where + ": unknown constituent or key \"" + fields[0] + "\"");
    }
    if (fields.size() != 3) {
      throw store::Error(ErrorCode::Invalid, where + ": a constituent wants amplitude and phase lag");
    }
    const double amplitude = parseNumber(fields[1], where);
    if (amplitude < 0) throw store::Error(ErrorCode::Invalid, where + ": negative amplitude");
    // A repeated constituent would be summed twice in the height, so it is refused, whatever case
    // its name is written in.
    for (const auto& p : pending) {
      if (upper(p.name) == upper(fields[0])) {
        throw store::Error(ErrorCode::Invalid, where + ": constituent " + fields[0] + " given twice");
      }
    }
    pending.push_back({upper(fields[0]), amplitude, parseNumber(fields[2], where)});
  }
  if (!haveMsl) throw store::Error(ErrorCode::Invalid, source + ": no mean sea level (msl) given");
  if (!haveMeridian) throw store::Error(ErrorCode::Invalid, source + ": no time meridian (meridian) given");
  if (pending.empty()) throw store::Error(ErrorCode::Invalid, source + ": no constituents given");
  for (const auto& p : pending) {
    // Dividing the meridian by 15 gives hours. An M2 phase of 133.5° at 135° E becomes 133.5 −
    // 28.9841 × 9 = −127.36, that is 232.64° at Greenwich. The speed lookup cannot throw here, as
    // each name was checked on reading.
    const double g = normalizeDegrees(p.phase - constituentSpeed(p.name) * meridian / 15.0);
    out.constituents.push_back({p.name, p.amplitude, g});
  }
  return out;
}

// An empty file opens normally and is then rejected by the parser for lacking msl.
HarmonicConstants readHarmonicConstants(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw store::Error(ErrorCode::NotFound, "tide constants file " + path.string() + " cannot be opened");
  std::ostringstream buf;
  buf << in.rdbuf();
  return parseHarmonicConstants(buf.str(), path.string());
}

// Names are looked up once here, so later sums reach the table by index. Constants built by hand
// with an unknown name make this throw std::invalid_argument.
TidePredictor::TidePredictor(HarmonicConstants constants) : m_constants(std::move(constants)) {
  for (const auto& c : m_constants.constituents) {
    const ConstituentDef& def = requireDef(c.name);
    m_terms.push_back({c.amplitude, c.greenwichPhase, speedOf(def), c.name,
                       static_cast<std::size_t>(&def - kConstituents.data())});
  }
}

// The result runs parallel to m_terms; heightWith and slopeWith pair the two by position.
std::vector<NodalCorrection> TidePredictor::nodalAt(double jdUt) const {
  const double node = astronomicalArguments(jdUt).n;
  std::vector<NodalCorrection> out;
  out.reserve(m_terms.size());
  for (const auto& t : m_terms) out.push_back(nodalOf(kConstituents[t.index].nodal, node));
  return out;
}

double TidePredictor::heightWith(double jdUt, const std::vector<NodalCorrection>& nodal) const {
  const AstronomicalArguments a = astronomicalArguments(jdUt);
  double h = m_constants.meanSeaLevel;
  for (std::size_t i = 0; i < m_terms.size(); ++i) {
    const double v = argumentOf(kConstituents[m_terms[i].index], a);
    h += nodal[i].f * m_terms[i].amplitude * std::cos(rad(v + nodal[i].u - m_terms[i].phase));
  }
  return h;
}

// The time derivative of heightWith with f and u held constant. The speed is converted to radians
// so that the result comes out per hour.
double TidePredictor::slopeWith(double jdUt, const std::vector<NodalCorrection>& nodal) const {
  const AstronomicalArguments a = astronomicalArguments(jdUt);
  double d = 0;
  for (std::size_t i = 0; i < m_terms.size(); ++i) {
    const double v = argumentOf(kConstituents[m_terms[i].index], a);
    d -= nodal[i].f * m_terms[i].amplitude * rad(m_terms[i].speed) * std::sin(rad(v + nodal[i].u - m_terms[i].phase));
  }
  return d;  // cm per hour
}

double TidePredictor::height(double jdUt) const { return heightWith(jdUt, nodalAt(jdUt)); }

// Scans the day for sign changes of the slope, then bisects each one. With no constituents the
// slope is zero throughout and the list stays empty.
std::vector<TideEvent> TidePredictor::day(long jdn, double offsetHours) const {
  const double midnight = static_cast<double>(jdn) - 0.5 - offsetHours / 24.0;
  // Starting 30 seconds early matches the rounding to minutes: a high water at 23:59:40 falls
  // outside this day and opens the next one as minute 0.
  const double start = midnight - 30.0 / 86400.0;
  // Nodal corrections are taken once, at local noon, because the node moves only about 0.05° a
  // day. height() uses those of its own instant, so the two can differ very slightly.
  const auto nodal = nodalAt(midnight + 0.5);
  constexpr int kSteps = 48;  // half-hour steps: extremes are hours apart
  const double dt = 1.0 / kSteps;
  std::vector<TideEvent> out;
  double a = start, da = slopeWith(a, nodal);
  for (int i = 1; i <= kSteps; ++i) {
    const double b = start + i * dt;
    const double db = slopeWith(b, nodal);
    if ((da > 0) != (db > 0) && da != 0) {
      double lo = a, hi = b, dlo = da;
      // lo keeps the sign the slope had at a, so the extreme stays between lo and hi. Halving 30
      // minutes 24 times leaves about 0.1 ms.
      for (int k = 0; k < 24; ++k) {
        const double mid = 0.5 * (lo + hi);
        const double dm = slopeWith(mid, nodal);
        if ((dm > 0) == (dlo > 0)) {
          lo = mid;
          dlo = dm;
        } else {
          hi = mid;
        }
      }
      const double t = 0.5 * (lo + hi);
      const int minute = static_cast<int>(std::floor((t - midnight) * 1440.0 + 0.5));
      // The height belongs to the unrounded instant t. A slope that was positive before the change
      // means the water was rising, hence a high water.
      if (minute >= 0 && minute < 1440) out.push_back({minute, heightWith(t, nodal), da > 0});
    }
    a = b;
    da = db;
  }
  return out;
}

}  // namespace zentavo::calendar
