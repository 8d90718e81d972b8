/*
 * Builds the printout of one project and keeps each user's choice between the plain and the
 * resource form. projectPrintJob opens the project tables, has projectPrintRows turn steps,
 * resources and notes into rows and projectPrintLine1 turn the header record into the heading
 * fields, then lets pagedJob cut the pages. Steps and resources are printed as pairs, a planned
 * row directly followed by its actual row, and the row's id tells the kinds apart. The choice is
 * held in the first character of a configuration record's itemdct.
 */
#include "core/printing/project_print.h"

#include <cmath>
#include <map>

#include "core/forms/messages.h"
#include "core/projects/working_project.h"
#include "core/shell/config_records.h"
#include "core/shell/config_tables.h"
#include "core/shell/picture.h"

namespace zentavo::core {

namespace {

// The stored `ymd` of every step row of the project, by record number.
std::map<store::RecNo, std::string> stepDates(store::Cursor& steps, const std::string& key) {
  std::map<store::RecNo, std::string> out;
  forEachProjectRow(steps, key, [&](store::DbfTable& t, store::RecordView row) {
    out[row.recno] = t.text(row, t.requireField("ymd"));
  });
  return out;
}

PrintRow row(std::string id) {
  PrintRow r;
  r.text["id"] = std::move(id);
  return r;
}

// Planned row "1" or "2", then actual row "a" or "b", for major and minor steps. The actual row
// has no name to repeat, so its process field carries the step's stored ymd instead.
void stepRows(std::vector<PrintRow>& out, const StepRow& step, bool minor, const std::string& ymd) {
  PrintRow plan = row(minor ? "2" : "1");
  plan.text["process"] = minor ? step.process2 : step.process1;
  plan.text["ymd1"] = step.plan.start;
  plan.text["ymd2"] = step.plan.end;
  plan.number["price"] = step.bprice;
  out.push_back(std::move(plan));
  PrintRow actual = row(minor ? "b" : "a");
  actual.text["process"] = ymd;
  actual.text["ymd1"] = step.actual.start;
  actual.text["ymd2"] = step.actual.end;
  actual.number["price"] = step.price;
  out.push_back(std::move(actual));
}

// Only the planned row "3" names the resource; the actual row "c" belongs to it by position, so
// nothing may be inserted between the two.
void resourceRows(std::vector<PrintRow>& out, const ResourceRow& r) {
  PrintRow plan = row("3");
  plan.text["process"] = r.utility;
  plan.number["qtty"] = r.bqtty;
  plan.number["price"] = r.bprice;
  out.push_back(std::move(plan));
  PrintRow actual = row("c");
  actual.number["qtty"] = r.qtty;
  actual.number["price"] = r.price;
  out.push_back(std::move(actual));
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Reads by record number, so the result does not depend on which row the header cursor stands on.
std::string notesOf(ProjectTables& tables, store::RecNo headerRecno) {
  store::DbfTable& t = tables.header.dbf();
  store::Record r = t.read(headerRecno);
  return t.text(r, t.requireField("memo"));
}

}  // namespace

std::string projectPrintHeading() {
  using namespace message::printing;
  // The runs of blanks set where each caption starts, so a caption of another length shifts all
  // those after it.
  return blanks(3) + kSteps + blanks(17) + kResource + blanks(22) + kPeriod + blanks(17) + kQuantityTimesPrice +
         blanks(18) + kAmount;
}

std::vector<PrintRow> projectPrintRows(ProjectTables& tables, store::RecNo headerRecno, ProjectPrintout choice) {
  ProjectRows p = ProjectRows::load(tables, headerRecno, ProjectRows::Scope::Plan);
  const std::string key = projectKey(tables.header, p.header.pname);
  // Step rows are matched to these dates by record number, and at() below throws for a number not
  // in the map. Both therefore have to come from the same tables and the same project.
  const std::map<store::RecNo, std::string> majorDates = stepDates(tables.majors, key);
  const std::map<store::RecNo, std::string> minorDates = stepDates(tables.minors, key);
  const bool resources = choice == ProjectPrintout::WithResources;
  std::vector<PrintRow> out;
  // The project's resource totals come before the heading row, ahead of the first step.
  if (resources)
    for (const ResourceRow& r : p.total) resourceRows(out, r);
  PrintRow title = row("t");
  title.text["memo"] = projectPrintHeading();
  out.push_back(std::move(title));

  for (std::size_t m : p.majorOrder()) {
    const StepRow& major = p.majors[m];
    out.push_back(row(" "));
    stepRows(out, major, false, majorDates.at(major.recno));
    if (resources)
      for (const ResourceRow& r : p.perMajor)
        if (r.process1 == major.process1) resourceRows(out, r);
    // Minor steps of this major step in order of `order2`, equal numbers in row order.
    std::vector<std::size_t> minors;
    // Minor steps belong to a major step by the name in process1; one whose name matches no major
    // step is not printed.
    for (std::size_t i = 0; i < p.minors.size(); ++i)
      if (p.minors[i].process1 == major.process1) minors.push_back(i);
    // Sorts indices, not the rows themselves. With order2 values 2, 1, 1 the indices 0, 1, 2
    // become 1, 2, 0; the stable sort keeps the two equal ones in row order.
    std::stable_sort(minors.begin(), minors.end(),
                     [&](std::size_t a, std::size_t b) { return p.minors[a].order2 < p.minors[b].order2; });
    for (std::size_t i : minors) {
      const StepRow& minor = p.minors[i];
      stepRows(out, minor, true, minorDates.at(minor.recno));
      if (resources)
        for (const ResourceRow& r : p.perMinor)
          if (r.process1 == minor.process1 && r.process2 == minor.process2) resourceRows(out, r);
    }
  }

  std::vector<std::string> notes = noteLines(notesOf(tables, headerRecno));
  // noteLines drops trailing blank lines, so a note of blanks alone adds neither the "e" row nor
  // the note caption.
  if (!notes.empty()) {
    out.push_back(row("e"));
    PrintRow t = row("t");
    t.text["memo"] = blanks(3) + message::printing::kNote;
    out.push_back(std::move(t));
    for (std::string& line : notes) {
      PrintRow n = row("m");
      n.text["memo"] = std::move(line);
      out.push_back(std::move(n));
    }
  }
  return out;
}

// Right-aligned to 10 characters, halves rounded away from zero: 1234.5 gives six blanks and
// "1235", and 0 gives nine blanks and "0". Longer numbers are kept whole, so the width is a
// minimum.
std::string wholeAmount(double value) {
  std::string digits = std::to_string(static_cast<long long>(std::llround(value)));
  return digits.size() >= 10 ? digits : blanks(static_cast<int>(10 - digits.size())) + digits;
}

std::string projectPrintLine1(ProjectTables& tables, store::RecNo headerRecno) {
  store::DbfTable& t = tables.header.dbf();
  store::Record r = t.read(headerRecno);
  auto text = [&](const char* f) { return t.text(r, t.requireField(f)); };
  auto number = [&](const char* f) { return t.number(r, t.requireField(f)); };
  std::string capacity = trimBlanks(formatPicture(number("capacity"), "@Z 9,999,999.9"));
  // The order here is the format: the fields carry no names, so their positions identify them.
  std::string fields[] = {text("pname"),
                          projectContent(text("type"), text("item1"), text("item2"), text("item3")),
                          capacity + " " + text("unit"),
                          text("process"),
                          text("ymd"),
                          text("bymd1") + "~" + text("bymd2"),
                          text("ymd1") + "~" + text("ymd2"),
                          wholeAmount(number("bprice")),
                          wholeAmount(number("price"))};
  std::string out;
  // jobField runs on each value before the separator is added, so a ";" in a project name cannot
  // pass for the end of a field. An empty value still gets its ";", which keeps the later fields
  // in place.
  for (const std::string& f : fields) out += jobField(f) + ";";
  return out;
}

PrintJob projectPrintJob(store::Workspace& ws, const Session& session, store::RecNo headerRecno,
                         ProjectPrintout choice, std::string_view mode) {
  ProjectTables tables(ws, session.programDir);
  std::vector<PrintRow> rows = projectPrintRows(tables, headerRecno, choice);
  const std::string line1 = projectPrintLine1(tables, headerRecno);
  const std::string company = ownCompanyName(ws, session);
  // The lambda holds references to locals, which is sound because pagedJob calls it for each page
  // before returning. Only the page mark differs between the page texts.
  return pagedJob("pdproject", std::move(rows), kProjectFirstPageRows, kProjectFurtherPageRows,
                  [&](int k, int pages) { return pagedJobText(company, "wpjtdes", mode, pageMark(k, pages), line1); });
}

ProjectPrintout savedProjectPrintout(store::Workspace& ws, const Session& session) {
  // A user without a record gets the plain form, as does any stored choice other than 2.
  if (!findConfig(ws, "x", session.cuser, "")) return ProjectPrintout::Status;
  return printoutChoice(ws.cursor("aconfig").text("itemdct")) == 2 ? ProjectPrintout::WithResources
                                                                   : ProjectPrintout::Status;
}

void saveProjectPrintout(store::Workspace& ws, const Session& session, ProjectPrintout choice) {
  if (!findConfig(ws, "x", session.cuser, "")) {
    changeconfig(ws, "x", session.cuser, "", "", "320");
    // Looked up again after changeconfig because the code below edits the cursor's current row,
    // which has to be this user's record.
    if (!findConfig(ws, "x", session.cuser, "")) return;  // no configuration table open
  }
  store::Cursor& c = ws.cursor("aconfig");
  std::string dct = c.text("itemdct");
  // Padded first so that position 0 exists even when the stored text is empty. Only that character
  // changes: "1ab" becomes "2ab" for the resource form, with what follows kept up to kConfigWidth.
  dct.resize(kConfigWidth, ' ');
  dct[0] = choice == ProjectPrintout::WithResources ? '2' : '1';
  c.replace([&](store::DbfTable& t, store::Record& r) { t.setText(r, t.requireField("itemdct"), dct); });
}

}  // namespace zentavo::core
