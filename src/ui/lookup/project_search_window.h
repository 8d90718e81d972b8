// The memo search (`sbmd`, held in `obmd`) and the daily work search (`sbtd`,
// held in `obtd`): the project list with its check box and memo box, the date
// picker and the condition panel beside the results; "<<" copies the current
// result into the working project. One class serves both; the rules are
// core::ProjectSearch.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/lookup/project_search.h"
#include "core/shell/window_ids.h"
#include "ui/shell/window_base.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace zentavo::ui {

class CursorGrid;
class DateBox;
class GrowTextEdit;
class OptionGroup;
class WindowRegistry;

class ProjectSearchWindow : public WindowBase {
  Q_OBJECT

 public:
  ProjectSearchWindow(const WindowContext& context, core::SearchKind kind, const std::string& mode);
  ~ProjectSearchWindow() override;

  core::ProjectSearch& search() { return *m_search; }
  // Where "<<" and the memo box's double-click copy to: the caller's project
  // as it hands itself over when it opens the search (nullptr once gone).
  void setCopyTarget(std::function<core::SearchCopyTarget*()> target) { m_target = std::move(target); }
  // The date picker moved to a day, as the user would.
  void goToDay(const std::string& ymd);
  CursorGrid* results() const { return m_results; }
  CursorGrid* projects() const { return m_projects; }

 protected:
  bool opening() override;
  void closing() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void run(const std::function<core::ProjectSearchChanges()>& operation);
  void apply(core::ProjectSearchChanges changes);
  core::SearchInputs inputs() const;
  void setInputs(const core::SearchInputs& in);
  QLineEdit* input(QLineEdit* made, const char* objectName, const char* caption, core::SearchField field);
  void fieldChosen();
  void copyIntoProject();
  void appendMemo();
  core::SearchCopyTarget* target() const;

  core::SearchKind m_kind;
  std::unique_ptr<core::ProjectSearch> m_search;
  CursorGrid* m_projects = nullptr;
  QCheckBox* m_only = nullptr;
  GrowTextEdit* m_memo = nullptr;
  QDateEdit* m_picker = nullptr;
  OptionGroup* m_field = nullptr;
  QLineEdit *m_major = nullptr, *m_minor = nullptr, *m_resource = nullptr, *m_monthDay = nullptr;
  DateBox* m_date = nullptr;
  QPushButton *m_and = nullptr, *m_or = nullptr;
  QLineEdit* m_condition = nullptr;
  CursorGrid* m_results = nullptr;
  bool m_memoEdited = false;
  std::function<core::SearchCopyTarget*()> m_target;
};

// Opens (or brings forward) the memo search or the daily work search for a
// caller that hands its project as the copy target; a search without a saved
// day starts on the target's work date.
void openProjectSearch(WindowBase& caller, core::SearchKind kind, std::function<core::SearchCopyTarget*()> target);

// Registers the memo search under "obmd" and the daily work search under "obtd".
void registerProjectSearchWindows(WindowRegistry& registry);

}  // namespace zentavo::ui
