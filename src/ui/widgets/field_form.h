// Bound boxes: the form part of a window. Each box is bound to alias.field of
// the shared work areas and shows the field of the row the form is given for
// that alias; it is written through the cell protocol when the user leaves it
// after typing, or presses Enter, which commits and moves on. A text or number
// box typed full moves on by itself. Every write goes through the one write rule
// (core/forms/field_input.h): a refusal shows one Korean message naming the
// box's caption, writes nothing, and leaves the typed text in the box, which gets
// the focus back for correction. A store error goes to the window's error
// boundary, naming the table and field, and the box shows the stored value.
// Escape gives up the typing and shows the stored value again.
//
// Boxes: QLineEdit (DateBox for date fields), editable QComboBox, QPlainTextEdit
// (memo), QCheckBox and OptionGroup (written as soon as the user changes them).
// A bound box takes the field's name as its object name when it has none, and
// its caption as its accessible name.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/forms/edit_protocol.h"
#include "core/forms/field_input.h"
#include "store/cursor.h"

class QWidget;

namespace zentavo::ui {

class EditProtocolBinder;
class WindowBase;

struct BoxOptions {
  bool date = false;      // a C(10) field holding a date
  bool readOnly = false;  // shown, never written
  // Runs after a write that changed the field, with the text stored before.
  std::function<void(const std::string& before)> written{};
};

class FieldForm : public QObject {
  Q_OBJECT

 public:
  explicit FieldForm(WindowBase& window);
  ~FieldForm() override;

  // The window's cell protocol and its focus binder: other cells of the window
  // (grids, boxes that are no field) join them.
  core::EditProtocol& protocol() { return m_protocol; }
  EditProtocolBinder& binder() { return *m_binder; }

  // Binds a box to alias.field; the alias must be open.
  void bind(QWidget* box, const std::string& alias, const std::string& field, const QString& caption,
            BoxOptions options = {});
  // A box that is no field: `handle` runs when it is left, or Enter is pressed,
  // after typing; Enter moves on as in the bound boxes.
  void bindCell(QWidget* box, const std::string& cell, std::function<void()> handle);

  // The record of the alias the boxes show, and redraws them; 0 for none: the
  // boxes are empty and cannot be typed in.
  void show(const std::string& alias, store::RecNo recno);
  store::RecNo row(const std::string& alias) const;
  // Runs the pending write of the focused box (before the window closes).
  void commitFocused();
  // Another window puts a value into a box as if the user had typed it (a
  // lookup's pick): the box takes the text, the edited flag is set and the
  // box's lost-focus handling runs: the write rule, the write and its follow-up.
  void putAsTyped(const std::string& alias, const std::string& field, const QString& text);

  // The box bound to alias.field, or nullptr.
  QWidget* box(const std::string& alias, const std::string& field) const;

 private:
  struct Box {
    QPointer<QWidget> widget;
    std::string alias;
    std::string field;
    core::FieldInput input;
    BoxOptions options;
  };

  void write(Box& box);
  void writeChoice(Box& box, double value);
  void redraw(Box& box);
  // Enter commits and moves on; a box typed full moves on.
  void watchKeys(QWidget* box, QWidget* edit, const core::FieldInput* input);
  bool eventFilter(QObject* watched, QEvent* event) override;

  WindowBase& m_window;
  core::EditProtocol m_protocol;
  std::unique_ptr<EditProtocolBinder> m_binder;
  std::vector<std::unique_ptr<Box>> m_boxes;
  std::map<std::string, store::RecNo> m_rows;
  std::map<QObject*, QWidget*> m_enterMovesOn;  // key target -> the box it belongs to
};

// Moves the focus on from a box as Tab does.
void moveOn(QWidget* box);

}  // namespace zentavo::ui
