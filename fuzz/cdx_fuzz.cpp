// libFuzzer target over the compound index reader: the input is a whole .cdx
// file. It is opened, every tag is walked both ways, sought and checked, and a
// key is inserted and removed; any outcome but a store Error is a finding.
// Seed it with the fixtures: cdx_fuzz corpus/ tests/data/foxpro/*/*.cdx
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "store/cdx/cdx_file.h"
#include "store/error.h"

using namespace zentavo::store;

namespace {

const std::filesystem::path& scratch() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("zentavo-cdx-fuzz-" + std::to_string(getpid()) + ".cdx");
  return path;
}

void walk(const CdxTag& tag) {
  std::uint64_t forward = 0;
  for (CdxPosition p = tag.first(); !p.atEnd(); ++forward)
    if (!tag.next(p)) break;
  std::uint64_t backward = 0;
  for (CdxPosition p = tag.last(); !p.atEnd(); ++backward)
    if (!tag.prev(p)) break;
  for (const char* prefix : {"", "A", "M", "\x80", "\xff"}) {
    CdxPosition p = tag.seek(prefix);
    tag.skip(p, 3);
    tag.read(p, 4);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(scratch(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    CdxFile cdx = CdxFile::open(scratch(), true);
    for (const CdxTagInfo& info : cdx.tags()) {
      if (!info.walkable) continue;
      try {
        walk(cdx.tag(info.name));
      } catch (const Error&) {
      }
    }
    cdx.check(1000);
    for (const CdxTagInfo& info : cdx.tags()) {
      if (!info.readable) continue;
      CdxTag tag = cdx.tag(info.name);
      const std::string key(static_cast<std::size_t>(info.keyLength), 'K');
      tag.insert(key, 7);
      tag.remove(key, 7);
      const CdxPosition first = tag.first();
      if (!first.atEnd()) tag.remove(first.key(), first.recno());
      break;
    }
  } catch (const Error&) {
  }
  return 0;
}
