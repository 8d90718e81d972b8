/*
 * Recognises a table by its file name and fields and hands back the index tags the schema gives
 * it; anything less than a full match yields nullopt, so no foreign table is given these tags.
 */
#include "layout.h"

#include <algorithm>
#include <cctype>

#ifdef ZENTAVO_DB_WITH_SCHEMA
#include "core/schema/schema.h"
#endif

namespace zentavo::cli {

std::optional<std::vector<store::TagDef>> layoutTags([[maybe_unused]] const store::DbfTable& table) {
#ifdef ZENTAVO_DB_WITH_SCHEMA
  const core::TableDef* def = core::findTable(table.path().stem().string());
  if (!def || def->perUser) return std::nullopt;
  // Only a table with exactly the layout's fields is taken for that table.
  std::vector<const store::Field*> fields;
  for (const store::Field& f : table.fields())
    if (f.type != store::FieldType::NullFlags) fields.push_back(&f);
  // Memo and general fields match on name and type alone; others need equal length and decimals
  // too.
  auto same = [](const store::FieldDef& want, const store::Field* have) {
    std::string name = want.name;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name == have->name && want.type == have->type &&
           (want.type == store::FieldType::Memo || want.type == store::FieldType::General ||
            (want.length == have->length && want.decimals == have->decimals));
  };
  // Both ends are given, so a missing, extra or reordered field also fails.
  if (!std::equal(def->fields.begin(), def->fields.end(), fields.begin(), fields.end(), same)) return std::nullopt;
  return def->tags;
#else
  return std::nullopt;
#endif
}

}  // namespace zentavo::cli
