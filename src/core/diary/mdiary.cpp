/*
 * Expands the repeating rows of `memorial` into dated rows of `mdiary` for one year. mdiary() runs
 * one Expansion inside a change set; run() walks the anniversaries once per kind and hands each
 * possible date to a calendar lookup, and occurrence() appends the dates that exist and are not
 * yet in the diary. The work moves the workspace's own cursors, and the orders, filter and
 * relations set on them are not put back afterwards.
 */
#include "core/diary/mdiary.h"

#include <cstdio>
#include <string>

#include "core/diary/anniversary_kind.h"
#include "core/diary/calendar_lookup.h"
#include "store/change_set.h"
#include "store/number_text.h"

namespace zentavo::core {

namespace {

std::string two(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n % 100);
  return buf;
}

int numberOf(const std::string& text) { return static_cast<int>(store::leadingNumber(text)); }

class Expansion {
 public:
  Expansion(store::Workspace& ws, std::string_view yyyy)
      : m_ws(ws),
        m_memorial(ws.cursor("memorial")),
        m_mdiary(ws.cursor("mdiary")),
        m_calendar(ws.cursor("calendar")),
        m_customer(ws.cursor("customer")),
        m_year(std::string(yyyy)) {}

  int run() {
    // A filter left on the cursor would hide anniversaries from the expansion.
    m_memorial.setFilter("");
    m_memorial.clearRelations();
    m_memorial.setOrder("memorial");
    // occurrence() seeks by date, contact code and name, which needs this order.
    m_mdiary.setOrder("mdiary");
    int year = numberOf(m_year);
    if (year < 1) return 0;
    // Passes run solar yearly, solar monthly, lunar yearly, lunar monthly. When two rows yield the
    // same date, contact and name, the earlier pass supplies the note and kind.
    for (int pass = 1; pass <= 4; ++pass) {
      for (m_memorial.goTop(); !m_memorial.eof(); m_memorial.skip()) {
        const AnniversaryKind kind = anniversaryKind(m_memorial.text("id1"), m_memorial.text("id2"));
        if (!kind.canonical || !kind.repeating()) continue;
        const bool monthly = kind.repetition == Repetition::Monthly;
        const bool leap = kind.calendar == CalendarKind::LeapMonth;
        std::string mm = m_memorial.text("mm"), dd = m_memorial.text("dd");
        if (pass == 1 && !kind.lunar() && !monthly) solarCandidate(m_year + "." + mm + "." + dd);
        // The stored month is ignored: day 31 in 2003 tries 2003.01.31 to 2003.12.31, and dates
        // such as 2003.02.31 drop out at the calendar lookup.
        if (pass == 2 && !kind.lunar() && monthly)
          for (int m = 1; m <= 12; ++m) solarCandidate(m_year + "." + two(m) + "." + dd);
        if (pass == 3 && kind.lunar() && !monthly) lunarCandidate(year, numberOf(mm), leap, numberOf(dd));
        if (pass == 4 && kind.lunar() && monthly)
          for (int m = 1; m <= 12; ++m) lunarCandidate(year, m, leap, numberOf(dd));
      }
    }
    return m_added;
  }

 private:
  void solarCandidate(const std::string& ymd) {
    if (findSolarDay(m_calendar, ymd)) occurrence(ymd);
  }

  void lunarCandidate(int year, int month, bool leap, int day) {
    if (month < 1 || day < 1) return;
    // The lookup leaves `calendar` on the matching row, whose `ymd` is the solar date to write.
    if (findLunarDay(m_calendar, year, month, leap, day)) occurrence(m_calendar.text("ymd"));
  }

  void occurrence(const std::string& ymd) {
    const store::DbfTable& mem = m_memorial.dbf();
    const store::Record& row = m_memorial.record();
    // Raw field bytes keep their padding, so the parts of the key line up at full field width.
    std::string code(mem.raw(row, mem.requireField("ctcode4")));
    std::string item(mem.raw(row, mem.requireField("item")));
    std::string key = m_mdiary.dbf().codec().encode(ymd) + code + item;
    if (m_mdiary.seekKey(key)) return;
    std::string name;
    // A blank code, or one not found in `customer`, leaves the contact name empty; the row is
    // still added.
    if (code.find_first_not_of(' ') != std::string::npos) {
      m_customer.setOrder("ctc4");
      if (m_customer.seekKey(code)) name = m_customer.text("ctname1");
    }
    std::string codeText = m_memorial.text("ctcode4"), itemText = m_memorial.text("item");
    std::string note = m_memorial.text("note"), id1 = m_memorial.text("id1"), id2 = m_memorial.text("id2");
    m_mdiary.appendBlank([&](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField("ctcode4"), codeText);
      t.setText(r, t.requireField("ctname1"), name);
      t.setText(r, t.requireField("ymd"), ymd);
      t.setText(r, t.requireField("item"), itemText);
      t.setText(r, t.requireField("note"), note);
      t.setText(r, t.requireField("id1"), id1);
      t.setText(r, t.requireField("id2"), id2);
      // 0 marks the occurrence as not done.
      t.setNumber(r, t.requireField("check"), 0);
    });
    ++m_added;
  }

  store::Workspace& m_ws;
  store::Cursor& m_memorial;
  store::Cursor& m_mdiary;
  store::Cursor& m_calendar;
  store::Cursor& m_customer;
  std::string m_year;
  int m_added = 0;
};

}  // namespace

int mdiary(store::Workspace& ws, std::string_view yyyy) {
  // The year's rows land together or not at all.
  store::ChangeSet set("기념일 펼치기");
  const int added = Expansion(ws, yyyy).run();
  set.commit();
  return added;
}

}  // namespace zentavo::core
