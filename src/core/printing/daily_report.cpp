/*
 * Turns work records, memos, calendar and diary into two printed lists, one for a single day and
 * one for a project over a period, and keeps the state of the window in which they are chosen. The
 * row builders return copies tagged with an id, and dailyReportJob() picks the builder and its
 * title line by the kind option before it divides the rows into pages. The job works on a cursor
 * set of its own, apart from the view's set under "dr", so printing leaves the view's filters and
 * rows alone. DailyReportView::open() must come before the view's other operations; close() saves
 * the options and drops the tables.
 */
#include "core/printing/daily_report.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

#include "core/contacts/contact_tables.h"
#include "core/forms/messages.h"
#include "core/projects/working_project.h"
#include "core/shell/config_tables.h"
#include "core/shell/picture.h"
#include "core/shell/settings.h"
#include "store/date_text.h"
#include "store/expr/expression.h"

namespace zentavo::core {

namespace {

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Values that would round to zero print as blanks; the limit of 0.05 fits one decimal. With width
// 5 and one decimal, 0.04 gives five blanks and 12.34 gives " 12.3". The width is a minimum, so a
// longer number is not cut and pushes the text after it to the right.
std::string numberForm(double value, int width, int decimals) {
  if (std::fabs(value) < (decimals ? 0.05 : 0.5)) return blanks(width);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, value);
  return buf;
}

// The id tells the kinds of row apart: "t" a heading, "m" a line of text, "p" a project, "1" a
// resource, "2" a memo; "e" and " " are rows without content.
PrintRow row(std::string id) {
  PrintRow r;
  r.text["id"] = std::move(id);
  return r;
}

PrintRow textRow(std::string id, std::string memo) {
  PrintRow r = row(std::move(id));
  r.text["memo"] = std::move(memo);
  return r;
}

std::string stepText(std::string_view process1, std::string_view process2) {
  return trimBlanks(process1) + "/" + trimBlanks(process2);
}

// Whether the project, its major step and that step's minor step exist: seeks
// on `pname`, `process1` and `process2`, the rows of one key walked for the
// project (and major step) they belong to.
bool tripleExists(DailyReportTables& t, const std::string& pname, const std::string& p1, const std::string& p2) {
  // Moves the cursors of all three tables as far as the search gets, so callers must seek again
  // before they read a project's fields.
  if (!t.projects.seekKey(keyPart(pname, 19))) return false;
  bool major = false;
  // The comparison is with trimmed text, so the names passed in must be trimmed too.
  for (t.majors.seekKey(keyPart(p1, 10)); !t.majors.eof() && t.majors.trimmed("process1") == p1; t.majors.skip())
    if (t.majors.trimmed("pname") == pname) {
      major = true;
      break;
    }
  if (!major) return false;
  // The same minor step name can occur in other projects and under other major steps, so both
  // owners have to match in one row.
  for (t.minors.seekKey(keyPart(p2, 10)); !t.minors.eof() && t.minors.trimmed("process2") == p2; t.minors.skip())
    if (t.minors.trimmed("pname") == pname && t.minors.trimmed("process1") == p1) return true;
  return false;
}

// A copy of one work or memo record, which leaves the cursors free to move afterwards. Project and
// steps are trimmed for comparing, while resource and note keep their blanks.
struct DayRow {
  std::string pname, process1, process2;
  std::string utility, note;
  double qtty = 0, price = 0;
};

// The rows of a table whose key begins with `prefix`, in tag order.
std::vector<DayRow> rowsFrom(store::Cursor& c, const std::string& prefix, bool work) {
  std::vector<DayRow> out;
  // The result of the seek needs no test: after a miss, either the end of the table or the prefix
  // comparison stops the loop.
  for (c.seekKey(prefix); !c.eof(); c.skip()) {
    // Date and project are put together again as encoded bytes, so one comparison serves both
    // uses: a prefix of the 10-byte date alone, or of date and 19-byte project name, 29 bytes in
    // all.
    std::string key = c.dbf().codec().encode(c.text("ymd") + c.text("pname"));
    if (key.compare(0, prefix.size(), prefix) != 0) break;
    DayRow r{c.trimmed("pname"), c.trimmed("process1"), c.trimmed("process2"), {}, {}, 0, 0};
    if (work) {
      r.utility = c.text("utility");
      r.qtty = c.number("qtty");
      r.price = c.number("price");
    } else {
      r.note = c.text("note");
    }
    out.push_back(std::move(r));
  }
  return out;
}

void weatherRows(DailyReportTables& t, std::string_view ymd, std::vector<PrintRow>& out) {
  // A missing calendar or diary row reads as empty texts and zeros, so the values of the other
  // table can still be printed.
  const bool hasCalendar = t.calendar.seek(ymd);
  const bool hasDiary = t.diary.seek(ymd);
  auto cal = [&](const char* f) { return hasCalendar ? t.calendar.text(f) : std::string(); };
  auto calNumber = [&](const char* f) { return hasCalendar ? t.calendar.number(f) : 0.0; };
  auto dia = [&](const char* f) { return hasDiary ? t.diary.text(f) : std::string(); };
  auto diaNumber = [&](const char* f) { return hasDiary ? t.diary.number(f) : 0.0; };
  bool added = false;
  // One non-blank text is enough to bring out the line, or numbers that add up to more than zero;
  // a sunrise time alone does it, and the absent values print as blanks.
  if (!trimBlanks(cal("sun1") + cal("sun2")).empty() || !trimBlanks(dia("wind1") + dia("smog")).empty() ||
      diaNumber("wind2") + diaNumber("sight") + diaNumber("hum") > 0) {
    using namespace message::printing;
    // The inner parentheses join "(" to a std::string first, which the constant in front can then
    // be added to.
    out.push_back(textRow("m", kSunriseSunset + ("(" + cal("sun1")) + "/" + cal("sun2") + ")" + blanks(10) + kWind +
                                   "(" + dia("wind1") + "/" + form51(diaNumber("wind2")) + "/" +
                                   form3(diaNumber("hum")) + ")" + blanks(10) + kSight + "(" + dia("smog") + "/" +
                                   form51(diaNumber("sight")) + ")"));
    added = true;
  }
  // `tide` is printed in the line but does not bring it out by itself; the moon and tide times,
  // the wave and the four tide numbers do.
  if (!trimBlanks(cal("moon1") + cal("moon2") + cal("tide11") + cal("tide21") + cal("tide31") + cal("tide41"))
           .empty() ||
      diaNumber("wave") + calNumber("tide12") + calNumber("tide22") + calNumber("tide32") + calNumber("tide42") > 0) {
    using namespace message::printing;
    out.push_back(textRow("m", kMoonriseMoonset + ("(" + cal("moon1")) + "/" + cal("moon2") + ")" + blanks(10) + kTide +
                                   "(" + cal("tide") + "/" + form51(diaNumber("wave")) + "/" + cal("tide11") + "/" +
                                   form4(calNumber("tide12")) + "," + cal("tide21") + "/" + form4(calNumber("tide22")) +
                                   "," + cal("tide31") + "/" + form4(calNumber("tide32")) + "," + cal("tide41") + "/" +
                                   form4(calNumber("tide42")) + ")"));
    added = true;
  }
  // The "e" row follows only when a line was written, so a day without weather data starts
  // directly with the heading.
  if (added) out.push_back(row("e"));
}

}  // namespace

