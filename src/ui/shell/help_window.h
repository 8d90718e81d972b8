// The help window: the HTML pages of `help/` in the program directory in a text
// browser. The contents are `help/index.html`; topic N (the number a window
// gives for its help) is `help/N.html`, and topic 0 is the contents.
#pragma once

#include <QWidget>
#include <filesystem>

class QTextBrowser;

namespace zentavo::ui {

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(std::filesystem::path helpDir, QWidget* parent = nullptr);

  // Shows a topic; a missing page shows a line naming the file instead.
  void showTopic(int topic);
  QTextBrowser* browser() const { return m_browser; }
  static QString pageName(int topic);

 private:
  std::filesystem::path m_dir;
  QTextBrowser* m_browser = nullptr;
};

}  // namespace zentavo::ui
