// The two searches over the projects' past data: the memo search (`sbmd`,
// held in `obmd`, over `mpjt`) and the daily work search (`sbtd`, held in
// `obtd`, over `wdpjt`). Both list every project by name, narrow their
// results with clauses joined by "and" and "or" (AND binding tighter), go to
// a picked date, and copy a found row into the project open in the working
// project window as if it had been typed there.
//
// Each search opens cursors of its own under aliases no other window uses,
// so that two searches (and the daily report) open together never share a
// filter or a row pointer, and closing one leaves the other's cursors open.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/forms/changes.h"
#include "core/forms/condition_terms.h"
#include "core/shell/session.h"
#include "store/workspace.h"

namespace zentavo::core {

enum class SearchKind { Memos, DailyWork };

enum class ProjectSearchChange {
  Projects,  // the project list
  Results,   // the results listed (their filter)
  Row,       // the current result (and the inputs it fills)
  Filter,    // the condition box
  Day,       // the date picker
  Memo,      // the selected project's memo
};
using ProjectSearchChanges = Changes<ProjectSearchChange>;

// The field choice; the digit is what "obmdymd"/"obtdymd" keep. The memo
// search offers no resource.
enum class SearchField { Major = 1, Minor = 2, Resource = 3, DateRange = 4, MonthDay = 5 };

struct SearchInputs {
  std::string major, minor, resource, date, monthDay;
};

// What the current result puts into the inputs.
SearchInputs inputsOfRow(const store::Cursor& row);

// The clauses over one kind's results: steps (and the resource) containing a
// text ignoring case, the date from and to, the month and day, the project.
TermGrammar projectSearchGrammar(SearchKind kind, const store::Codec& codec);

// What the working project window offers a search's "<<": the searches copy
// through it, so the project's own add operation and cell handling run.
class SearchCopyTarget {
 public:
  virtual ~SearchCopyTarget() = default;
  // A step tab is shown (not the overview): there is a current minor step.
  virtual bool showsStep() = 0;
  // The project the window shows (`pname`), "" for none.
  virtual std::string currentProject() = 0;
  // A new memo of the work date and current step with this text.
  virtual void addMemo(const std::string& note) = 0;
  // A new daily work record of the work date and current step, booked as if
  // the resource, the quantity and the amount had been typed in that order.
  virtual void addWork(const std::string& utility, double qtty, double price) = 0;
  // The current project's memo was changed by another window.
  virtual void memoChanged() {}
  // The window's work date (yyyy.mm.dd), where a search without a saved day
  // starts; "" for none.
  virtual std::string workDate() { return {}; }
};

class ProjectSearch {
 public:
  ProjectSearch(store::Workspace& ws, Session& session, SearchKind kind);

  SearchKind kind() const { return m_kind; }
  // The aliases of this search's own cursors.
  const std::string& projectsAlias() const { return m_projectsAlias; }
  const std::string& resultsAlias() const { return m_resultsAlias; }
  store::Cursor& projects();
  store::Cursor& results();

  // Opens the cursors; the day, field and project come from the saved key
  // when there is one, else the day is `fallbackDay`.
  void open(std::string_view fallbackDay);
  // Saves the key and closes the cursors.
  void close();

  const std::string& day() const { return m_day; }
  // The day came from the saved key (else from the fallback day).
  bool dayFromKey() const { return m_dayFromKey; }
  SearchField field() const { return m_field; }
  void setField(SearchField field) { m_field = field; }
  bool projectOnly() const { return m_projectOnly; }
  std::string selectedProject();

  // The project list moved (or the check box changed, `projectOnly`): the
  // project clause in force or gone, then the picked date gone to.
  ProjectSearchChanges selectProject(const SearchInputs& inputs);
  ProjectSearchChanges setProjectOnly(bool on, const SearchInputs& inputs);
  // The date picker changed: the first result on or after it, the date and
  // month-day inputs set (returned), then "...".
  ProjectSearchChanges goToDate(std::string_view ymd, SearchInputs& inputs);
  // "...": forward from the current result while its value is smaller than
  // the chosen field's input.
  ProjectSearchChanges find(const SearchInputs& inputs);
  // "And"/">=" and "Or"/"<=".
  ProjectSearchChanges compose(Joiner joiner, const SearchInputs& inputs);
  // "Cl".
  ProjectSearchChanges clear();
  // The condition box edited by hand.
  ProjectSearchChanges readFilterBack(std::string_view text);
  std::string filterText() const { return m_condition.shown(); }

  // A double-click on the project memo box: the selected project's memo
  // appended to the current project's, a line break between. False when the
  // two are the same project or there is none.
  bool appendMemoTo(SearchCopyTarget& target);
  // "<<": the current result copied through the target; false when the
  // target shows no step or there is no current result.
  bool copyInto(SearchCopyTarget& target);

 private:
  void applyFilter();
  bool holdsProjectClause(const std::string& name) const;

  store::Workspace& m_ws;
  Session& m_session;
  SearchKind m_kind;
  std::string m_projectsAlias, m_resultsAlias;
  UserCondition m_condition;
  SearchField m_field = SearchField::Major;
  bool m_projectOnly = false;
  std::string m_day;
  bool m_dayFromKey = false;
};

}  // namespace zentavo::core
