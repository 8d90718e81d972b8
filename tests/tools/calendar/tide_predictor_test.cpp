// The harmonic tide predictor: constituent speeds and astronomical arguments
// against published values and the sky, nodal factors over the node cycle, a
// synthetic M2 port, phases given on the KST meridian, and bad constants files.
#include "calendar/tide_predictor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calendar/ephemeris.h"
#include "store/date_text.h"
#include "store/error.h"
#include "store/test_dir.h"

namespace zentavo::calendar {
namespace {

double jdOf(const std::string& date, double hoursUt = 0) {
  return static_cast<double>(store::julianDay(*store::parseDate(date))) - 0.5 + hoursUt / 24.0;
}

TEST(TideArguments, SpeedsAreThePublishedOnes) {
  // Degrees per mean solar hour (Schureman).
  const std::pair<const char*, double> speeds[] = {
      {"M2", 28.9841042}, {"S2", 30.0000000}, {"N2", 28.4397295}, {"K2", 30.0821373}, {"K1", 15.0410686},
      {"O1", 13.9430356}, {"P1", 14.9589314}, {"Q1", 13.3986609}, {"M4", 57.9682084}, {"MS4", 58.9841042},
  };
  for (const auto& [name, speed] : speeds) EXPECT_NEAR(constituentSpeed(name), speed, 2e-6) << name;
  EXPECT_THROW(constituentSpeed("X7"), std::invalid_argument);
}

TEST(TideArguments, FollowTheSky) {
  // K1's argument is the mean sidereal time less 90°: it peaks when the point of
  // greatest northern declination (right ascension 90°) is over the meridian. O1
  // is sidereal time less twice the Moon's mean longitude, plus 90°; S2 twice
  // the mean solar hour angle. The node passed the equinox in mid-2006 (major standstill).
  for (double jd : {jdOf("1950.03.01", 5.5), jdOf("2026.12.22", 17.25), jdOf("2099.07.04", 0.1)}) {
    const double gmst = greenwichMeanSiderealTime(jd);
    EXPECT_NEAR(signedDegrees(equilibriumArgument("K1", jd) - gmst + 90.0), 0.0, 0.01);
    EXPECT_NEAR(signedDegrees(equilibriumArgument("O1", jd) - gmst + 2 * astronomicalArguments(jd).s - 90.0), 0.0,
                0.01);
    const double hours = (jd + 0.5 - std::floor(jd + 0.5)) * 24.0;
    EXPECT_NEAR(signedDegrees(equilibriumArgument("S2", jd) - 2.0 * (180.0 + 15.0 * hours)), 0.0, 1e-6);
  }
  EXPECT_NEAR(signedDegrees(astronomicalArguments(jdOf("2006.06.20")).n), 0.0, 2.0);
  EXPECT_NEAR(signedDegrees(astronomicalArguments(jdOf("2015.10.20")).n - 180.0), 0.0, 2.0);
}

TEST(TideArguments, NodalFactorsSwingOverTheNodeCycle) {
  // M2 0.963..1.037, K1 about ±11 %, O1 about ±19 %, S2 unaffected.
  EXPECT_NEAR(nodalCorrection("M2", 0).f, 0.963, 0.002);
  EXPECT_NEAR(nodalCorrection("M2", 180).f, 1.037, 0.002);
  EXPECT_NEAR(nodalCorrection("K1", 0).f, 1.113, 0.005);
  EXPECT_NEAR(nodalCorrection("K1", 180).f, 0.882, 0.005);
  EXPECT_NEAR(nodalCorrection("O1", 0).f, 1.183, 0.005);
  EXPECT_NEAR(nodalCorrection("O1", 180).f, 0.806, 0.005);
  EXPECT_NEAR(nodalCorrection("M2", 90).u, -2.14, 0.01);
  EXPECT_NEAR(nodalCorrection("K1", 90).u, -8.79, 0.05);
  EXPECT_EQ(nodalCorrection("S2", 77).f, 1.0);
  EXPECT_NEAR(nodalCorrection("M4", 180).f, 1.037 * 1.037, 0.004);
}

HarmonicConstants m2Port(double phase, double meridian) {
  return parseHarmonicConstants("port synthetic\nmeridian " + std::to_string(meridian) +
                                    "\nmsl 300\nM2 200 " + std::to_string(phase) + "\n",
                                "m2.txt");
}

TEST(TidePredictor, M2AloneGivesEvenTidesTwelveHoursTwentyFiveMinutesApart) {
  const TidePredictor port(m2Port(45.0, 0.0));
  const double f = nodalCorrection("M2", astronomicalArguments(jdOf("2026.03.15")).n).f;
  std::vector<double> highs;  // minutes from the first day's midnight (UT)
  for (int d = 0; d < 3; ++d) {
    const long jdn = static_cast<long>(store::julianDay(*store::parseDate("2026.03.15"))) + d;
    const auto events = port.day(jdn, 0.0);
    ASSERT_TRUE(events.size() == 3 || events.size() == 4) << d;
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (i > 0) {
        EXPECT_LT(events[i - 1].minute, events[i].minute);
        EXPECT_NE(events[i - 1].high, events[i].high);
      }
      EXPECT_NEAR(events[i].height, events[i].high ? 300 + 200 * f : 300 - 200 * f, 0.05);
      if (events[i].high) highs.push_back(d * 1440.0 + events[i].minute);
    }
  }
  for (std::size_t i = 1; i < highs.size(); ++i) EXPECT_NEAR(highs[i] - highs[i - 1], 745.2, 1.0);
  // At a high water the M2 argument has come round to the phase lag.
  const long jdn = static_cast<long>(store::julianDay(*store::parseDate("2026.03.15")));
  const auto first = port.day(jdn, 0.0);
  for (const auto& e : first) {
    if (!e.high) continue;
    const double t = static_cast<double>(jdn) - 0.5 + e.minute / 1440.0;
    const double u = nodalCorrection("M2", astronomicalArguments(t).n).u;
    EXPECT_NEAR(signedDegrees(equilibriumArgument("M2", t) + u - 45.0), 0.0, 0.5);
  }
}

TEST(TidePredictor, M2HighWaterFollowsTheMoonOverTheMeridian) {
  // With no phase lag at Greenwich, high water comes as the mean Moon crosses the
  // meridian; the true Moon is within about half an hour of it.
  const TidePredictor port(m2Port(0.0, 0.0));
  const long jdn = static_cast<long>(store::julianDay(*store::parseDate("2026.07.01")));
  for (const auto& e : port.day(jdn, 0.0)) {
    if (!e.high) continue;
    const double t = static_cast<double>(jdn) - 0.5 + e.minute / 1440.0;
    const double tt = t + 69.0 / 86400.0;
    const Nutation n = nutation(tt);
    const EquatorialPlace moon = toEquatorial(moonApparent(tt, LunarPrecision::Medium), n.obliquity);
    const double hourAngle = signedDegrees(greenwichMeanSiderealTime(t) - moon.ra);
    // Upper or lower transit: the hour angle is near 0° or 180°, within 8°.
    EXPECT_LT(std::min(std::abs(hourAngle), 180.0 - std::abs(hourAngle)), 8.0) << e.minute;
  }
}

TEST(TidePredictor, PhasesOnTheKstMeridianAreBroughtToGreenwich) {
  // g(KST) = G + 9 h · σ: the same port written both ways predicts the same tides.
  const double greenwich = 120.0;
  const double kst = normalizeDegrees(greenwich + 9.0 * constituentSpeed("M2"));
  const TidePredictor a(m2Port(greenwich, 0.0));
  const TidePredictor b(m2Port(kst, 135.0));
  const long jdn = static_cast<long>(store::julianDay(*store::parseDate("2030.01.10")));
  const auto ea = a.day(jdn, 9.0), eb = b.day(jdn, 9.0);
  ASSERT_EQ(ea.size(), eb.size());
  for (std::size_t i = 0; i < ea.size(); ++i) {
    EXPECT_EQ(ea[i].minute, eb[i].minute);
    EXPECT_NEAR(ea[i].height, eb[i].height, 1e-6);
  }
}

TEST(TidePredictor, AgreesWithAnIndependentPredictor) {
  // A semidiurnal port with a diurnal inequality, phases on the KST meridian;
  // the high and low waters of 2026-02-10 (KST) as an independent harmonic
  // predictor (@neaps/tide-predictor 0.11, Schureman's arguments) computes them.
  const TidePredictor port(parseHarmonicConstants(
      "meridian 135\nmsl 463\nM2 282 133.5\nS2 110 190\nK1 38 284\nO1 28 250\n", "port.txt"));
  struct Expected {
    double minute, height;
    bool high;
  };
  const Expected expected[] = {
      {3 * 60 + 58.0, 223.0, false}, {10 * 60 + 35.5, 703.0, true},
      {16 * 60 + 58.5, 309.2, false}, {22 * 60 + 48.0, 591.0, true}};
  const long jdn = static_cast<long>(store::julianDay(*store::parseDate("2026.02.10")));
  const auto events = port.day(jdn, 9.0);
  ASSERT_EQ(events.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(events[i].minute, expected[i].minute, 1.0) << i;
    EXPECT_NEAR(events[i].height, expected[i].height, 1.0) << i;
    EXPECT_EQ(events[i].high, expected[i].high) << i;
  }
}

TEST(TideConstantsFile, ReadsTheDocumentedForm) {
  test::TestDir dir;
  const auto path = dir / "incheon.txt";
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("# reference port\nport Test Port\nmeridian KST\nmsl, 463.9\nM2, 282.0, 133.5\ns2\t110\t190\n", f);
    std::fclose(f);
  }
  const HarmonicConstants c = readHarmonicConstants(path);
  EXPECT_EQ(c.port, "Test Port");
  EXPECT_DOUBLE_EQ(c.meanSeaLevel, 463.9);
  ASSERT_EQ(c.constituents.size(), 2u);
  EXPECT_EQ(c.constituents[1].name, "S2");
  EXPECT_NEAR(c.constituents[0].greenwichPhase, normalizeDegrees(133.5 - 9 * constituentSpeed("M2")), 1e-9);
  EXPECT_NEAR(c.constituents[1].greenwichPhase, normalizeDegrees(190.0 - 270.0), 1e-9);
}

