/*
 * Collects a base date, a name and a scale and turns them into one createProject() call on the
 * window's document. redraw() brings in the library's proposed name and switches the inputs on or
 * off. scaleRefusal() judges the scale text both when its box is left and when the button is
 * pressed, and its reasons go to the window's refuse().
 */
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/forms/field_input.h"
#include "ui/captions.h"
#include "ui/templates/template_panels.h"
#include "ui/templates/template_window.h"
#include "ui/widgets/date_box.h"
#include "ui/widgets/field_form.h"
#include "ui/widgets/field_validator.h"
#include "ui/widgets/korean_input.h"

namespace zentavo::ui {

namespace text = caption::templates;

namespace {

// The scale box takes numbers up to 9,999,999.9: seven whole digits and one
// decimal, no sign. The thousands commas are for reading and are dropped.
core::FieldInput scaleInput() {
  // The width fits the text without commas: 9999999.9 is seven digits, a point and one decimal,
  // nine characters.
  core::FieldInput input;
  input.caption = text::kScale;
  input.kind = core::InputKind::Number;
  input.width = 9;
  input.decimals = 1;
  return input;
}

std::string withoutCommas(QString typed) { return typed.remove(QLatin1Char(',')).toStdString(); }

}  // namespace

NewProjectPanel::NewProjectPanel(TemplateWindow& window, QWidget* parent)
    : TemplatePanelBase(window, text::kProjectGroup, "projectGroup", parent), m_w(window) {
  auto* grid = new QGridLayout(this);
  m_date = new DatePicker(this);
  m_date->setObjectName(QStringLiteral("baseDate"));
  m_date->setAccessibleName(QString::fromUtf8(text::kDate));
  m_date->setToolTip(QString::fromUtf8(text::kDateTip));
  m_date->setCalendarPopup(true);
  m_date->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
  m_date->setDate(
      QDate::fromString(QString::fromStdString(window.library().initialBaseDate()), QStringLiteral("yyyy.MM.dd")));
  m_name = new QLineEdit(this);
  m_name->setObjectName(QStringLiteral("newName"));
  m_name->setAccessibleName(QString::fromUtf8(text::kNewName));
  m_name->setToolTip(QString::fromUtf8(text::kNewNameTip));
  m_scale = new QLineEdit(this);
  m_scale->setObjectName(QStringLiteral("capacity"));
  m_scale->setAccessibleName(QString::fromUtf8(text::kScale));
  setKoreanInput(m_name, KoreanInput::On);
  setKoreanInput(m_scale, KoreanInput::Off);
  FieldValidator::install(m_scale, scaleInput());
  // editingFinished also comes when focus leaves an untouched box, so the modified flag, set by
  // typing, limits the check to new text. It is cleared before refuse(), so a second
  // editingFinished during the refusal reports nothing.
  connect(m_scale, &QLineEdit::editingFinished, &window, window.guard([this] {
            if (!m_scale->isModified()) return;
            m_scale->setModified(false);
            if (auto why = scaleRefusal()) m_w.refuse(QString::fromStdString(*why));
          }));
  // Inside this initializer the local variable create already hides the method, hence
  // this->create().
  QHBoxLayout* create = buttonRow(window, this, {{text::kCreate, "createProject", [this] { this->create(); }, text::kCreateTip}});
  QWidget* unit = window.form().box("apjt", "unit");
  grid->addWidget(new QLabel(QString::fromUtf8(text::kDateLabel), this), 0, 0);
  grid->addWidget(m_date, 0, 1);
  grid->addWidget(new QLabel(QString::fromUtf8(text::kNewNameLabel), this), 0, 2);
  grid->addWidget(m_name, 0, 3);
  grid->addWidget(new QLabel(QString::fromUtf8(text::kScaleLabel), this), 1, 0);
  grid->addWidget(m_scale, 1, 1);
  grid->addWidget(unit, 1, 2);
  grid->addLayout(create, 1, 3);
  // The unit box is made with the template's boxes but stands here: Tab reaches
  // it after the scale box, not between ">>" and the memo box.
  QWidget::setTabOrder(m_scale, unit);
  // The button is found by the object name given to buttonRow() above. The two must match:
  // findChild() returns null otherwise, and redraw() uses the entries unchecked.
  m_controls = {m_date, m_name, m_scale, findChild<QWidget*>(QStringLiteral("createProject"))};
}

void NewProjectPanel::redraw(core::TemplateChanges changes) {
  if (changes.has(core::TemplateChange::Boxes) || changes.has(core::TemplateChange::NewProject))
    m_name->setText(QString::fromStdString(m_w.library().boxes().proposedName));
  if (changes.has(core::TemplateChange::NewProject)) {
    // Only the working project window that opened this one lends it a project.
    for (QWidget* w : m_controls) w->setEnabled(m_w.makesProjects() && m_w.projectLinked());
  }
}

// Returns the reason, or nullopt when the scale is acceptable. The sign test looks at the trimmed
// text, not the value, so " -5" and "-0" are both refused here if the general rule let them
// through.
std::optional<std::string> NewProjectPanel::scaleRefusal() const {
  const std::string typed = withoutCommas(m_scale->text());
  if (auto why = core::refusal(scaleInput(), typed)) return why;
  if (QString::fromStdString(typed).trimmed().startsWith(QLatin1Char('-')))
    return core::quoted(scaleInput().caption) + text::kScaleRange;
  return std::nullopt;
}

// The scale is judged again because the check on leaving the box only reports; it does not stop
// the button.
void NewProjectPanel::create() {
  if (auto why = scaleRefusal()) {
    m_w.refuse(QString::fromStdString(*why));
    m_scale->setFocus();
    return;
  }
  const std::string date = m_date->date().toString(QStringLiteral("yyyy.MM.dd")).toStdString();
  const std::string name = m_name->text().toStdString();
  const std::string scale = withoutCommas(m_scale->text());
  // Starting as Refused keeps projectCreated() from being called if the callback does not reach
  // its end. The callback uses locals by reference, so run() has to finish it before returning.
  core::NewProjectResult result = core::NewProjectResult::Refused;
  m_w.run([&] { result = m_w.document().createProject(date, name, scale); });
  if (result == core::NewProjectResult::Created) m_w.projectCreated();
}

}  // namespace zentavo::ui
