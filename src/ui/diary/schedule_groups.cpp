// The box groups of the schedule window: the calendar row, the weather row and
// the current contact, each a table of bound boxes.
#include <QGridLayout>

#include "ui/captions.h"
#include "ui/diary/schedule_panels.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/box_table.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

using core::ScheduleChange;
namespace c = caption;

namespace {
constexpr const char* kTime = "00:00";
constexpr const char* kNumber = "-000.0";
constexpr const char* kWord = "가나다라";
}  // namespace

// Lays the boxes of the form's "calendar" table; redraw() must name the same table to fill them.
// An entry with a label leaves the next column free for its box: sun1 at column 0 is followed by
// sun2 at column 2, and moon1 at 3 by moon2 at 5, while the unlabelled tide21 at 3 is followed
// directly by tide22 at 4. That is why tide31 starts at column 1: it stands under the box of
// tide11, not under its label. A box moved or given a label shifts this count for its whole row.
SkyPanel::SkyPanel(ScheduleWindow& window, QWidget* parent)
    : SchedulePanel(window, c::kSkyGroup, "calendarGroup", parent), m_w(window) {
  // clang-format off
  layBoxes(m_w.form(), "calendar", this,
           {{.field = "sun1", .caption = c::kSunrise, .label = c::kSunLabel, .row = 0, .column = 0, .sample = kTime},
            {.field = "sun2", .caption = c::kSunset, .row = 0, .column = 2, .sample = kTime},
            {.field = "moon1", .caption = c::kMoonrise, .label = c::kMoonLabel, .row = 0, .column = 3, .sample = kTime},
            {.field = "moon2", .caption = c::kMoonset, .row = 0, .column = 5, .sample = kTime},
            {.field = "tide", .caption = c::kTide, .label = c::kTide, .row = 1, .column = 0, .sample = "0000000",
             .ime = KoreanInput::On, .span = 2},
            {.field = "tide11", .caption = c::kTideTime, .label = c::kTideLabel, .row = 2, .column = 0,
             .sample = kTime},
            {.field = "tide12", .caption = c::kTideHeight, .row = 2, .column = 2, .sample = kTime},
            {.field = "tide21", .caption = c::kTideTime, .row = 2, .column = 3, .sample = kTime},
            {.field = "tide22", .caption = c::kTideHeight, .row = 2, .column = 4, .sample = kTime},
            {.field = "tide31", .caption = c::kTideTime, .row = 3, .column = 1, .sample = kTime},
            {.field = "tide32", .caption = c::kTideHeight, .row = 3, .column = 2, .sample = kTime},
            {.field = "tide41", .caption = c::kTideTime, .row = 3, .column = 3, .sample = kTime},
            {.field = "tide42", .caption = c::kTideHeight, .row = 3, .column = 4, .sample = kTime}});
  // clang-format on
}

// The window hands the same change set to each panel, so a set without CalendarRow leaves these
// boxes as they are. The row is fetched from currentRows() at the time of the redraw, so the panel
// keeps no row of its own that could go stale.
void SkyPanel::redraw(core::ScheduleChanges changes) {
  if (changes.has(ScheduleChange::CalendarRow)) m_w.form().show("calendar", m_w.schedule().currentRows().calendar);
}

// Lays the boxes of the "diary" table, one row per day. The entries for words turn Korean input
// on; those for numbers leave it at its default. The note's object name is set after layBoxes(),
// because box() can find the box only once it has been laid.
WeatherPanel::WeatherPanel(ScheduleWindow& window, QWidget* parent)
    : SchedulePanel(window, c::kWeatherGroup, "weatherGroup", parent), m_w(window) {
  // A reference to the window's own lists, not a copy: the choice boxes are given the addresses of
  // lists.weather, lists.wind and lists.sight, and a copy would end with this constructor. The
  // window must therefore have loaded its choices before it makes this panel.
  const core::WeatherChoices& lists = m_w.choices();
  const KoreanInput on = KoreanInput::On;
  // Short labels before the boxes; the captions carry the full names.
  // clang-format off
  layBoxes(m_w.form(), "diary", this,
           {{.field = "weath", .caption = c::kWeather, .label = c::kWeather, .row = 0, .column = 0, .sample = kWord,
             .kind = BoxKind::Choice, .ime = on, .items = &lists.weather},
            {.field = "rain", .caption = c::kRain, .label = c::kRainLabel, .row = 0, .column = 2, .sample = kNumber},
            {.field = "temp1", .caption = c::kTempLow, .label = c::kTempLowLabel, .row = 0, .column = 4,
             .sample = kNumber},
            {.field = "wind1", .caption = c::kWindDirection, .label = c::kWindDirection, .row = 1, .column = 0, .sample = kWord,
             .kind = BoxKind::Choice, .ime = on, .items = &lists.wind},
            {.field = "wind2", .caption = c::kWindSpeed, .label = c::kWindSpeed, .row = 1, .column = 2,
             .sample = kNumber},
            {.field = "temp2", .caption = c::kTempHigh, .label = c::kTempHighLabel, .row = 1, .column = 4,
             .sample = kNumber},
            {.field = "smog", .caption = c::kSmog, .label = c::kSmogLabel, .row = 2, .column = 0, .sample = kWord,
             .kind = BoxKind::Choice, .ime = on, .items = &lists.sight},
            {.field = "sight", .caption = c::kSight, .label = c::kSight, .row = 2, .column = 2, .sample = kNumber},
            {.field = "hum", .caption = c::kHumidity, .label = c::kHumidity, .row = 2, .column = 4, .sample = kNumber},
            {.field = "wave", .caption = c::kWave, .label = c::kWave, .row = 3, .column = 4, .sample = kNumber},
            {.field = "note", .caption = c::kDiaryNote, .label = c::kDiaryNote, .row = 4, .column = 0,
             .kind = BoxKind::Memo, .ime = on, .span = 5, .grown = {0, 75}, .shrunk = {0, 20}}});
  // clang-format on
  m_w.form().box("diary", "note")->setObjectName(QStringLiteral("diary_note"));
}

