// The rules of the steps and resources editor (`atype`) for the current
// template (the current record of `apjt`): its major steps (`apjt11`), the minor
// steps of the selected major step (`apjt12`), the resources of the selected
// minor step (`apjt22`) and the resource totals of the selected major step
// (`apjt21`), with the repairs made on opening, the follow-up of every edit,
// the base process, and adding, inserting and deleting steps and resources.
//
// The four shared cursors are limited to what the grids show; the rules change
// rows through cursors of their own, so that a walk over rows is never
// disturbed by the grids' filters. Edits follow the cell protocol: the window
// (or a lookup pick) writes the cell's field, sets the flag and leaves the cell,
// and the cell's handling here does the rest.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/forms/edit_protocol.h"
#include "core/forms/messages.h"
#include "core/lookup/pick_target.h"
#include "core/shell/session.h"
#include "store/cursor.h"

namespace zentavo::core {

inline constexpr int kMaxStepNumber = 99;
inline constexpr std::string_view kCommonStep = "공통";

// Cells of the editor's edited flag `id3`.
namespace steps_cell {
inline constexpr std::string_view kMajorNumber = "major.order1";
inline constexpr std::string_view kMajorName = "major.process1";
inline constexpr std::string_view kMinorNumber = "minor.order2";
inline constexpr std::string_view kMinorName = "minor.process2";
inline constexpr std::string_view kMinorDates = "minor.dates";  // "날짜", "전", "후" and the minor date box
inline constexpr std::string_view kResourceName = "resource.utility";
inline constexpr std::string_view kResourceAmount = "resource.amount";  // quantity and unit price
inline constexpr std::string_view kHeader = "header";
}  // namespace steps_cell

// A step number as stored: two characters, right-aligned (" 1" ... "99").
std::string stepNumber(int n);
// The number of a stored or typed step number; nullopt when it is not one.
std::optional<int> stepNumberValue(std::string_view text);
// "일간": the absolute value of day2 minus day1, plus one.
int stepDuration(double day1, double day2);

// What the editor shows besides the grids.
struct StepLabels {
  std::string header;          // "프로젝트 유형 명:"
  std::string baseProcess;     // read-only box
  std::string unit;
  std::string quantityColumn;  // "소요량/" + unit
  std::string selectedMajor;   // "선택 대일정" [name]
  std::string majorDateLine;   // 기준일정 "process"일 로부터
  int majorDuration = 0;
  std::string selectedMinor;   // "선택 소일정" [name]
  std::string minorDateLine;   // 대일정 "name"일 로부터
  int minorDuration = 0;
  // When the selected major step reaches further than its minor steps: says
  // so (a recalculation of a project narrows it to them); else empty.
  std::string spanWarning;
};

class TemplateSteps : public PickTarget {
 public:
  TemplateSteps(store::Workspace& ws, Session& session, Prompts prompts);

  // Creation: opens the shared cursors. The window's position record ("otpe")
  // is the window's own business.
  void create();
  // Showing: the repairs of an opening, the whole-template roll-up, the first
  // major step selected.
  void open();
  // The template window selected another template: the caption, the major
  // steps of the new template, the first of them selected.
  void follow(const std::string& caption);
  // Closing: the editor's own cursors are closed; the shared ones stay open.
  void close();

  const std::string& caption() const { return m_caption; }
  StepLabels labels() const;
  std::string spanWarning() const;
  // The "bP" column: the row's step is the template's base process.
  bool isBaseProcess(const store::Cursor& major) const;
  bool isBaseProcess(std::string_view majorName) const;

  store::Cursor& majors() { return *m_majors; }
  store::Cursor& minors() { return *m_minors; }
  store::Cursor& resources() { return *m_resources; }
  store::Cursor& totals() { return *m_totals; }

  // Selection handling of the grids, after their current row changed.
  void selectMajor();
  void selectMinor();

  // The span rule for the current minor step and its major step.
  void aftergrid3change();
  // Roll-up of the selected major step's resources into its totals.
  void newapjt21();
  // Roll-up of the whole template; totals left at quantity 0 are deleted.
  void newapjt2();

  // "기준일정": the selected major step becomes the base process at day 0.
  void setBaseProcess();

  // "추가" (after the selected step) and "삽입" (before it). False when nothing
  // was added (no major step for a minor one, or numbers beyond 99).
  bool addMajor(bool insert);
  bool addMinor(bool insert);
  // "삭제" after confirmation; false when nothing was deleted.
  bool deleteMajor();
  bool deleteMinor();
  bool addResource();
  bool deleteResource();

  // The header box: reports each change of the text; leaving it applies it.
  void headerTyped(std::string text);
  const std::string& headerText() const { return m_headerText; }

  // PickTarget
  EditProtocol& editProtocol() override { return m_edits; }
  PickCell pickCell(std::string_view mode) override;

 private:
  struct Step;
  std::string header() const;
  store::Cursor& work(std::string_view table);
  std::vector<Step> stepsOf(std::string_view table, const std::vector<std::pair<std::string, std::string>>& match);
  void limitMajors();
  void limitMinors();
  void limitResources();
  void limitTotals();
  void refuse(const std::string& text);
  void registerCells();
  // Follow-ups of the step cells, given the number or name the row had.
  void afterMajorNumber(int old);
  void afterMajorName(const std::string& old);
  void afterMinorNumber(int old);
  void afterMinorName(const std::string& old);
  void afterResourceName();
  void moveMajorTo(store::RecNo recno);
  void moveMinorTo(store::RecNo recno);
  void moveResourceTo(store::RecNo recno);
  bool hasResources();

  store::Workspace& m_ws;
  Session& m_session;
  Prompts m_prompts;
  store::Cursor* m_apjt = nullptr;
  store::Cursor* m_majors = nullptr;
  store::Cursor* m_minors = nullptr;
  store::Cursor* m_resources = nullptr;
  store::Cursor* m_totals = nullptr;
  std::string m_caption = message::templates::kStepsCaption;
  std::string m_headerText;
  EditProtocol m_edits;
};

}  // namespace zentavo::core
