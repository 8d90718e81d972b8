// The table engine: layouts, typed fields, memos, deletion, pack and zap, sharing
// and damaged files.
#include "store/dbf_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "store/date_text.h"
#include "store/error.h"
#include "store/fault_file_system.h"
#include "store/number_text.h"
#include "test_dir.h"

namespace zentavo::store {
namespace {

using test::TestDir;

// One field of each of the eleven type letters the tests use. The header test counts on there
// being eleven fields and on their widths, and "note" and "pic" both keep their data in the memo
// file.
std::vector<FieldDef> allTypes() {
  return parseFieldList("name C(20), qty N(11,3), price F(12,2), flag L, day D, note M, pic G, count I, cash Y, stamp T, ratio B");
}

// Reads the whole file without any conversion. A file that can't be opened gives an empty string,
// so a missing file shows up only in the caller's checks.
std::string fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Overwrites bytes in place. Opening for both input and output keeps the rest of the file and
// doesn't create a missing one; the stream closes on return, so an open that follows sees the
// change.
void patchFile(const std::filesystem::path& p, std::size_t offset, std::string_view bytes) {
  std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs fn and returns the code of the Error it throws; other exception types pass through to the
// test framework. When nothing is thrown the test is already marked as failed, so a caller
// expecting Invalid can't pass by way of the returned value.
ErrorCode errorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Error& e) {
    return e.code();
  }
  ADD_FAILURE() << "no error raised";
  return ErrorCode::Invalid;
}

TEST(DbfCreate, WritesAVisualFoxProHeaderWithBacklinkAndMemoFlag) {
  TestDir dir;
  auto t = DbfTable::create(dir / "a.dbf", allTypes());
  // 32 bytes of header, 32 for each of the 11 fields, one terminator and a 263-byte backlink: 648.
  // The record below is one deletion flag plus the field widths: 89.
  EXPECT_EQ(t->headerLength(), 32 + 32 * 11 + 1 + 263);
  EXPECT_EQ(t->recordLength(), 1 + 20 + 11 + 12 + 1 + 8 + 4 + 4 + 4 + 8 + 8 + 8);
  // Closed before the files are read from outside, so the checks see the finished bytes. The
  // header length can still be asked for afterwards.
  t->close();
  std::string bytes = fileBytes(dir / "a.dbf");
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x30);
  EXPECT_EQ(static_cast<unsigned char>(bytes[28]) & kFlagMemo, kFlagMemo);
  EXPECT_EQ(static_cast<unsigned char>(bytes[29]), 0x79);
  EXPECT_EQ(bytes[32 + 32 * 11], '\x0D');
  // With no records the file is the header and one end mark, 649 bytes here.
  EXPECT_EQ(bytes.size(), t->headerLength() + 1u);
  EXPECT_EQ(bytes.back(), '\x1A');
  std::string memo = fileBytes(dir / "a.fpt");
  EXPECT_EQ(memo.size(), 512u);
  EXPECT_EQ(static_cast<unsigned char>(memo[7]), 64);  // block size, big-endian
  // Block numbers count from the start of the file: 8 blocks of 64 bytes are the 512 header bytes,
  // so the first memo goes directly behind the header.
  EXPECT_EQ(static_cast<unsigned char>(memo[3]), 8);   // first free block
}

TEST(DbfCreate, RefusesBadLayouts) {
  TestDir dir;
  // In order: a name starting with a digit, widths of zero and 300, decimals that leave one place
  // for the point and none for a digit, two names differing only in case, and a 13-letter name.
  // Parsing happens inside the lambda, so either step may be the one that refuses.
  for (const char* layout : {"1abc C(5)", "name C(0)", "name C(300)", "qty N(5,4)", "a C(1), A C(2)", "verylongname1 C(3)"}) {
    EXPECT_EQ(errorOf([&] { DbfTable::create(dir / "x.dbf", parseFieldList(layout)); }), ErrorCode::Invalid) << layout;
  }
  EXPECT_EQ(errorOf([] { parseFieldList("name C(5), qty X"); }), ErrorCode::Invalid);
  EXPECT_EQ(errorOf([] { parseFieldList("name C"); }), ErrorCode::Invalid);
}

