// The plan period editor (`editpjt`, held by the working project window as
// `oept`): a small pop-up with a start and an end date picker. It writes each
// change into the step at once and closes as soon as it loses the focus; its
// owner then carries the change upward.
#pragma once

#include <QDate>
#include <QFrame>
#include <functional>

class QDateEdit;
class QLabel;

namespace zentavo::ui {

class PlanPeriodEditor : public QFrame {
  Q_OBJECT

 public:
  struct Handlers {
    std::function<void(QDate, QDate)> shown;  // both dates, right after showing
    std::function<void(QDate)> startChanged;
    std::function<void(QDate)> endChanged;
    std::function<void()> closed;
  };

  PlanPeriodEditor(Handlers handlers, QWidget* parent);

  // Shows the editor at a global position with its caption and dates.
  void showAt(const QPoint& global, const QString& caption, const QString& mode, QDate start, QDate end);
  const QString& mode() const { return m_mode; }
  QDateEdit* startPicker() const { return m_start; }
  QDateEdit* endPicker() const { return m_end; }

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  Handlers m_handlers;
  QLabel* m_caption = nullptr;
  QDateEdit* m_start = nullptr;
  QDateEdit* m_end = nullptr;
  QString m_mode;
  bool m_filling = false;
};

}  // namespace zentavo::ui
