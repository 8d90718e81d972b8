#include "ui/widgets/condition_box.h"

#include "ui/captions.h"
#include "ui/widgets/edit_protocol_binder.h"
#include "ui/widgets/korean_input.h"

namespace zentavo::ui {

namespace {

constexpr const char* kConditionCell = "condition";

}  // namespace

ConditionBox::ConditionBox(QWidget* parent) : QLineEdit(parent) {
  setObjectName(QStringLiteral("condition"));
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setKoreanInput(this, KoreanInput::On);
  setAccessibleName(QString::fromUtf8(caption::kit::kCondition));
  m_protocol.addCell(kConditionCell, {nullptr, [this] { emit edited(text()); }});
  m_binder = new EditProtocolBinder(m_protocol, this);
  m_binder->bind(this, kConditionCell);
  // Return applies the edit as leaving the box does.
  connect(this, &QLineEdit::returnPressed, this, [this] { m_protocol.lostFocus(kConditionCell); });
}

ConditionBox::~ConditionBox() {
  // The binder follows the focus; it must go before the protocol it drives.
  delete m_binder;
}

void ConditionBox::showCondition(const QString& text) {
  setText(text);
  m_protocol.setFlag(0);
}

}  // namespace zentavo::ui
