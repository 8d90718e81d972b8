// The panels of the template window: the tree of types, the selected
// template's boxes and commands, and the new-project part. Each redraws what
// the template document's changes name.
#pragma once

#include <vector>

#include "core/templates/template_document.h"
#include "ui/widgets/panel.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zentavo::ui {

class TemplateWindow;
using TemplatePanelBase = Panel<core::TemplateChange>;

// The tree of types over a template document; the template window and the
// registration window each show one.
class TemplateTreePanel : public TemplatePanelBase {
 public:
  TemplateTreePanel(WindowBase& window, core::TemplateDocument& document, QWidget* parent);
  void redraw(core::TemplateChanges changes) override;
  QTreeWidget* tree() const { return m_tree; }
  QTreeWidgetItem* item(int node) const;

 private:
  // Brings the tree control in line with the rules' tree.
  void sync();
  void run(const std::function<void()>& operation);

  core::TemplateDocument& m_document;
  QTreeWidget* m_tree = nullptr;
  std::vector<QTreeWidgetItem*> m_items;  // by node
  bool m_syncing = false;                 // the tree is being brought in line: its signals are ours
};

class TemplateBoxesPanel : public TemplatePanelBase {
 public:
  TemplateBoxesPanel(TemplateWindow& window, QWidget* parent);
  void redraw(core::TemplateChanges changes) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TemplateWindow& m_w;
  QLineEdit* m_path = nullptr;
  QLineEdit* m_name = nullptr;
  QLineEdit* m_header = nullptr;
  QLineEdit* m_process = nullptr;
  QPushButton* m_subItem = nullptr;
  QPushButton* m_delete = nullptr;
  QPushButton* m_steps = nullptr;
};

class NewProjectPanel : public TemplatePanelBase {
 public:
  NewProjectPanel(TemplateWindow& window, QWidget* parent);
  void redraw(core::TemplateChanges changes) override;

 private:
  std::optional<std::string> scaleRefusal() const;
  void create();

  TemplateWindow& m_w;
  QDateEdit* m_date = nullptr;
  QLineEdit* m_name = nullptr;
  QLineEdit* m_scale = nullptr;
  std::vector<QWidget*> m_controls;
};

}  // namespace zentavo::ui
