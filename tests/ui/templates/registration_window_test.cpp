// Registering the current working project into a template, then the steps
// editor on that template; and the refusal when there is no template at all.
#include <QComboBox>
#include <QTreeWidget>

#include "core/schema/schema.h"
#include "ui/templates/registration_window.h"
#include "ui/templates/steps_window.h"
#include "ui/widgets/cursor_grid_model.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

using Values = std::vector<std::pair<const char*, const char*>>;

// Adds one row to a schema table, writing each value through setValueText in the field's own text
// form, so dates and numbers are passed as strings. Fields not named in `values` keep what
// appendBlank gave them.
void append(store::Workspace& ws, const fs::path& dir, const char* table, const Values& values) {
  store::Cursor& c = ws.use(core::schemaTable(table).path(dir));
  c.appendBlank([&](store::DbfTable& t, store::Record& r) {
    for (const auto& [field, value] : values) t.setValueText(r, t.requireField(field), value);
  });
}

// Seeds one project with two major steps and, on request, three templates. The project is
// 건설/상가/주상. Of the templates, 건00 matches on the type alone, 건상00 on type and item1, and 영농00 not
// at all. No template carries 주상, so the longest match is 건설/상가.
void project(store::Workspace& ws, const fs::path& dir, bool withTemplate) {
  append(ws, dir, "wpjt", {{"pname", "건상주_2026_001"}, {"type", "건설"}, {"item1", "상가"}, {"item2", "주상"},
                           {"process", "기초"}, {"unit", "평"}, {"ymd", "2026.05.02"}, {"capacity", "40"}});
  // Counted from the project's ymd 2026.05.02, this bymd of 05.05 is 3 days on. The next row has
  // no bymd, and its bymd1 of 05.11 is 9 days on. These are the 3 and 9 expected in column 2, so
  // changing a date here changes that expectation.
  append(ws, dir, "wpjt11", {{"pname", "건상주_2026_001"}, {"order1", " 1"}, {"process1", "기초"},
                             {"bymd", "2026.05.05"}, {"bymd1", "2026.05.04"}, {"bymd2", "2026.05.10"}});
  append(ws, dir, "wpjt11", {{"pname", "건상주_2026_001"}, {"order1", " 2"}, {"process1", "골조"},
                             {"bymd1", "2026.05.11"}, {"bymd2", "2026.05.20"}});
  if (withTemplate) {
    append(ws, dir, "apjt", {{"pname", "건00"}, {"type", "건설"}});
    append(ws, dir, "apjt", {{"pname", "건상00"}, {"type", "건설"}, {"item1", "상가"}});
    append(ws, dir, "apjt", {{"pname", "영농00"}, {"type", "영농"}});
  }
}

// Reads one column through the grid's model, after listAll so that the row count covers the whole
// list. Trimming keeps padding out of the comparisons.
QStringList column(CursorGrid* grid, int c) {
  QStringList out;
  CursorGridModel& m = grid->gridModel();
  m.listAll();
  for (int r = 0; r < m.rowCount(); ++r) out << m.data(m.index(r, c)).toString().trimmed();
  return out;
}

class Registering : public WindowHarness {
 public:
  explicit Registering(bool withTemplate)
      : WindowHarness([withTemplate](store::Workspace& ws, const fs::path& dir) { project(ws, dir, withTemplate); }) {
    // The working project window's current project.
    store::Cursor& wpjt = workspace.use(core::schemaTable("wpjt").path(dir()), "wpjt");
    // The order is set before goTop, because the order decides which row is the top one.
    wpjt.setOrder("pname");
    wpjt.goTop();
  }
};

TEST(RegistrationWindow, RegistersTheProjectIntoTheMatchingTemplateAndTheStepsEditorShowsIt) {
  Registering t(true);
  auto* w = t.open<RegistrationWindow>(RegistrationWindow::kName);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(t.find<QLineEdit>("path")->text(), QStringLiteral("건설/상가"));  // the longest leading part
  EXPECT_EQ(column(w->majorGrid(), 1), (QStringList{"기초", "골조"}));
  EXPECT_EQ(column(w->majorGrid(), 2), (QStringList{"3", "9"}));
  EXPECT_EQ(column(w->majorGrid(), 6), (QStringList{"✓", ""}));
  // project() seeds no minor step, yet the window lists this one.
  EXPECT_EQ(column(w->minorGrid(), 1), (QStringList{"공통"}));
  // The actual record's offsets in place of the plan's, and back.
  auto* schedule = t.find<QComboBox>("scheduleChoice");
  schedule->setCurrentIndex(1);
  // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the test emits
  // it itself.
  emit schedule->activated(1);
  EXPECT_NE(column(w->majorGrid(), 2), (QStringList{"3", "9"}));
  schedule->setCurrentIndex(0);
  emit schedule->activated(0);
  EXPECT_EQ(column(w->majorGrid(), 2), (QStringList{"3", "9"}));

  // A declined question must leave the window open, ready for the second attempt below.
  t.answers.replies = {false};
  t.press("register");
  ASSERT_EQ(t.answers.seen.size(), 1u);
  EXPECT_EQ(t.answers.seen[0].text, QStringLiteral("프로젝트(건상주_2026_001)내용을 건설/상가의 기초자료로 등록시킬까요?"));
  EXPECT_TRUE(t.registry.isOpen(RegistrationWindow::kName));

  t.answers.replies = {true, true};
  t.press("register");
  EXPECT_TRUE(t.answers.sawText("성공적으로 등록"));
  EXPECT_FALSE(t.registry.isOpen(RegistrationWindow::kName));

  auto* steps = t.open<StepsWindow>(StepsWindow::kName);
  ASSERT_NE(steps, nullptr);
  // Only the two registered names are looked for, so other steps in the template do not matter.
  const QStringList majors = column(steps->majorGrid(), 1);
  EXPECT_TRUE(majors.contains(QStringLiteral("기초"))) << majors.join(",").toStdString();
  EXPECT_TRUE(majors.contains(QStringLiteral("골조"))) << majors.join(",").toStdString();
}

// An editor already open hears the registration and shows the steps written,
// without being opened again.
TEST(RegistrationWindow, AnOpenStepsEditorShowsTheRegisteredSteps) {
  Registering t(true);
  auto* steps = t.open<StepsWindow>(StepsWindow::kName);
  ASSERT_NE(steps, nullptr);
  // Checked beforehand, so that finding 골조 later can only come from the registration.
  EXPECT_FALSE(column(steps->majorGrid(), 1).contains(QStringLiteral("골조")));
  ASSERT_NE(t.open<RegistrationWindow>(RegistrationWindow::kName), nullptr);
  t.answers.replies = {true, true};
  t.press("register");
  EXPECT_TRUE(t.answers.sawText("성공적으로 등록"));
  const QStringList majors = column(steps->majorGrid(), 1);
  EXPECT_TRUE(majors.contains(QStringLiteral("골조"))) << majors.join(",").toStdString();
}

TEST(RegistrationWindow, WithoutATemplateRegisteringIsRefused) {
  Registering t(false);
  auto* w = t.open<RegistrationWindow>(RegistrationWindow::kName);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(t.find<QTreeWidget>("tree")->topLevelItemCount(), 0);
  // The answer waiting is a yes, so the refusal cannot be put down to a declined question.
  t.answers.replies = {true};
  t.press("register");
  EXPECT_TRUE(t.answers.sawText("등록할 기초자료"));
  EXPECT_TRUE(t.registry.isOpen(RegistrationWindow::kName));
}

}  // namespace
}  // namespace zentavo::ui::testing
