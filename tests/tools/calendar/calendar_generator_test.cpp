// The generated calendar table: layout, rows, lookups by the solar and lunar
// tags as the schedule window and the anniversary expansion make them, tides
// from constants, the delivered file of the build, and the command line.
#include "calendar/calendar_generator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "calendar/calendar_cli.h"
#include "store/codepage.h"
#include "store/dbf_table.h"
#include "store/table.h"
#include "store/test_dir.h"

namespace zentavo::calendar {
namespace {

using store::DbfTable;
using store::OpenMode;

// Checks the calendar from generated rows through the written table to lookups by index, then the
// file made by the build and the command line parser. The fixture generates the year 2001 once and
// its tests share those rows read-only, while each test writes its table into a directory of its
// own. 2001 has a leap fourth lunar month, which the layout and lookup tests depend on. The tests
// that need other years, tides or conventions generate their own rows.
class GeneratedTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GeneratorOptions options;
    options.firstYear = 2001;
    options.lastYear = 2001;
    s_rows = new std::vector<CalendarRow>(generateCalendar(options));
  }
  static void TearDownTestSuite() {
    delete s_rows;
    s_rows = nullptr;
  }
  static const std::vector<CalendarRow>* s_rows;
  // A new fixture object is made for each test, so a table written by one test is not seen by
  // another.
  test::TestDir m_dir;
};

const std::vector<CalendarRow>* GeneratedTable::s_rows = nullptr;

TEST_F(GeneratedTable, HasTheCalendarLayoutAndOneRowPerDay) {
  const auto path = m_dir / "calendara.dbf";
  writeCalendarTable(path, *s_rows);
  auto table = DbfTable::open(path, OpenMode::ReadOnly);
  EXPECT_EQ(table->tableType(), store::kTypeVfp);
  EXPECT_EQ(table->codePageMark(), store::kMarkCp949);
  const std::vector<std::pair<const char*, int>> layout = {
      {"YMD", 10},   {"ID", 1},     {"LYMD", 10},  {"SUN1", 5},   {"SUN2", 5},   {"MOON1", 5},
      {"MOON2", 5},  {"TIDE", 6},   {"TIDE11", 5}, {"TIDE21", 5}, {"TIDE31", 5}, {"TIDE41", 5},
      {"TIDE12", 4}, {"TIDE22", 4}, {"TIDE32", 4}, {"TIDE42", 4}};
  // Fatal on a mismatch, because the loop below indexes both the fields and the expected layout up
  // to 16.
  ASSERT_EQ(table->fieldCount(), 16);
  for (int i = 0; i < 16; ++i) {
    const auto& f = table->field(i);
    EXPECT_EQ(f.name, layout[static_cast<std::size_t>(i)].first);
    EXPECT_EQ(f.length, layout[static_cast<std::size_t>(i)].second);
    // Fields 0 to 11 are text, tide times included; the last four hold the tide heights as
    // numbers.
    EXPECT_EQ(f.type, i < 12 ? store::FieldType::Character : store::FieldType::Numeric);
    EXPECT_EQ(f.decimals, 0);
  }
  ASSERT_EQ(table->recordCount(), 365u);
  // Record numbers start at 1, so May 23 is 31 + 28 + 31 + 30 + 23 = 143.
  const store::Record first = table->read(1), leapDay = table->read(143), last = table->read(365);
  EXPECT_EQ(table->text(first, 0), "2001.01.01");
  EXPECT_EQ(table->text(first, 2), "2000.12.07");
  EXPECT_EQ(table->text(last, 0), "2001.12.31");
  // 2001-05-23 is the first day of the leap fourth month.
  EXPECT_EQ(table->text(leapDay, 0), "2001.05.23");
  EXPECT_EQ(table->text(leapDay, 1), "1");
  EXPECT_EQ(table->text(leapDay, 2), "2001.04.01");
  // An ordinary month has a blank ID, not "0"; the lunar index key relies on this blank.
  EXPECT_EQ(table->text(first, 1), " ");
  EXPECT_EQ(table->text(leapDay, 7), "일곱물");
  // Clock times are HH:MM; no tide constants, so tide times and heights are blank.
  EXPECT_EQ(table->text(first, 3).size(), 5u);
  EXPECT_EQ(table->text(first, 3)[2], ':');
  EXPECT_EQ(table->text(first, 8), "     ");
  // Read raw, because a blank height must be told apart from a stored zero.
  EXPECT_EQ(table->raw(first, 12), "    ");
}

