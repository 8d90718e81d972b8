// The three panels of the memo and daily work searches: the projects (list,
// check box, memo box), the condition (date picker, field choice, inputs,
// compose buttons, condition box) and the results with "<<". Each redraws
// from the changes the search document tells.
#pragma once

#include <functional>

#include "core/lookup/project_search.h"
#include "ui/widgets/panel.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace zentavo::ui {

class ConditionBox;
class CursorGrid;
class DateBox;
class GrowTextEdit;
class OptionGroup;
class ProjectSearchWindow;
using ProjectSearchPanel = Panel<core::ProjectSearchChange>;

class SearchProjectsPanel : public ProjectSearchPanel {
 public:
  SearchProjectsPanel(ProjectSearchWindow& w, QWidget* parent);
  CursorGrid* grid() const { return m_grid; }
  // While the memo box is grown it covers the date picker, which hides.
  std::function<void(bool)> onMemoGrown;
  void redraw(core::ProjectSearchChanges changes) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ProjectSearchWindow& m_w;
  CursorGrid* m_grid = nullptr;
  QCheckBox* m_only = nullptr;
  GrowTextEdit* m_memo = nullptr;
  bool m_edited = false;
};

class SearchConditionPanel : public ProjectSearchPanel {
 public:
  SearchConditionPanel(ProjectSearchWindow& w, QWidget* parent);
  QDateEdit* picker() const { return m_picker; }
  core::SearchInputs inputs() const;
  void setInputs(const core::SearchInputs& in);
  void redraw(core::ProjectSearchChanges changes) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* input(QLineEdit* made, const char* objectName, const char* caption, core::SearchField field);
  void layInputs(bool work);
  void fieldChosen();

  ProjectSearchWindow& m_w;
  QDateEdit* m_picker = nullptr;
  OptionGroup* m_field = nullptr;
  QLineEdit *m_major = nullptr, *m_minor = nullptr, *m_resource = nullptr, *m_monthDay = nullptr;
  DateBox* m_date = nullptr;
  QPushButton *m_and = nullptr, *m_or = nullptr;
  ConditionBox* m_condition = nullptr;
};

class SearchResultsPanel : public ProjectSearchPanel {
 public:
  SearchResultsPanel(ProjectSearchWindow& w, QWidget* parent);
  CursorGrid* grid() const { return m_grid; }
  void redraw(core::ProjectSearchChanges changes) override;

 private:
  ProjectSearchWindow& m_w;
  CursorGrid* m_grid = nullptr;
};

}  // namespace zentavo::ui
