/*
 * Binds an index tag's key and FOR expressions to a table's fields, then computes the tag's key
 * for single rows. Binding resolves names through RowScope to field positions, and evaluation
 * reads the bytes at those positions through TableRow. A TableRow holds one current row and one
 * text buffer, so entryKey points it at the row before anything is evaluated.
 */
#include "store/bound_tag.h"

#include <algorithm>

#include "store/expr/expression.h"
#include "store/expr/index_key.h"

namespace zentavo::store {

std::optional<FieldRef> RowScope::resolveField(std::string_view alias, std::string_view name) const {
  if (!alias.empty()) return std::nullopt;
  int i = m_table.fieldIndex(name);
  if (i < 0 || m_table.field(i).type == FieldType::NullFlags) return std::nullopt;
  return FieldRef{0, i, m_table.field(i)};
}

std::optional<int> RowScope::resolveCursor(std::string_view alias) const {
  if (alias.empty()) return 0;
  return std::nullopt;
}

FieldBytes TableRow::field(const FieldRef& ref) const {
  FieldBytes out;
  out.null = m_table.isNull(m_row, ref.index);
  const Field& f = ref.field;
  if (isMemoType(f.type)) {
    // The text is held in m_memo, which the next memo or variable-length field read through this
    // adapter overwrites.
    m_memo = m_table.memo(m_row, ref.index);
    out.bytes = m_memo;
  } else if (f.type == FieldType::Varchar || f.type == FieldType::Varbinary) {
    m_memo = m_table.text(m_row, ref.index);
    if (f.type == FieldType::Varchar && !(f.flags & kFieldBinary)) m_memo = m_table.codec().encode(m_memo);
    out.bytes = m_memo;
  } else {
    out.bytes = m_table.raw(m_row, ref.index);
  }
  return out;
}

BoundTag BoundTag::bind(const CdxTagInfo& info, const DbfTable& layout) {
  RowScope scope(layout);
  BoundTag tag{info, zentavo::store::bind(parse(info.keyExpression, layout.codec()), scope), std::nullopt, {}};
  if (!info.forExpression.empty()) tag.forCondition = bindCondition(parse(info.forExpression, layout.codec()), scope);
  // A FOR condition can drop rows and a null byte is not part of the field's bytes, so neither
  // kind of tag can be keyed by plain copying.
  if (!tag.forCondition && !info.nullByte) {
    std::size_t bytes = 0;
    for (const FieldRef& f : tag.key.plainTextFields()) {
      tag.rawKey.push_back({f.field.offset, static_cast<std::size_t>(f.field.length)});
      bytes += static_cast<std::size_t>(f.field.length);
    }
    // Fields of 10 and 4 bytes serve a key of 14; for any other key length the stretches are
    // dropped and rawKey stays empty.
    if (bytes != static_cast<std::size_t>(info.keyLength)) tag.rawKey.clear();
  }
  return tag;
}

std::optional<std::string> BoundTag::entryKey(RecordView row, TableRow& adapter, const Codec& codec) const {
  adapter.setRow(row);
  if (forCondition && !forCondition->test(adapter)) return std::nullopt;
  std::string out;
  if (info.nullByte) {
    // Keys on nullable fields carry a leading byte: 0x80 for a value, and a NULL
    // is all zeros so that it sorts first.
    Value v = key.evaluate(adapter);
    if (v.isNull()) return std::string(static_cast<std::size_t>(info.keyLength), '\0');
    // The marker takes one byte of the key length: of 11 bytes, 10 are left for the value.
    return "\x80" + keyBytes(v, info.keyLength - 1, &codec);
  }
  key.evaluateKey(adapter, out);
  return out;
}

bool BoundTag::readsMemo() const {
  auto memo = [](const BoundExpression& e) {
    const std::vector<FieldRef> fields = e.fields();
    return std::any_of(fields.begin(), fields.end(), [](const FieldRef& f) { return isMemoType(f.field.type); });
  };
  return memo(key) || (forCondition && memo(*forCondition));
}

}  // namespace zentavo::store
