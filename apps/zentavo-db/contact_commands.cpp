/*
 * Moves contact data between the program's tables and exchange files: cards out to and in from
 * vCard text, and the events of a span of years out to iCalendar. Each subcommand checks its
 * argument count first, then sets call.table so that later errors name the table, and leaves the
 * contact and diary rules to the core layer. Files pass whole through two helpers whose failures
 * are thrown as Refused, hence exit status 1.
 */
#include "contact_commands.h"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef ZENTAVO_DB_WITH_SCHEMA
#include "core/contacts/anniversary_calendar.h"
#include "core/contacts/vcard.h"
#include "core/shell/program_directory.h"
#endif
#ifdef ZENTAVO_DB_WITH_LIBICAL
#include <libical/ical.h>
#endif

namespace zentavo::cli {

namespace {

[[maybe_unused]] std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Refused("cannot read " + path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Opening truncates the file, so callers build the whole text first and a failure there leaves an
// old file as it was. The stream is tested only after close, since buffered bytes may fail that
// late; a failed open shows there too.
[[maybe_unused]] void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw Refused("cannot write " + path);
}

[[maybe_unused]] int yearOption(const Arguments& args, const char* name) {
  std::optional<std::string> v = args.option(name);
  if (!v) throw UsageError(std::string(name) + " YEAR is needed");
  int year = 0;
  auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), year);
  // The whole text must be digits: "2024x" stops early at the x and is refused, as are "" and "0".
  if (ec != std::errc() || end != v->data() + v->size() || year < 1 || year > 9999)
    throw UsageError(std::string(name) + " takes a year, not \"" + *v + "\"");
  return year;
}

}  // namespace

int runVcard([[maybe_unused]] Invocation& call, const Arguments& args) {
  if (args.positionals.size() != 3) throw UsageError("vcard takes export or import, a table and a file");
#ifdef ZENTAVO_DB_WITH_SCHEMA
  const std::string& action = args.positionals[0];
  call.table = args.positionals[1];
  const std::string& file = args.positionals[2];
  if (action == "export") {
    writeFile(file, core::exportVCards(call.table));
    return kExitOk;
  }
  if (action == "import") {
    core::VCardImport r;
    try {
      r = core::importVCards(call.table, readFile(file), args.option("--group").value_or("JA"));
    } catch (const core::VCardError& e) {
      // Rethrown as Refused so that run() in main.cpp reports it under the table's name, with the
      // card file named as well.
      throw Refused(file + ": " + e.what());
    }
    // Written before the status is decided, so a refused import still prints its report.
    for (const std::string& line : r.report) call.out.write(line + "\n");
    call.out.write(std::to_string(r.added) + " cards added\n");
    // A file none of whose cards could be taken is refused as a whole.
    return r.refused > 0 && r.added == 0 && r.skipped == 0 ? kExitRefused : kExitOk;
  }
  throw UsageError("vcard takes export or import, not \"" + action + "\"");
#else
  throw Refused("this zentavo-db was built without the contact rules");
#endif
}

int runIcs([[maybe_unused]] Invocation& call, const Arguments& args) {
  if (args.positionals.size() != 2 || args.positionals[0] != "export")
    throw UsageError("ics takes export and a file");
#if defined(ZENTAVO_DB_WITH_SCHEMA) && defined(ZENTAVO_DB_WITH_LIBICAL)
  int from = yearOption(args, "--from"), to = yearOption(args, "--to");
  // Equal years pass and cover that one year.
  if (to < from) throw UsageError("--to comes before --from");
  // Without --dir, the program directory that zentavo itself would choose.
  const std::filesystem::path dir = core::chooseProgramDirectory(args.option("--dir")).path;
  call.table = (dir / "diary" / "memorial.dbf").string();
  std::vector<core::AnniversaryEvent> events = core::anniversaryEvents(dir, from, to);

  // The argument list must end in nullptr; the calendar takes ownership of the properties.
  icalcomponent* calendar = icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
                                                icalproperty_new_prodid("-//Zentavo//Anniversaries//KO"),
                                                icalproperty_new_calscale("GREGORIAN"), nullptr);
  // Taken once, in UTC, so all events of one export carry the same stamp.
  icaltimetype stamp = icaltime_from_timet_with_zone(std::time(nullptr), 0, icaltimezone_get_utc_timezone());
  for (const core::AnniversaryEvent& e : events) {
    // A date without a time of day, which makes the event an all-day one.
    icaltimetype day = icaltime_null_date();
    // Cut by position from YYYY-MM-DD: "2024-12-31" gives 2024, 12 and 31.
    day.year = std::atoi(e.date.substr(0, 4).c_str());
    day.month = std::atoi(e.date.substr(5, 2).c_str());
    day.day = std::atoi(e.date.substr(8, 2).c_str());
    icaltimetype next = day;
    // An all-day DTEND is exclusive, so it is the following day; the adjustment carries over,
    // 2024-12-31 becoming 2025-01-01.
    icaltime_adjust(&next, 1, 0, 0, 0);
    icalcomponent* event = icalcomponent_new_vevent();
    icalcomponent_add_property(event, icalproperty_new_uid(e.uid.c_str()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(event, icalproperty_new_dtstart(day));
    icalcomponent_add_property(event, icalproperty_new_dtend(next));
    icalcomponent_add_property(event, icalproperty_new_summary(e.summary.c_str()));
    if (!e.description.empty()) icalcomponent_add_property(event, icalproperty_new_description(e.description.c_str()));
    // Transparent events do not mark the day as busy.
    icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    icalcomponent_add_component(calendar, event);
  }
  // The _r form hands over a buffer the caller must free, so the text is copied first.
  char* text = icalcomponent_as_ical_string_r(calendar);
  std::string out = text ? text : "";
  icalmemory_free_buffer(text);
  // Frees the events added to it too, and comes before writeFile, which may throw.
  icalcomponent_free(calendar);
  writeFile(args.positionals[1], out);
  call.out.write(std::to_string(events.size()) + " events\n");
  return kExitOk;
#else
  throw Refused("this zentavo-db was built without the diary rules or libical");
#endif
}

}  // namespace zentavo::cli
