// The schedule window (`schedule`, held in `oscd`): the program's home window,
// built around one chosen day. The month calendar picks the day; the window shows
// the day's calendar row (lunar date, sun, moon, tides), its weather diary row,
// the current contact, the personal anniversaries and the agreements with
// contacts, and the project memos. Every rule lives in core::Schedule and
// core::DiaryLists; this class binds the controls to them.
//
// Boxes bound to a field follow the cell protocol: typing sets the window's
// edited flag, and the value is written when the box is left.
#pragma once

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "core/diary/schedule.h"
#include "core/forms/edit_protocol.h"
#include "ui/shell/window_base.h"

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zentavo::ui {

class ConditionPanel;
class CursorGrid;
class CursorGridModel;
class DateBox;
class EditProtocolBinder;
class GrowTextEdit;
class OptionGroup;
class WindowRegistry;

class ScheduleWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = "oscd";

  ScheduleWindow(const WindowContext& context, const std::string& mode);
  ~ScheduleWindow() override;

  core::Schedule& schedule() { return *m_schedule; }

  // Moves the month calendar to the day and runs the day change.
  void showDay(int year, int month, int day);
  // The customer card picked a contact: the contact group and the agreements.
  void redrawContactAndAgreements();
  // After an expansion: both lists positioned on the chosen day and redrawn.
  void positionListsOnDay();

  // The window received the focus: the agreement row's contact becomes current
  // and the memo list is redrawn.
  void focusReceived();

  CursorGridModel* personalModel() const { return m_personalModel; }
  CursorGridModel* agreementModel() const { return m_agreementModel; }
  CursorGridModel* memoModel() const { return m_memoModel; }
  CursorGrid* personalView() const { return m_personalView; }
  CursorGrid* agreementView() const { return m_agreementView; }
  CursorGrid* memoView() const { return m_memoView; }
  ConditionPanel* conditionPanel() const { return m_condition; }
  core::EditProtocol& protocol() { return m_protocol; }

 protected:
  bool opening() override;
  void closing() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A box bound to a field of a work area's row.
  struct BoundBox {
    QWidget* box = nullptr;
    std::string alias;
    std::string field;
  };

  void buildControls();
  QWidget* buildDayGroup();
  QWidget* buildCalendarGroup();
  QWidget* buildWeatherGroup();
  QWidget* buildContactGroup();
  QWidget* buildPersonalList();
  QWidget* buildAgreementList();
  QWidget* buildMemoList();
  // A grid over a list's work area whose refused edits show their message.
  CursorGrid* listGrid(const std::string& alias, const QString& name, QWidget* parent);
  // "추가", "삭제", "등록" and "전날 자료" of a diary list, named prefix + "Add", ...
  QHBoxLayout* listButtons(core::DiaryList list, const QString& prefix, QWidget* group);

  // Makes a box bound to alias.field, with the cell protocol.
  QLineEdit* lineBox(const std::string& alias, const std::string& field, const QString& toolTip, int width);
  QComboBox* choiceBox(const std::string& field, const QString& toolTip, const std::vector<std::string>& items);
  GrowTextEdit* memoBox(const std::string& alias, const std::string& field, QSize focused, QSize unfocused);
  void bindBox(QWidget* box, const std::string& alias, const std::string& field);
  // The record the box's work area shows for this window (0 when none).
  store::RecNo rowOf(const std::string& alias) const;
  void writeBox(const BoundBox& bound);

  void dayChanged();
  void redrawDay();
  void redrawBoxes(const std::string& alias);
  void redrawContactGroup();
  void redrawPersonal();
  void redrawAgreements();
  void redrawMemos();
  void showOptions();
  void optionChosen();
  void moveToScheduleDay();
  void lunarDateLeft();
  void leapFlipped(bool ticked);
  void contactNameLeft(const core::RememberedValues& remembered);
  void add(core::DiaryList list);
  void remove(core::DiaryList list);
  void registerRow(core::DiaryList list);
  void showError(const QString& message);

  std::unique_ptr<core::Schedule> m_schedule;
  core::WeatherChoices m_choices;
  core::EditProtocol m_protocol;
  EditProtocolBinder* m_binder = nullptr;
  std::vector<BoundBox> m_boxes;
  core::CurrentRows m_rows;
  QMetaObject::Connection m_activation;
  bool m_opened = false;
  bool m_settingDay = false;

  QCalendarWidget* m_calendar = nullptr;
  QLabel* m_weekday = nullptr;
  DateBox* m_lunar = nullptr;
  QCheckBox* m_leap = nullptr;
  QLineEdit* m_contactName = nullptr;

  OptionGroup* m_scope = nullptr;
  OptionGroup* m_repetition = nullptr;
  OptionGroup* m_calendarKind = nullptr;
  ConditionPanel* m_condition = nullptr;

  CursorGridModel* m_personalModel = nullptr;
  CursorGridModel* m_agreementModel = nullptr;
  CursorGridModel* m_memoModel = nullptr;
  CursorGrid* m_personalView = nullptr;
  CursorGrid* m_agreementView = nullptr;
  CursorGrid* m_memoView = nullptr;
};

// Registers the schedule window under "oscd".
void registerScheduleWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
