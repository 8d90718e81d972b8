// Writing compound indexes: tags created, filled, changed and dropped, checked
// against an in-memory model, the bulk build against incremental inserts, and
// what a second open of the same file sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>

#include "cdx_test_support.h"
#include "store/cdx/cdx_file.h"
#include "store/error.h"
#include "store/file.h"

namespace zentavo::store {
namespace {

using testing::TempDir;
using Model = std::set<std::pair<std::string, RecNo>>;

// Drives the index writer through creation, bulk builds, single inserts and removes, tag drops,
// locking and shared use, each test on a file in its own temporary folder. The tests hand key
// bytes and record numbers straight to the tags, so no table or expression evaluation is involved.
// Expected results come from a model set, from literal lists or from key formulas that fix each
// record's place, and check confirms the file's structure after larger changes. A second CdxFile
// or File on the same path acts as another user of the index.
CdxTagInfo charTag(const std::string& name, int keyLength) {
  CdxTagInfo info;
  info.name = name;
  // The expression has only to be present: it is stored as text with its case kept, while the tag
  // name comes back in upper case, as pname and PNAME show in the round trip test.
  info.keyExpression = "upper(" + name + ")";
  info.keyLength = keyLength;
  return info;
}

// Model order is std::string order (signed char here); index order is unsigned.
std::vector<CdxEntry> modelEntries(const Model& model) {
  std::vector<CdxEntry> out;
  for (const auto& [k, r] : model) out.push_back({k, r});
  std::sort(out.begin(), out.end(), [](const CdxEntry& a, const CdxEntry& b) {
    const int c = std::memcmp(a.key.data(), b.key.data(), std::min(a.key.size(), b.key.size()));
    return c != 0 ? c < 0 : a.recno < b.recno;
  });
  return out;
}

// Keys with long shared prefixes, trailing blanks and bytes above 0x7F (as code
// page 949 text has), so that every compression count is exercised.
std::string randomKey(std::mt19937& rng, int keyLength, char pad) {
  static const std::string pieces[] = {"2026.12.", "PJT", "\xb0\xa1\xb3\xaa", "A", "zz", "0001", " ", "\x7f\x80"};
  std::string key;
  const int parts = static_cast<int>(rng() % 6);
  for (int i = 0; i < parts; ++i) key += pieces[rng() % std::size(pieces)];
  // Cut first, then pad, so that the key is exactly keyLength bytes and the model holds the same
  // bytes the tag returns. With a length of 1 just eight different keys remain, which makes record
  // numbers decide much of the order.
  if (key.size() > static_cast<std::size_t>(keyLength)) key.resize(static_cast<std::size_t>(keyLength));
  key.resize(static_cast<std::size_t>(keyLength), pad);
  return key;
}

TEST(CdxWrite, TagsRoundTripThroughTheFile) {
  TempDir dir;
  const auto path = dir / "t.cdx";
  {
    CdxFile cdx = CdxFile::create(path);
    CdxTagInfo a = charTag("pname", 20);
    a.forExpression = ".NOT.DELETED()";
    a.descending = true;
    CdxTagInfo b;
    b.name = "QTY";
    b.keyExpression = "qty";
    b.keyLength = 8;
    b.binaryKey = true;
    b.candidate = true;
    CdxTagInfo c = charTag("CODE", 5);
    c.unique = true;
    CdxTag ta = cdx.createTag(a);
    CdxTag tb = cdx.createTag(b);
    cdx.createTag(c);
    EXPECT_TRUE(ta.insert("beta", 2));
    EXPECT_TRUE(ta.insert("alpha", 1));
    // The length is given because the key holds zero bytes, at which a plain literal would end. By
    // the encoding of numericKey in the fixture test these are 2.0 for record 1 and 1.0 for record
    // 2, so record 2 comes first when read back.
    EXPECT_TRUE(tb.insert(std::string("\xc0\x00\x00\x00\x00\x00\x00\x00", 8), 1));
    EXPECT_TRUE(tb.insert(std::string("\xbf\xf0", 2), 2));  // padded with 0x00
    // A candidate tag throws on a second record with the same key, and the short form is compared
    // after padding.
    EXPECT_THROW(tb.insert(std::string("\xbf\xf0", 2), 3), Error);
    EXPECT_THROW(ta.insert(std::string(21, 'x'), 3), Error);
  }
  CdxFile cdx = CdxFile::open(path, false);
  const std::vector<CdxTagInfo> tags = cdx.tags();
  ASSERT_EQ(tags.size(), 3u);
  // The directory is in name order, not in the order of creation, which was pname, QTY, CODE.
  EXPECT_EQ(tags[0].name, "CODE");
  EXPECT_TRUE(tags[0].unique);
  EXPECT_EQ(tags[1].name, "PNAME");
  EXPECT_EQ(tags[1].keyExpression, "upper(pname)");
  EXPECT_EQ(tags[1].forExpression, ".NOT.DELETED()");
  EXPECT_TRUE(tags[1].descending);
  EXPECT_FALSE(tags[1].binaryKey);
  EXPECT_EQ(tags[2].name, "QTY");
  EXPECT_TRUE(tags[2].candidate);
  EXPECT_EQ(tags[2].keyLength, 8);
  EXPECT_EQ(cdx.tag("pname").entries(),
            (std::vector<CdxEntry>{{"alpha" + std::string(15, ' '), 1}, {"beta" + std::string(16, ' '), 2}}));
  // The reopened file is told the padding again before keys with a zero tail are read.
  cdx.setBinaryKey("QTY", true);
  EXPECT_EQ(cdx.tag("QTY").entries(), (std::vector<CdxEntry>{{std::string("\xbf\xf0\0\0\0\0\0\0", 8), 2},
                                                             {std::string("\xc0\0\0\0\0\0\0\0", 8), 1}}));
  EXPECT_EQ(cdx.check(10), std::vector<std::string>{});
  EXPECT_THROW(cdx.tag("NOPE"), Error);
  EXPECT_THROW(cdx.tag("CODE").insert("x", 1), Error);  // opened read-only
}

TEST(CdxWrite, RefusesUnusableTagDescriptions) {
  TempDir dir;
  CdxFile cdx = CdxFile::create(dir / "t.cdx");
  cdx.createTag(charTag("NAME", 10));
  // Each entry starts as an acceptable description and has one field spoiled, so the refusal can
  // come from that field alone.
  std::vector<CdxTagInfo> bad(6, charTag("X", 10));
  bad[0].name = "NAME";                     // taken
  bad[1].name = "ELEVENCHARS";              // too long
  bad[2].keyLength = 241;                   // too long a key
  bad[3].keyExpression = "";                // no expression
  bad[4].keyExpression = std::string(600, 'a');
  bad[5].name = "A-B";
  for (const CdxTagInfo& info : bad) {
    SCOPED_TRACE(info.name);
    EXPECT_THROW(cdx.createTag(info), Error);
  }
}

struct ModelCase {
  int keyLength;
  bool binary;
  int rounds;
};

// The case as the test log names it.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.keyLength << (c.binary ? "-byte binary keys, " : "-byte keys, ") << c.rounds << " rounds"; }

class CdxModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(CdxModel, RandomInsertsAndRemovesMatchTheModel) {
  const ModelCase c = GetParam();
  const char pad = c.binary ? '\0' : ' ';
  TempDir dir;
  CdxFile cdx = CdxFile::create(dir / "m.cdx");
  CdxTagInfo info = charTag("K", c.keyLength);
  info.binaryKey = c.binary;
  CdxTag tag = cdx.createTag(info);
  std::mt19937 rng(static_cast<unsigned>(c.keyLength * 7 + c.binary));
  Model model;
  std::size_t peak = 0;
  RecNo maxRecno = 1;
  for (int round = 0; round < c.rounds; ++round) {
    // Grow in the first half, shrink to nothing in the second.
    const bool growing = round < c.rounds / 2;
    for (int i = 0; i < 400; ++i) {
      // Three of four steps insert while growing and one of four while shrinking, so a round of
      // 400 steps changes the model by roughly 200 entries.
      const bool insert = growing ? rng() % 4 != 0 : rng() % 4 == 0;
      if (insert || model.empty()) {
        const std::string key = randomKey(rng, c.keyLength, pad);
        // Every third round draws from 1 to 200, the others from 1 to 3000000, which mixes narrow
        // and wide record numbers in one tree.
        const RecNo recno = 1 + rng() % (round % 3 == 0 ? 200 : 3000000);
        maxRecno = std::max(maxRecno, recno);
        EXPECT_EQ(tag.insert(key, recno), model.insert({key, recno}).second);
      } else {
        auto it = model.begin();
        std::advance(it, static_cast<long>(rng() % model.size()));
        EXPECT_TRUE(tag.remove(it->first, it->second));
        // The second remove has to find nothing, even if other records share the key. The model
        // entry is erased last because both calls still use its string.
        EXPECT_FALSE(tag.remove(it->first, it->second));
        model.erase(it);
      }
    }
    if (!growing && round == c.rounds - 1) {
      while (!model.empty()) {
        EXPECT_TRUE(tag.remove(model.begin()->first, model.begin()->second));
        model.erase(model.begin());
      }
    }
    peak = std::max(peak, model.size());
    ASSERT_EQ(cdx.check(maxRecno), std::vector<std::string>{}) << "round " << round;
    ASSERT_EQ(tag.entries(), modelEntries(model)) << "round " << round;
  }
  // Emptied, the tree is one root leaf again and freed pages are reused.
  const auto size = std::filesystem::file_size(dir / "m.cdx");
  // Half the peak has to fit into the freed pages, so the file keeps its size. The counter gives
  // each insert its own record number, so no entry is refused as a duplicate.
  for (std::size_t i = 0; i < peak / 2; ++i) tag.insert(randomKey(rng, c.keyLength, pad), static_cast<RecNo>(i + 1));
  EXPECT_EQ(std::filesystem::file_size(dir / "m.cdx"), size);
  EXPECT_EQ(cdx.check(3000000), std::vector<std::string>{});
  // Another open reads what this one wrote.
  CdxFile other = CdxFile::open(dir / "m.cdx", false);
  other.setBinaryKey("K", c.binary);
  EXPECT_EQ(other.tag("K").entries(), tag.entries());
}

INSTANTIATE_TEST_SUITE_P(KeyShapes, CdxModel,
                         ::testing::Values(ModelCase{12, false, 16}, ModelCase{59, false, 12}, ModelCase{4, true, 16},
                                           ModelCase{1, false, 6}, ModelCase{240, false, 6}));

TEST(CdxBulk, BuildEqualsIncrementalInsertsAndFillsLeaves) {
  TempDir dir;
  std::mt19937 rng(5);
  std::vector<std::pair<std::string, RecNo>> keys;
  // Keys are cut to at most 24 bytes, below the tag's 30, so both ways of building have to pad.
  for (RecNo r = 1; r <= 20000; ++r) keys.push_back({randomKey(rng, 30, ' ').substr(0, 5 + rng() % 20), r});
  keys.push_back(keys[17]);  // the same entry twice is kept once
  CdxFile built = CdxFile::create(dir / "b.cdx");
  CdxTag b = built.buildTag(charTag("T", 30), keys);
  CdxFile incremental = CdxFile::create(dir / "i.cdx");
  CdxTag i = incremental.createTag(charTag("T", 30));
  // The last pair repeats record 18, so its insert adds nothing and the results are not checked
  // here.
  for (const auto& [k, r] : keys) i.insert(k, r);
  EXPECT_EQ(b.entries(), i.entries());
  EXPECT_EQ(b.keyCount(), 20000u);
  EXPECT_EQ(built.check(20000), std::vector<std::string>{});
  EXPECT_EQ(incremental.check(20000), std::vector<std::string>{});
  // Full leaves: the bulk-built file is smaller than the one grown by splits.
  EXPECT_LT(std::filesystem::file_size(dir / "b.cdx"), std::filesystem::file_size(dir / "i.cdx"));
  // A bulk-built tag takes further changes.
  for (RecNo r = 1; r <= 20000; r += 3) EXPECT_TRUE(b.remove(keys[r - 1].first, r));
  for (RecNo r = 20001; r <= 22000; ++r) EXPECT_TRUE(b.insert(randomKey(rng, 30, ' '), r));
  EXPECT_EQ(built.check(22000), std::vector<std::string>{});
  // Records 1, 4 and so on to 19999 are 6667 removals, which leaves 15333 entries after the 2000
  // inserts.
  EXPECT_EQ(b.keyCount(), 20000u - 6667u + 2000u);
  // Building again replaces the tag.
  b = built.buildTag(charTag("T", 30), {{"only", 7}});
  EXPECT_EQ(b.entries(), (std::vector<CdxEntry>{{"only" + std::string(26, ' '), 7}}));
  EXPECT_EQ(built.tags().size(), 1u);
  EXPECT_EQ(built.check(22000), std::vector<std::string>{});
}

TEST(CdxBulk, UniqueKeepsTheFirstRecordAndCandidateRefusesDuplicates) {
  TempDir dir;
  CdxFile cdx = CdxFile::create(dir / "u.cdx");
  CdxTagInfo u = charTag("U", 3);
  u.unique = true;
  // First means the lowest record number, not the place in the list: b is listed with 4 before 2
  // and keeps 2, and a keeps 3.
  CdxTag tag = cdx.buildTag(u, {{"b", 4}, {"a", 9}, {"b", 2}, {"a", 3}, {"c", 1}});
  EXPECT_EQ(tag.entries(), (std::vector<CdxEntry>{{"a  ", 3}, {"b  ", 2}, {"c  ", 1}}));
  // A unique tag turns a repeated key down with false, where a candidate tag throws.
  EXPECT_FALSE(tag.insert("a", 10));
  EXPECT_TRUE(tag.insert("d", 10));
  CdxTagInfo c = charTag("C", 3);
  c.candidate = true;
  EXPECT_THROW(cdx.buildTag(c, {{"x", 1}, {"x", 2}}), Error);
  // A refused build leaves no tag behind, so the name is free for the next build.
  EXPECT_FALSE(cdx.hasTag("C"));
  CdxTag empty = cdx.buildTag(c, {});
  EXPECT_TRUE(empty.first().atEnd());
  EXPECT_TRUE(empty.seek("x").atEnd());
  EXPECT_EQ(cdx.check(10), std::vector<std::string>{});
}

TEST(CdxWrite, DroppedTagPagesAreReused) {
  TempDir dir;
  CdxFile cdx = CdxFile::create(dir / "d.cdx");
  std::vector<std::pair<std::string, RecNo>> keys;
  // 7919 shares no factor with 100000, so the 5000 keys are all different and come in scattered
  // order: 7919, 15838, 23757.
  for (RecNo r = 1; r <= 5000; ++r) keys.push_back({std::to_string(r * 7919 % 100000), r});
  cdx.buildTag(charTag("A", 10), keys);
  cdx.buildTag(charTag("B", 10), keys);
  // Taken before the drop: the equality further down shows that the file neither shrank when the
  // tag went nor grew with the inserts.
  const auto size = std::filesystem::file_size(dir / "d.cdx");
  cdx.dropTag("A");
  EXPECT_FALSE(cdx.hasTag("A"));
  EXPECT_THROW(cdx.dropTag("A"), Error);
  // Half the keys inserted one by one fit in the pages the bulk-built tag left.
  CdxTag c = cdx.createTag(charTag("C", 10));
  for (std::size_t i = 0; i < keys.size() / 2; ++i) c.insert(keys[i].first, keys[i].second);
  EXPECT_EQ(std::filesystem::file_size(dir / "d.cdx"), size);
  EXPECT_EQ(cdx.check(5000), std::vector<std::string>{});
  EXPECT_EQ(c.keyCount(), keys.size() / 2);
}

TEST(CdxShared, EveryChangeBumpsTheVersionAndOtherOpensFollow) {
  TempDir dir;
  const auto path = dir / "s.cdx";
  CdxFile writer = CdxFile::create(path);
  CdxTag w = writer.createTag(charTag("N", 8));
  // Key order equals record order here, 101500 being record 1500, so the expected neighbours can
  // be read off the numbers.
  for (RecNo r = 1; r <= 3000; ++r) w.insert(std::to_string(100000 + r), r);
  CdxFile reader = CdxFile::open(path, true);
  CdxTag rt = reader.tag("N");
  CdxPosition pos = rt.seek("101500");
  ASSERT_EQ(pos.recno(), 1500u);

  std::uint32_t v = writer.version();
  w.insert("101500", 5000);  // lands right after the reader's entry
  EXPECT_EQ(writer.version(), v + 1);
  w.remove("101501", 1501);
  EXPECT_EQ(writer.version(), v + 2);
  EXPECT_EQ(reader.version(), v + 2);
  ASSERT_TRUE(rt.next(pos));
  EXPECT_EQ(pos.recno(), 5000u);
  ASSERT_TRUE(rt.next(pos));
  EXPECT_EQ(pos.recno(), 1502u);
  // The entry under a position goes away: the next move continues after it.
  w.remove("101502", 1502);
  ASSERT_TRUE(rt.next(pos));
  EXPECT_EQ(pos.recno(), 1503u);
  w.remove("101503", 1503);
  // With 1501, 1502 and 1503 all removed, the entry before the gap is the added one, record 5000.
  ASSERT_TRUE(rt.prev(pos));
  EXPECT_EQ(pos.recno(), 5000u);
  writer.createTag(charTag("M", 4));
  EXPECT_TRUE(reader.hasTag("M"));
  writer.dropTag("M");
  EXPECT_FALSE(reader.hasTag("M"));
  EXPECT_EQ(rt.keyCount(), 3000u + 1 - 3);
  // Changes from the second open are seen by the first too.
  rt.insert("000", 7);
  EXPECT_EQ(w.first().recno(), 7u);
}

TEST(CdxShared, AWalkSeesChangesToLeavesItHasNotReachedYet) {
  // A bulk-built tag lays its leaves side by side, so the reader's first read
  // takes in pages well ahead of the leaf it stands on.
  TempDir dir;
  const auto path = dir / "w.cdx";
  CdxFile writer = CdxFile::create(path);
  std::vector<std::pair<std::string, RecNo>> keys;
  for (RecNo r = 1; r <= 1500; ++r) keys.push_back({std::to_string(100000 + r), r});
  CdxTag w = writer.buildTag(charTag("N", 8), keys);
  CdxFile reader = CdxFile::open(path, false);
  CdxTag rt = reader.tag("N");
  CdxPosition pos = rt.first();
  ASSERT_EQ(pos.recno(), 1u);
  for (RecNo r = 200; r <= 1400; r += 3) ASSERT_TRUE(w.remove(std::to_string(100000 + r), r));
  ASSERT_TRUE(w.insert("100700", 9000));
  std::vector<RecNo> walked{pos.recno()};
  while (rt.next(pos)) walked.push_back(pos.recno());
  std::vector<RecNo> expected;
  for (const CdxEntry& e : w.entries()) expected.push_back(e.recno);
  EXPECT_EQ(walked, expected);
}

TEST(CdxShared, ChangesWaitForTheIndexLock) {
  TempDir dir;
  const auto path = dir / "l.cdx";
  CdxFile cdx = CdxFile::create(path);
  CdxTag tag = cdx.createTag(charTag("N", 8));
  tag.insert("a", 1);
  File other = File::open(path, File::Access::ReadWrite);
  ASSERT_TRUE(other.tryLock(0x7FFFFFFE, 1, LockKind::Exclusive));
  // The lock is released further down on this same thread, so an unbounded wait would hang the
  // test.
  cdx.setLockTimeout(50);
  try {
    tag.insert("b", 2);
    ADD_FAILURE() << "insert went through a held lock";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::FileInUse);
  }
  other.unlock(0x7FFFFFFE, 1);
  EXPECT_TRUE(tag.insert("b", 2));
  EXPECT_EQ(tag.keyCount(), 2u);
}

}  // namespace
}  // namespace zentavo::store

