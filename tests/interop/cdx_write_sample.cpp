// Writes sample.dbf with its structural index sample.cdx through the engine, and
// beside them expected_<TAG>.txt: the lines DBD::XBase's index_dump must print
// for each tag ("key recno", keys in index order). The expected lines come from
// the table's stored fields, sorted here, not from reading the index back.
//
// Tags: NAME (character, bulk built), QTY (numeric double keys, inserted one by
// one), CODE (character, inserted, then changed for a third of the rows so that
// nodes split, merge and pages are reused).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "store/cdx/cdx_file.h"
#include "store/dbf_table.h"
#include "store/error.h"

using namespace zentavo::store;

namespace {

std::string numericKey(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, 8);
  bits = value >= 0 ? bits ^ 0x8000000000000000ull : ~bits;
  std::string key(8, '\0');
  for (int i = 0; i < 8; ++i) key[static_cast<std::size_t>(i)] = static_cast<char>(bits >> (56 - 8 * i));
  return key;
}

struct Line {
  std::string key;  // bytes as index_dump prints them
  std::string order;
  RecNo recno;
};

void writeExpected(const std::filesystem::path& path, std::vector<Line> lines) {
  std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    const int c = std::memcmp(a.order.data(), b.order.data(), std::min(a.order.size(), b.order.size()));
    if (c != 0) return c < 0;
    return a.recno < b.recno;
  });
  std::ofstream out(path, std::ios::binary);
  for (const Line& l : lines) out << l.key << ' ' << l.recno << '\n';
}

std::string rtrim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

CdxTagInfo tag(const std::string& name, const std::string& expr, int length, bool binary) {
  CdxTagInfo info;
  info.name = name;
  info.keyExpression = expr;
  info.keyLength = length;
  info.binaryKey = binary;
  return info;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: cdx-write-sample DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  try {
    const int rows = 3000;
    auto table = DbfTable::create(dir / "sample.dbf",
                                  parseFieldList("name C(20), qty N(10,2), code C(6)"));
    const int name = table->requireField("name");
    const int qty = table->requireField("qty");
    const int code = table->requireField("code");
    static const char* const words[] = {"공정", "alpha", "설비", "beta", "점검", "Gamma", "작업", "delta"};
    for (int r = 1; r <= rows; ++r) {
      Record row = table->blank();
      table->setText(row, name, std::string(words[r % 8]) + " " + std::to_string(r * 7919 % 1000));
      table->setNumber(row, qty, ((r * 37) % 2000 - 1000) / 4.0);
      table->setText(row, code, "C" + std::to_string(r % 500));
      table->append(row);
    }
    table->flush();

    CdxFile cdx = CdxFile::create(dir / "sample.cdx");
    std::vector<std::pair<std::string, RecNo>> nameKeys;
    std::vector<Line> nameLines, qtyLines, codeLines;
    for (RecNo r = 1; r <= static_cast<RecNo>(rows); ++r) {
      const Record row = table->read(r);
      const std::string key(table->raw(row, name));
      nameKeys.push_back({key, r});
      nameLines.push_back({rtrim(key), key, r});
    }
    cdx.buildTag(tag("NAME", "name", 20, false), nameKeys);

    CdxTag qtyTag = cdx.createTag(tag("QTY", "qty", 8, true));
    CdxTag codeTag = cdx.createTag(tag("CODE", "code", 6, false));
    {
      CdxFile::Update update(cdx);
      for (RecNo r = 1; r <= static_cast<RecNo>(rows); ++r) {
        const Record row = table->read(r);
        qtyTag.insert(numericKey(table->number(row, qty)), r);
        codeTag.insert(std::string(table->raw(row, code)), r);
      }
    }
    // Change the code of every third row: the old key leaves, the new one enters.
    for (RecNo r = 1; r <= static_cast<RecNo>(rows); r += 3) {
      Record row = table->read(r);
      const std::string before(table->raw(row, code));
      table->setText(row, code, "Z" + std::to_string(r % 7));
      table->write(row);
      CdxFile::Update update(cdx);
      if (!codeTag.remove(before, r)) throw Error(ErrorCode::Corrupt, "CODE entry missing");
      codeTag.insert(std::string(table->raw(row, code)), r);
    }
    for (RecNo r = 1; r <= static_cast<RecNo>(rows); ++r) {
      const Record row = table->read(r);
      const double value = table->number(row, qty);
      char text[64];
      std::snprintf(text, sizeof text, "%.15g", value);
      qtyLines.push_back({text, numericKey(value), r});
      const std::string key(table->raw(row, code));
      codeLines.push_back({rtrim(key), key, r});
    }
    table->setStructuralIndexFlag(true);
    table->close();

    const std::vector<std::string> faults = cdx.check(static_cast<RecNo>(rows));
    for (const std::string& f : faults) std::cerr << "check: " << f << '\n';
    writeExpected(dir / "expected_NAME.txt", nameLines);
    writeExpected(dir / "expected_QTY.txt", qtyLines);
    writeExpected(dir / "expected_CODE.txt", codeLines);
    return faults.empty() ? 0 : 1;
  } catch (const Error& e) {
    std::cerr << "cdx-write-sample: " << e.what() << '\n';
    return 1;
  }
}
