// The panels of the postal lookup window.
#pragma once

#include "core/contacts/postal_document.h"
#include "ui/widgets/panel.h"

// Declares three panels that show different parts of one postal lookup window: three combo boxes,
// a set of line edits, and a grid. Each is a Panel over core::PostalChange and updates itself in
// redraw from the changes it is handed. They keep a reference to the window, which must therefore
// outlive them.
class QComboBox;
class QLineEdit;

namespace zentavo::ui {

class CursorGrid;
class PostalLookupWindow;
using PostalPanelBase = Panel<core::PostalChange>;

class PostalListsPanel : public PostalPanelBase {
 public:
  PostalListsPanel(PostalLookupWindow& window, QWidget* parent);
  void redraw(core::PostalChanges changes) override;
  // The level is an unchecked array index, so it must be 0, 1 or 2.
  QComboBox* list(int level) const { return m_lists[level]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  PostalLookupWindow& m_w;
  QComboBox* m_lists[3] = {nullptr, nullptr, nullptr};
  bool m_filling = false;  // the lists are being filled: their signals are ours
};

class PostalCodesPanel : public PostalPanelBase {
 public:
  PostalCodesPanel(PostalLookupWindow& window, QWidget* parent);
  void redraw(core::PostalChanges changes) override;

 private:
  PostalLookupWindow& m_w;
  QLineEdit* m_postal = nullptr;
  QLineEdit* m_area = nullptr;
  QLineEdit* m_search = nullptr;
};

class QuickListPanel : public PostalPanelBase {
 public:
  QuickListPanel(PostalLookupWindow& window, QWidget* parent);
  void redraw(core::PostalChanges changes) override;
  CursorGrid* grid() const { return m_grid; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  PostalLookupWindow& m_w;
  CursorGrid* m_grid = nullptr;
};

}  // namespace zentavo::ui
