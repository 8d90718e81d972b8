#include "ui/widgets/colour_tab_bar.h"

#include <QEvent>
#include <QPainter>
#include <QSignalBlocker>

namespace zentavo::ui {

ColourTabBar::ColourTabBar(QWidget* parent) : QTabBar(parent) {
  setExpanding(false);
  setUsesScrollButtons(true);
  setDrawBase(false);
}

void ColourTabBar::setTabs(const std::vector<Tab>& tabs) {
  const QSignalBlocker block(this);
  m_tabs = tabs;
  while (count() > static_cast<int>(tabs.size())) removeTab(count() - 1);
  while (count() < static_cast<int>(tabs.size())) addTab(QString());
  // Every text set lays the strip out again: only the ones that changed.
  for (int i = 0; i < count(); ++i) {
    const Tab& t = tabs[static_cast<std::size_t>(i)];
    if (tabText(i) != t.caption) setTabText(i, t.caption);
    if (tabToolTip(i) != t.toolTip) setTabToolTip(i, t.toolTip);
  }
  if (m_shown >= count()) m_shown = 0;
  setCurrentIndex(m_shown);
  update();
}

void ColourTabBar::setShown(int index) {
  const QSignalBlocker block(this);
  m_shown = index;
  setCurrentIndex(index);
  update();
}

QSize ColourTabBar::tabSizeHint(int index) const {
  // The style's height is the same for every tab; the width is the caption's
  // in bold (it is drawn bold when shown), measured once per caption.
  if (m_tabHeight < 0) m_tabHeight = QTabBar::tabSizeHint(index).height();
  const QString text = tabText(index);
  auto it = m_widths.constFind(text);
  if (it == m_widths.constEnd()) {
    QFont bold = font();
    bold.setBold(true);
    it = m_widths.insert(text, QFontMetrics(bold).horizontalAdvance(text) + 24);
  }
  return {*it, m_tabHeight};
}

void ColourTabBar::changeEvent(QEvent* event) {
  // Measured anew in another font or style.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    m_tabHeight = -1;
    m_widths.clear();
  }
  QTabBar::changeEvent(event);
}

void ColourTabBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  for (int i = 0; i < count() && i < static_cast<int>(m_tabs.size()); ++i) {
    const Tab& tab = m_tabs[static_cast<std::size_t>(i)];
    QRect r = tabRect(i);
    if (!r.intersects(rect())) continue;
    if (i != m_shown) r.adjust(0, 2, 0, 0);
    p.fillRect(r.adjusted(1, 0, -1, 0), tab.background);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(r.adjusted(1, 0, -2, -1));
    QFont f = font();
    f.setBold(i == m_shown);
    f.setUnderline(i == m_shown);
    p.setFont(f);
    p.setPen(tab.text);
    p.drawText(r, Qt::AlignCenter, tab.caption);
  }
}

}  // namespace zentavo::ui