TEST(DbfFields, EveryTypeReadsBackAfterReopen) {
  TestDir dir;
  // Longer than many memo blocks, with Korean at the end, so both the length and the text
  // conversion must survive the reopen.
  std::string longNote(5000, 'x');
  longNote += "한국어 메모";
  {
    auto t = DbfTable::create(dir / "a.dbf", allTypes());
    Record r = t->blank();
    t->setText(r, t->requireField("name"), "홍길동 Hong");
    t->setNumber(r, t->requireField("qty"), -1234.5678);
    t->setNumber(r, t->requireField("price"), 99.995);
    t->setLogical(r, t->requireField("flag"), true);
    t->setDate(r, t->requireField("day"), "2024.02.29");
    t->setText(r, t->requireField("note"), longNote);
    // The length is given explicitly because the data starts with a zero byte, which would
    // otherwise end the string at once.
    t->setMemo(r, t->requireField("pic"), std::string("\x00\x01\x02", 3), kMemoTypeObject);
    t->setNumber(r, t->requireField("count"), -42);
    t->setNumber(r, t->requireField("cash"), 12.3456);
    t->setValueText(r, t->requireField("stamp"), "2023-05-06T07:08:09");
    t->setNumber(r, t->requireField("ratio"), 0.1);
    EXPECT_EQ(t->append(r), 1u);
    t->appendBlank();
  }
  // The block above has ended, so the creating handle is gone. It was exclusive and would have
  // made this open fail.
  auto t = DbfTable::open(dir / "a.dbf", OpenMode::ReadOnly);
  ASSERT_EQ(t->recordCount(), 2u);
  Record r = t->read(1);
  // Width is counted in the table's encoding, not in UTF-8: three Korean characters take 6 bytes,
  // " Hong" takes 5, and 9 spaces fill the 20. text() keeps that padding.
  EXPECT_EQ(t->text(r, t->requireField("name")), "홍길동 Hong" + std::string(9, ' '));
  EXPECT_DOUBLE_EQ(t->number(r, t->requireField("qty")), -1234.568);
  // Numbers are rounded to the field's decimals and set to the right: -1234.5678 becomes
  // "-1234.568", nine characters behind two spaces in a width of 11.
  EXPECT_EQ(t->raw(r, t->requireField("qty")), "  -1234.568");
  EXPECT_EQ(t->raw(r, t->requireField("price")), "      100.00");
  EXPECT_TRUE(t->logical(r, t->requireField("flag")));
  EXPECT_EQ(t->date(r, t->requireField("day")), "2024.02.29");
  EXPECT_EQ(t->text(r, t->requireField("note")), longNote);
  EXPECT_EQ(t->memo(r, t->requireField("pic")), std::string("\x00\x01\x02", 3));
  EXPECT_EQ(t->number(r, t->requireField("count")), -42);
  EXPECT_EQ(t->valueText(r, t->requireField("cash")), "12.3456");
  EXPECT_EQ(t->valueText(r, t->requireField("stamp")), "2023-05-06T07:08:09");
  EXPECT_EQ(t->valueText(r, t->requireField("ratio")), "0.1");
  Record b = t->read(2);
  // A number or flag that was never filled in reads as empty text, which keeps it apart from a
  // stored zero or false.
  EXPECT_EQ(t->valueText(b, t->requireField("qty")), "");
  EXPECT_EQ(t->valueText(b, t->requireField("flag")), "");
  EXPECT_EQ(t->date(b, t->requireField("day")), std::string(kEmptyDate));
  // Other programs write an empty date as eight zeros.
  Record zeros = b;
  zeros.bytes.replace(t->field(t->requireField("day")).offset, 8, "00000000");
  EXPECT_EQ(t->date(zeros, t->requireField("day")), std::string(kEmptyDate));
  EXPECT_EQ(t->valueText(zeros, t->requireField("day")), "");
  EXPECT_EQ(t->memo(b, t->requireField("note")), "");
  EXPECT_EQ(t->fieldIndex("NoSuchField"), -1);
  EXPECT_EQ(t->fieldIndex("nAmE"), 0);
}

