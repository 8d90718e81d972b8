/*
 * Lays out the print group and marks the label start that the card holds. A click on a start
 * button does not colour the button itself: it runs selectStart on the card file, and the mark
 * changes when redraw hears of a Start change. The layout choice and the two free texts take
 * another path, staying in their widgets until the window's print reads them.
 */
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "core/forms/messages.h"
#include "ui/captions.h"
#include "ui/contacts/customer_panels.h"
#include "ui/contacts/customer_window.h"

namespace zentavo::ui {

namespace text = caption::card;

CardPrintPanel::CardPrintPanel(CustomerWindow& window, QWidget* parent)
    : CardPanelBase(window, text::kPrintGroup, "printGroup", parent), m_w(window) {
  auto* grid = new QGridLayout(this);
  m_choice = new QComboBox(this);
  m_choice->setObjectName(QStringLiteral("printChoice"));
  m_choice->setAccessibleName(QString::fromUtf8(text::kPrintChoice));
  // The layouts the card print knows, by the names it reads back.
  for (const char* c : core::message::printing::kCardLayouts) m_choice->addItem(QString::fromUtf8(c));
  grid->addWidget(m_choice, 0, 0);
  const char* const names[] = {"freeText1", "freeText2"};
  const char* const spoken[] = {text::kFreeText1, text::kFreeText2};
  for (int i = 0; i < 2; ++i) {
    m_free[i] = new QLineEdit(this);
    m_free[i]->setObjectName(QString::fromUtf8(names[i]));
    m_free[i]->setAccessibleName(QString::fromUtf8(spoken[i]));
    // Column 1 + 4 * i with a span of 4 puts the boxes on columns 1 to 4 and 5 to 8, between the
    // choice in column 0 and the print button in column 9.
    grid->addWidget(m_free[i], 0, 1 + 4 * i, 1, 4);
  }
  for (int i = 0; i < 16; ++i) {
    // Eight starts to a row: i = 10 gives row 'b', number 3, and the button lands in grid row 2,
    // column 2.
    const core::LabelStart start{i < 8 ? 'a' : 'b', i % 8 + 1};
    const QString name = QString::fromStdString(core::labelStartText(start));
    auto* b = new QPushButton(name.toUpper(), this);
    // redraw finds the chosen button by this name, so it keeps the case of labelStartText; the
    // upper case is for the caption and the description.
    b->setObjectName(QStringLiteral("start_") + name);
    b->setAccessibleDescription(QString::fromUtf8(text::kLabelStart) + name.toUpper());
    connect(b, &QPushButton::clicked, &window, window.guard([this, start] {
              m_w.run([&] { m_w.file().selectStart(start); });
            }));
    grid->addWidget(b, 1 + i / 8, i % 8);
    m_starts.push_back(b);
  }
  grid->addLayout(buttonRow(window, this, {{text::kPrint, "print", [this] { m_w.print(); }}}), 0, 9);
}

QString CardPrintPanel::choice() const { return m_choice->currentText(); }
// 1 reads the first box and 2 the second; a number other than 2 also falls to the first.
QString CardPrintPanel::freeText(int n) const { return m_free[n == 2 ? 1 : 0]->text(); }

void CardPrintPanel::redraw(core::CardChanges changes) {
  if (!changes.has(core::CardChange::Start)) return;
  const core::LabelStart chosen = m_w.file().card().start();
  for (QPushButton* b : m_starts) {
    const bool on = b->objectName() == QStringLiteral("start_") + QString::fromStdString(core::labelStartText(chosen));
    QFont f = b->font();
    f.setBold(on);
    b->setFont(f);
    // An empty style sheet takes the mark off again, so the button chosen before returns to its
    // normal look.
    b->setStyleSheet(on ? QStringLiteral("color: white; background: #336") : QString());
  }
}

}  // namespace zentavo::ui
