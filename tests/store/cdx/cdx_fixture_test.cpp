// Reading compound indexes written by Visual FoxPro, FoxPro and Harbour: the
// tag directory, the expressions, the key order and record numbers, and keys
// rebuilt from the tables' own bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "store/cdx/cdx_file.h"
#include "store/error.h"
#include "cdx_test_support.h"

namespace zentavo::store {
namespace {

using testing::fixture;
using testing::RawTable;

// Compares what the index reader reports with a hand-kept table of facts and with keys rebuilt
// from the raw .dbf bytes. The facts drive one parameterized test that checks each tag's directory
// entry and then walks its entries in both directions. The key tests sort the rebuilt entries in
// byte order and compare whole lists, so keys, order and record numbers are checked together. The
// seek tests take a tag's full entry list as the truth and check positions against it. All indexes
// are opened read-only.
struct TagFact {
  std::string name, key, forExpr;
  int keyLength;
  int keys;  // -1 for BINARY tags
  bool descending = false;
  bool candidate = false;
  std::string collation = {};
};

// The tags stand in the order the index directory gives them, since the test compares them by
// position. In these files that is name order, with ID before I_NOMBRE because D is a lower byte
// than the underscore.
struct FixtureFacts {
  std::string cdx;
  std::string dbf;
  std::vector<TagFact> tags;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter; without it a
// failing case would show the struct as raw bytes instead of the index path.
std::ostream& operator<<(std::ostream& os, const FixtureFacts& f) { return os << f.cdx; }

const std::string kAudio = R"(TRIM(UPPER(facility))=="AUDIO")";

// Expressions are compared as exact text, so case and spacing have to match the file. A filtered
// tag counts the records its condition admits: AUDIO, FILM and MAIN hold 13 + 6 + 21 = 40 of the
// 42 rooms.
std::vector<FixtureFacts> allFixtures() {
  return {
      {"dbd-xbase/rooms.cdx", "dbd-xbase/rooms.dbf",
       {{"AUDIO", "roomname", kAudio, 10, 13},
        {"FACILITY", "facility", "", 10, 42},
        {"FILM", "roomname", R"(TRIM(UPPER(facility))=="FILM")", 10, 6},
        {"MAIN", "roomname", R"(TRIM(UPPER(facility))=="MAIN")", 10, 21},
        {"ROOMNAME", "roomname", "", 10, 42}}},
      {"harbour-gtnap/cotacao.cdx", "harbour-gtnap/cotacao.dbf",
       {{"COTACAO1", "COTACAO->CDINDX+DTOS(COTACAO->DTCOTA)", "", 10, 2080}}},
      {"javadbf-xsource/foxref_ref.cdx", "javadbf-xsource/foxref_ref.dbf",
       {{"CHECKED", "checked", "", 2, 79},
        {"FILEID", "fileid", "", 10, 79},
        {"INACTIVE", "inactive", "", 1, 79},
        {"REFID", "refid", "", 10, 79},
        {"REFTYPE", "reftype", "", 1, 79},
        {"SETID", "setid", "", 10, 79},
        {"UNIQUEID", "uniqueid", "", 10, 79}}},
      {"vfpx-codeplex/_reportoutputconfig.cdx", "vfpx-codeplex/_reportoutputconfig.dbf",
       {{"FRXNODES", "objtype+objcode+IIF(objtype=1109,500,0)", "", 8, 29},
        {"OBJCODE", "objcode", "", 4, 29},
        {"OBJNAME", "objname", "", 60, 29},
        {"OBJTYPE", "objtype", "", 4, 29},
        {"OBJVALUE", "objvalue", "", 60, 29},
        {"ONDELETED", "DELETED()", "", 1, 29}}},
      {"vfpx-codeplex/fb2p_dbf.cdx", "vfpx-codeplex/fb2p_dbf.dbf",
       {{"DEPTO", "depto", ".NOT.DELETED().AND..T.", 20, 5, false, false, "GENERAL"},
        {"EDAD", "edad", "", 8, 5, true, true},
        {"EDAD_ND", "edad", ".NOT.DELETED()", 8, 5},
        {"ID", "id", "", 4, 5, false, true},
        {"I_NOMBRE", "nombre", ".NOT.DELETED().AND..T..AND..NOT..F.", 60, 5, true, false, "GENERAL"},
        {"NOMBRE", "nombre", ".NOT.DELETED().AND..T..AND..T.", 60, 5, false, false, "GENERAL"},
        {"NOTDELETED", ".NOT.DELETED()", "", 1, -1}}},
      {"vfpx-codeplex/fb2p_depto.cdx", "vfpx-codeplex/fb2p_depto.dbf",
       {{"DEPTO", "depto", R"(depto=>"0")", 10, 1, false, true},
        {"DESCRIP", "descrip", "", 100, 1, true, false, "GENERAL"}}},
      {"vfpx-codeplex/fb2p_free.cdx", "vfpx-codeplex/fb2p_free.dbf",
       {{"CARACTER", "caracter", ".NOT.EMPTY(caracter)", 60, 3, false, true, "GENERAL"},
        {"ENTERO", "entero", "", 4, 4, true},
        {"LOGICO", "logico", "", 1, -1}}},
      {"vfpx-thor/VFPHotKeys.cdx", "vfpx-thor/VFPHotKeys.dbf", {{"HOTKEY", "UPPER(hotkey)", "", 20, 101}}},
      {"vfpx-thor/hotkeydefinitions.cdx", "vfpx-thor/hotkeydefinitions.dbf", {{"ID", "id", "", 4, 113}}},
      {"vfpx-thor/hotkeys.cdx", "vfpx-thor/hotkeys.dbf",
       {{"KEYCODE", "keycode", "", 4, 74}, {"SCANCODE", "scancode", "", 4, 74}}},
      {"vfpx-thor/menudefinitions.cdx", "vfpx-thor/menudefinitions.dbf",
       {{"HOTKEYID", "hotkeyid", "", 4, 26}, {"ID", "id", "", 4, 26}, {"SORTORDER", "sortorder", "", 4, 26}}},
      {"vfpx-thor/menutools.cdx", "vfpx-thor/menutools.dbf",
       {{"ID", "id", "", 4, 129},
        {"MENUID", "menuid", "", 4, 129},
        {"SORTORDER", "sortorder", "", 4, 129},
        {"SUBMENUID", "submenuid", "", 4, 129}}},
      {"vfpx-thor/startuptools.cdx", "vfpx-thor/startuptools.dbf",
       {{"ID", "id", "", 4, 2}, {"PRGNAME", "UPPER(prgname)", "", 60, 2}}},
      {"vfpx-thor/toolhotkeyassignments.cdx", "vfpx-thor/toolhotkeyassignments.dbf",
       {{"HOTKEYID", "hotkeyid", "", 4, 47}, {"ID", "id", "", 4, 47}, {"PRGNAME", "UPPER(prgname)", "", 60, 47}}},
  };
}

class CdxFixture : public ::testing::TestWithParam<FixtureFacts> {};

TEST_P(CdxFixture, DirectoryExpressionsAndStructureMatchTheFile) {
  const FixtureFacts& facts = GetParam();
  CdxFile cdx = CdxFile::open(fixture(facts.cdx), false);
  const RawTable table(fixture(facts.dbf));
  const std::vector<CdxTagInfo> tags = cdx.tags();
  // This has to be fatal, because the loop below uses one index for both lists and would read past
  // the end of the shorter one.
  ASSERT_EQ(tags.size(), facts.tags.size());
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const CdxTagInfo& t = tags[i];
    const TagFact& f = facts.tags[i];
    SCOPED_TRACE(f.name);
    EXPECT_EQ(t.name, f.name);
    EXPECT_EQ(t.keyExpression, f.key);
    EXPECT_EQ(t.forExpression, f.forExpr);
    EXPECT_EQ(t.keyLength, f.keyLength);
    EXPECT_EQ(t.descending, f.descending);
    EXPECT_EQ(t.candidate, f.candidate);
    EXPECT_EQ(t.collation, f.collation);
    EXPECT_EQ(t.walkable, f.keys >= 0);
    EXPECT_EQ(t.readable, f.keys >= 0 && f.collation.empty());
    if (f.keys < 0) {
      EXPECT_EQ(t.signature, 0x05);
      EXPECT_THROW(cdx.tag(t.name), Error);
      continue;
    }
    const CdxTag tag = cdx.tag(t.name);
    const std::vector<CdxEntry> entries = tag.entries();
    EXPECT_EQ(entries.size(), static_cast<std::size_t>(f.keys));
    EXPECT_EQ(tag.keyCount(), static_cast<std::uint64_t>(f.keys));
    // Walking backwards gives the same entries in reverse.
    std::vector<CdxEntry> backwards;
    // The loop header has no step, because prev both moves and reports. On the first entry prev
    // returns false and leaves the position there, so without the break the loop would add that
    // entry forever. An empty tag starts at the end and adds nothing.
    for (CdxPosition p = tag.last(); !p.atEnd();) {
      backwards.push_back({std::string(p.key()), p.recno()});
      if (!tag.prev(p)) break;
    }
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, entries);
  }
  // check returns its complaints as text, so comparing with an empty list prints them on failure.
  // The table's record count serves as the upper bound for record numbers.
  EXPECT_EQ(cdx.check(table.count()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(AllFixtures, CdxFixture, ::testing::ValuesIn(allFixtures()));

// The entries a tag must hold: (key, recno) over the records `keep` admits, sorted.
template <class KeyOf, class Keep>
std::vector<CdxEntry> expectedEntries(const RawTable& table, KeyOf keyOf, Keep keep) {
  std::vector<CdxEntry> out;
  for (std::uint32_t r = 1; r <= table.count(); ++r)
    if (keep(r)) out.push_back({keyOf(r), r});
  std::sort(out.begin(), out.end(), [](const CdxEntry& a, const CdxEntry& b) {
    return a.key != b.key ? a.key < b.key : a.recno < b.recno;
  });
  return out;
}

// std::string compares char, which is signed here; index order is unsigned.
std::vector<CdxEntry> sortedUnsigned(std::vector<CdxEntry> v) {
  // Keys of one tag have equal length, so taking the shorter size merely keeps memcmp inside both
  // strings. Equal keys are put in record number order, the order the index gives them.
  std::sort(v.begin(), v.end(), [](const CdxEntry& a, const CdxEntry& b) {
    const int c = std::memcmp(a.key.data(), b.key.data(), std::min(a.key.size(), b.key.size()));
    if (c != 0) return c < 0;
    return a.recno < b.recno;
  });
  return v;
}

// Flipping the sign bit moves negative numbers below positive ones in unsigned order, and writing
// the high byte first lets memcmp compare by value: 1 becomes 80 00 00 01 and -1 becomes 7F FF FF
// FF. The input needs at least 4 bytes, and the plain copy relies on a little-endian host.
std::string intKey(const std::string& raw) {
  std::uint32_t v = 0;
  std::memcpy(&v, raw.data(), 4);
  v ^= 0x80000000u;
  std::string key(4, '\0');
  for (int i = 0; i < 4; ++i) key[static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
  return key;
}

std::string numericKey(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, 8);
  // For a negative double a larger magnitude means larger bits, so all bits are inverted to
  // reverse that order; otherwise flipping the sign bit is enough. 1.0 gives BF F0 followed by
  // zeros, -1.0 gives 40 0F followed by FF bytes, and -2.0 gives 3F followed by FF bytes, which
  // sorts lowest.
  bits = value >= 0 ? bits ^ 0x8000000000000000ull : ~bits;
  std::string key(8, '\0');
  for (int i = 0; i < 8; ++i) key[static_cast<std::size_t>(i)] = static_cast<char>(bits >> (56 - 8 * i));
  return key;
}

TEST(CdxFixtureKeys, CharacterKeysEqualTheFieldBytes) {
  const RawTable rooms(fixture("dbd-xbase/rooms.dbf"));
  CdxFile cdx = CdxFile::open(fixture("dbd-xbase/rooms.cdx"), false);
  auto roomname = [&](std::uint32_t r) { return rooms.raw(r, "ROOMNAME"); };
  auto all = [](std::uint32_t) { return true; };
  EXPECT_FALSE(cdx.tag("ROOMNAME").info().binaryKey);
  EXPECT_EQ(cdx.tag("ROOMNAME").entries(), sortedUnsigned(expectedEntries(rooms, roomname, all)));
  // The lower-case name finds the FACILITY tag, so tag lookup does not depend on case.
  EXPECT_EQ(cdx.tag("facility").entries(),
            sortedUnsigned(expectedEntries(rooms, [&](std::uint32_t r) { return rooms.raw(r, "FACILITY"); }, all)));
  for (const std::string which : {"AUDIO", "FILM", "MAIN"}) {
    // Applies the tag's own condition, TRIM(UPPER(facility)) compared with the name, to the raw
    // field. The keys still come from roomname.
    auto admitted = [&](std::uint32_t r) { return testing::rtrim(testing::upperAscii(rooms.raw(r, "FACILITY"))) == which; };
    EXPECT_EQ(cdx.tag(which).entries(), sortedUnsigned(expectedEntries(rooms, roomname, admitted))) << which;
  }

  const RawTable cotacao(fixture("harbour-gtnap/cotacao.dbf"));
  CdxFile harbour = CdxFile::open(fixture("harbour-gtnap/cotacao.cdx"), false);
  // DTOS yields YYYYMMDD, which is how a .dbf stores a date, so the raw DTCOTA bytes are already
  // its result. With 8 of the 10 key bytes used by the date, 2 are left for CDINDX.
  EXPECT_EQ(harbour.tag("COTACAO1").entries(),
            sortedUnsigned(expectedEntries(
                cotacao, [&](std::uint32_t r) { return cotacao.raw(r, "CDINDX") + cotacao.raw(r, "DTCOTA"); }, all)));

  const RawTable hot(fixture("vfpx-thor/VFPHotKeys.dbf"));
  CdxFile hotCdx = CdxFile::open(fixture("vfpx-thor/VFPHotKeys.cdx"), false);
  EXPECT_EQ(hotCdx.tag("HOTKEY").entries(),
            sortedUnsigned(expectedEntries(hot, [&](std::uint32_t r) { return testing::upperAscii(hot.raw(r, "HOTKEY")); }, all)));
}

TEST(CdxFixtureKeys, IntegerAndNumericKeysUseTheSortableEncodings) {
  auto all = [](std::uint32_t) { return true; };
  const RawTable defs(fixture("vfpx-thor/hotkeydefinitions.dbf"));
  CdxFile cdx = CdxFile::open(fixture("vfpx-thor/hotkeydefinitions.cdx"), false);
  EXPECT_TRUE(cdx.tag("ID").info().binaryKey);  // guessed from the stored bytes
  EXPECT_EQ(cdx.tag("ID").entries(),
            sortedUnsigned(expectedEntries(defs, [&](std::uint32_t r) { return intKey(defs.raw(r, "ID")); }, all)));

  // N(3) keys are doubles whose zero tail is compressed away, so the pad byte
  // cannot be guessed; the caller says it.
  const RawTable fb(fixture("vfpx-codeplex/fb2p_dbf.dbf"));
  CdxFile fbCdx = CdxFile::open(fixture("vfpx-codeplex/fb2p_dbf.cdx"), false);
  // This has to come before the keys are read, because it decides which byte refills the
  // compressed tail.
  fbCdx.setBinaryKey("EDAD", true);
  EXPECT_TRUE(fbCdx.tag("EDAD").info().binaryKey);
  // EDAD is a descending tag, yet its entries are expected in ascending key order: the flag is
  // reported but does not change what entries returns. stod skips the blanks in front of a
  // right-aligned number and throws on a blank field.
  EXPECT_EQ(fbCdx.tag("EDAD").entries(),
            sortedUnsigned(expectedEntries(
                fb, [&](std::uint32_t r) { return numericKey(std::stod(fb.raw(r, "EDAD"))); }, all)));
}

TEST(CdxFixtureSeek, PrefixNearAndBoundarySeeks) {
  CdxFile cdx = CdxFile::open(fixture("dbd-xbase/rooms.cdx"), false);
  const CdxTag tag = cdx.tag("ROOMNAME");
  const std::vector<CdxEntry> all = tag.entries();
  ASSERT_FALSE(all.empty());
  // Every key is found by its whole value and by each of its prefixes.
  for (const CdxEntry& e : all) {
    for (std::size_t len : {e.key.size(), std::size_t{3}, std::size_t{1}}) {
      const std::string prefix = e.key.substr(0, len);
      const CdxPosition p = tag.seek(prefix);
      ASSERT_TRUE(p.startsWith(prefix)) << prefix;
      // A seek has to land on the first entry with the prefix, not on just any match. The search
      // cannot fail, because e itself matches.
      const auto firstMatch = std::find_if(all.begin(), all.end(), [&](const CdxEntry& x) { return x.key.compare(0, len, prefix) == 0; });
      EXPECT_EQ(p.recno(), firstMatch->recno) << prefix;
    }
  }
  // A near seek lands on the next higher key; past the last key it is at the end.
  const CdxPosition near = tag.seek(all[0].key.substr(0, 2) + "\x7f");
  ASSERT_FALSE(near.atEnd());
  EXPECT_GT(near.key().substr(0, 3), all[0].key.substr(0, 2) + "\x7f");
  EXPECT_FALSE(near.startsWith(all[0].key.substr(0, 2) + "\x7f"));
  EXPECT_TRUE(tag.seek("\xff").atEnd());
  EXPECT_EQ(tag.seek("").recno(), all.front().recno);
  CdxPosition last = tag.last();
  EXPECT_EQ(last.recno(), all.back().recno);
  // A move past either end returns false and keeps the position where it was, so the caller still
  // has the entry.
  EXPECT_FALSE(tag.next(last));
  EXPECT_EQ(last.recno(), all.back().recno);
  CdxPosition first = tag.first();
  EXPECT_FALSE(tag.prev(first));
  EXPECT_EQ(first.recno(), all.front().recno);
  // seek(key, recno) finds the entry of one record among equal keys.
  const CdxPosition exact = tag.seek(all[5].key, all[5].recno);
  EXPECT_EQ(exact.recno(), all[5].recno);
}

TEST(CdxFixtureSeek, TwoLevelTreeSeeksAcrossLeaves) {
  CdxFile cdx = CdxFile::open(fixture("harbour-gtnap/cotacao.cdx"), false);
  const CdxTag tag = cdx.tag("COTACAO1");
  const std::vector<CdxEntry> all = tag.entries();
  for (std::size_t i = 0; i < all.size(); i += 37) {
    // The record number is needed where keys repeat, since the key alone leads to the first of the
    // equal ones.
    const CdxPosition p = tag.seek(all[i].key, all[i].recno);
    EXPECT_EQ(p.key(), all[i].key);
    EXPECT_EQ(p.recno(), all[i].recno);
  }
}

}  // namespace
}  // namespace zentavo::store