TEST(DbfFields, RefusedValuesLeaveTheRecordUnchanged) {
  TestDir dir;
  auto t = DbfTable::create(dir / "a.dbf", parseFieldList("name C(5), qty N(5,1), day D"));
  Record r = t->blank();
  t->setText(r, 0, "abc");
  t->setNumber(r, 1, 12.5);
  Record before = r;
  // One decimal makes this seven characters in a field of five. Rounding it to 12346 would fit,
  // but the setter must not give up decimals to make room.
  EXPECT_EQ(errorOf([&] { t->setNumber(r, 1, 12345.6); }), ErrorCode::Overflow);
  // This character lies outside the table's Korean encoding, so it must be refused rather than
  // replaced.
  EXPECT_EQ(errorOf([&] { t->setText(r, 0, "\xF0\x9F\x98\x80"); }), ErrorCode::Encoding);
  EXPECT_EQ(errorOf([&] { t->setDate(r, 2, "2023.02.30"); }), ErrorCode::Invalid);
  EXPECT_EQ(errorOf([&] { t->setNumber(r, 0, 1); }), ErrorCode::Invalid);
  // Comparing the whole record shows that none of the four refused calls wrote part of a value
  // first.
  EXPECT_EQ(r.bytes, before.bytes);
  // A cut keeps whole characters: "가나다" is six bytes, the field holds five.
  t->setText(r, 0, "가나다");
  // Two characters use four bytes. The third would be split at the fifth, so that byte becomes a
  // space.
  EXPECT_EQ(t->text(r, 0), "가나 ");
}

// A dump-form number is stored straight when its text is the field's own form;
// every text must land as parsing it and storing the number would put it.
TEST(DbfFields, NumberTextsStoreAsTheirValues) {
  TestDir dir;
  auto t = DbfTable::create(dir / "n.dbf", parseFieldList("a N(8,2), b N(5,0), c N(20,0), d F(10,3), e N(4,2)"));
  // The texts mix forms a field would write itself with others: "12.50" is the form of N(8,2),
  // "12.5" and "007" are not. The 19-digit integer is beyond what a double holds exactly, so
  // copying its digits could differ from storing the parsed number.
  const char* texts[] = {"0",     "-0",    "007",   "12.50", "12.5",  "-3.25",  "0.50", "-0.00", "99999",
                         "123456", "1.005", "5.",    ".5",    "-.5",   "+5",     " 5",   "1e3",   "-12345.67",
                         "1234567890123456789", "123456789012345", "9999.99", "-1", "10.00"};
  for (int field = 0; field < 5; ++field) {
    for (const char* text : texts) {
      SCOPED_TRACE(std::string(text) + " into field " + std::to_string(field));
      Record viaText = t->blank(), viaNumber = t->blank();
      bool textFailed = false, numberFailed = false;
      try {
        t->setValueText(viaText, field, text);
      } catch (const Error&) {
        textFailed = true;
      }
      try {
        // Comes before parseNumber's result is dereferenced, so a text refused here counts as a
        // failure and never reaches that step.
        t->validateValueText(field, text);
        t->setNumber(viaNumber, field, *parseNumber(text));
      } catch (const Error&) {
        numberFailed = true;
      }
      // Both routes must agree on refusal too; the bytes are compared only when the text was
      // accepted.
      EXPECT_EQ(textFailed, numberFailed);
      if (!textFailed) {
        EXPECT_EQ(viaText.bytes, viaNumber.bytes);
      }
    }
  }
}

