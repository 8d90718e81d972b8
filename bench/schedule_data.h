// Ten years of a busy user's data in a program directory, for the start and
// schedule benchmarks and for measuring the real program: the tables the
// schedule window reads, filled as a long-running business fills them.
//
// - mdiary: 1,000,000 rows over 2016-2025, a fifth personal, the rest
//   agreements with the contacts;
// - mpjt: 1,000,000 project memos over the same years;
// - customer: 100,000 contacts; memorial: 10,000 anniversaries;
// - calendar: 73,000 days from 1900 (solar and lunar keys of the real shape),
//   unless the set-up brought the delivered calendar.
//
// The set-up in mode 1 makes the tables; the rows are appended with each table
// opened exclusively without its index, then every tag is rebuilt.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/schema/schema.h"
#include "core/data/setup.h"
#include "core/shell/session.h"
#include "store/table.h"
#include "store/workspace.h"

namespace zentavo::bench {

struct DataSetSize {
  int diaryRows = 1000000;
  int memos = 1000000;
  int contacts = 100000;
  int anniversaries = 10000;
  int calendarDays = 73000;
};

// The days the diary and memo rows are spread over.
inline constexpr int kFirstDataDay = 42368;  // 2016.01.01, counted from 1900.01.01
inline constexpr int kDataDays = 3653;       // to 2025.12.31

// yyyy.mm.dd of day `n` after 1900.01.01 (proleptic Gregorian).
inline std::string dayText(int n) {
  using namespace std::chrono;
  year_month_day d{sys_days{year{1900} / January / 1} + days{n}};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d.%02u.%02u", int(d.year()), unsigned(d.month()), unsigned(d.day()));
  return buf;
}

// The code of contact i (0-based).
inline std::string contactCode(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%c%05d", 'A' + i % 26, 'A' + (i / 26) % 26, i % 100000);
  return buf;
}

// The contact of an agreement row.
inline int contactOfRow(int i, int contacts) { return static_cast<int>((static_cast<long long>(i) * 7919) % contacts); }

class QuietProgress : public core::SetupProgress {
 public:
  void setBar(int) override {}
  void setText(const std::string&) override {}
  void setTitle(const std::string&) override {}
  void pause(int) override {}
};

template <class Fill>
void bulkAppend(const std::filesystem::path& programDir, const char* name, int count, Fill fill) {
  const std::filesystem::path path = core::schemaTable(name).path(programDir);
  {
    auto table = store::Table::openWithoutIndex(path, store::OpenMode::Exclusive);
    store::DbfTable& dbf = table->dbf();
    store::Record row = dbf.blank();
    for (int i = 0; i < count; ++i) {
      row = dbf.blank();
      fill(dbf, row, i);
      dbf.append(row);
    }
    dbf.close();
  }
  store::Table::open(path, store::OpenMode::Exclusive)->reindex();
}

// Makes the data set in `dir` (created when missing) for user `user`.
inline void makeScheduleData(const std::filesystem::path& dir, const std::string& user, DataSetSize size = {}) {
  std::filesystem::create_directories(dir);
  {
    core::Session session;
    session.programDir = dir;
    session.cuser = user;
    store::Workspace ws;
    QuietProgress progress;
    core::DataSetup setup(session, ws, 1, progress);
    setup.open();
    setup.initialise();
    setup.work();
    setup.close();
    ws.closeAll();
    std::filesystem::remove(session.runMarker());
  }
  // A program directory with the delivered calendar has its days already.
  const bool calendarEmpty =
      store::DbfTable::open(core::schemaTable("calendar").path(dir), store::OpenMode::ReadOnly)->recordCount() == 0;
  if (calendarEmpty)
  bulkAppend(dir, "calendar", size.calendarDays, [](store::DbfTable& t, store::Record& r, int i) {
    // Lunar dates: 29- and 30-day months in turn, twelve to a year, about a
    // month behind; good enough for the keys' shape.
    int month = i * 2 / 59, day = i - month * 59 / 2 + 1;
    char lymd[32];
    std::snprintf(lymd, sizeof lymd, "%04d.%02d.%02d", 1899 + (month + 11) / 12, 1 + (month + 11) % 12, day % 100);
    t.setText(r, t.requireField("ymd"), dayText(i));
    t.setText(r, t.requireField("id"), "0");
    t.setText(r, t.requireField("lymd"), lymd);
    t.setText(r, t.requireField("sun1"), "07:31");
    t.setText(r, t.requireField("sun2"), "17:42");
    t.setText(r, t.requireField("tide"), "7물");
  });
  bulkAppend(dir, "customer", size.contacts, [](store::DbfTable& t, store::Record& r, int i) {
    t.setText(r, t.requireField("ctname1"), "거래처" + std::to_string(i));
    t.setText(r, t.requireField("ctname3"), "대표" + std::to_string(i % 977));
    t.setText(r, t.requireField("cttel1"), "02");
    t.setText(r, t.requireField("cttel2"), std::to_string(5550000 + i));
    t.setText(r, t.requireField("ctcode4"), contactCode(i));
    t.setText(r, t.requireField("ctadress"), "서울시 중구 " + std::to_string(i % 300) + "번지");
  });
  const int contacts = size.contacts;
  bulkAppend(dir, "mdiary", size.diaryRows, [contacts](store::DbfTable& t, store::Record& r, int i) {
    const bool personal = i % 5 == 0;
    t.setText(r, t.requireField("ymd"), dayText(kFirstDataDay + static_cast<int>((i * 104729LL) % kDataDays)));
    if (!personal) {
      int contact = contactOfRow(i, contacts);
      t.setText(r, t.requireField("ctcode4"), contactCode(contact));
      t.setText(r, t.requireField("ctname1"), "거래처" + std::to_string(contact));
    }
    t.setText(r, t.requireField("item"), (personal ? "기념" : "약정") + std::to_string(i % 97));
    t.setText(r, t.requireField("note"), "비고 " + std::to_string(i));
    t.setText(r, t.requireField("id1"), i % 7 == 0 ? "1" : " ");
    t.setText(r, t.requireField("id2"), i % 3 == 0 ? "1" : " ");
    t.setNumber(r, t.requireField("check"), i % 11 == 0 ? 1 : 0);
  });
  bulkAppend(dir, "mpjt", size.memos, [](store::DbfTable& t, store::Record& r, int i) {
    t.setText(r, t.requireField("ymd"), dayText(kFirstDataDay + static_cast<int>((i * 7919LL) % kDataDays)));
    t.setText(r, t.requireField("pname"), "현장" + std::to_string(i % 500) + "_2024");
    t.setText(r, t.requireField("process1"), "공정" + std::to_string(i % 11));
    t.setText(r, t.requireField("process2"), "세부" + std::to_string(i % 23));
    t.setText(r, t.requireField("note"), "메모 " + std::to_string(i));
  });
  bulkAppend(dir, "memorial", size.anniversaries, [contacts](store::DbfTable& t, store::Record& r, int i) {
    if (i % 2) t.setText(r, t.requireField("ctcode4"), contactCode(contactOfRow(i, contacts)));
    t.setText(r, t.requireField("yyyy"), std::to_string(1950 + i % 70));
    char mm[4], dd[4];
    std::snprintf(mm, sizeof mm, "%02d", 1 + i % 12);
    std::snprintf(dd, sizeof dd, "%02d", 1 + i % 28);
    t.setText(r, t.requireField("mm"), mm);
    t.setText(r, t.requireField("dd"), dd);
    t.setText(r, t.requireField("item"), "기념일" + std::to_string(i));
    t.setText(r, t.requireField("id1"), i % 4 == 0 ? "1" : "0");
    t.setText(r, t.requireField("id2"), "1");
  });
}

}  // namespace zentavo::bench
