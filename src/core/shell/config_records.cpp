#include "core/shell/config_records.h"

#include <algorithm>

#include "core/shell/texts.h"
#include "store/error.h"

namespace zentavo::core {

namespace {

constexpr std::size_t kGroupAt = 17;  // position 18 of `itemid`
constexpr int kGroupBase = 48;
constexpr int kMaxGroup = 255 - kGroupBase;

std::string seekKey(std::string_view id1, std::string_view item1, std::string_view item2) {
  return fieldText(id1, kKindWidth) + fieldText(item1, kConfigWidth) + std::string(item2);
}

}  // namespace

ConfigRow storedConfigRow(std::string_view id1, std::string_view item1, std::string_view item2,
                          std::string_view itemdct, std::string_view itemid) {
  return ConfigRow{fieldText(id1, kKindWidth), fieldText(item1, kConfigWidth), fieldText(item2, kConfigWidth),
                   fieldText(itemdct, kConfigWidth), fieldText(itemid, kConfigWidth)};
}

std::optional<ConfigRecord> MemoryConfigTable::find(std::string_view id1, std::string_view item1,
                                                    std::string_view item2) {
  std::string key = seekKey(id1, item1, item2);
  std::optional<ConfigRecord> best;
  std::string bestKey;
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const ConfigRow& row = m_rows[i];
    std::string rowKey = row.id1 + row.item1 + row.item2;
    if (rowKey.compare(0, key.size(), key) != 0) continue;
    // Equal keys keep the order of their record numbers, as an index does.
    if (!best || rowKey < bestKey) {
      best = ConfigRecord{static_cast<std::uint32_t>(i + 1), row};
      bestKey = std::move(rowKey);
    }
  }
  return best;
}

std::uint32_t MemoryConfigTable::append(const ConfigRow& row) {
  m_rows.push_back(row);
  return static_cast<std::uint32_t>(m_rows.size());
}

void MemoryConfigTable::write(const ConfigRecord& record) {
  if (record.recno < 1 || record.recno > m_rows.size())
    store::throwError(store::ErrorCode::NotFound, "aconfig: no record " + std::to_string(record.recno));
  m_rows[record.recno - 1] = record.row;
}

std::string changeconfig(ConfigTable* table, std::string_view id1, std::string_view item1, std::string_view item2,
                         std::string_view value1, std::string_view value2) {
  if (!table) return std::string(value1) + std::string(value2);
  std::optional<ConfigRecord> found = table->find(id1, item1, item2);
  ConfigRow row;
  if (found) {
    row = found->row;
  } else {
    row = storedConfigRow(id1, item1, item2, value1, value2);
    table->append(row);
  }
  return row.itemdct + row.itemid;
}

std::optional<std::string> languageSetting(ConfigTable& table) {
  auto found = table.find("z@", "language", "");
  if (!found) return std::nullopt;
  return found->row.itemid;
}

ConfigRecord userRecord(ConfigTable& table, std::string_view user) {
  if (auto found = table.find("x", user, "")) return *found;
  ConfigRecord record;
  record.row = storedConfigRow("x", user, "", "", "320");
  record.recno = table.append(record.row);
  return record;
}

int printoutChoice(std::string_view itemdct) { return !itemdct.empty() && itemdct[0] == '2' ? 2 : 1; }

std::optional<int> lastPickedGroup(std::string_view itemidBytes) {
  if (itemidBytes.size() <= kGroupAt) return std::nullopt;
  int code = static_cast<unsigned char>(itemidBytes[kGroupAt]);
  if (code <= kGroupBase) return std::nullopt;
  return code - kGroupBase;
}

std::string withLastPickedGroup(std::string_view itemidBytes, int recno) {
  std::string out(itemidBytes);
  if (out.size() < static_cast<std::size_t>(kConfigWidth)) out.resize(kConfigWidth, ' ');
  out[kGroupAt] = recno >= 1 && recno <= kMaxGroup ? static_cast<char>(kGroupBase + recno) : ' ';
  return out;
}

std::string positionText(int value) {
  value = std::clamp(value, -999, 9999);
  std::string s = std::to_string(value);
  return std::string(4 - s.size(), ' ') + s;
}

int positionValue(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  bool negative = text[i] == '-';
  if (negative || text[i] == '+') ++i;
  int value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000000; ++i)
    value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

std::optional<WindowPosition> windowPosition(ConfigTable& table, std::string_view kind, std::string_view user,
                                             std::string_view window) {
  auto found = table.find(kind, user, window);
  if (!found) return std::nullopt;
  return WindowPosition{positionValue(found->row.itemdct), positionValue(found->row.itemid)};
}

void storeWindowPosition(ConfigTable& table, std::string_view kind, std::string_view user, std::string_view window,
                         WindowPosition position) {
  std::string left = positionText(position.left);
  std::string top = positionText(position.top);
  if (auto found = table.find(kind, user, window)) {
    found->row.itemdct = fieldText(left, kConfigWidth);
    found->row.itemid = fieldText(top, kConfigWidth);
    table.write(*found);
  } else {
    table.append(storedConfigRow(kind, user, window, left, top));
  }
}

ModemSetting modemSetting(std::string_view itemdct, std::string_view itemid) {
  ModemSetting setting;
  setting.port = !itemdct.empty() && itemdct[0] >= '0' && itemdct[0] <= '9' ? itemdct[0] - '0' : 0;
  std::string_view prefix = rightTrimmed(itemid);
  std::size_t b = prefix.find_first_not_of(' ');
  setting.prefix = b == std::string_view::npos ? std::string("atdt") : std::string(prefix.substr(b));
  return setting;
}

}  // namespace zentavo::core
