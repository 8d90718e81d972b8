// Damaged compound indexes: every fault is a Corrupt error naming the file, not
// a crash, a hang or a misread; faults that still read are reported by check().
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <random>

#include "cdx_test_support.h"
#include "store/cdx/cdx_file.h"
#include "store/error.h"

namespace zentavo::store {
namespace {

using testing::fixture;
using testing::readWhole;
using testing::TempDir;
using testing::writeWhole;

// Damages a freshly written index file at known byte offsets and checks how the engine reacts.
// writeSample builds an intact two-level tag and keeps its bytes, a Damage changes them in memory,
// and the result is written back and read through readAll or check(). Structural damage must end
// in a Corrupt error, milder faults must be listed by check(), and random damage to fixture files
// may end either way as long as nothing but a store Error is thrown.
std::uint32_t le32(const std::string& b, std::size_t o) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data() + o, 4);
  return v;
}
// Copies the host's byte order as it is, so the result is little-endian only on a little-endian
// machine. The offset must leave four bytes inside the string, as nothing is checked here.
void putLe32(std::string& b, std::size_t o, std::uint32_t v) { std::memcpy(b.data() + o, &v, 4); }
void putLe16(std::string& b, std::size_t o, std::uint16_t v) { std::memcpy(b.data() + o, &v, 2); }

// A two-level tag written by this engine: header at 0x600, leaves from 0xA00,
// the interior root after them.
struct Sample {
  std::string bytes;
  std::uint32_t tagHeader = 0x600;
  std::uint32_t firstLeaf = 0xA00;
  std::uint32_t secondLeaf = 0xC00;
  // Not fixed like the other offsets, since it depends on how many leaves come before it;
  // writeSample reads it from the tag header.
  std::uint32_t root = 0;
};

Sample writeSample(const std::filesystem::path& path) {
  {
    // The inner block ends the CdxFile's life before the file is read back below.
    CdxFile cdx = CdxFile::create(path);
    CdxTagInfo info;
    info.name = "K";
    info.keyExpression = "k";
    info.keyLength = 10;
    std::vector<std::pair<std::string, RecNo>> keys;
    // Keys run from K10001 to K10400, already ascending. Their six characters in a ten-byte key
    // leave trailing bytes, which the trailing-count case relies on, and 400 of them need more
    // than one leaf.
    for (RecNo r = 1; r <= 400; ++r) keys.push_back({"K" + std::to_string(10000 + r), r});
    cdx.buildTag(info, keys);
  }
  Sample s;
  s.bytes = readWhole(path);
  s.root = le32(s.bytes, s.tagHeader);
  return s;
}

// Opens and reads everything; returns the first error.
std::optional<Error> readAll(const std::filesystem::path& path) {
  try {
    CdxFile cdx = CdxFile::open(path, false);
    for (const CdxTagInfo& info : cdx.tags()) {
      // The fixture files may hold tags the engine cannot walk; these are passed over, not counted
      // as errors.
      if (!info.walkable) continue;
      const CdxTag tag = cdx.tag(info.name);
      tag.entries();
      // Walks backwards as well, since the left links can be broken while the right ones are
      // intact.
      for (CdxPosition p = tag.last(); !p.atEnd();)
        if (!tag.prev(p)) break;
      // Goes down from the root by key, and so tests the interior nodes too; the key need not
      // exist in a fixture file.
      tag.seek("K10200");
    }
  } catch (const Error& e) {
    // Only store errors are caught. Any other exception leaves this function and fails the test.
    return e;
  }
  return std::nullopt;
}

struct Damage {
  const char* what;
  std::function<void(Sample&)> apply;
};

