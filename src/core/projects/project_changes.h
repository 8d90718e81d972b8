// The one vocabulary of the working project document: what an operation
// changed (its views redraw by it) and, apart from that, what the view that
// ran it is asked to do next (move the focus, open a lookup). The document
// emits both together once an operation is done; every open view hears the
// changes, and only the project window acts on the requests.
#pragma once

#include <functional>
#include <string>

#include "core/forms/change_signal.h"
#include "core/forms/changes.h"

namespace zentavo::store {
class Workspace;
}

namespace zentavo::core {

enum class ProjectChange {
  List,             // the project list's rows or mode
  Header,           // the header boxes, content text, days box and tooltips
  Tabs,             // the tab captions, tooltips and colours
  TabShown,         // the shown tab (bold caption, title boxes)
  Layout,           // overview layout or step tab layout
  StepGrid,         // the step grid's rows
  StepSummary,      // the boxes under the step grid
  ResourceGrid,     // the resource grid's rows, its editability and buttons
  ResourceSummary,  // the boxes under the resource grid
  Scopes,           // the captions of the scope options
  Chart,            // the schedule chart
  WorkDate,         // the work date and days box
  WorkGrid,         // the daily-work grid's rows, scope or editability
  MemoGrid,         // the memo grid's rows, scope, date editability and "삭제"
};
using ProjectChanges = Changes<ProjectChange>;
// Every kind: what a view draws when it opens, and again after an operation
// that failed part way.
inline constexpr ProjectChanges kAllProjectChanges{
    ProjectChange::List,         ProjectChange::Header,          ProjectChange::Tabs,     ProjectChange::TabShown,
    ProjectChange::Layout,       ProjectChange::StepGrid,        ProjectChange::StepSummary,
    ProjectChange::ResourceGrid, ProjectChange::ResourceSummary, ProjectChange::Scopes,   ProjectChange::Chart,
    ProjectChange::WorkDate,     ProjectChange::WorkGrid,        ProjectChange::MemoGrid};

enum class ProjectRequest {
  FocusList,          // the project list
  FocusStepName,      // the name cell of the step grid's current row, editing
  FocusWorkGrid,
  FocusMemoGrid,
  FocusPlanResource,  // the resource cell of the plan row just added
  OpenWorkLookup,     // the unit price lookup on the current record's resource ("owpt4")
  ShowNotice,         // a line for the status line (the document's notice())
};
using ProjectRequests = Changes<ProjectRequest>;

struct ProjectUpdate {
  ProjectChanges changes;
  ProjectRequests requests;
};
using ProjectSignal = ChangeSignal<ProjectUpdate>;

// The change signal of the project tables of a workspace. It outlives any one
// document, so a window opened before the project window (the schedule window
// lists the project memos) hears every document made later.
ProjectSignal& projectSignal(const store::Workspace& ws);

// How a model inside the document reports: the changes of a cell's handling
// (which no caller returns), a request, and a work date taken from a row.
struct ProjectHooks {
  std::function<void(ProjectChanges)> publish;
  std::function<void(ProjectRequest)> request;
  std::function<void(const std::string&)> workDateSet;
};

}  // namespace zentavo::core