TEST(DbfRows, DeleteRecallPackAndZap) {
  TestDir dir;
  auto t = DbfTable::create(dir / "a.dbf", parseFieldList("n N(5,0), note M"));
  for (int i = 1; i <= 10; ++i) {
    Record r = t->blank();
    t->setNumber(r, 0, i);
    t->setText(r, 1, std::string(200, static_cast<char>('a' + i)));
    t->append(r);
  }
  // Three rows are marked and row 5 is recalled, so pack has only rows 2 and 9 to drop and 8
  // remain.
  for (RecNo n : {2u, 5u, 9u}) t->setDeleted(n, true);
  t->setDeleted(5, false);
  EXPECT_TRUE(DbfTable::deleted(t->read(2)));
  EXPECT_FALSE(DbfTable::deleted(t->read(5)));
  // Rewrite a memo so the memo file holds garbage that pack must drop.
  Record r = t->read(1);
  // At 300 bytes the memo no longer fits the blocks that held 200, so it has to go elsewhere and
  // leave the old ones unused.
  t->setText(r, 1, std::string(300, 'z'));
  t->write(r);
  auto memoBefore = std::filesystem::file_size(dir / "a.fpt");
  t->pack();
  ASSERT_EQ(t->recordCount(), 8u);
  std::vector<int> kept;
  for (RecNo n = 1; n <= 8; ++n) {
    Record row = t->read(n);
    int v = static_cast<int>(t->number(row, 0));
    kept.push_back(v);
    EXPECT_EQ(t->text(row, 1), v == 1 ? std::string(300, 'z') : std::string(200, static_cast<char>('a' + v)));
  }
  // Checks the order as well as the choice: pack closes the gaps without moving kept rows past
  // each other.
  EXPECT_EQ(kept, (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 10}));
  EXPECT_LT(std::filesystem::file_size(dir / "a.fpt"), memoBefore);
  EXPECT_TRUE(t->check().empty());
  t->zap();
  EXPECT_EQ(t->recordCount(), 0u);
  EXPECT_EQ(std::filesystem::file_size(dir / "a.dbf"), t->headerLength() + 1u);
  EXPECT_EQ(std::filesystem::file_size(dir / "a.fpt"), 512u);
  // This handle is exclusive, so the open below would be refused while it lives.
  t->close();
  EXPECT_EQ(DbfTable::open(dir / "a.dbf")->recordCount(), 0u);
}

// Pack copies every kept row's memos whole, wherever they lie in the memo file:
// far apart, out of row order, longer than the reading window, or last in it.
TEST(DbfRows, PackCopiesMemosWhereverTheyLie) {
  TestDir dir;
  auto t = DbfTable::create(dir / "m.dbf", parseFieldList("n N(6,0), note M, other M"));
  // The filler depends on both i and the position, so a memo taken from another row or from a
  // shifted offset won't compare equal.
  auto text = [](int i, std::size_t length) {
    std::string s = "memo " + std::to_string(i) + " ";
    while (s.size() < length) s += static_cast<char>('a' + (s.size() + static_cast<std::size_t>(i)) % 26);
    s.resize(length);
    return s;
  };
  std::vector<std::pair<std::string, std::string>> memos;
  for (int i = 1; i <= 12000; ++i) {
    Record r = t->blank();
    t->setNumber(r, 0, i);
    // Row 6001 carries the five-million-byte memo. It isn't a multiple of 5 or 7 and isn't deleted
    // later, so that memo stays in place until pack has to copy it.
    const std::size_t length = i == 6001 ? 5000000 : i % 1000 == 0 ? 800000 : 20 + static_cast<std::size_t>(i % 90);
    // Empty notes and filled "other" fields follow different cycles, giving rows with both memos
    // (3), one (1), or neither (5).
    std::string note = i % 5 == 0 ? std::string() : text(i, length);
    std::string other = i % 3 == 0 ? text(-i, 40) : std::string();
    t->setText(r, 1, note);
    t->setText(r, 2, other);
    t->append(r);
    memos.push_back({note, other});
  }
  // Every 7th row's note written again lands at the end of the memo file, out
  // of row order and, after the long memos, more than 8 MB from its row's
  // neighbours; the last row's memo is the file's last.
  for (int i = 7; i <= 12000; i += 7) {
    Record r = t->read(static_cast<RecNo>(i));
    memos[static_cast<std::size_t>(i - 1)].first = text(i * 10, 30 + static_cast<std::size_t>(i % 50));
    t->setText(r, 1, memos[static_cast<std::size_t>(i - 1)].first);
    t->write(r);
  }
  Record last = t->read(12000);
  memos.back().second = text(99, 70000);
  t->setText(last, 2, memos.back().second);
  t->write(last);
  // Marks 2, 6, 10 and so on, 3000 rows, which leaves 9000. The loop below skips the same rows
  // with i % 4 == 2.
  for (RecNo n = 2; n <= 12000; n += 4) t->setDeleted(n, true);
  t->pack();
  ASSERT_EQ(t->recordCount(), 9000u);
  EXPECT_TRUE(t->check().empty());
  RecNo n = 0;
  for (int i = 1; i <= 12000; ++i) {
    if (i % 4 == 2) continue;
    // n moves on only for kept rows: original row 3 is read as record 2, row 4 as record 3.
    const Record r = t->read(++n);
    ASSERT_EQ(static_cast<int>(t->number(r, 0)), i);
    ASSERT_EQ(t->memo(r, 1), memos[static_cast<std::size_t>(i - 1)].first) << "row " << i;
    ASSERT_EQ(t->memo(r, 2), memos[static_cast<std::size_t>(i - 1)].second) << "row " << i;
  }
}

