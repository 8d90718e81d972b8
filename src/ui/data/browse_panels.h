// The two panels of the table browser: the choosers, the search box and the
// commands above, and the grid, built anew for every table. Each redraws from
// the changes the browser document tells.
#pragma once

#include <string>
#include <vector>

#include "core/data/table_browser.h"
#include "ui/widgets/panel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zentavo::ui {

class CursorGrid;
class TableBrowserWindow;
using BrowsePanel = Panel<core::BrowseChange>;

class BrowseControlPanel : public BrowsePanel {
 public:
  BrowseControlPanel(TableBrowserWindow& w, QWidget* parent);
  std::string field() const;
  void redraw(core::BrowseChanges changes) override;
  void showDeletedMark();

 private:
  // Runs a row command and gives the grid the keyboard back.
  void toGrid(const std::function<core::BrowseChanges()>& operation);

  TableBrowserWindow& m_w;
  QComboBox* m_order = nullptr;
  QComboBox* m_field = nullptr;
  QLineEdit* m_search = nullptr;
  QLabel* m_deleted = nullptr;
  QPushButton* m_pack = nullptr;
  std::vector<QPushButton*> m_tableButtons;  // usable while a table is open
};

class BrowseGridPanel : public BrowsePanel {
 public:
  BrowseGridPanel(TableBrowserWindow& w, BrowseControlPanel& controls, QWidget* parent);
  CursorGrid* grid() const { return m_grid; }
  void redraw(core::BrowseChanges changes) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void connectGrid();

  TableBrowserWindow& m_w;
  BrowseControlPanel& m_controls;
  QVBoxLayout* m_layout = nullptr;
  QWidget* m_empty = nullptr;
  CursorGrid* m_grid = nullptr;
  bool m_shift = false;
};

}  // namespace zentavo::ui