TEST(CdxDamage, StructuralDamageIsACorruptErrorNamingTheFile) {
  // The first three cases change the tag list's header at the start of the file, the later ones
  // the tag's own header or pages. Values are picked to hit one check each: 0xFFFFFE00 is a
  // multiple of 512 but far outside the file, while 0x401 is inside it but on no page boundary.
  const std::vector<Damage> cases = {
      {"tag list root outside the file", [](Sample& s) { putLe32(s.bytes, 0, 0xFFFFFE00); }},
      {"tag list root not on a page", [](Sample& s) { putLe32(s.bytes, 0, 0x401); }},
      {"tag list key length zero", [](Sample& s) { putLe16(s.bytes, 12, 0); }},
      {"tag root inside the header", [](Sample& s) { putLe32(s.bytes, s.tagHeader, 0x200); }},
      {"tag key length beyond 240", [](Sample& s) { putLe16(s.bytes, s.tagHeader + 12, 300); }},
      {"expression beyond the header", [](Sample& s) { putLe16(s.bytes, s.tagHeader + 510, 600); }},
      {"file cut short", [](Sample& s) { s.bytes.resize(s.firstLeaf + 512); }},
      {"leaf key count too large", [](Sample& s) { putLe16(s.bytes, s.firstLeaf + 2, 0xFFFF); }},
      {"record-number bits beyond 32", [](Sample& s) { s.bytes[s.firstLeaf + 20] = 40; }},
      {"zero bytes per entry", [](Sample& s) { s.bytes[s.firstLeaf + 23] = 0; }},
      {"trailing count beyond the key", [](Sample& s) {
         // With 3 bytes per entry, for example, the top byte of the first entry is at firstLeaf +
         // 24 + 3 - 1 = firstLeaf + 26.
         const int entryBytes = s.bytes[s.firstLeaf + 23];  // the top byte of an entry holds the trailing count
         s.bytes[s.firstLeaf + 24 + static_cast<std::size_t>(entryBytes) - 1] = static_cast<char>(0xF0);
       }},
      {"leaf chain loops back", [](Sample& s) { putLe32(s.bytes, s.secondLeaf + 8, s.firstLeaf); }},
      {"leaf chain loops on itself", [](Sample& s) { putLe32(s.bytes, s.firstLeaf + 8, s.firstLeaf); }},
      {"interior count too large", [](Sample& s) { putLe16(s.bytes, s.root + 2, 200); }},
      {"interior child is the root", [](Sample& s) {
         // Past the 12-byte node header, the 10-byte key and the 4-byte record number. The child
         // is stored big-endian, so the root's offset is byte-swapped first; pointing to itself,
         // the root would make a descent endless.
         const std::uint32_t child = s.root + 12 + 10 + 4;  // first entry's child, big-endian
         const std::uint32_t be = __builtin_bswap32(s.root);
         std::memcpy(s.bytes.data() + child, &be, 4);
       }},
  };
  TempDir dir;
  const auto path = dir / "broken.cdx";
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    // Written anew for each case so that damage does not add up.
    Sample s = writeSample(path);
    d.apply(s);
    writeWhole(path, s.bytes);
    const std::optional<Error> e = readAll(path);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->code(), ErrorCode::Corrupt) << e->what();
    EXPECT_NE(std::string(e->what()).find("broken.cdx"), std::string::npos) << e->what();
  }
}

TEST(CdxDamage, CheckReportsFaultsThatStillRead) {
  const std::vector<std::pair<Damage, std::string>> cases = {
      {{"free-space field off by one", [](Sample& s) { putLe16(s.bytes, s.firstLeaf + 12, static_cast<std::uint16_t>(le32(s.bytes, s.firstLeaf + 12) + 1)); }},
       "free-space field"},
      {{"left sibling wrong", [](Sample& s) { putLe32(s.bytes, s.secondLeaf + 4, 0xFFFFFFFF); }}, "left sibling"},
      {{"interior key differs", [](Sample& s) { s.bytes[s.root + 12 + 9] = 'X'; }}, "parent entry differs"},
      {{"root attribute lost", [](Sample& s) { putLe16(s.bytes, s.root, 0); }}, "root lacks"},
  };
  TempDir dir;
  const auto path = dir / "faulty.cdx";
  for (const auto& [d, expected] : cases) {
    SCOPED_TRACE(d.what);
    Sample s = writeSample(path);
    d.apply(s);
    writeWhole(path, s.bytes);
    CdxFile cdx = CdxFile::open(path, false);
    // 400 is the sample's true record count, so no record-number fault can come before the
    // expected one.
    const std::vector<std::string> faults = cdx.check(400);
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults.front().find(expected), std::string::npos) << faults.front();
  }
  // Record numbers beyond the table.
  writeSample(path);
  CdxFile cdx = CdxFile::open(path, false);
  const std::vector<std::string> faults = cdx.check(399);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("record number 400 outside 1..399"), std::string::npos) << faults[0];
}

// Random byte damage over real files: every outcome is a value or a store Error.
TEST(CdxDamage, RandomByteDamageNeverEscapesAsAnythingButError) {
  TempDir dir;
  const auto path = dir / "random.cdx";
  // The fixed seed gives the same damage on each run, so a failure can be repeated.
  std::mt19937 rng(11);
  for (const char* name : {"harbour-gtnap/cotacao.cdx", "dbd-xbase/rooms.cdx", "vfpx-codeplex/fb2p_dbf.cdx"}) {
    const std::string original = readWhole(fixture(name));
    // An empty file would also make the modulo below divide by zero.
    ASSERT_FALSE(original.empty()) << "no bytes in " << name;
    for (int round = 0; round < 300; ++round) {
      std::string bytes = original;
      // One to eight bytes are overwritten; a byte may be hit twice or receive its old value, so a
      // round can change fewer.
      const int flips = 1 + static_cast<int>(rng() % 8);
      for (int i = 0; i < flips; ++i) bytes[rng() % bytes.size()] = static_cast<char>(rng());
      writeWhole(path, bytes);
      readAll(path);  // must return, with or without an error
    }
  }
}

}  // namespace
}  // namespace zentavo::store
