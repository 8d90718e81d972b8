// The table-driven code pages against iconv: every byte, every lead/trail pair,
// mapped or not, decodes as iconv decodes it, and every character of the Basic
// Multilingual Plane is stored as iconv stores it (or refused where iconv fails).
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "store/codepage.h"
#include "store/error.h"

namespace zentavo::store {
namespace {

// iconv, one character at a time with a fresh state: at each position the byte
// alone, else the byte and the next, must convert to one character; otherwise the
// byte becomes U+FFFD and decoding goes on at the next byte. (Converting whole
// texts is no oracle: glibc's CP949 converter reports a failure for A2 E8 after
// consuming both bytes, so where it failed is lost.)
class Oracle {
 public:
  explicit Oracle(const char* name) : m_decode(iconv_open("UTF-8", name)), m_encode(iconv_open(name, "UTF-8")) {}
  ~Oracle() {
    iconv_close(m_decode);
    iconv_close(m_encode);
  }
  bool valid() const { return m_decode != reinterpret_cast<iconv_t>(-1) && m_encode != reinterpret_cast<iconv_t>(-1); }

  std::string decode(std::string_view bytes) const {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
      std::string one;
      if (convert(m_decode, bytes.substr(i, 1), one) && oneCharacter(one)) {
        out += one;
        i += 1;
      } else if (i + 1 < bytes.size() && convert(m_decode, bytes.substr(i, 2), one) && oneCharacter(one)) {
        out += one;
        i += 2;
      } else {
        out += "\xEF\xBF\xBD";
        i += 1;
      }
    }
    return out;
  }

  // The stored bytes, or nullopt when iconv cannot store the text.
  std::optional<std::string> encode(std::string_view utf8) const {
    std::string out;
    if (!convert(m_encode, utf8, out)) return std::nullopt;
    return out;
  }

 private:
  // The whole of `in` converted with a fresh state, or false.
  static bool convert(iconv_t cd, std::string_view in, std::string& out) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[64];
    char* o = buffer;
    std::size_t oLeft = sizeof buffer;
    if (iconv(cd, &src, &srcLeft, &o, &oLeft) == static_cast<std::size_t>(-1) || srcLeft != 0) return false;
    if (iconv(cd, nullptr, nullptr, &o, &oLeft) == static_cast<std::size_t>(-1)) return false;
    out.assign(buffer, static_cast<std::size_t>(o - buffer));
    return true;
  }
  // One UTF-8 character of the Basic Multilingual Plane.
  static bool oneCharacter(const std::string& s) {
    if (s.empty()) return false;
    auto c = static_cast<unsigned char>(s[0]);
    std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return n == s.size() && n < 4;
  }

  iconv_t m_decode;
  iconv_t m_encode;
};

std::optional<std::string> encodeOrNothing(const Codec& codec, std::string_view utf8) {
  try {
    return codec.encode(utf8);
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Encoding);
    return std::nullopt;
  }
}

std::string utf8Of(std::uint32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

std::string hex(std::uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", c);
  return buf;
}

class CodePageOracle : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(CodePageOracle, EveryByteAndPairDecodesAndEveryCharacterEncodesAsIconvDoes) {
  const Codec& codec = Codec::forMark(GetParam());
  Oracle oracle(codec.name());
  ASSERT_TRUE(oracle.valid()) << codec.name();
  int mismatches = 0;
  auto expectSame = [&](const std::string& got, const std::string& want, const std::string& what) {
    if (got == want || ++mismatches > 5) return;
    ADD_FAILURE() << codec.name() << " " << what << ": " << ::testing::PrintToString(got) << " vs iconv "
                  << ::testing::PrintToString(want);
  };
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    expectSame(codec.decode(one), oracle.decode(one), "byte " + std::to_string(b));
  }
  if (codec.doubleByte()) {
    for (int lead = 0x80; lead < 0x100; ++lead)
      for (int trail = 0; trail < 0x100; ++trail) {
        const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
        const std::string text = codec.decode(pair);
        expectSame(text, oracle.decode(pair), "pair " + std::to_string(lead) + "," + std::to_string(trail));
      }
  }
  const bool hebrew = std::string(codec.name()) == "CP1255";
  for (std::uint32_t c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    // iconv stores the Hebrew presentation forms as a letter and its points (two
    // or three bytes); the tables hold one code per character and refuse them.
    if (hebrew && c >= 0xFB1D && c <= 0xFB4F) continue;
    const std::string text = utf8Of(c);
    auto want = oracle.encode(text);
    auto got = encodeOrNothing(codec, text);
    expectSame(got.value_or("(refused)"), want.value_or("(refused)"), "U+" + hex(c));
  }
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryMark, CodePageOracle,
                         ::testing::Values(0x01, 0x02, 0x03, 0x04, 0x64, 0x65, 0x66, 0x67, 0x6A, 0x6B, 0x78, 0x79, 0x7A,
                                           0x7B, 0x7C, 0x7D, 0x7E, 0xC8, 0xC9, 0xCA, 0xCB),
                         [](const auto& info) { return std::string(Codec::forMark(info.param).name()); });

// Mixed text of every kind of byte, in runs that cross the ASCII fast path's word
// boundaries, and text that ends in half a character.
TEST(CodePage949, DecodesAnyBytesAsIconvDoes) {
  const Codec& codec = Codec::cp949();
  Oracle oracle("CP949");
  std::mt19937 rng(949);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int runs = 1 + static_cast<int>(rng() % 6);
    for (int r = 0; r < runs; ++r) {
      const int n = static_cast<int>(rng() % 19);
      const bool ascii = rng() % 2;
      for (int i = 0; i < n; ++i) bytes += static_cast<char>(ascii ? 0x20 + rng() % 0x5F : rng() % 256);
    }
    ASSERT_EQ(codec.decode(bytes), oracle.decode(bytes)) << ::testing::PrintToString(bytes);
  }
  const std::string stored = codec.encode("가나");
  EXPECT_EQ(codec.decode(stored + stored.substr(0, 1)), "가나\xEF\xBF\xBD");
  EXPECT_EQ(codec.decode(stored.substr(0, 3)), "가\xEF\xBF\xBD");
  // A pair iconv refuses after consuming it: one replacement each for the lead and
  // for the lone lead byte that follows.
  EXPECT_EQ(codec.decode("\xA2\xE8"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  std::string appended = "앞 ";
  codec.decodeAppend(stored, appended);
  EXPECT_EQ(appended, "앞 가나");
}

TEST(CodePage949, RefusesTextThatIsNotUtf8) {
  const Codec& codec = Codec::cp949();
  for (const char* bad : {"\xC3", "a\xC3(", "\xE0\x80\x80", "\xED\xA0\x80", "\xFF", "\x80"}) {
    try {
      codec.encode(bad, "NAME");
      ADD_FAILURE() << "accepted " << ::testing::PrintToString(std::string(bad));
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::Encoding);
      EXPECT_EQ(std::string(e.what()), "NAME: the text is not valid UTF-8");
    }
  }
}

}  // namespace
}  // namespace zentavo::store
