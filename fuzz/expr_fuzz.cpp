// Fuzzes the expression parser, and whatever parses through the whole engine:
// the rendered source must parse back to an equal tree, and binding and
// evaluating on a row must either work or throw the engine's own Error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "store/codepage.h"
#include "store/error.h"
#include "store/expr/bound_expression.h"
#include "store/expr/expression.h"

using namespace zentavo::store;

namespace {

Field makeField(const char* name, FieldType type, int length, int decimals, std::uint32_t offset) {
  Field f;
  f.name = name;
  f.type = type;
  f.length = length;
  f.decimals = decimals;
  f.offset = offset;
  return f;
}

// Every name resolves to one of a few fields of each type, so that random input
// reaches the binder and the evaluator and not only "unknown field".
class FuzzRow : public ExprScope, public ExprRow {
 public:
  FuzzRow() {
    // Offsets start at 1 because the record opens with a single blank byte ahead of its fields: C
    // lies at 1, K at 11, N at 19.
    std::uint32_t off = 1;
    auto add = [&](const char* name, FieldType t, int len, int dec, std::string bytes) {
      m_fields.push_back(makeField(name, t, len, dec, off));
      // The offset grows by the declared length and the record by the bytes given, so both must
      // agree, or the later fields read shifted data.
      off += static_cast<std::uint32_t>(len);
      m_record += bytes;
    };
    m_record = " ";
    add("C", FieldType::Character, 10, 0, "2026.01.05");
    // The literal is split before the last letter because a hex escape would otherwise take that
    // "a" as another digit.
    add("K", FieldType::Character, 8, 0, "\xC7\xD1\xB1\xDB \x81\x61" "a");
    add("N", FieldType::Numeric, 8, 2, "  -12.50");
    add("L", FieldType::Logical, 1, 0, "T");
    add("D", FieldType::Date, 8, 0, "20260105");
    add("I", FieldType::Integer, 4, 0, std::string("\xFE\xFF\xFF\xFF", 4));
    // The explicit length keeps the zero bytes; a plain literal would end at the first of them.
    add("T", FieldType::DateTime, 8, 0, std::string("\x19\x69\x25\x00\x00\x5C\x26\x05", 8));
    add("Y", FieldType::Currency, 8, 4, std::string("\x40\xE2\x01\x00\x00\x00\x00\x00", 8));
    add("B", FieldType::Double, 8, 0, std::string("\x00\x00\x00\x00\x00\x00\x04\x40", 8));
    add("M", FieldType::Memo, 4, 0, std::string(4, '\0'));
  }

  std::optional<FieldRef> resolveField(std::string_view alias, std::string_view name) const override {
    // Within a run the same name gives the same field, whatever its alias; the alias only chooses
    // between cursor 0 (none) and cursor 1.
    std::size_t h = std::hash<std::string_view>()(name);
    std::size_t i = h % m_fields.size();
    return FieldRef{alias.empty() ? 0 : 1, static_cast<int>(i), m_fields[i]};
  }
  std::optional<int> resolveCursor(std::string_view alias) const override {
    // An alias over 8 bytes stays unresolved, which gives the binder a failing cursor lookup to
    // handle.
    if (alias.size() > 8) return std::nullopt;
    return alias.empty() ? 0 : 1;
  }
  FieldBytes field(const FieldRef& ref) const override {
    // Tested before the memo case, so that with the flag set the memo of cursor 1 is null as well.
    if (ref.cursor == 1 && m_nullOther) return {{}, true};
    if (ref.field.type == FieldType::Memo) return {"memo \xB0\xA1 text", false};
    return {std::string_view(m_record).substr(ref.field.offset, static_cast<std::size_t>(ref.field.length)), false};
  }
  bool deleted(int cursor) const override { return cursor == 1; }
  RecNo recno(int cursor) const override { return cursor == 0 ? 3 : 0; }

  bool m_nullOther = false;

 private:
  std::vector<Field> m_fields;
  std::string m_record;
};

}  // namespace

// An Error from the first parse merely ends the input. The rendering and the second parse stand
// outside any try block, so an Error there escapes and counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Codec& codec = Codec::cp949();
  std::string_view source(reinterpret_cast<const char*>(data), size);
  std::optional<Expression> parsed;
  try {
    parsed.emplace(parse(source, codec));
  } catch (const Error&) {
    return 0;
  }
  std::string rendered = renderSource(parsed->root(), codec);  // a parsed tree always renders
  Expression back = parse(rendered, codec);
  if (!sameTree(parsed->root(), back.root())) {
    // The input has no terminating zero, so it is printed with an explicit length.
    std::fprintf(stderr, "round trip changed the tree:\n%.*s\n%s\n", static_cast<int>(size), source.data(),
                 rendered.c_str());
    std::abort();
  }
  // Built once and shared by all inputs. The flag may still be true from the previous input, but
  // only field() reads it and the loop sets it before evaluating.
  static FuzzRow row;
  try {
    // Bound once and evaluated twice, so the kind, width and key length promised here must hold
    // both with and without nulls on cursor 1.
    BoundExpression b = bind(*parsed, row);
    std::string key;
    for (bool nullOther : {false, true}) {
      row.m_nullOther = nullOther;
      Value v = b.evaluate(row);
      if (v.kind() != ValueKind::Null && v.kind() != b.kind()) std::abort();
      if (b.fixedWidth() && v.kind() == ValueKind::Text && static_cast<int>(v.text().size()) != b.width()) {
        std::fprintf(stderr, "width %d promised, %zu given: %s\n", b.width(), v.text().size(), rendered.c_str());
        std::abort();
      }
      // A negative key length, or one above 240, skips the key check; otherwise the key must have
      // exactly the promised size.
      if (b.keyLength() >= 0 && b.keyLength() <= 240) {
        b.evaluateKey(row, key);
        if (static_cast<int>(key.size()) != b.keyLength()) std::abort();
      }
      if (b.kind() == ValueKind::Logical) (void)b.test(row);
    }
  } catch (const Error&) {
  }
  return 0;
}
