// The panels of the anniversary editor: the search boxes with their option
// group and commands, the list, and the current row's groups with "New",
// "Del" and "<<".
#pragma once

#include <QLineEdit>

#include "ui/diary/anniversary_editor_window.h"

namespace zentavo::ui {

class OptionGroup;

// Holds the search input and the filter line. The marked option of m_choice decides what a search
// goes by, and it changes with the focus.
class AnniversarySearchPanel : public AnniversaryPanel {
 public:
  AnniversarySearchPanel(AnniversaryEditorWindow& window, QWidget* parent);
  void redraw(core::AnniversaryChanges changes) override;

  QLineEdit* codeBox() const { return m_code; }
  QLineEdit* nameBox() const { return m_name; }
  // The marked option as an enum counted from 0.
  core::AnniversarySearch choice() const;
  core::AnniversarySearchValues values() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // `choice` counts from 1, as m_choice does; `korean` sets whether the box starts with Korean
  // input.
  QLineEdit* box(const char* objectName, const char* caption, int choice, bool korean);

  // Also the panel's parent in opening(), so it outlives the panel.
  AnniversaryEditorWindow& m_w;
  OptionGroup* m_choice = nullptr;
  QLineEdit *m_code = nullptr, *m_name = nullptr, *m_year = nullptr, *m_month = nullptr, *m_day = nullptr,
            *m_item = nullptr, *m_filter = nullptr;
  OptionGroup *m_kind = nullptr, *m_repetition = nullptr;
};

// Shows the editor's list cursor in a grid. Moving to another row tells the editor, and edits of
// month and day are padded.
class AnniversaryListPanel : public AnniversaryPanel {
 public:
  AnniversaryListPanel(AnniversaryEditorWindow& window, QWidget* parent);
  void redraw(core::AnniversaryChanges changes) override;
  CursorGrid* grid() const { return m_grid; }

 private:
  AnniversaryEditorWindow& m_w;
  CursorGrid* m_grid = nullptr;
};

// Acts on the list's current row, except for m_contact, whose code is handed to append() for a new
// one.
class AnniversaryRowPanel : public AnniversaryPanel {
 public:
  AnniversaryRowPanel(AnniversaryEditorWindow& window, QWidget* parent);
  void redraw(core::AnniversaryChanges changes) override;
  QLineEdit* contactBox() const { return m_contact; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AnniversaryEditorWindow& m_w;
  OptionGroup *m_kind = nullptr, *m_repetition = nullptr;
  QLineEdit* m_contact = nullptr;
};

}  // namespace zentavo::ui