TEST(DbfRows, PackAndZapNeedAnExclusiveOpen) {
  TestDir dir;
  // The creating handle is closed at once, because the shared open needs the file free of
  // exclusive use.
  DbfTable::create(dir / "a.dbf", parseFieldList("n N(5,0)"))->close();
  auto t = DbfTable::open(dir / "a.dbf", OpenMode::Shared);
  EXPECT_EQ(errorOf([&] { t->pack(); }), ErrorCode::Invalid);
  EXPECT_EQ(errorOf([&] { t->zap(); }), ErrorCode::Invalid);
  auto ro = DbfTable::open(dir / "a.dbf", OpenMode::ReadOnly);
  EXPECT_EQ(errorOf([&] { ro->appendBlank(); }), ErrorCode::Invalid);
}

TEST(DbfPack, InterruptedPackIsFinishedOrDiscardedAtOpen) {
  TestDir dir;
  {
    auto t = DbfTable::create(dir / "a.dbf", parseFieldList("n N(5,0)"));
    for (int i = 0; i < 3; ++i) t->appendBlank();
  }
  // New files without the commit marker: the pack did not finish, keep the old table.
  std::filesystem::copy_file(dir / "a.dbf", dir / "a.dbf.pack");
  // Bytes 4 to 7 are the record count, low byte first. Setting it to 1 makes the copy tell itself
  // apart from the old table with its 3 records.
  patchFile(dir / "a.dbf.pack", 4, std::string("\x01\0\0\0", 4));
  EXPECT_EQ(DbfTable::open(dir / "a.dbf")->recordCount(), 3u);
  // The leftover has to be gone, also because the copy below would fail on an existing target.
  EXPECT_FALSE(std::filesystem::exists(dir / "a.dbf.pack"));
  // With the marker the new files are complete and replace the old ones.
  std::filesystem::copy_file(dir / "a.dbf", dir / "a.dbf.pack");
  patchFile(dir / "a.dbf.pack", 4, std::string("\x01\0\0\0", 4));
  std::ofstream(dir / "a.dbf.packed").put('x');
  EXPECT_EQ(DbfTable::open(dir / "a.dbf")->recordCount(), 1u);
  // A marker left behind would make the next open treat the pack as still unfinished.
  EXPECT_FALSE(std::filesystem::exists(dir / "a.dbf.packed"));
}

TEST(DbfSharing, ExclusiveOpenIsRefusedWhileAnyOtherOpenExists) {
  TestDir dir;
  DbfTable::create(dir / "a.dbf", parseFieldList("n N(5,0)"))->close();
  {
    auto shared1 = DbfTable::open(dir / "a.dbf", OpenMode::Shared);
    auto shared2 = DbfTable::open(dir / "a.dbf", OpenMode::Shared);
    EXPECT_EQ(errorOf([&] { DbfTable::open(dir / "a.dbf", OpenMode::Exclusive); }), ErrorCode::FileInUse);
    // One shared handle is still open, so exclusive use stays refused until the block ends.
    shared2->close();
    EXPECT_EQ(errorOf([&] { DbfTable::open(dir / "a.dbf", OpenMode::Exclusive); }), ErrorCode::FileInUse);
  }
  auto exclusive = DbfTable::open(dir / "a.dbf", OpenMode::Exclusive);
  EXPECT_EQ(errorOf([&] { DbfTable::open(dir / "a.dbf", OpenMode::Shared); }), ErrorCode::FileInUse);
  EXPECT_EQ(errorOf([&] { DbfTable::open(dir / "a.dbf", OpenMode::ReadOnly); }), ErrorCode::FileInUse);
}