TEST_F(GeneratedTable, SolarAndLunarTagsFindDays) {
  const auto path = m_dir / "calendar.dbf";
  writeCalendarTable(path, *s_rows);
  auto table = store::Table::open(path, OpenMode::Exclusive);
  table->createTag({"solar", "ymd", "", false, false});
  // The key puts the leap mark between month and day: 2001.04.15 becomes "2001.04 15" in the
  // ordinary month and "2001.04115" in the leap one. A blank sorts before "1", so the whole
  // ordinary month comes before its leap month.
  table->createTag({"lunar", "LEFT(lymd,7)+id+SUBSTR(lymd,9,2)", "", false, false});
  auto solarOf = [&](const store::CdxPosition& pos) {
    return pos.atEnd() ? std::string("none") : table->dbf().text(table->dbf().read(pos.recno()), 0);
  };
  const store::CdxTag solar = table->tag("solar");
  const store::CdxTag lunar = table->tag("lunar");
  EXPECT_EQ(solarOf(solar.seek("2001.09.30")), "2001.09.30");
  EXPECT_TRUE(solar.seek("2002.01.01").atEnd());
  // Exact lookups: the leap fourth month's 15th and the ordinary one's.
  auto exact = [&](const std::string& key) {
    const store::CdxPosition pos = lunar.seek(key);
    // seek stops at the next key when the wanted one is absent, so the prefix test is what turns a
    // near hit into "none".
    return pos.startsWith(key) ? solarOf(pos) : std::string("none");
  };
  // The leap month starts on 05.23, so its 15th is 14 days later, 06.06.
  EXPECT_EQ(exact("2001.04115"), "2001.06.06");
  EXPECT_EQ(exact("2001.04 15"), "2001.05.08");
  EXPECT_EQ(exact("2001.08 15"), "2001.10.01");  // 추석
  EXPECT_EQ(exact("2001.04 30"), "none");        // the ordinary fourth month has 29 days
  EXPECT_EQ(exact("2001.05115"), "none");        // no leap fifth month in 2001
  // A near lookup of the missing 30th lands on the next key: the leap month's 1st.
  EXPECT_EQ(solarOf(lunar.seek("2001.04 30")), "2001.05.23");
}

TEST_F(GeneratedTable, TideNamesFollowTheLunarDayAndTheConvention) {
  GeneratorOptions options;
  options.firstYear = 2001;
  options.lastYear = 2001;
  options.convention = TideConvention::South8;
  const auto south = generateCalendar(options);
  ASSERT_EQ(south.size(), s_rows->size());
  for (std::size_t i = 0; i < south.size(); ++i) {
    // Characters 8 and 9 of the lunar date are its day: "2000.12.07" gives 7.
    const int day = std::stoi(s_rows->at(i).lymd.substr(8, 2));
    // The expected name comes from the same function the names are defined by, so this checks the
    // day and the convention behind each row; the layout test compares one name with a literal.
    ASSERT_EQ(s_rows->at(i).tide, tidePhaseName(day, TideConvention::West7)) << s_rows->at(i).ymd;
    ASSERT_EQ(south[i].tide, tidePhaseName(day, TideConvention::South8)) << south[i].ymd;
  }
}

