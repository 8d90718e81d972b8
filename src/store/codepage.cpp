#include "store/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include "store/error.h"

namespace zentavo::store {

namespace {

bool isAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// One iconv descriptor pair per code page and thread: descriptors keep shift state.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
  }
  bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return m_cd; }

 private:
  iconv_t m_cd;
};

Converter& converter(const char* codePage, bool toUtf8) {
  thread_local std::map<std::pair<std::string, bool>, std::unique_ptr<Converter>> cache;
  auto key = std::make_pair(std::string(codePage), toUtf8);
  auto it = cache.find(key);
  if (it == cache.end()) {
    auto conv = toUtf8 ? std::make_unique<Converter>("UTF-8", codePage) : std::make_unique<Converter>(codePage, "UTF-8");
    it = cache.emplace(key, std::move(conv)).first;
  }
  iconv(it->second->get(), nullptr, nullptr, nullptr, nullptr);
  return *it->second;
}

std::size_t utf8SequenceLength(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

const Codec& Codec::forMark(std::uint8_t mark) {
  static const std::map<std::uint8_t, Codec> codecs = {
      {0x01, Codec("CP437", false, false)},  {0x02, Codec("CP850", false, false)},
      {0x03, Codec("CP1252", false, false)}, {0x04, Codec("MACINTOSH", false, false)},
      {0x64, Codec("CP852", false, false)},  {0x65, Codec("CP866", false, false)},
      {0x66, Codec("CP865", false, false)},  {0x67, Codec("CP861", false, false)},
      {0x6A, Codec("CP737", false, false)},  {0x6B, Codec("CP857", false, false)},
      {0x78, Codec("CP950", true, false)},   {0x79, Codec("CP949", true, false)},
      {0x7A, Codec("CP936", true, false)},   {0x7B, Codec("CP932", true, true)},
      {0x7C, Codec("CP874", false, false)},  {0x7D, Codec("CP1255", false, false)},
      {0x7E, Codec("CP1256", false, false)}, {0x4E, Codec("CP949", true, false)},
      {0xC8, Codec("CP1250", false, false)}, {0xC9, Codec("CP1251", false, false)},
      {0xCA, Codec("CP1254", false, false)}, {0xCB, Codec("CP1253", false, false)},
  };
  auto it = codecs.find(mark);
  return it != codecs.end() ? it->second : codecs.at(0x01);
}

const Codec& Codec::cp949() { return forMark(kMarkCp949); }

bool Codec::isLeadByte(unsigned char b) const {
  if (!m_doubleByte) return false;
  if (m_sjis) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  return b >= 0x81 && b <= 0xFE;
}

std::size_t Codec::safeCut(std::string_view bytes, std::size_t maxBytes) const {
  if (bytes.size() <= maxBytes) return bytes.size();
  if (!m_doubleByte) return maxBytes;
  std::size_t i = 0;
  while (i < maxBytes) {
    std::size_t step = isLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
    if (i + step > maxBytes) break;
    i += step;
  }
  return i;
}

std::string Codec::decode(std::string_view bytes) const {
  if (isAscii(bytes)) return std::string(bytes);
  Converter& conv = converter(m_name, true);
  std::string out;
  out.reserve(bytes.size() * 2);
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char buffer[512];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t rc = iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (rc == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // Undecodable or truncated byte: show a replacement character and go on.
      out.append("\xEF\xBF\xBD");
      ++in;
      --inLeft;
      iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

std::string Codec::encode(std::string_view utf8, std::string_view context) const {
  if (isAscii(utf8)) return std::string(utf8);
  Converter& conv = converter(m_name, false);
  std::string out;
  out.reserve(utf8.size());
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char buffer[512];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t rc = iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (rc == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      std::size_t len = utf8SequenceLength(static_cast<unsigned char>(*in));
      std::string bad(in, std::min(len, inLeft));
      std::string where = context.empty() ? std::string() : std::string(context) + ": ";
      if (errno == EILSEQ && len > 1 && inLeft >= len)
        throwError(ErrorCode::Encoding, where + "the character \"" + bad + "\" cannot be stored in code page " + m_name);
      throwError(ErrorCode::Encoding, where + "the text is not valid UTF-8");
    }
  }
  return out;
}

std::size_t cp949Width(std::string_view utf8) { return Codec::cp949().encode(utf8).size(); }

}  // namespace zentavo::store