// The table name must match the one the constructor laid the boxes under. Other changes of the
// day's calendar or contact do not reach these boxes unless WeatherRow is in the set too.
void WeatherPanel::redraw(core::ScheduleChanges changes) {
  if (changes.has(ScheduleChange::WeatherRow)) m_w.form().show("diary", m_w.schedule().currentRows().diary);
}

// Lays the boxes of the "customer" table first and then adds the buttons to the grid layout that
// layBoxes() returns. The handlers capture this panel and reach the schedule through the window at
// the time of the call.
ContactPanel::ContactPanel(ScheduleWindow& window, QWidget* parent)
    : SchedulePanel(window, c::kContactGroup, "contactGroup", parent), m_w(window) {
  const KoreanInput on = KoreanInput::On;
  // Goes to ctname1 alone; the other boxes have no step after they are written.
  BoxOptions rename;
  // The form has stored the new name; the question may put the old one back.
  rename.written = [this](const std::string& before) {
    // Read before the operation starts, since renameContact() may change the stored name. With "A"
    // overwritten by "B", before is "A" and now is "B".
    const std::string now = m_w.schedule().contactName();
    m_w.run(
        [&] {
          m_w.schedule().renameContact(before, now);
          // Reported whichever name was kept: the name box must show the result even when the old
          // name came back, and the agreements are redrawn with it.
          return core::ScheduleChanges{ScheduleChange::Contact, ScheduleChange::Agreements};
        },
        {"customer", "ctname1"});
  };
  // clang-format off
  QGridLayout* layout = layBoxes(
      m_w.form(), "customer", this,
      {{.field = "ctname1", .caption = c::kContactName, .row = 0, .column = 0, .sample = "가나다라마바사아", .ime = on,
        .options = rename},
       {.field = "cttel1", .caption = c::kAreaCode, .row = 0, .column = 1, .sample = "00000"},
       {.field = "cttel2", .caption = c::kTelephoneNumber, .row = 0, .column = 2, .sample = "000-0000-0000"},
       {.field = "ctcode4", .caption = c::kContactCode, .row = 0, .column = 4, .sample = "MM00000",
        .options = {.readOnly = true}},
       {.field = "ctadress", .caption = c::kAddress, .row = 1, .column = 0, .ime = on, .span = 7},
       {.field = "ctmemo", .caption = c::kContactMemo, .row = 2, .column = 0, .kind = BoxKind::Memo, .ime = on,
        .span = 7, .grown = {523, 75}, .shrunk = {378, 20}}});
  // clang-format on
  m_w.form().box("customer", "ctmemo")->setObjectName(QStringLiteral("customer_ctmemo"));
  // Tab passes over the read-only code, but a click still puts the focus in it.
  m_w.form().box("customer", "ctcode4")->setFocusPolicy(Qt::ClickFocus);

  // "..." and the telephone act only when their windows exist.
  std::function<void()> choose, phone;
  // Looked up once, while the panel is built. Without a factory, choose stays an empty function
  // and is handed to buttonRow() like that, so the factory must be registered before this window
  // opens.
  if (m_w.registry().hasFactory(core::window::cstmr))
    choose = [this] { m_w.run([this] { return m_w.schedule().chooseContact(); }); };
  // The opener is copied into the handler, because the local variable ends with this block while
  // the button lives on.
  if (auto show = opener(m_w, "ltmw"))
    phone = [this, show] {
      // The dialog works on the chosen contact: the one this window shows.
      if (m_w.schedule().chooseShownContact()) show();
    };
  QHBoxLayout* buttons = buttonRow(m_w, this,
                                   {{"☎", "telephone", phone, c::kTelephone},
                                    {c::kChooseContact, "chooseContact", choose},
                                    {c::kProject, "project", opener(m_w, core::window::owpt)}});
  // Row 0, columns 5 and 6: right of ctcode4 at column 4, and ending where the address and the
  // memo end, which span 7 columns from column 0.
  layout->addLayout(buttons, 0, 5, 1, 2);
}

// A change of day redraws the contact as well, even when the set does not name Contact.
// currentRows() is asked again, so the boxes follow whichever contact is current by then.
void ContactPanel::redraw(core::ScheduleChanges changes) {
  if (changes.has(ScheduleChange::Contact) || changes.has(ScheduleChange::Day))
    m_w.form().show("customer", m_w.schedule().currentRows().contact);
}

}  // namespace zentavo::ui
