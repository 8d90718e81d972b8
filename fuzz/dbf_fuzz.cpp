// libFuzzer target for the table readers: the input becomes a .dbf (and, when its
// first byte says so, a .fpt beside it), which is opened read-only; every field of
// every record is read, memos included, and check() runs. Damaged input may only
// ever raise store::Error.
//
// Input: byte 0 bit 0 set means "with a memo file"; then bytes 1-4 give the
// length of the .dbf part (little-endian, clamped), the .fpt being the rest.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "store/dbf_table.h"
#include "store/error.h"

namespace {

namespace fs = std::filesystem;
using namespace zentavo::store;

const fs::path& workDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("zentavo-dbf-fuzz-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

void writeFile(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void readEverything(DbfTable& table) {
  DbfTable::Scanner scan(table);
  RecordView row;
  while (scan.next(row)) {
    (void)DbfTable::deleted(row);
    for (int f = 0; f < table.fieldCount(); ++f) {
      const Field& field = table.field(f);
      try {
        (void)table.isNull(row, f);
        (void)table.valueText(row, f);
        switch (field.type) {
          case FieldType::Character:
          case FieldType::Varchar:
          case FieldType::Varbinary:
            (void)table.text(row, f);
            break;
          case FieldType::Numeric:
          case FieldType::Float:
          case FieldType::Integer:
          case FieldType::Currency:
          case FieldType::Double:
            (void)table.number(row, f);
            break;
          case FieldType::Logical:
            (void)table.logical(row, f);
            break;
          case FieldType::Date:
            (void)table.date(row, f);
            break;
          case FieldType::Memo:
          case FieldType::General:
          case FieldType::Blob:
            (void)table.memo(row, f);
            if (field.type == FieldType::Memo) (void)table.text(row, f);
            break;
          default:
            break;
        }
      } catch (const Error&) {
        // A damaged memo or value: reported, and the next field is read.
      }
    }
  }
  // Random access as well as the scan.
  RecNo count = table.recordCount();
  if (count > 0) {
    (void)table.read(count);
    (void)table.read(1 + count / 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const fs::path dbf = workDir() / "t.dbf";
  const fs::path fpt = workDir() / "t.fpt";
  std::error_code ec;
  fs::remove(fpt, ec);
  const bool withMemo = (data[0] & 1) != 0;
  ++data;
  --size;
  if (withMemo && size >= 4) {
    std::size_t dbfSize = static_cast<std::size_t>(data[0]) | (static_cast<std::size_t>(data[1]) << 8) |
                          (static_cast<std::size_t>(data[2]) << 16) | (static_cast<std::size_t>(data[3]) << 24);
    data += 4;
    size -= 4;
    if (dbfSize > size) dbfSize = size;
    writeFile(dbf, data, dbfSize);
    writeFile(fpt, data + dbfSize, size - dbfSize);
  } else {
    writeFile(dbf, data, size);
  }
  try {
    auto table = DbfTable::open(dbf, OpenMode::ReadOnly);
    readEverything(*table);
    (void)table->check();
  } catch (const Error&) {
    // Refusing damaged input with a store error is the expected outcome.
  }
  return 0;
}
