// A tab bar whose tabs each paint in a background and text colour of their
// own, the shown tab's caption bold and underlined. Tabs are replaced as a
// list; only captions and tooltips that changed are set again (every text set
// lays the strip out anew), and each caption is measured once.
#pragma once

#include <QColor>
#include <QHash>
#include <QTabBar>
#include <vector>

namespace zentavo::ui {

class ColourTabBar : public QTabBar {
  Q_OBJECT

 public:
  explicit ColourTabBar(QWidget* parent = nullptr);

  struct Tab {
    QString caption;
    QString toolTip;
    QColor background;
    QColor text;
  };
  // Replaces the tabs (their count follows), keeping the shown index when it fits.
  void setTabs(const std::vector<Tab>& tabs);
  // The tab drawn as shown (bold and underlined).
  void setShown(int index);
  int shown() const { return m_shown; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  QSize tabSizeHint(int index) const override;
  void changeEvent(QEvent* event) override;

 private:
  std::vector<Tab> m_tabs;
  int m_shown = 0;
  mutable int m_tabHeight = -1;
  mutable QHash<QString, int> m_widths;
};

}  // namespace zentavo::ui
