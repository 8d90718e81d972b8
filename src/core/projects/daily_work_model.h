// The daily-work model of the project document (step tabs only): the three
// scopes over the shared `wdpjt` cursor (the whole project, the current minor
// step's major step, the minor step), its commands, the second "추가" beside
// the resource grid with its tooltip, and the grid's cells in the document's
// cell protocol, which the unit price lookup drives as well. Commands return
// what they changed; a cell's handling reports through the document's hooks.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/forms/changes.h"
#include "core/forms/edit_protocol.h"
#include "core/forms/messages.h"
#include "core/projects/daily_work.h"
#include "core/projects/project_changes.h"

namespace zentavo::core {

enum class WorkScope { Project = 1, Major = 2, Minor = 3 };

// Cells of the daily-work grid in the window's protocol.
namespace work_cell {
inline constexpr std::string_view kDate = "work.ymd";
inline constexpr std::string_view kResource = "work.utility";
inline constexpr std::string_view kQuantity = "work.qtty";
inline constexpr std::string_view kUnitPrice = "work.uprice";
inline constexpr std::string_view kAmount = "work.price";
}  // namespace work_cell

inline constexpr std::string_view kAddFromResourceTooltip = message::projects::kAddFromResourceTip;

class DailyWorkModel {
 public:
  // Registers the grid's cells in `edits`; the shared `wdpjt` cursor is opened
  // (tag `wdpjt`) and starts with no rows until a project is given.
  DailyWorkModel(store::Workspace& ws, const std::filesystem::path& programDir, EditProtocol& edits,
                 Prompts prompts, ProjectHooks hooks);

  using Place = ProjectPlace;
  // Sets the place and lists the records of the scope again.
  ProjectChanges setPlace(Place place);

  store::Cursor& grid() { return *m_grid; }
  DailyWork& rules() { return m_rules; }

  WorkScope scope() const { return m_scope; }
  ProjectChanges setScope(WorkScope scope);
  // The captions of the scope options: "전체", the major step's name, the minor step's.
  std::string scopeCaption(WorkScope scope) const;
  std::vector<std::string> scopeCaptions() const;  // of every scope, in order
  // The date, resource, quantity, unit price and amount cells and "삭제": the minor step's scope only.
  bool editable() const { return m_scope == WorkScope::Minor; }

  ProjectChanges add();                                  // "추가"
  ProjectChanges addFromResource(std::string_view utility);  // the "추가" beside the resource grid
  ProjectChanges findAndAdd();                           // "찾아 추가"
  ProjectChanges remove();                               // "삭제"

  // The tooltip of the "추가" beside the resource grid, for its current row's resource.
  static std::string addFromResourceTooltip(std::string_view utility);

  // The unit price lookup's target cells: "owpt4", "owpt4.qtty", "owpt4.price".
  PickCell pickCell(std::string_view mode);

  const std::string& workDate() const { return m_place.workDate; }

 private:
  void limit();
  void ask(ProjectRequest request);
  void addCell(std::string_view name, std::function<ProjectChanges(store::RecNo, const WorkBefore&)> handle);

  DailyWork m_rules;
  store::Cursor* m_grid = nullptr;
  EditProtocol& m_edits;
  Prompts m_prompts;
  Place m_place;
  WorkScope m_scope = WorkScope::Project;
  ProjectHooks m_hooks;
};

}  // namespace zentavo::core