TEST(CalendarGenerator, WritesTidesFromConstants) {
  GeneratorOptions options;
  options.firstYear = 2030;
  options.lastYear = 2030;
  // The four amplitudes add up to 460, as much as the mean level, so heights must stay within 0 to
  // 920. The bounds below allow one more for rounding.
  options.tides = parseHarmonicConstants("meridian 135\nmsl 460\nM2 280 130\nS2 110 190\nK1 40 280\nO1 30 250\n",
                                         "test constants");
  const auto rows = generateCalendar(options);
  test::TestDir dir;
  writeCalendarTable(dir / "tides.dbf", rows);
  auto table = DbfTable::open(dir / "tides.dbf", OpenMode::ReadOnly);
  int daysWithThree = 0;
  for (store::RecNo r = 1; r <= table->recordCount(); ++r) {
    const store::Record rec = table->read(r);
    std::string prev;
    int count = 0;
    for (int k = 0; k < 4; ++k) {
      // Time k is in field 8 + k and its height in field 12 + k; the two must be filled or blank
      // together.
      const std::string time = table->text(rec, 8 + k);
      if (time == "     ") {
        EXPECT_EQ(table->raw(rec, 12 + k), "    ");
        continue;
      }
      ++count;
      // Zero-padded HH:MM texts sort as times do. prev starts empty, so the first tide of a day
      // passes.
      EXPECT_GT(time, prev) << r;
      prev = time;
      const double h = table->number(rec, 12 + k);
      EXPECT_GE(h, 460 - 460 - 1);
      EXPECT_LE(h, 460 + 460 + 1);
    }
    EXPECT_GE(count, 3) << r;
    daysWithThree += count == 3 ? 1 : 0;
  }
  // Semidiurnal: mostly four tides a day, three when a tide slips past midnight.
  EXPECT_GT(daysWithThree, 10);
  // M2 has a period of about 12.42 hours, which gives some 1411 high and low waters in 365 days.
  // That is about 49 short of four a day, hence a limit a little above it.
  EXPECT_LT(daysWithThree, 60);
}

TEST(CalendarGenerator, PrintsTimesInTheStandardTimeOfTheDay) {
  // Seoul mean time (+8:27:52) until 1908-03-31, +8:30 from 1908-04-01. In
  // spring the sunrise comes about a minute earlier each day; the change of clock
  // adds 2m08s, so 04-01 is the one day whose sunrise is later than the day before.
  GeneratorOptions options;
  options.firstYear = 1908;
  options.lastYear = 1908;
  const auto rows = generateCalendar(options);
  auto minutes = [](const std::string& hhmm) { return std::stoi(hhmm.substr(0, 2)) * 60 + std::stoi(hhmm.substr(3)); };
  // 1908 is a leap year, so February counts 29 days; the index is zero-based.
  const std::size_t april1 = 31 + 29 + 31;  // index of 1908.04.01
  ASSERT_EQ(rows[april1].ymd, "1908.04.01");
  for (std::size_t i = april1 - 6; i < april1 + 6; ++i) {
    const int change = minutes(rows[i].sun1) - minutes(rows[i - 1].sun1);
    if (i == april1) {
      EXPECT_GE(change, 1) << rows[i].ymd;
    } else {
      // Times are whole minutes, so two neighbouring days may show the same sunrise; zero is
      // allowed here but not on the day of the change.
      EXPECT_LE(change, 0) << rows[i].ymd;
    }
  }
}

TEST(CalendarGenerator, RefusesYearsItCannotCover) {
  GeneratorOptions options;
  options.firstYear = 1899;
  EXPECT_THROW(generateCalendar(options), std::invalid_argument);
  // Both years are now within the covered range, so only their reversed order can be the reason
  // for refusal.
  options.firstYear = 2001;
  options.lastYear = 2000;
  EXPECT_THROW(generateCalendar(options), std::invalid_argument);
}