namespace zentavo::store {
namespace {

TEST(CdxWalk, SkipAndReadMoveManyEntriesInOneOperation) {
  TempDir dir;
  CdxFile cdx = CdxFile::create(dir / "w.cdx");
  std::vector<std::pair<std::string, RecNo>> keys;
  // 7 shares no factor with 5000, so the keys run from 100000 to 104999 without repeats and all[i]
  // has the key 100000 + i. Record 1 gets 100007.
  for (RecNo r = 1; r <= 5000; ++r) keys.push_back({std::to_string(100000 + r * 7 % 5000), r});
  CdxTag tag = cdx.buildTag(charTag("W", 6), keys);
  const std::vector<CdxEntry> all = tag.entries();
  CdxPosition pos = tag.first();
  EXPECT_EQ(tag.skip(pos, 1234), 1234);
  EXPECT_EQ(pos.recno(), all[1234].recno);
  EXPECT_EQ(tag.skip(pos, -1000), -1000);
  EXPECT_EQ(pos.recno(), all[234].recno);
  EXPECT_EQ(tag.skip(pos, -1000), -234);  // stops on the first entry
  EXPECT_EQ(pos.recno(), all[0].recno);
  // read starts with the entry under the position and stops on the last one it returned, so 300
  // entries from index 0 end at index 299.
  const std::vector<CdxEntry> page = tag.read(pos, 300);
  EXPECT_EQ(page, std::vector<CdxEntry>(all.begin(), all.begin() + 300));
  EXPECT_EQ(pos.recno(), all[299].recno);
  EXPECT_EQ(tag.skip(pos, 10000), 5000 - 300);
  EXPECT_EQ(pos.recno(), all.back().recno);
  EXPECT_EQ(tag.read(pos, 10).size(), 1u);

  // After another open changed the tag, the moves find their way back.
  CdxFile other = CdxFile::open(dir / "w.cdx", true);
  pos = tag.seek(all[100].key, all[100].recno);
  other.tag("W").remove(all[100].key, all[100].recno);
  other.tag("W").remove(all[101].key, all[101].recno);
  // Entries 100 and 101 are gone, so reading resumes at 102 and ends on 103.
  EXPECT_EQ(tag.read(pos, 2), (std::vector<CdxEntry>{all[102], all[103]}));
  other.tag("W").remove(all[103].key, all[103].recno);
  // With 103 removed as well, the first step back reaches 102 and the second 99.
  EXPECT_EQ(tag.skip(pos, -2), -2);
  EXPECT_EQ(pos.recno(), all[99].recno);
}

TEST(CdxShared, AnUpdateScopeHoldsTheLockAndBumpsTheVersionOnce) {
  TempDir dir;
  const auto path = dir / "u.cdx";
  CdxFile cdx = CdxFile::create(path);
  CdxTag a = cdx.createTag(charTag("A", 4));
  CdxTag b = cdx.createTag(charTag("B", 4));
  const std::uint32_t before = cdx.version();
  {
    CdxFile::Update update(cdx);
    for (RecNo r = 1; r <= 100; ++r) {
      a.insert(std::to_string(r), r);
      b.insert(std::to_string(1000 - r), r);
    }
    File other = File::open(path, File::Access::ReadWrite);
    // Even a shared lock is refused, so the scope holds the lock exclusively between its changes.
    EXPECT_FALSE(other.tryLock(0x7FFFFFFE, 1, LockKind::Shared));
    EXPECT_THROW(a.insert(std::string(5, 'x'), 1), Error);  // a failed change leaves the scope usable
    EXPECT_TRUE(a.insert("zz", 200));
  }
  // The 201 successful inserts into two tags count as one change.
  EXPECT_EQ(cdx.version(), before + 1);
  CdxFile reader = CdxFile::open(path, false);
  EXPECT_EQ(reader.tag("A").keyCount(), 101u);
  EXPECT_EQ(reader.tag("B").keyCount(), 100u);
  EXPECT_EQ(reader.check(200), std::vector<std::string>{});
}

}  // namespace
}  // namespace zentavo::store