DailyReportTables::DailyReportTables(store::Workspace& ws, const Session& session, const std::string& prefix)
    : projects(useContactTable(ws, session, "wpjt", prefix + "wpjt", "pname")),
      majors(useContactTable(ws, session, "wpjt11", prefix + "wpjt11", "process1")),
      minors(useContactTable(ws, session, "wpjt12", prefix + "wpjt12", "process2")),
      work(useContactTable(ws, session, "wdpjt", prefix + "wdpjt", "wdpjt")),
      memos(useContactTable(ws, session, "mpjt", prefix + "mpjt", "mpjt")),
      calendar(useContactTable(ws, session, "calendar", prefix + "calendar", "solar")),
      diary(useContactTable(ws, session, "diary", prefix + "diary", "diary")) {}

// Works by alias and skips tables that are not open, so a second call does no harm. A
// DailyReportTables opened with that prefix must not be used afterwards.
void DailyReportTables::close(store::Workspace& ws, const std::string& prefix) {
  for (const char* table : {"wpjt", "wpjt11", "wpjt12", "wdpjt", "mpjt", "calendar", "diary"})
    if (ws.isOpen(prefix + table)) ws.close(prefix + table);
}

std::string dailyReportHeading() {
  using namespace message::printing;
  return blanks(1) + kProjectName + blanks(14) + kMajorMinor + blanks(1) + kStep + blanks(17) + kResourceAndWork +
         blanks(8) + kQuantity + blanks(2) + "*" + blanks(2) + kUnitPrice + blanks(4) + "=" + blanks(8) + kAmount;
}