TEST(TideConstantsFile, RefusesWhatItCannotRead) {
  const std::pair<const char*, const char*> bad[] = {
      {"meridian 0\nM2 100 10\n", "no mean sea level"},
      {"msl 100\nM2 100 10\n", "no time meridian"},
      {"msl 100\nmeridian 0\n", "no constituents"},
      {"msl 100\nmeridian 0\nX9 10 10\n", "line 3: unknown constituent"},
      {"msl 100\nmeridian 0\nM2 ten 10\n", "line 3: \"ten\" is not a number"},
      {"msl 100\nmeridian 0\nM2 -5 10\n", "line 3: negative amplitude"},
      {"msl 100\nmeridian 0\nM2 5 10\nm2 5 10\n", "line 4: constituent m2 given twice"},
      {"msl 100\nmeridian 200\nM2 5 10\n", "line 2: meridian 200 outside"},
      {"msl 100\nmeridian 0\nM2 5\n", "line 3: a constituent wants amplitude and phase lag"},
  };
  for (const auto& [text, message] : bad) {
    try {
      parseHarmonicConstants(text, "port.txt");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const store::Error& e) {
      EXPECT_EQ(e.code(), store::ErrorCode::Invalid);
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("port.txt"), std::string::npos) << e.what();
    }
  }
  try {
    readHarmonicConstants("/nonexistent/port.txt");
    ADD_FAILURE() << "missing file accepted";
  } catch (const store::Error& e) {
    EXPECT_EQ(e.code(), store::ErrorCode::NotFound);
  }
}

}  // namespace
}  // namespace zentavo::calendar
