// High and low waters at a reference port from its harmonic constants.
//
// The height above chart datum is h(t) = Z0 + Σ f·H·cos(V(t) + u − G): H and G are
// each constituent's amplitude and Greenwich phase lag, V its equilibrium argument
// from the mean longitudes of Moon, Sun, lunar perigee, lunar node and solar
// perigee (Doodson numbers), f and u the nodal factor and angle of the 18.61-year
// node cycle. Constants whose phases refer to a zone meridian (135° E for KST) are
// brought to Greenwich when read: G = g − σ·meridian/15.
//
// The constants file is plain text, one item a line, fields split by commas, tabs
// or spaces, '#' starting a comment:
//   port Incheon           (optional name)
//   meridian 135           (time meridian of the phases, degrees east; KST, GMT also read)
//   msl 463.9              (mean sea level Z0 above the datum, cm)
//   M2 282.0 133.5         (constituent, amplitude cm, phase lag degrees)
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zentavo::calendar {

struct Constituent {
  std::string name;
  double amplitude = 0;       // cm
  double greenwichPhase = 0;  // degrees
};

struct HarmonicConstants {
  std::string port;
  double meanSeaLevel = 0;  // cm above the datum
  std::vector<Constituent> constituents;
};

// Mean longitudes (degrees) at a UT instant; tau is the mean lunar time.
struct AstronomicalArguments {
  double tau = 0, s = 0, h = 0, p = 0, n = 0, p1 = 0;
};
AstronomicalArguments astronomicalArguments(double jdUt);

struct NodalCorrection {
  double f = 1;  // factor on the amplitude
  double u = 0;  // degrees added to the argument
};

// Whether the predictor knows a constituent (names are case-insensitive: M2, MSF, ...).
bool isKnownConstituent(std::string_view name);
// Speed in degrees per mean solar hour; throws std::invalid_argument when unknown.
double constituentSpeed(std::string_view name);
// Equilibrium argument V (degrees, 0..360) at a UT instant.
double equilibriumArgument(std::string_view name, double jdUt);
// Nodal factor and angle for a lunar node longitude in degrees.
NodalCorrection nodalCorrection(std::string_view name, double nodeLongitude);

// Reads a constants file in the form above. Throws store::Error: NotFound when the
// file is missing, Invalid naming the file and line for anything it cannot read
// (an unknown constituent, a missing mean sea level or meridian, a bad number).
HarmonicConstants readHarmonicConstants(const std::filesystem::path& path);
// Reads the same form from text; `source` names it in messages.
HarmonicConstants parseHarmonicConstants(std::string_view text, const std::string& source);

struct TideEvent {
  int minute = 0;     // after local midnight, rounded
  double height = 0;  // cm above the datum
  bool high = false;
};

class TidePredictor {
 public:
  explicit TidePredictor(HarmonicConstants constants);

  // Height above the datum in cm at a UT instant.
  double height(double jdUt) const;
  // High and low waters of the civil day jdn (clock offsetHours ahead of UT), in
  // order of time.
  std::vector<TideEvent> day(long jdn, double offsetHours) const;

 private:
  struct Term {
    double amplitude, phase, speed;  // cm, degrees, degrees per hour
    std::string name;
    std::size_t index;  // into the table of known constituents
  };
  double heightWith(double jdUt, const std::vector<NodalCorrection>& nodal) const;
  double slopeWith(double jdUt, const std::vector<NodalCorrection>& nodal) const;
  std::vector<NodalCorrection> nodalAt(double jdUt) const;

  HarmonicConstants m_constants;
  std::vector<Term> m_terms;
};

}  // namespace zentavo::calendar