std::string workListHeading() {
  using namespace message::printing;
  return blanks(1) + kDate + blanks(10) + kProjectMajorMinor + blanks(1) + kStep + blanks(17) + kResourceAndWork +
         blanks(8) + kQuantity + blanks(2) + "*" + blanks(2) + kUnitPrice + blanks(4) + "=" + blanks(8) + kAmount;
}

std::string form51(double value) { return numberForm(value, 5, 1); }
std::string form3(double value) { return numberForm(value, 3, 0); }
std::string form4(double value) { return numberForm(value, 4, 0); }

std::string dateBoxText(store::Workspace& ws, const Session& session, std::string_view ymd) {
  // For a text that gives no weekday the box holds just the text and the dot. The date has to stay
  // in front, because the job takes it back from the first ten characters.
  std::optional<int> day = store::weekday(ymd);
  return std::string(ymd) + "." + (day ? lymdc3(ws, *day, session.clanguage) : std::string());
}

std::string periodText(std::string_view startBox, std::string_view endBox) {
  std::string end(endBox);
  // Drops from the end what it shares with the start: "2024/03/05." and "2024/03/09." give
  // "2024/03/05.~09."; with only the year in common, "2024/04/02." is cut to "04/02.". The size
  // tests keep two equal but short texts from being erased altogether.
  if (startBox.substr(0, 8) == endBox.substr(0, 8) && endBox.size() >= 8)
    end.erase(0, 8);
  else if (startBox.substr(0, 5) == endBox.substr(0, 5) && endBox.size() >= 5)
    end.erase(0, 5);
  return std::string(startBox) + "~" + end;
}

std::string projectHeading(std::string_view pname, std::string_view type, std::string_view item1,
                           std::string_view item2, std::string_view item3) {
  return trimBlanks(pname) + "(" + projectContent(type, item1, item2, item3) + ")";
}

std::vector<PrintRow> dailyReportRows(DailyReportTables& t, std::string_view ymd, const DailyReportOptions& o) {
  std::vector<PrintRow> out;
  if (o.weather) weatherRows(t, ymd, out);
  out.push_back(textRow("t", dailyReportHeading()));

  // The prefix is the date alone, so the records of every project on that day are read.
  const std::string day = keyPart(ymd, 10);
  const std::vector<DayRow> work = o.resources ? rowsFrom(t.work, day, true) : std::vector<DayRow>{};
  const std::vector<DayRow> memos = o.workContent ? rowsFrom(t.memos, day, false) : std::vector<DayRow>{};
  // The triples in order of their stored bytes, as the selection's tag orders them.
  const store::Codec& codec = t.work.dbf().codec();
  std::set<std::tuple<std::string, std::string, std::string>> triples;
  // Leaves out records whose project or steps are not in the project tables. The set keeps a
  // triple once, even if several resources and memos share it.
  auto note = [&](const DayRow& r) {
    if (tripleExists(t, r.pname, r.process1, r.process2))
      triples.emplace(keyPart(r.pname, 19), keyPart(r.process1, 10), keyPart(r.process2, 10));
  };
  for (const DayRow& r : work) note(r);
  for (const DayRow& r : memos) note(r);

  std::string previous;
  for (const auto& [pk, p1k, p2k] : triples) {
    // Decoded and trimmed again, because same() compares with the trimmed names in DayRow.
    const std::string pname = trimBlanks(codec.decode(pk));
    const std::string p1 = trimBlanks(codec.decode(p1k)), p2 = trimBlanks(codec.decode(p2k));
    // The triples are sorted by project first, so all steps of a project are adjacent and a change
    // of name is enough to start a new group.
    if (pname != previous) {
      out.push_back(row(" "));
      // tripleExists() has moved this cursor while the triples were collected, so the project is
      // sought again before its fields are read.
      t.projects.seekKey(pk);
      out.push_back(textRow("p", projectHeading(pname, t.projects.text("type"), t.projects.text("item1"),
                                                t.projects.text("item2"), t.projects.text("item3"))));
      previous = pname;
    }
    // Shared by both loops, so the step text stands only on the first row of a triple: with two
    // resources and a memo it is on the first resource, and with memos alone on the first memo.
    bool first = true;
    auto same = [&](const DayRow& r) { return r.pname == pname && r.process1 == p1 && r.process2 == p2; };
    for (const DayRow& r : work) {
      if (!same(r)) continue;
      PrintRow x = row("1");
      if (first) x.text["process"] = stepText(p1, p2);
      first = false;
      x.text["utility"] = r.utility;
      x.number["qtty"] = r.qtty;
      x.number["price"] = r.price;
      out.push_back(std::move(x));
    }
    for (const DayRow& r : memos) {
      if (!same(r)) continue;
      PrintRow x = row("2");
      if (first) x.text["process"] = stepText(p1, p2);
      first = false;
      x.text["memo"] = r.note;
      out.push_back(std::move(x));
    }
  }

  if (o.note && t.diary.seek(ymd)) {
    std::vector<std::string> lines = noteLines(t.diary.text("note"));
    // The heading is added only when there are lines to go under it.
    if (!lines.empty()) {
      out.push_back(row("e"));
      out.push_back(textRow("t", blanks(3) + message::printing::kNote));
      for (std::string& line : lines) out.push_back(textRow("m", std::move(line)));
    }
  }
  return out;
}