TEST(DbfSharing, SharedOpensSeeEachOthersChangesAndLockRecords) {
  TestDir dir;
  DbfTable::create(dir / "a.dbf", parseFieldList("name C(10)"))->close();
  auto a = DbfTable::open(dir / "a.dbf");
  auto b = DbfTable::open(dir / "a.dbf");
  Record r = a->blank();
  a->setText(r, 0, "first");
  a->append(r);
  // The other handle was opened before the append and must notice the new count without reopening.
  EXPECT_EQ(b->recordCount(), 1u);
  Record seen = b->read(1);
  b->setText(seen, 0, "changed");
  b->write(seen);
  EXPECT_EQ(a->text(a->read(1), 0), "changed   ");
  // A record lock held by one open makes the other's write wait and then give up.
  a->lockRecord(1);
  // A short limit, so that the refused write below doesn't hold up the test.
  b->setLockTimeout(50);
  EXPECT_FALSE(b->tryLockRecord(1));
  EXPECT_EQ(errorOf([&] { b->write(seen); }), ErrorCode::FileInUse);
  a->appendBlank();
  a->lockRecord(2);  // several records at once
  a->unlockAll();
  EXPECT_TRUE(b->tryLockRecord(1));
}

// Memos are read through a window of the memo file: memos another open appends
// after the window was read, and memos written after a zap, must still be seen.
TEST(DbfSharing, MemosWrittenAfterAReadAreSeen) {
  TestDir dir;
  DbfTable::create(dir / "m.dbf", parseFieldList("name C(10), note M"))->close();
  auto writer = DbfTable::open(dir / "m.dbf");
  auto reader = DbfTable::open(dir / "m.dbf");
  auto add = [&](DbfTable& t, const std::string& note) {
    Record r = t.blank();
    t.setText(r, 1, note);
    return t.append(r);
  };
  add(*writer, "첫 메모");
  // This read loads the reader's window before the loop appends more, so each later memo checks
  // that old window against a grown file.
  EXPECT_EQ(reader->text(reader->read(1), 1), "첫 메모");
  for (int i = 0; i < 40; ++i) {
    const std::string note = "메모 " + std::to_string(i) + std::string(static_cast<std::size_t>(i * 37), 'x');
    RecNo recno = add(*writer, note);
    ASSERT_EQ(reader->text(reader->read(recno), 1), note);
  }
  const std::string longNote(200000, 'L');  // longer than a window
  RecNo recno = add(*writer, longNote);
  EXPECT_EQ(reader->text(reader->read(recno), 1), longNote);
  // Both handles must go before the exclusive open can succeed.
  writer.reset();
  reader.reset();
  auto alone = DbfTable::open(dir / "m.dbf", OpenMode::Exclusive);
  // Reads an old memo just before the zap. The new memo then starts at the same place behind the
  // header, so a window kept across the zap would return old bytes.
  EXPECT_EQ(alone->text(alone->read(2), 1), "메모 0");
  alone->zap();
  add(*alone, "새 메모");
  EXPECT_EQ(alone->text(alone->read(1), 1), "새 메모");
}

TEST(DbfSharing, ExclusiveAppendsAreGatheredAndReadBack) {
  TestDir dir;
  auto t = DbfTable::create(dir / "a.dbf", parseFieldList("n N(8,0)"));
  for (int i = 1; i <= 50000; ++i) {
    Record r = t->blank();
    t->setNumber(r, 0, i);
    t->append(r);
  }
  // Read through the appending handle before it is closed, so the row must be found whether or not
  // it has reached the disk.
  EXPECT_EQ(t->number(t->read(49999), 0), 49999);
  DbfTable::Scanner scan(*t);
  RecordView row;
  int expected = 1;
  while (scan.next(row)) EXPECT_EQ(t->number(row, 0), expected++);
  // Catches a scan that stops early, which the comparisons inside the loop would not notice.
  EXPECT_EQ(expected, 50001);
  t->close();
  EXPECT_EQ(DbfTable::open(dir / "a.dbf")->recordCount(), 50000u);
}