namespace zentavo::store {
namespace {

TEST(CdxBulk, PackedKeysBuildTheSameTag) {
  TempDir dir;
  CdxFile cdx = CdxFile::create(dir / "p.cdx");
  std::mt19937 rng(9);
  std::vector<std::pair<std::string, RecNo>> pairs;
  std::string packed;
  std::vector<RecNo> recnos;
  for (RecNo r = 1; r <= 3000; ++r) {
    // Packed keys carry no separators, so each has to be the full 16 bytes, and its place has to
    // match that of its number in recnos.
    const std::string key = randomKey(rng, 16, ' ');
    pairs.push_back({key, r});
    packed += key;
    recnos.push_back(r);
  }
  const std::vector<CdxEntry> fromPairs = cdx.buildTag(charTag("A", 16), pairs).entries();
  EXPECT_EQ(cdx.buildTag(charTag("B", 16), packed, recnos).entries(), fromPairs);
  // One byte short of 3000 * 16 = 48000, so the bytes no longer divide into one key per record
  // number.
  EXPECT_THROW(cdx.buildTag(charTag("C", 16), packed.substr(1), recnos), Error);
  EXPECT_EQ(cdx.check(3000), std::vector<std::string>{});
}

}  // namespace
}  // namespace zentavo::store

namespace zentavo::store {
namespace {

// The bulk sort against a plain byte-wise sort, on entry sets shaped to reach each
// of its paths: long shared prefixes, equal keys met out of record order, runs
// large enough to be counted by byte and small enough to be compared, and key
// lengths that do and do not fill whole eight-byte steps.
TEST(CdxBulk, SortOrdersEntriesOfEveryShape) {
  struct Shape {
    int keyLength;
    std::string prefix;
    unsigned distinct;
    RecNo count;
    bool shuffled;
  };
  const Shape shapes[] = {{19, "project_", 5000, 40000, false}, {29, "2024.1", 40, 30000, true},
                          {4, "", 3, 700, true},                  {12, "same key", 1, 2000, true},
                          {40, std::string(33, 'q'), 200, 300, true}, {9, "", 100000, 5000, true}};
  for (const Shape& s : shapes) {
    std::mt19937 rng(s.keyLength);
    std::vector<RecNo> recnos(s.count);
    for (RecNo r = 1; r <= s.count; ++r) recnos[r - 1] = r;
    if (s.shuffled) std::shuffle(recnos.begin(), recnos.end(), rng);
    const std::size_t stride = static_cast<std::size_t>(s.keyLength) + 4;
    std::string entries;
    for (RecNo r : recnos) {
      std::string key = s.prefix + std::to_string(rng() % s.distinct);
      key.resize(static_cast<std::size_t>(s.keyLength), ' ');
      entries += key;
      const char be[4] = {char(r >> 24), char(r >> 16), char(r >> 8), char(r)};
      entries.append(be, 4);
    }
    std::vector<std::string> expected;
    for (std::size_t at = 0; at < entries.size(); at += stride) expected.push_back(entries.substr(at, stride));
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
      return std::memcmp(a.data(), b.data(), a.size()) < 0;
    });
    const CdxFile::SortedKeys sorted = CdxFile::sortEntryBlock(charTag("T", s.keyLength), entries, "t.cdx");
    ASSERT_EQ(sorted.count, expected.size()) << s.prefix;
    for (std::size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(std::string(sorted.entry(i), stride), expected[i]) << s.prefix << " at " << i;
  }
}

// Entries of `keyLength` bytes in shuffled record order: most keys share
// `prefix` and come from `distinct` values (when `tail` is set: eight digits of
// 0 to 2, then one of `tail` values); every 50,000th is below the prefix and
// the one after above it, so that some fall outside every sampled bound.
std::string largeEntrySet(int keyLength, const std::string& prefix, unsigned distinct, unsigned tail, RecNo count,
                          unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<RecNo> recnos(count);
  for (RecNo r = 1; r <= count; ++r) recnos[r - 1] = r;
  std::shuffle(recnos.begin(), recnos.end(), rng);
  std::string entries;
  for (std::size_t i = 0; i < recnos.size(); ++i) {
    std::string key = prefix + std::to_string(rng() % distinct);
    if (tail > 0) {
      key = prefix;
      for (int d = 0; d < 8; ++d) key += static_cast<char>('0' + rng() % 3);
      key += "-" + std::to_string(rng() % tail);
    }
    if (i % 50000 == 7) key = "!";
    if (i % 50000 == 8) key = "~";
    key.resize(static_cast<std::size_t>(keyLength), ' ');
    entries += key;
    const RecNo r = recnos[i];
    const char be[4] = {char(r >> 24), char(r >> 16), char(r >> 8), char(r)};
    entries.append(be, 4);
  }
  return entries;
}

// A large tag is sorted in buckets on several threads and its leaves packed
// in stretches: the entries come out exactly as the one-thread sort gives
// them, for plain and unique tags, whatever the key spread, in one block or
// in parts; the leaves are the same whatever the thread count, and the tag
// built from them is sound.
TEST(CdxBulk, SortAndLeavesOnSeveralThreadsMatchOneThread) {
  struct Shape {
    int keyLength;
    std::string prefix;
    unsigned distinct;
    unsigned tail;
    bool unique;
  };
  // The last shape's keys differ in more places than the buckets are told
  // apart by, so that many tie a bound there and are compared whole.
  const Shape shapes[] = {{29, "2024.1", 60, 0, false}, {19, "project_", 5000, 0, true}, {10, "same", 1, 0, false},
                          {10, "same", 1, 0, true},     {6, "", 1000000, 0, false},    {20, "", 1, 1000, false}};
  TempDir dir;
  for (const Shape& s : shapes) {
    CdxTagInfo info = charTag("T", s.keyLength);
    info.unique = s.unique;
    const std::string entries = largeEntrySet(s.keyLength, s.prefix, s.distinct, s.tail, 300000, s.distinct);
    const std::size_t stride = static_cast<std::size_t>(s.keyLength) + 4;
    CdxFile::SortedKeys one = CdxFile::sortEntryBlock(info, entries, "t.cdx", 1);
    CdxFile::SortedKeys four = CdxFile::sortEntryBlock(info, entries, "t.cdx", 4);
    ASSERT_EQ(four.count, one.count) << s.prefix;
    for (std::size_t i = 0; i < one.count; ++i)
      ASSERT_EQ(std::string_view(four.entry(i), stride), std::string_view(one.entry(i), stride)) << s.prefix << " at " << i;
    // The same entries in uneven parts, one of them empty, as ranges of rows
    // keyed on several threads give them.
    for (unsigned threads : {1u, 4u}) {
      std::vector<std::string> parts;
      for (std::size_t at = 0, piece = 1; at < entries.size(); piece = piece * 7 % 100003 + 1) {
        const std::size_t bytes = std::min(entries.size() - at, piece * stride);
        parts.push_back(entries.substr(at, bytes));
        if (parts.size() == 2) parts.emplace_back();
        at += bytes;
      }
      const CdxFile::SortedKeys fromParts = CdxFile::sortEntryParts(info, std::move(parts), "t.cdx", threads);
      ASSERT_EQ(fromParts.count, one.count) << s.prefix << " on " << threads;
      for (std::size_t i = 0; i < one.count; ++i)
        ASSERT_EQ(std::string_view(fromParts.entry(i), stride), std::string_view(one.entry(i), stride))
            << s.prefix << " on " << threads << " at " << i;
    }
    CdxFile::packLeaves(one, "t.cdx", 1);
    CdxFile::packLeaves(four, "t.cdx", 4);
    ASSERT_EQ(four.leafPages, one.leafPages) << s.prefix;
    const std::size_t kept = one.count;
    std::vector<CdxEntry> expected;
    for (std::size_t i = 0; i < kept; ++i) {
      const char* e = one.entry(i);
      expected.push_back({std::string(e, static_cast<std::size_t>(s.keyLength)),
                          RecNo(static_cast<unsigned char>(e[s.keyLength]) << 24 |
                                static_cast<unsigned char>(e[s.keyLength + 1]) << 16 |
                                static_cast<unsigned char>(e[s.keyLength + 2]) << 8 |
                                static_cast<unsigned char>(e[s.keyLength + 3]))});
    }
    CdxFile cdx = CdxFile::create(dir / ("big" + std::to_string(&s - shapes) + ".cdx"));
    CdxTag tag = cdx.buildTag(std::move(four));
    EXPECT_EQ(cdx.check(300000), std::vector<std::string>{}) << s.prefix;
    EXPECT_EQ(tag.keyCount(), kept) << s.prefix;
    EXPECT_EQ(tag.entries(), expected) << s.prefix;
  }
}

// Entries dealt into buckets as they come sort exactly as the block sort does,
// whatever the bounds: taken from a tree of the same keys, none at all, all
// below every entry (one bucket holds everything), or out of order and
// repeated.
TEST(CdxBulk, DealtEntriesSortAsTheBlockSortDoes) {
  struct Shape {
    int keyLength;
    std::string prefix;
    unsigned distinct;
    bool unique;
  };
  const Shape shapes[] = {{29, "2024.1", 60, false}, {19, "project_", 5000, true}, {10, "same", 1, true}};
  TempDir dir;
  for (const Shape& s : shapes) {
    CdxTagInfo info = charTag("T", s.keyLength);
    info.unique = s.unique;
    const RecNo count = 200000;
    const std::string entries = largeEntrySet(s.keyLength, s.prefix, s.distinct, 0, count, s.distinct + 1);
    const std::size_t stride = static_cast<std::size_t>(s.keyLength) + 4;
    const CdxFile::SortedKeys one = CdxFile::sortEntryBlock(info, entries, "t.cdx", 1);
    std::vector<std::string> spaced;
    {
      CdxFile cdx = CdxFile::create(dir / ("old" + std::to_string(&s - shapes) + ".cdx"));
      spaced = cdx.buildTagFromEntries(info, entries).spacedEntries(23);
    }
    ASSERT_GT(spaced.size(), 15u) << s.prefix;
    std::vector<std::string> jumbled = spaced;
    jumbled.insert(jumbled.end(), spaced.rbegin(), spaced.rend());
    const std::vector<std::pair<const char*, std::vector<std::string>>> boundSets = {
        {"spaced", spaced}, {"none", {}}, {"below", {std::string(stride, ' ')}}, {"jumbled", jumbled}};
    for (const auto& [name, bounds] : boundSets) {
      SCOPED_TRACE(s.prefix + " " + name);
      CdxFile::DealtEntries dealt(info, bounds, count, "t.cdx");
      // In uneven pieces, as runs of rows come.
      for (std::size_t at = 0; at < entries.size();) {
        const std::size_t piece = std::min(entries.size() - at, stride * (1000 + at % 7919));
        dealt.deal(std::string_view(entries).substr(at, piece));
        at += piece;
      }
      const CdxFile::SortedKeys sorted = CdxFile::sortDealt(std::move(dealt), "t.cdx", 4);
      ASSERT_EQ(sorted.count, one.count);
      for (std::size_t i = 0; i < one.count; ++i)
        ASSERT_EQ(std::string_view(sorted.entry(i), stride), std::string_view(one.entry(i), stride)) << " at " << i;
    }
  }
  CdxTagInfo candidate = charTag("C", 8);
  candidate.candidate = true;
  CdxFile::DealtEntries twice(candidate, {}, 2, "c.cdx");
  twice.deal(std::string("00000007") + std::string("\0\0\0\1", 4) + "00000007" + std::string("\0\0\0\2", 4));
  EXPECT_THROW(CdxFile::sortDealt(std::move(twice), "c.cdx", 1), Error);
  EXPECT_THROW(CdxFile::DealtEntries(candidate, {}, 1, "c.cdx").deal("short"), Error);
}

// A duplicate in a candidate tag is refused by the sort on several threads too,
// wherever the two entries land.
TEST(CdxBulk, CandidateDuplicateIsRefusedOnSeveralThreads) {
  CdxTagInfo info = charTag("C", 8);
  info.candidate = true;
  std::string entries;
  for (RecNo r = 1; r <= 300000; ++r) {
    char key[9];
    std::snprintf(key, sizeof key, "%08u", r == 150000 ? 7u : r);  // record 150,000 repeats record 7's key
    entries.append(key, 8);
    const char be[4] = {char(r >> 24), char(r >> 16), char(r >> 8), char(r)};
    entries.append(be, 4);
  }
  EXPECT_THROW(CdxFile::sortEntryBlock(info, entries, "c.cdx", 4), Error);
  EXPECT_THROW(CdxFile::sortEntryBlock(info, entries, "c.cdx", 1), Error);
}

}  // namespace
}  // namespace zentavo::store
