// The rules of registering a running project as a template (`btype`): the
// project's schedule becomes day offsets and its resource use quantities per
// unit of scale, gathered in four scratch tables of the user's own
// (project/bpjt11<user>.dbf ... bpjt22<user>.dbf, so that two users never
// share one), and then written over the steps and resources of a template,
// from the plan ("계획자료") or from the actual record ("실시자료").
//
// Everything registered is taken from the project as it was when the window
// loaded it, whatever the working project window shows later; and every major
// step without minor steps gets its "공통" minor step at loading, so what is
// registered never depends on which steps the user looked at.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/forms/changes.h"
#include "core/shell/session.h"
#include "core/templates/template_steps.h"  // kCommonStep
#include "store/workspace.h"

namespace zentavo::core {

// The scratch tables by their aliases.
inline constexpr char kRegMajors[] = "bpjt11";
inline constexpr char kRegMinors[] = "bpjt12";
inline constexpr char kRegMajorResources[] = "bpjt21";
inline constexpr char kRegMinorResources[] = "bpjt22";

// Which record is used: 1 the plan, 2 the actual record (the choices' numbers).
enum class RecordSource { Plan = 1, Actual = 2 };

// The dates of a step of a working project, yyyy.mm.dd (anything else is no date).
struct StepDates {
  std::string bymd, bymd1, bymd2;  // plan: reference day, start, end
  std::string ymd, ymd1, ymd2;     // actual: reference day, start, end
};

// Offsets in whole days; those that cannot be computed stay 0.
struct StepOffsets {
  int bdate = 0, bday1 = 0, bday2 = 0;  // plan
  int date = 0, day1 = 0, day2 = 0;     // actual
  bool operator==(const StepOffsets&) const = default;
};

// The project's base day: its `ymd` when valid, else its `bymd1`.
std::string projectBaseDay(std::string_view ymd, std::string_view bymd1);
// A major step's offsets from the project's base day B.
StepOffsets majorOffsets(const StepDates& step, std::string_view base);
// A major step's reference days for its minor steps: plan P and actual A.
std::string planReference(const StepDates& major);
std::string actualReference(const StepDates& major);
// A minor step's offsets from its major step's P and A.
StepOffsets minorOffsets(const StepDates& step, std::string_view plan, std::string_view actual);

struct PerUnit {
  double buqtty = 0, buprice = 0;  // plan
  double uqtty = 0, uprice = 0;    // actual
  bool operator==(const PerUnit&) const = default;
};
// A resource row's quantities per unit of scale and unit prices.
PerUnit perUnit(double bqtty, double buprice, double qtty, double price, double capacity);

// "일간": the days of a period, both ends counted.
int periodDays(int start, int end);

// The project as it was loaded.
struct LoadedProject {
  std::string pname;
  std::string content;  // type/item1/item2/item3, blank levels left out
  std::string process;
  std::string unit;
  double capacity = 0;
};

enum class RegistrationChange {
  Majors,          // the major steps and their offsets
  Minors,          // the minor steps of the current major step
  MajorResources,  // the resources of the current major step
  MinorResources,  // the resources of the current minor step
  Unit,            // the unit of the template registered into (the resource headers)
};
using RegistrationChanges = Changes<RegistrationChange>;

class ProjectRegistration {
 public:
  ProjectRegistration(store::Workspace& ws, const Session& session);
  ~ProjectRegistration();
  ProjectRegistration(const ProjectRegistration&) = delete;
  ProjectRegistration& operator=(const ProjectRegistration&) = delete;

  // The user's scratch table of a layout ("bpjt11" ...).
  std::filesystem::path scratchPath(std::string_view layout) const;

  // Creates the scratch tables afresh and loads the project of that name of
  // `wpjt`. Throws store::Error (NotFound when there is no such project).
  void load(std::string_view pname);
  // Closes the scratch tables (they stay on disk until the next loading).
  void close();
  bool loaded() const { return m_loaded; }
  const LoadedProject& project() const { return m_project; }

  store::Cursor& majors() const;
  store::Cursor& minors() const;
  store::Cursor& majorResources() const;
  store::Cursor& minorResources() const;

  // The current major step (of majors()) limits the minor steps and the major
  // step's resources; the current minor step limits the minor resources.
  RegistrationChanges selectMajor();
  RegistrationChanges selectMinor();

  // The question before registering into the template at `path`.
  std::string confirmation(std::string_view path) const;
  // Writes the loaded project over the steps and resources of the template at
  // the current row of `templates` (`apjt`): its `process` and `unit`, then
  // each of the four kinds of rows, the template's rows overwritten in stored
  // order, missing ones appended under the template's header, left-over ones
  // deleted.
  void registerInto(store::Cursor& templates, RecordSource schedule, RecordSource resources);

 private:
  void createScratch();
  void loadSteps(std::string_view base);
  void loadResources(std::string_view layout, const char* into, bool minor);

  store::Workspace& m_ws;
  const Session& m_session;
  LoadedProject m_project;
  bool m_loaded = false;
};

}  // namespace zentavo::core
