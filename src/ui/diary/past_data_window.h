// The past-data search (`sbdr`, held in `obdr`): a month calendar and the
// search boxes beside the list of one kind of the year diary's rows; "<<"
// copies the current row into the schedule window's chosen day. The rules are
// core::PastDataSearch; the window binds its controls to them.
#pragma once

#include <memory>
#include <string>

#include "core/diary/past_data_search.h"
#include "core/shell/window_ids.h"
#include "ui/shell/window_base.h"
#include "ui/widgets/panel.h"

class QLineEdit;
class QPushButton;

namespace zentavo::ui {

class CursorGrid;
class DateBox;
class MonthCalendar;
class OptionGroup;
class WindowRegistry;

class PastDataWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::obdr;

  PastDataWindow(const WindowContext& context, const std::string& mode);
  ~PastDataWindow() override;

  core::PastDataSearch& search() { return *m_search; }
  void apply(core::PastDataChanges changes);
  CursorGrid* list() const { return m_list; }

 protected:
  bool opening() override;
  void closing() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void run(const std::function<core::PastDataChanges()>& operation);
  core::PastDataBoxes boxes() const;
  void choose(core::PastDataSearchChoice choice);
  void copyIntoSchedule();
  QLineEdit* box(QLineEdit* made, const char* objectName, const char* caption, core::PastDataSearchChoice choice);

  core::PastDataMode m_mode;
  std::unique_ptr<core::PastDataSearch> m_search;
  MonthCalendar* m_calendar = nullptr;
  OptionGroup* m_choice = nullptr;
  QLineEdit *m_contactName = nullptr, *m_name = nullptr, *m_note = nullptr, *m_monthDay = nullptr;
  DateBox* m_date = nullptr;
  QPushButton *m_and = nullptr, *m_or = nullptr;
  QLineEdit* m_filter = nullptr;
  CursorGrid* m_list = nullptr;
};

// Registers the search under "obdr".
void registerPastDataWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
