// Every window of the program on the two screens it is used on, 1024×768 and
// 1600×1200, over a small data set (a project with a step, a unit price, the
// cards of the first start): the window fits the work area, each grid shows at
// least five rows, and no box bound to a field is narrower than the longest
// text the field's format gives.
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTableView>
#include <QTreeView>

#include "core/schema/schema.h"
#include "store/cursor.h"
#include "ui/contacts/channels_window.h"
#include "ui/contacts/group_picker_window.h"
#include "ui/contacts/postal_lookup_window.h"
#include "ui/data/table_browser_window.h"
#include "ui/lookup/unit_price_window.h"
#include "ui/widgets/colour_tab_bar.h"
#include "ui/projects/project_window.h"
#include "ui/settings/environment_window.h"
#include "ui/templates/registration_window.h"
#include "ui/templates/steps_window.h"
#include "ui/templates/template_window.h"
#include "ui/widgets/korean_input.h"
#include "ui/table_rows.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

void smallDataSet(store::Workspace& ws, const fs::path& dir) {
  append(ws, dir, "wpjt", {{"act", "1"}, {"pname", "P"}, {"ymd", "2027.03.01"}});
  append(ws, dir, "wpjt11", {{"pname", "P"}, {"order1", " 1"}, {"process1", "골조공사"}, {"bymd1", "2027.03.01"},
                             {"bymd2", "2027.03.18"}});
  append(ws, dir, "wpjt12", {{"pname", "P"}, {"order1", " 1"}, {"process1", "골조공사"}, {"order2", " 1"},
                             {"process2", "공통"}, {"bymd1", "2027.03.01"}, {"bymd2", "2027.03.18"}});
  append(ws, dir, "apjt", {{"pname", "건00"}, {"type", "건설"}});
  append(ws, dir, "stpu", {{"sort", "utility"}, {"item", "시멘트"}, {"uqtty", "0.5"}, {"uprice", "30"}});
}

// How a window is opened as the user opens it: most by their name and the
// opener's mode, some from the window that opens them.
struct Opening {
  const char* name;
  const char* mode = "";
  std::function<void(WindowHarness&)> before{};
};

const std::vector<Opening>& openings() {
  static const std::vector<Opening> all = {
      {core::window::oscd},
      {core::window::ombs, "oscd1"},
      {core::window::obdr, "obdr1"},
      {core::window::obmd},
      {core::window::obtd},
      {core::window::oapt},
      {StepsWindow::kName, "",
       [](WindowHarness& h) {
         h.open(core::window::oapt);
         h.press(QStringLiteral("addType"));
         h.press(QStringLiteral("steps"));
       }},
      {UnitPriceWindow::kName, "otpe4"},
      {RegistrationWindow::kName, "",
       [](WindowHarness& h) {
         store::Cursor& wpjt = h.workspace.use(core::schemaTable("wpjt").path(h.dir()), "wpjt");
         wpjt.setOrder("pname");
         wpjt.goTop();
       }},
      {core::window::owpt},
      {core::window::cstmr},
      {GroupPickerWindow::kName, "customer"},
      {PostalLookupWindow::kName, "", [](WindowHarness& h) { h.session.tpara[3] = core::Slot(std::string("customer")); }},
      {ChannelsWindow::kName, "",
       [](WindowHarness& h) {
         h.session.dctcode4 = "0000000";
         h.session.dctname1 = "한국건설";
       }},
      {EnvironmentWindow::kName},
      {TableBrowserWindow::kName},
      {core::window::opdr},
  };
  return all;
}

// The longest text a field's format gives, as its box shows it: a box that
// takes Korean holds a syllable for two bytes, one that does not a character
// a byte.
QString longestText(const store::Field& f, bool korean) {
  switch (f.type) {
    case store::FieldType::Date: return QStringLiteral("2027.12.31");
    case store::FieldType::Numeric:
    case store::FieldType::Float: return QString(f.length, QLatin1Char('8'));
    case store::FieldType::Character:
      return korean ? QString(f.length / 2, QChar(0xAC10)) : QString(f.length, QLatin1Char('8'));  // 감
    default: return {};
  }
}

// The field a box is bound to, or nullptr.
const store::Field* boundField(WindowHarness& h, const QWidget* box) {
  const QString alias = box->property("boundAlias").toString();
  if (alias.isEmpty()) return nullptr;
  store::Cursor* c = h.workspace.find(alias.toStdString());
  if (!c) return nullptr;
  const int f = c->dbf().fieldIndex(box->property("boundField").toString().toStdString());
  return f < 0 ? nullptr : &c->dbf().field(f);
}

