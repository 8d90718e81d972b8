// A small pop-up with a start and an end date picker under a caption. Each
// date the user changes is reported at once, and the pop-up closes as soon as
// it loses the focus; its owner writes the dates and carries the change on.
#pragma once

#include <QDate>
#include <QFrame>
#include <functional>

class QDateEdit;
class QLabel;

namespace zentavo::ui {

class PeriodPopup : public QFrame {
  Q_OBJECT

 public:
  // Object names and accessible names of the pop-up and its two pickers.
  struct Names {
    const char* objectName = "";
    const char* caption = "";
    const char* startName = "";
    const char* startCaption = "";
    const char* endName = "";
    const char* endCaption = "";
  };
  struct Handlers {
    std::function<void(QDate, QDate)> shown;  // both dates, right after showing
    std::function<void(QDate)> startChanged;
    std::function<void(QDate)> endChanged;
    std::function<void()> closed;
  };

  PeriodPopup(const Names& names, Handlers handlers, QWidget* parent);

  // Shows the pop-up at a global position with its caption and dates.
  void showAt(const QPoint& global, const QString& caption, QDate start, QDate end);
  QDateEdit* startPicker() const { return m_start; }
  QDateEdit* endPicker() const { return m_end; }

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  Handlers m_handlers;
  QLabel* m_caption = nullptr;
  QDateEdit* m_start = nullptr;
  QDateEdit* m_end = nullptr;
  bool m_filling = false;  // showAt() is setting the dates
};

}  // namespace zentavo::ui