TEST(DbfFaults, AWriteFailingHalfwayLeavesATableThatOpens) {
  TestDir dir;
  test::FaultFileSystem fs;
  // Declared before the table handle below, so it is destroyed after it and the handle's own
  // cleanup still goes through this file system.
  FileSystem::Scoped use(fs);
  {
    auto t = DbfTable::create(dir / "a.dbf", parseFieldList("name C(40), note M"));
    t->close();
  }
  auto t = DbfTable::open(dir / "a.dbf");
  for (int i = 0; i < 5; ++i) {
    Record r = t->blank();
    t->setText(r, 0, "row " + std::to_string(i));
    t->append(r);
  }
  for (int budget : {0, 10, 41, 42, 100}) {
    Record r = t->blank();
    t->setText(r, 0, "doomed");
    fs.failWritesAfter(budget, EIO);
    // The memo text and the append share one lambda because the failure may come from either,
    // depending on the budget.
    EXPECT_EQ(errorOf([&] {
                t->setText(r, 1, std::string(100, 'm'));
                t->append(r);
              }),
              ErrorCode::Io);
    // Writes must work again before the next round and before close.
    fs.heal();
  }
  t->close();
  auto again = DbfTable::open(dir / "a.dbf");
  EXPECT_EQ(again->recordCount(), 5u);
  EXPECT_TRUE(again->check().empty());
  EXPECT_EQ(again->text(again->read(5), 0).substr(0, 5), "row 4");
}

// Damage written into a sound file (names starting "fpt_" damage the memo file);
// each must give a Corrupt error naming the file.
struct Damage {
  const char* name;
  std::size_t offset;
  std::string bytes;
  std::size_t truncateTo;  // 0: keep the size
};

// Found by the test framework when it prints a parameter; without it a failure would show the raw
// bytes of the struct.
void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class DbfDamage : public testing::TestWithParam<Damage> {};

TEST_P(DbfDamage, IsReportedAsCorruptNamingTheFile) {
  TestDir dir;
  {
    auto t = DbfTable::create(dir / "a.dbf", parseFieldList("name C(10), note M"));
    Record r = t->blank();
    t->setText(r, 1, "memo text");
    t->append(r);
  }
  const Damage& d = GetParam();
  // rfind with position 0 is a test for the prefix only. A bad memo pointer belongs to the table
  // file, since the pointer lies in the record.
  std::filesystem::path target = dir / (std::string(d.name).rfind("fpt_", 0) == 0 ? "a.fpt" : "a.dbf");
  if (!d.bytes.empty()) patchFile(target, d.offset, d.bytes);
  if (d.truncateTo) std::filesystem::resize_file(target, d.truncateTo);
  try {
    // Open, read and text are all inside the try, as some damage shows at open and some only when
    // the memo is fetched.
    auto t = DbfTable::open(dir / "a.dbf", OpenMode::ReadOnly);
    Record r = t->read(1);
    t->text(r, 1);
    FAIL() << "damage not noticed";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Corrupt) << e.what();
    EXPECT_NE(std::string(e.what()).find(dir.path().string()), std::string::npos) << e.what();
  }
}