std::vector<PrintRow> workListRows(DailyReportTables& t, std::string_view pname, std::string_view start,
                                   std::string_view end, const DailyReportOptions& o) {
  std::vector<PrintRow> out;
  out.push_back(textRow("t", workListHeading()));
  std::optional<int> days = store::daysBetween(start, end);
  // Without a day count the list consists of its heading alone.
  if (!days) return out;
  const std::string project = keyPart(pname, 19);
  // Both ends belong to the period: a difference of 2 days gives three passes.
  for (int i = 0; i <= *days; ++i) {
    const std::string d = store::addDays(start, i);
    // Date and project name together form the key prefix, so rowsFrom() returns just this
    // project's records of the day.
    const std::string prefix = keyPart(d, 10) + project;
    bool firstOfDay = true;
    // Puts the date on the first row of the day only, whichever table supplies it: with no
    // resources that day, the first memo carries it.
    auto dated = [&](PrintRow& r) {
      if (firstOfDay) r.text["ymd"] = d;
      firstOfDay = false;
    };
    if (o.resources) {
      std::string previousStep;
      bool firstResource = true;
      for (const DayRow& r : rowsFrom(t.work, prefix, true)) {
        PrintRow x = row("1");
        dated(x);
        std::string step = stepText(r.process1, r.process2);
        // Repeated steps are left blank: rows with steps A/1, A/1, B/1 show the text on the first
        // and third. The flag makes sure that the day's first resource shows its step in any case.
        if (firstResource || step != previousStep) x.text["process"] = step;
        firstResource = false;
        previousStep = step;
        x.text["utility"] = r.utility;
        x.number["qtty"] = r.qtty;
        x.number["price"] = r.price;
        out.push_back(std::move(x));
      }
    }
    if (o.workContent) {
      for (const DayRow& r : rowsFrom(t.memos, prefix, false)) {
        PrintRow x = row("2");
        dated(x);
        // Unlike a resource row, each memo row shows its step, even when the row above has the
        // same one.
        x.text["process"] = stepText(r.process1, r.process2);
        x.text["memo"] = r.note;
        out.push_back(std::move(x));
      }
    }
  }
  return out;
}

std::string dailyReportLine1(DailyReportTables& t, std::string_view company, std::string_view startBox) {
  // The box text carries the weekday behind the date; only the first ten characters can serve as
  // the key of both tables.
  const std::string ymd(startBox.substr(0, 10));
  const bool hasCalendar = t.calendar.seek(ymd);
  const bool hasDiary = t.diary.seek(ymd);
  std::string lunar = hasCalendar ? t.calendar.text("lymd") : std::string();
  // A calendar row with id "1" gets the leap month mark behind its lunar date.
  if (hasCalendar && t.calendar.text("id") == "1") lunar += message::printing::kLeapMonth;
  auto dn = [&](const char* f) { return hasDiary ? t.diary.number(f) : 0.0; };
  using namespace message::printing;
  return kDailyReport + (";" + jobField(company)) + ";" + jobField(std::string(startBox)) + "(" + kLunarDate + lunar +
         ");" + jobField(hasDiary ? t.diary.trimmed("weath") : std::string()) + "(" + form51(dn("rain")) + ");" +
         kTemperature + "(" + form51(dn("temp1")) + "/" + form51(dn("temp2")) + ");" + ";;;;;";
}

