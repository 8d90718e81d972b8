/*
 * Looks up display texts in the open table `ldefine` and settings in `aconfig`, and adds a missing
 * record from the caller's defaults at the first request. Lookups build a key of fixed-width parts
 * in stored bytes, with the last part left unpadded, and seek it in the table's own order. A
 * successful seek leaves the workspace's shared cursor on the record, and the reads and writes
 * that follow depend on that position. When a table is not open, texts and values fall back to the
 * arguments and window positions are neither read nor saved.
 */
#include "core/shell/config_tables.h"

#include <cstdio>

#include "core/forms/messages.h"
#include "core/shell/config_records.h"
#include "store/codepage.h"
#include "store/error.h"
#include "store/number_text.h"

namespace zentavo::core {

namespace {

// The last key of a seek: its stored bytes cut to the field at a character
// boundary but not padded, so that it matches as a prefix.
std::string keyPrefix(std::string_view utf8, int width) {
  const store::Codec& codec = store::Codec::cp949();
  std::string bytes = codec.encode(utf8);
  bytes.resize(codec.safeCut(bytes, static_cast<std::size_t>(width)));
  return bytes;
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// A window position number as stored: right-aligned in 4 characters, so -999
// to 9999. A number that does not fit is refused rather than cut.
std::string position4(int v) {
  if (v < -999 || v > 9999)
    store::throwError(store::ErrorCode::Overflow,
                      message::fill(message::shell::kWindowPositionTooWide, {std::to_string(v)}));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%4d", v);
  return buf;
}

}  // namespace

// Pads a key part to its full width so that the next part starts at its fixed offset: kind "x"
// becomes "x " before `item1` follows.
std::string keyPart(std::string_view utf8, int width) {
  std::string bytes = keyPrefix(utf8, width);
  bytes.resize(static_cast<std::size_t>(width), ' ');
  return bytes;
}

std::string changedefine(store::Workspace& ws, std::string_view screen, std::string_view keyword,
                         std::string_view english, std::string_view local, std::string_view language) {
  store::Cursor* c = ws.find("ldefine");
  if (!c) return std::string(rightTrimmed(english));
  c->setOrder("ldefine");
  if (!c->seekKey(keyPart(screen, kScreenWidth) + keyPrefix(keyword, kScreenWidth))) {
    c->appendBlank([&](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField("screen"), screen);
      t.setText(r, t.requireField("keyword"), keyword);
      t.setText(r, t.requireField("english"), english);
      t.setText(r, t.requireField("local"), local);
    });
  }
  // Any language but exactly "english" reads the `local` column first; a blank there falls through
  // to the stored English, and a blank there to the caller's text.
  if (language != "english") {
    std::string l = c->text("local");
    if (!blank(l)) return std::string(rightTrimmed(l));
  }
  std::string e = c->text("english");
  if (!blank(e)) return std::string(rightTrimmed(e));
  return std::string(rightTrimmed(english));
}

std::string changedefine(store::Workspace& ws, const BuiltinText& text, std::string_view language) {
  return changedefine(ws, text.screen, text.keyword, text.english, text.korean, language);
}

// An empty `item2` adds nothing to the key, so the 22 bytes of kind and `item1` alone decide the
// match.
bool findConfig(store::Workspace& ws, std::string_view kind, std::string_view item1, std::string_view item2) {
  store::Cursor* c = ws.find("aconfig");
  if (!c) return false;
  c->setOrder("aconfig");
  return c->seekKey(keyPart(kind, kKindWidth) + keyPart(item1, kConfigWidth) + keyPrefix(item2, kConfigWidth));
}

// No record or no open table means "english", but a record whose `itemid` starts with anything
// else, blank included, means "local".
std::string clanguageFromConfig(store::Workspace& ws) {
  if (!findConfig(ws, "z@", "language", "")) return "english";
  return ws.cursor("aconfig").text("itemid").starts_with("english") ? "english" : "local";
}

// The two values matter only when the record is created; an existing record keeps and returns its
// own. `itemdct` comes first in the result, then `itemid`, which callers split by position.
std::string changeconfig(store::Workspace& ws, std::string_view kind, std::string_view item1, std::string_view item2,
                         std::string_view value1, std::string_view value2) {
  store::Cursor* c = ws.find("aconfig");
  if (!c) return std::string(value1) + std::string(value2);
  if (!findConfig(ws, kind, item1, item2)) {
    c->appendBlank([&](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField("id1"), kind);
      t.setText(r, t.requireField("item1"), item1);
      t.setText(r, t.requireField("item2"), item2);
      t.setText(r, t.requireField("itemdct"), value1);
      t.setText(r, t.requireField("itemid"), value2);
    });
  }
  return c->text("itemdct") + c->text("itemid");
}

std::optional<std::pair<int, int>> windowPosition(store::Workspace& ws, std::string_view kind, std::string_view user,
                                                  std::string_view window) {
  if (!findConfig(ws, kind, user, window)) return std::nullopt;
  store::Cursor& c = ws.cursor("aconfig");
  auto left = store::parseNumber(c.text("itemdct").substr(0, 4));
  auto top = store::parseNumber(c.text("itemid").substr(0, 4));
  if (!left || !top) return std::nullopt;
  return std::pair{static_cast<int>(*left), static_cast<int>(*top)};
}

void saveWindowPosition(store::Workspace& ws, std::string_view kind, std::string_view user, std::string_view window,
                        int left, int top) {
  store::Cursor* c = ws.find("aconfig");
  if (!c) return;
  // Both numbers are converted before the table is touched, so one out of range, such as -1000,
  // throws with the stored position unchanged.
  std::string l = position4(left), t = position4(top);
  if (findConfig(ws, kind, user, window)) {
    c->replace([&](store::DbfTable& table, store::Record& r) {
      table.setText(r, table.requireField("itemdct"), l);
      table.setText(r, table.requireField("itemid"), t);
    });
  } else {
    // Seeks once more, finds nothing and appends the record with these values.
    changeconfig(ws, kind, user, window, l, t);
  }
}

std::string lymdc3(store::Workspace& ws, int n, std::string_view language) {
  // Days 1 to 7 map to the keywords "weekday1" to "weekday7"; any other number gives two blanks.
  const BuiltinText* name = n >= 1 && n <= 7 ? builtinText("common", "weekday" + std::to_string(n)) : nullptr;
  if (!name) return "  ";
  return changedefine(ws, *name, language);
}

}  // namespace zentavo::core
