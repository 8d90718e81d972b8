// The box groups of the schedule window: the calendar row, the weather row and
// the current contact, each a table of bound boxes.
#include <QGridLayout>

#include "ui/captions.h"
#include "ui/diary/schedule_panels.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/box_table.h"

namespace zentavo::ui {

using core::ScheduleChange;

namespace {
constexpr const char* kTime = "00:00";
constexpr const char* kNumber = "-000.0";
}  // namespace

SkyPanel::SkyPanel(ScheduleWindow& window, QWidget* parent)
    : SchedulePanel(window, caption::kSkyGroup, "calendarGroup", parent), m_w(window) {
  layBoxes(m_w.form(), "calendar", this,
           {{.field = "sun1", .caption = "해뜨는-시", .label = "해", .row = 0, .column = 0, .sample = kTime},
            {.field = "sun2", .caption = "해지는-시", .row = 0, .column = 2, .sample = kTime},
            {.field = "moon1", .caption = "달뜨는-시", .label = "달", .row = 0, .column = 3, .sample = kTime},
            {.field = "moon2", .caption = "달지는-시", .row = 0, .column = 5, .sample = kTime},
            {.field = "tide", .caption = "물때", .label = "물때", .row = 1, .column = 0, .sample = "0000000",
             .ime = KoreanInput::On, .span = 2},
            {.field = "tide11", .caption = "조석-시", .label = "조석", .row = 2, .column = 0, .sample = kTime},
            {.field = "tide12", .caption = "조고", .row = 2, .column = 2, .sample = kTime},
            {.field = "tide21", .caption = "조석-시", .row = 2, .column = 3, .sample = kTime},
            {.field = "tide22", .caption = "조고", .row = 2, .column = 4, .sample = kTime},
            {.field = "tide31", .caption = "조석-시", .row = 3, .column = 1, .sample = kTime},
            {.field = "tide32", .caption = "조고", .row = 3, .column = 2, .sample = kTime},
            {.field = "tide41", .caption = "조석-시", .row = 3, .column = 3, .sample = kTime},
            {.field = "tide42", .caption = "조고", .row = 3, .column = 4, .sample = kTime}});
}

void SkyPanel::redraw(core::ScheduleChanges changes) {
  if (changes.has(ScheduleChange::CalendarRow)) m_w.form().show("calendar", m_w.schedule().currentRows().calendar);
}

WeatherPanel::WeatherPanel(ScheduleWindow& window, QWidget* parent)
    : SchedulePanel(window, caption::kWeatherGroup, "weatherGroup", parent), m_w(window) {
  const core::WeatherChoices& c = m_w.choices();
  const KoreanInput on = KoreanInput::On;
  // Short labels before the boxes; the captions carry the full names.
  layBoxes(m_w.form(), "diary", this,
           {{.field = "weath", .caption = "날씨", .label = "날씨", .row = 0, .column = 0, .sample = "가나다라",
             .kind = BoxKind::Choice, .ime = on, .items = &c.weather},
            {.field = "rain", .caption = "강수량", .label = "강수", .row = 0, .column = 2, .sample = kNumber},
            {.field = "temp1", .caption = "최저기온", .label = "최저", .row = 0, .column = 4, .sample = kNumber},
            {.field = "wind1", .caption = "풍향", .label = "풍향", .row = 1, .column = 0, .sample = "가나다라",
             .kind = BoxKind::Choice, .ime = on, .items = &c.wind},
            {.field = "wind2", .caption = "풍속", .label = "풍속", .row = 1, .column = 2, .sample = kNumber},
            {.field = "temp2", .caption = "최고기온", .label = "최고", .row = 1, .column = 4, .sample = kNumber},
            {.field = "smog", .caption = "부유물질", .label = "부유", .row = 2, .column = 0, .sample = "가나다라",
             .kind = BoxKind::Choice, .ime = on, .items = &c.sight},
            {.field = "sight", .caption = "시계", .label = "시계", .row = 2, .column = 2, .sample = kNumber},
            {.field = "hum", .caption = "습도", .label = "습도", .row = 2, .column = 4, .sample = kNumber},
            {.field = "wave", .caption = "파고", .label = "파고", .row = 3, .column = 4, .sample = kNumber},
            {.field = "note", .caption = "일기", .label = "일기", .row = 4, .column = 0, .kind = BoxKind::Memo,
             .ime = on, .span = 5, .grown = {0, 75}, .shrunk = {0, 20}}});
  m_w.form().box("diary", "note")->setObjectName(QStringLiteral("diary_note"));
}

void WeatherPanel::redraw(core::ScheduleChanges changes) {
  if (changes.has(ScheduleChange::WeatherRow)) m_w.form().show("diary", m_w.schedule().currentRows().diary);
}

ContactPanel::ContactPanel(ScheduleWindow& window, QWidget* parent)
    : SchedulePanel(window, caption::kContactGroup, "contactGroup", parent), m_w(window) {
  const KoreanInput on = KoreanInput::On;
  BoxOptions rename;
  // The form has stored the new name; the question may put the old one back.
  rename.written = [this](const std::string& before) {
    const std::string now = m_w.schedule().contactName();
    m_w.run([&] {
      m_w.schedule().renameContact(before, now);
      return core::ScheduleChanges{ScheduleChange::Contact, ScheduleChange::Agreements};
    }, {"customer", "ctname1"});
  };
  QGridLayout* layout = layBoxes(
      m_w.form(), "customer", this,
      {{.field = "ctname1", .caption = "명칭", .row = 0, .column = 0, .sample = "가나다라마바사아", .ime = on,
        .options = rename},
       {.field = "cttel1", .caption = "지역번호", .row = 0, .column = 1, .sample = "00000"},
       {.field = "cttel2", .caption = "전화번호", .row = 0, .column = 2, .sample = "000-0000-0000"},
       {.field = "ctcode4", .caption = "거래처 코드", .row = 0, .column = 4, .sample = "MM00000",
        .options = {.readOnly = true}},
       {.field = "ctadress", .caption = "주소", .row = 1, .column = 0, .ime = on, .span = 7},
       {.field = "ctmemo", .caption = "메모", .row = 2, .column = 0, .kind = BoxKind::Memo, .ime = on, .span = 7,
        .grown = {523, 75}, .shrunk = {378, 20}}});
  m_w.form().box("customer", "ctmemo")->setObjectName(QStringLiteral("customer_ctmemo"));
  m_w.form().box("customer", "ctcode4")->setFocusPolicy(Qt::ClickFocus);

  // "..." and the telephone act only when their windows exist.
  std::function<void()> choose, phone;
  if (m_w.registry().hasFactory(core::window::cstmr)) choose = [this] { m_w.run([this] { return m_w.schedule().chooseContact(); }); };
  if (auto show = opener(m_w, "ltmw"))
    phone = [this, show] {
      if (m_w.schedule().contactCode().find_first_not_of(' ') != std::string::npos) show();
    };
  QHBoxLayout* buttons = buttonRow(m_w, this,
                                   {{"☎", "telephone", phone, caption::kTelephone},
                                    {caption::kChooseContact, "chooseContact", choose},
                                    {caption::kProject, "project", opener(m_w, core::window::owpt)}});
  layout->addLayout(buttons, 0, 5, 1, 2);
}

void ContactPanel::redraw(core::ScheduleChanges changes) {
  if (changes.has(ScheduleChange::Contact) || changes.has(ScheduleChange::Day))
    m_w.form().show("customer", m_w.schedule().currentRows().contact);
}

}  // namespace zentavo::ui