std::string workListLine1(DailyReportTables& t, const Session& session, std::string_view company,
                          std::string_view pname, std::string_view startBox, std::string_view endBox) {
  // Encoding to the key width and decoding again brings the name into the 19-byte form the seek
  // uses, and it is printed even when no such project exists.
  std::string name = keyPart(pname, 19);
  name = t.projects.dbf().codec().decode(name);
  std::string capacity, unit, content;
  // An unknown project leaves capacity, unit and content empty, but the line keeps its separators,
  // so the later fields stay in place.
  if (t.projects.seekKey(keyPart(pname, 19))) {
    const double c = t.projects.number("capacity");
    // "@Z" prints a zero capacity as blanks, which the trimming below removes, so only the unit
    // remains between the parentheses.
    capacity = formatPicture(c, "@Z " + session.pdata.quantity.value_or("9,999,999.999"));
    unit = t.projects.text("unit");
    content = projectContent(t.projects.text("type"), t.projects.text("item1"), t.projects.text("item2"),
                             t.projects.text("item3"));
  }
  return message::printing::kWorkList + (";" + jobField(name)) + "(" + jobField(trimBlanks(capacity + " " + unit)) +
         ");" + "(" + jobField(content) + ");" + jobField(company) + ";" + jobField(periodText(startBox, endBox)) +
         ";" + ";;;;;;";
}

PrintJob dailyReportJob(store::Workspace& ws, const Session& session, const DailyReportOptions& options,
                        std::string_view startBox, std::string_view endBox, std::string_view pname,
                        std::string_view mode) {
  DailyReportTables t(ws, session);
  // Closes the job's cursors on every way out, also when a builder throws. The rows and line texts
  // are copies, so the finished job does not depend on them.
  struct Closing {
    store::Workspace& ws;
    ~Closing() { DailyReportTables::close(ws, "drj"); }
  } closing{ws};
  const std::string company = ownCompanyName(ws, session);
  const std::string start(startBox.substr(0, 10)), end(endBox.substr(0, 10));
  std::vector<PrintRow> rows;
  std::string line1, form;
  // Kind 2 is the list over a period; any other value gives the report of the start day, which
  // uses neither the end date nor the project.
  if (options.kind == 2) {
    rows = workListRows(t, pname, start, end, options);
    line1 = workListLine1(t, session, company, pname, startBox, endBox);
    form = "dayrep2";
  } else {
    rows = dailyReportRows(t, start, options);
    line1 = dailyReportLine1(t, company, startBox);
    form = "dayrep1";
  }
  // The text is made anew for each page because it contains the page mark, while line1 is the same
  // on all of them. The first page and the further ones have separate row limits.
  return pagedJob("pddaily", std::move(rows), kDailyFirstPageRows, kDailyFurtherPageRows,
                  [&](int k, int pages) { return pagedJobText(company, form, mode, pageMark(k, pages), line1); });
}

// ---- the window's rules

DailyReportView::DailyReportView(store::Workspace& ws, Session& session) : m_ws(ws), m_session(session) {}

DailyReportChanges DailyReportView::open(std::string_view day) {
  m_tables = std::make_unique<DailyReportTables>(m_ws, m_session, "dr");
  // Without a saved choice the options keep the values they have. A stored kind other than 2 is
  // read as 1, and the order of the checks must agree with close().
  if (std::optional<DailyReportChoice> saved = Settings(m_session.programDir).opdrymd()) {
    m_options.kind = saved->printout == 2 ? 2 : 1;
    m_options.resources = saved->checks[0];
    m_options.workContent = saved->checks[1];
    m_options.note = saved->checks[2];
    m_options.weather = saved->checks[3];
  }
  m_start = m_end = std::string(day);
  // Must come before applyFilters(), whose filter for kind 2 takes the name of the current
  // project.
  m_tables->projects.goTop();
  applyFilters();
  return {DailyReportChange::Kind, DailyReportChange::Dates, DailyReportChange::Grids, DailyReportChange::Note,
          DailyReportChange::Options};
}

void DailyReportView::close() {
  DailyReportChoice choice;
  choice.printout = m_options.kind;
  choice.checks = {m_options.resources, m_options.workContent, m_options.note, m_options.weather};
  // The choice is written before the tables go; after reset() the view must be opened again before
  // it can be used.
  Settings(m_session.programDir).setOpdrymd(choice);
  DailyReportTables::close(m_ws, "dr");
  m_tables.reset();
}