TEST(DeliveredCalendar, BuildWroteEveryDayFrom1900To2100) {
  const std::filesystem::path path = std::filesystem::path(ZENTAVO_PROGRAM_DIR) / "calendara.dbf";
  ASSERT_TRUE(std::filesystem::exists(path)) << path << " is made by the build (target zentavo_calendar_data)";
  auto table = DbfTable::open(path, OpenMode::ReadOnly);
  // 201 years of 365 days plus 49 leap days; 1900 and 2100 have none, 2000 has one.
  ASSERT_EQ(table->recordCount(), 73414u);
  DbfTable::Scanner scan(*table);
  store::RecordView row;
  std::string prev;
  int leapDays = 0;
  while (scan.next(row)) {
    const std::string ymd = table->text(row, 0);
    // Strictly rising dates, together with the fixed count and the first and last day, rule out
    // gaps and repeats.
    ASSERT_GT(ymd, prev);
    prev = ymd;
    leapDays += table->text(row, 1) == "1" ? 1 : 0;
  }
  EXPECT_EQ(prev, "2100.12.31");
  // A lunar month has at least 29 days, so 74 leap months give 2146 or more; the limit of 2030
  // leaves some slack.
  EXPECT_GT(leapDays, 70 * 29);  // 74 leap months in 1900..2100
  EXPECT_EQ(table->text(table->read(1), 0), "1900.01.01");
}

TEST(CalendarCommandLine, ReadsOptions) {
  const CommandLine c = parseCommandLine({"--from", "1950", "--to", "1960", "--lat", "35.1", "--lon", "129.04",
                                          "--tide-convention", "8", "--tide-constants", "busan.txt", "--out", "x.dbf"});
  EXPECT_EQ(c.options.firstYear, 1950);
  EXPECT_EQ(c.options.lastYear, 1960);
  EXPECT_DOUBLE_EQ(c.options.where.latitude, 35.1);
  EXPECT_DOUBLE_EQ(c.options.where.longitude, 129.04);
  EXPECT_EQ(c.options.convention, TideConvention::South8);
  EXPECT_EQ(c.tideConstants, "busan.txt");
  EXPECT_EQ(c.out, "x.dbf");
  // Options may come in another order, and a range of a single year is accepted. The options left
  // out keep their defaults.
  const CommandLine d = parseCommandLine({"--out", "y.dbf", "--to", "2000", "--from", "2000"});
  EXPECT_EQ(d.options.convention, TideConvention::West7);
  EXPECT_DOUBLE_EQ(d.options.where.latitude, 37.5665);
}

TEST(CalendarCommandLine, ExplainsBadArguments) {
  using Args = std::vector<std::string>;
  // Each list of arguments breaks one rule and is otherwise complete, so the message can only come
  // from that rule. The texts are fragments to be found in the full message.
  const std::pair<Args, const char*> bad[] = {
      {{"--from", "1900", "--to", "2100"}, "--out is missing"},
      {{"--from", "1900", "--out", "a.dbf"}, "--to is missing"},
      {{"--from", "19x0", "--to", "2100", "--out", "a.dbf"}, "--from wants a year, not \"19x0\""},
      {{"--from", "1800", "--to", "2100", "--out", "a.dbf"}, "--from 1800 is outside 1900..2200"},
      {{"--from", "2000", "--to", "1999", "--out", "a.dbf"}, "--from is after --to"},
      {{"--from", "2000", "--to", "2000", "--out", "a.dbf", "--lat", "91"}, "--lat 91 is outside -60..60"},
      {{"--from", "2000", "--to", "2000", "--out", "a.dbf", "--lon", "east"}, "--lon wants degrees"},
      {{"--from", "2000", "--to", "2000", "--out", "a.dbf", "--tide-convention", "6"}, "wants 7 or 8"},
      {{"--from", "2000", "--to", "2000", "--out", "a.dbf", "--year", "3"}, "unknown argument \"--year\""},
      {{"--from", "2000", "--to", "2000", "--out"}, "--out wants a value"},
      {{"--from", "2000", "--from", "2001", "--to", "2001", "--out", "a"}, "--from given twice"},
  };
  for (const auto& [args, message] : bad) {
    try {
      parseCommandLine(args);
      // Does not end the test, so the remaining cases still run after one is wrongly accepted.
      ADD_FAILURE() << "accepted: " << message;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace zentavo::calendar
