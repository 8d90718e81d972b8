// The table browser (form `lbrowse`): any table as a grid with one column per
// field, a deletion-mark column, the order and field choosers, key and text
// search, and the commands to mark, copy, add, pack, open another table and
// import rows. Opened with its mode as the table: "aconfig.dbf" ("전체"),
// "ldefine.dbf" ("Define") or "" (the menu's "Browse": the user opens a file).
// Every rule runs in core::TableBrowser on the browser's own cursor.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "core/data/browse_document.h"
#include "ui/shell/window_base.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

class BrowseControlPanel;
class BrowseGridPanel;
class CursorGrid;
class WindowRegistry;
using BrowsePanel = Panel<core::BrowseChange>;

class TableBrowserWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = "lbrowse";

  TableBrowserWindow(const WindowContext& context, const std::string& mode);
  ~TableBrowserWindow() override;

  core::BrowseDocument& document() { return *m_document; }
  core::TableBrowser& browser() { return m_document->model(); }
  CursorGrid* grid() const;

  // Where "Open" and "From" get their file: the file dialog, or what a test
  // hands in (an empty text: no file chosen).
  using FileChooser = std::function<QString(QWidget* parent, const QString& title)>;
  void setFileChooser(FileChooser chooser) { m_choose = std::move(chooser); }

  // Runs an operation of the document inside the error boundary; the panels
  // redraw from what the document tells, and its message is shown.
  void run(const std::function<core::BrowseChanges()>& operation);

  // "Open", "From" and "Pack", with their questions.
  void openTable();
  void importRows();
  void packTable();

 signals:
  // The window has closed after browsing a table opened with "Open": the data
  // set-up is to run in mode 2.
  void setupNeeded();

 protected:
  bool opening() override;
  void closing() override;

 private:
  void apply(core::BrowseChanges changes);
  QString chooseFile(const QString& title);
  // Shows the message of the operation that just ran: a refusal when nothing
  // was done, else in the status line.
  void tell(bool refused);

  std::unique_ptr<core::BrowseDocument> m_document;
  core::BrowseDocument::Subscription m_hearing;
  std::vector<BrowsePanel*> m_panels;
  BrowseControlPanel* m_controls = nullptr;
  BrowseGridPanel* m_grid = nullptr;
  FileChooser m_choose;
};

// Registers the browser under "lbrowse".
void registerTableBrowser(WindowRegistry& registry);

}  // namespace zentavo::ui