DailyReportChanges DailyReportView::setOptions(const DailyReportOptions& options) {
  DailyReportChanges changes{DailyReportChange::Options, DailyReportChange::Grids};
  // Compared before m_options is overwritten, or a change of kind would never be noticed.
  if (options.kind != m_options.kind) changes |= DailyReportChange::Kind;
  m_options = options;
  applyFilters();
  return changes;
}

DailyReportChanges DailyReportView::setStart(std::string_view ymd) {
  // An invalid date is ignored and the empty result reports no change, so the former date and
  // filters stay in force.
  if (!store::isValidDate(ymd)) return {};
  m_start = std::string(ymd);
  applyFilters();
  // The note belongs to the start day, so it is reported as changed here but not by setEnd().
  return {DailyReportChange::Dates, DailyReportChange::Grids, DailyReportChange::Note};
}

DailyReportChanges DailyReportView::setEnd(std::string_view ymd) {
  if (!store::isValidDate(ymd)) return {};
  m_end = std::string(ymd);
  applyFilters();
  return {DailyReportChange::Dates, DailyReportChange::Grids};
}

DailyReportChanges DailyReportView::chooseProject() {
  store::Cursor& p = m_tables->projects;
  if (p.eof()) return {};
  // Each date is taken over only if valid: a project with just a start date moves the start and
  // keeps the former end. The filters are set again in either case, since the project name is part
  // of the one for kind 2.
  if (store::isValidDate(p.text("ymd1"))) m_start = p.text("ymd1");
  if (store::isValidDate(p.text("ymd2"))) m_end = p.text("ymd2");
  applyFilters();
  return {DailyReportChange::Dates, DailyReportChange::Grids, DailyReportChange::Note};
}

std::string DailyReportView::startBox() const { return dateBoxText(m_ws, m_session, m_start); }
std::string DailyReportView::endBox() const { return dateBoxText(m_ws, m_session, m_end); }

std::string DailyReportView::projectName() const {
  const store::Cursor& p = m_tables->projects;
  return p.eof() ? std::string() : p.text("pname");
}

std::string DailyReportView::note() {
  // Looks up the diary by the start date at each call, so it needs no refresh after setStart(); a
  // day without a diary row reads as an empty note.
  return m_tables->diary.seek(m_start) ? m_tables->diary.text("note") : std::string();
}

DailyReportChanges DailyReportView::writeNote(std::string_view text) {
  store::Cursor& d = m_tables->diary;
  auto put = [&](store::DbfTable& t, store::Record& r) { t.setText(r, t.requireField("note"), text); };
  // An existing row only has its note replaced. Otherwise date and note go into one new row, so
  // the next call for that day finds it and adds no second one.
  if (d.seek(m_start)) {
    d.replace(put);
  } else {
    d.appendBlank([&](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField("ymd"), m_start);
      put(t, r);
    });
  }
  return {DailyReportChange::Note};
}

void DailyReportView::applyFilters() {
  using store::ExprOp;
  namespace ex = store::expr;
  const store::Codec& codec = m_tables->work.dbf().codec();
  // Both tables get the same condition and therefore need the fields YMD and PNAME. Kind 1 shows
  // one day of all projects; otherwise it is the current project from start to end, both days
  // included.
  for (store::Cursor* c : {&m_tables->work, &m_tables->memos}) {
    if (m_options.kind == 1) {
      c->setFilter(*ex::binary(ExprOp::Equal, ex::field("", "YMD"), ex::literal(store::Value::text(keyPart(m_start, 10)))));
    } else {
      auto pname = ex::binary(ExprOp::Equal, ex::field("", "PNAME"),
                              ex::literal(store::Value::text(codec.encode(projectName()))));
      auto from = ex::binary(ExprOp::GreaterEqual, ex::field("", "YMD"), ex::literal(store::Value::text(keyPart(m_start, 10))));
      auto to = ex::binary(ExprOp::LessEqual, ex::field("", "YMD"), ex::literal(store::Value::text(keyPart(m_end, 10))));
      c->setFilter(*ex::binary(ExprOp::And, pname, ex::binary(ExprOp::And, from, to)));
    }
    // The row that was current may not meet the new condition, so the cursor goes to the first one
    // that does.
    c->goTop();
  }
}

PrintJob DailyReportView::job(std::string_view mode) {
  // Hands over the box texts with their weekdays, since the title line prints them;
  // dailyReportJob() cuts the plain dates out of them itself.
  return dailyReportJob(m_ws, m_session, m_options, startBox(), endBox(), projectName(), mode);
}

}  // namespace zentavo::core
