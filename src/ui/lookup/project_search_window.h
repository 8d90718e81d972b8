// The memo search (`sbmd`, held in `obmd`) and the daily work search (`sbtd`,
// held in `obtd`): the project list with its check box and memo box, the date
// picker and the condition panel beside the results; "<<" copies the current
// result into the working project. One class serves both; the rules are
// core::ProjectSearch.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/lookup/search_document.h"
#include "core/shell/window_ids.h"
#include "ui/shell/window_base.h"
#include "ui/widgets/panel.h"


namespace zentavo::ui {

class CursorGrid;
class WindowRegistry;
class SearchProjectsPanel;
class SearchConditionPanel;
class SearchResultsPanel;
using ProjectSearchPanel = Panel<core::ProjectSearchChange>;

class ProjectSearchWindow : public WindowBase {
  Q_OBJECT

 public:
  ProjectSearchWindow(const WindowContext& context, core::SearchKind kind, const std::string& mode);
  ~ProjectSearchWindow() override;

  core::SearchDocument& document() { return *m_document; }
  core::ProjectSearch& search() { return m_document->model(); }
  core::SearchKind kind() const { return m_kind; }
  CursorGrid* results() const;
  CursorGrid* projects() const;
  // Where "<<" and the memo box's double-click copy to: the caller's project
  // as it hands itself over when it opens the search (nullptr once gone).
  void setCopyTarget(std::function<core::SearchCopyTarget*()> target) { m_target = std::move(target); }
  core::SearchCopyTarget* target() const { return m_target ? m_target() : nullptr; }
  // The date picker moved to a day, as the user would.
  void goToDay(const std::string& ymd);

  // Runs an operation of the document inside the error boundary; the panels
  // redraw from what the document tells.
  void run(const std::function<core::ProjectSearchChanges()>& operation);
  // The inputs of the condition panel, and filling them from a row.
  core::SearchInputs inputs() const;
  void setInputs(const core::SearchInputs& in);
  void copyIntoProject();
  void appendMemo();

 protected:
  bool opening() override;
  void closing() override;

 private:
  core::SearchKind m_kind;
  void apply(core::ProjectSearchChanges changes);

  std::unique_ptr<core::SearchDocument> m_document;
  core::SearchDocument::Subscription m_hearing;
  SearchProjectsPanel* m_projects = nullptr;
  SearchConditionPanel* m_condition = nullptr;
  SearchResultsPanel* m_results = nullptr;
  std::vector<ProjectSearchPanel*> m_panels;
  std::function<core::SearchCopyTarget*()> m_target;
};

// Opens (or brings forward) the memo search or the daily work search for a
// caller that hands its project as the copy target; a search without a saved
// day starts on the target's work date.
void openProjectSearch(WindowBase& caller, core::SearchKind kind, std::function<core::SearchCopyTarget*()> target);

// Registers the memo search under "obmd" and the daily work search under "obtd".
void registerProjectSearchWindows(WindowRegistry& registry);

}  // namespace zentavo::ui