// The width a line box has for its text: inside its frame, its text margins
// and the two pixels a side it keeps free.
int textRoom(const QLineEdit* box) {
  const int frame = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) : 0;
  return box->contentsRect().width() - 2 * frame - box->textMargins().left() - box->textMargins().right() - 4;
}

// What a window manager's title bar and frame take of a screen's height
// (openbox: 19 pixels and a border).
constexpr int kTitleBar = 24;

using Case = std::tuple<std::size_t, QSize>;

class EveryWindow : public ::testing::TestWithParam<Case> {};

TEST_P(EveryWindow, FitsShowsFiveRowsInEachGridAndCutsNoBox) {
  const auto& [index, screen] = GetParam();
  const Opening& o = openings()[index];
  WindowHarness h(smallDataSet);
  // The program's window on that screen, below the window manager's title bar.
  h.main.resize(screen - QSize(0, kTitleBar));
  h.settle();
  if (o.before) o.before(h);
  WindowBase* w = h.open(o.name, o.mode);
  ASSERT_NE(w, nullptr);
  if (auto* project = qobject_cast<ProjectWindow*>(w)) project->tabBar()->setCurrentIndex(1);  // a step tab
  h.settle();

  const QRect area(QPoint(0, 0), h.main.mdiArea()->viewport()->size());
  const QRect frame = w->frame()->geometry();
  EXPECT_TRUE(area.contains(frame)) << frame.width() << "x" << frame.height() << " at " << frame.x() << ","
                                    << frame.y() << " in " << area.width() << "x" << area.height();

  for (QAbstractItemView* grid : w->findChildren<QAbstractItemView*>()) {
    if (!grid->isVisibleTo(w) || grid->window() != w->window()) continue;
    int rowHeight = 0;
    if (auto* table = qobject_cast<QTableView*>(grid)) rowHeight = table->verticalHeader()->defaultSectionSize();
    if (auto* tree = qobject_cast<QTreeView*>(grid)) rowHeight = tree->fontMetrics().height() + 2;
    if (rowHeight <= 0 || qobject_cast<QCalendarWidget*>(grid->parentWidget())) continue;  // a month's days
    EXPECT_GE(grid->viewport()->height(), 5 * rowHeight)
        << grid->objectName().toStdString() << " shows " << grid->viewport()->height() << " px, rows of "
        << rowHeight;
  }

  for (QLineEdit* box : w->findChildren<QLineEdit*>()) {
    QWidget* bound = box;
    if (auto* combo = qobject_cast<QComboBox*>(box->parentWidget()); combo && combo->lineEdit() == box) bound = combo;
    const store::Field* field = boundField(h, bound);
    if (!field || !box->isVisibleTo(w)) continue;
    const QString longest = longestText(*field, koreanInput(bound) == KoreanInput::On);
    EXPECT_GE(textRoom(box), box->fontMetrics().horizontalAdvance(longest))
        << bound->objectName().toStdString() << " (" << field->name << ", " << field->length << ") cuts "
        << longest.toStdString();
  }
}

// The program's window made smaller after a window opened (the window manager
// maximising it on a small screen): the window shrinks into the area again.
TEST(EveryWindowSize, AWindowShrinksIntoAWorkAreaMadeSmallerAfterItOpened) {
  WindowHarness h(smallDataSet);
  h.main.resize(1600, 1200 - kTitleBar);
  h.settle();
  WindowBase* w = h.open(core::window::oscd);
  ASSERT_NE(w, nullptr);
  h.main.resize(1024, 768 - kTitleBar);
  h.settle();
  QApplication::processEvents();
  const QRect area(QPoint(0, 0), h.main.mdiArea()->viewport()->size());
  const QRect frame = w->frame()->geometry();
  EXPECT_TRUE(area.contains(frame)) << frame.width() << "x" << frame.height() << " at " << frame.x() << ","
                                    << frame.y() << " in " << area.width() << "x" << area.height();
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  const auto& [index, screen] = info.param;
  std::string name = openings()[index].name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name + "_" + std::to_string(screen.width()) + "x" + std::to_string(screen.height());
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryWindow,
                         ::testing::Combine(::testing::Range<std::size_t>(0, openings().size()),
                                            ::testing::Values(QSize(1024, 768), QSize(1600, 1200))),
                         caseName);

}  // namespace
}  // namespace zentavo::ui::testing
