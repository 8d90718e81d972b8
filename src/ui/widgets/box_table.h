// Boxes declared as tables: a group lists its bound boxes (field, caption,
// label, place in the group's grid, the widest text, the Korean input mode)
// and layBoxes() makes them, lays them out and binds them to the form. The
// caption is the box's tooltip and accessible name and the name its refusals
// give; the label, when there is one, stands before the box and is its buddy.
#pragma once

#include <QSize>
#include <initializer_list>
#include <string>
#include <vector>

#include "ui/widgets/field_form.h"
#include "ui/widgets/korean_input.h"

class QGridLayout;

namespace zentavo::ui {

enum class BoxKind { Line, Choice, Memo, Date };

struct BoxDef {
  const char* field = "";
  const char* caption = "";
  const char* label = nullptr;  // shown before the box; null: no label
  int row = 0;
  int column = 0;                // of the label; the box follows it
  const char* sample = nullptr;  // sizes the box; null: the box stretches
  BoxKind kind = BoxKind::Line;
  KoreanInput ime = KoreanInput::Off;
  int span = 1;                                     // grid columns the box spans
  const std::vector<std::string>* items = nullptr;  // a choice box's list
  QSize grown{};                                    // a memo box while focused, and otherwise
  QSize shrunk{};
  BoxOptions options{};
};

// Makes, lays out and binds the boxes; returns the group's grid layout.
QGridLayout* layBoxes(FieldForm& form, const std::string& alias, QWidget* group, std::initializer_list<BoxDef> boxes);

}  // namespace zentavo::ui