// The sound table has a 360-byte header and one 15-byte record. A count of 16 would need 600
// bytes. The memo pointer sits at 360 + 11, after the deletion flag and the name; 65535 blocks of
// 64 bytes lie far past the end. Table numbers are low byte first, memo file numbers high byte
// first. Strings holding zero bytes carry an explicit length.
INSTANTIATE_TEST_SUITE_P(
    Cases, DbfDamage,
    testing::Values(Damage{"truncated", 0, "", 20}, Damage{"header_length_beyond_file", 8, std::string("\xFF\x7F", 2), 0},
                    Damage{"record_count_beyond_file", 4, std::string("\x10\0\0\0", 4), 0},
                    Damage{"unknown_field_type", 32 + 11, "X", 0}, Damage{"zero_field_length", 32 + 16, std::string("\0", 1), 0},
                    Damage{"not_a_table", 0, "\x77", 0}, Damage{"memo_pointer_beyond_file", 32 + 32 * 2 + 1 + 263 + 11, std::string("\xFF\xFF\0\0", 4), 0},
                    Damage{"fpt_block_length_beyond_file", 512 + 4, std::string("\x7F\xFF\xFF\xFF", 4), 0},
                    Damage{"fpt_block_size_zero", 6, std::string("\0\0", 2), 0}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Tables made by other xBase software, one of each type we read.
struct FixtureCase {
  const char* file;
  std::uint8_t type;
  RecNo records;
  const char* field;
  RecNo recno;
  const char* value;  // valueText of that field
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }

class DbfFixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(DbfFixture, OpensAndReads) {
  const FixtureCase& c = GetParam();
  auto t = DbfTable::open(test::fixture(c.file), OpenMode::ReadOnly);
  EXPECT_EQ(t->tableType(), c.type);
  EXPECT_EQ(t->recordCount(), c.records);
  EXPECT_TRUE(t->check().empty());
  DbfTable::Scanner scan(*t);
  RecordView row;
  // The loop has no expectations of its own: a value that can't be decoded throws, and that fails
  // the test.
  while (scan.next(row))
    for (int f = 0; f < t->fieldCount(); ++f) t->valueText(row, f);  // every value decodes
  Record r = t->read(c.recno);
  EXPECT_EQ(t->valueText(r, t->requireField(c.field)), c.value);
}

// A FoxPro 2 table keeps its memo pointers as digits: pack rewrites them as
// digits at the right, and every kept row still reads its own memo.
TEST(DbfFixturePack, PackRewritesDigitMemoPointers) {
  // Works on copies, since pack rewrites both the table and its memo file and the fixtures must
  // stay as they are.
  TestDir dir;
  for (const char* ext : {".dbf", ".fpt"})
    std::filesystem::copy_file(test::fixture(std::string("infused-dbf/dbase_f5") + ext), dir / (std::string("f5") + ext));
  auto t = DbfTable::open(dir / "f5.dbf", OpenMode::Exclusive);
  const int obse = t->requireField("OBSE");
  std::vector<std::string> kept;
  for (RecNo n = 1; n <= t->recordCount(); ++n) {
    // Marking a row doesn't change recordCount, so the loop bound holds. Of 975 rows, 325 are
    // marked and 650 kept.
    if (n % 3 == 0) t->setDeleted(n, true);
    else kept.push_back(t->memo(t->read(n), obse));
  }
  t->pack();
  ASSERT_EQ(t->recordCount(), kept.size());
  EXPECT_TRUE(t->check().empty());
  for (RecNo n = 1; n <= t->recordCount(); ++n) {
    const Record r = t->read(n);
    ASSERT_EQ(t->memo(r, obse), kept[n - 1]) << "row " << n;
    // A digit pointer fills ten characters. An all-blank cell means no memo; otherwise digits must
    // run from the first non-blank to the end, so "        12" passes and "12        " fails.
    const std::string_view cell = std::string_view(r.bytes).substr(t->field(obse).offset, 10);
    const std::size_t digits = cell.find_first_not_of(' ');
    ASSERT_TRUE(digits == std::string_view::npos ||
                cell.substr(digits).find_first_not_of("0123456789") == std::string_view::npos)
        << "row " << n << ": \"" << cell << "\"";
  }
}

// " None" shows that valueText keeps leading spaces, and the Cyrillic name that text is converted
// from the table's own code page instead of a fixed one.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, DbfFixture,
    testing::Values(FixtureCase{"dbd-xbase/rooms.dbf", 0x03, 42, "ROOMNAME", 1, " None"},
                    FixtureCase{"infused-dbf/dbase_30.dbf", 0x30, 34, "ACCESSNO", 1, "1999.1"},
                    FixtureCase{"infused-dbf/dbase_31.dbf", 0x31, 77, "PRODUCTNAM", 1, "Chai"},
                    FixtureCase{"infused-dbf/dbase_f5.dbf", 0xF5, 975, "NOM", 1, "joan-ramon"},
                    FixtureCase{"infused-dbf/cp1251.dbf", 0x30, 4, "NAME", 1, "амбулаторно-поликлиническое"},
                    FixtureCase{"vfpx-codeplex/fb2p_free.dbf", 0x32, 4, "ENTERO", 2, "1234567896"},
                    FixtureCase{"vfpx-thor/thor.dbf", 0x30, 3, "CAPTION", 1, "Dedicated hotkey for Thor's use"}));

}  // namespace
}  // namespace zentavo::store
