/*
 * Turns the card file's tables into vCard text and back. An export walks `customer`, gathers a
 * card's logical lines and folds them once they are complete. An import parses the whole text
 * before it opens a table, maps a card to an IncomingCard and lists its values through
 * destinations(), so that the tab replacement and the refusal checks cover the same set. Both
 * directions open their own workspace through openCardFile(), whose aliases and orders the later
 * seeks rely on. A refused or skipped card does not stop the ones after it.
 */
#include "core/contacts/vcard.h"

#include <optional>

#include "core/contacts/contact_tables.h"
#include "core/contacts/group_picker.h"
#include "core/forms/field_input.h"
#include "store/change_set.h"
#include "store/codepage.h"
#include "store/cursor.h"
#include "store/error.h"

namespace zentavo::core {

namespace {

namespace fs = std::filesystem;

bool equalsNoCase(std::string_view a, std::string_view b) { return upperAscii(a) == upperAscii(b); }

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// A parameter value as written: quoted when it holds a character that would end
// it, with RFC 6868's ^ escapes for what a quoted value cannot hold.
std::string paramValue(std::string_view v) {
  // The quotes go round the finished text at the end, because the character that calls for them
  // may come last: Kim "HQ", 2F becomes "Kim ^'HQ^', 2F" with the outer quotes added for the
  // comma.
  std::string out;
  bool quote = false;
  for (char c : v) {
    if (c == '^') out += "^^";
    else if (c == '"') out += "^'";
    else if (c == '\n') out += "^n";
    else {
      if (c == ',' || c == ';' || c == ':') quote = true;
      out += c;
    }
  }
  return quote ? "\"" + out + "\"" : out;
}

// Resolves the ^ escapes in a single pass from the left, so "^^n" gives "^n" and not a line break.
// A ^ before any other character, or at the very end, stays as it is.
std::string unescapeParam(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '^' && i + 1 < v.size()) {
      char n = v[i + 1];
      if (n == '^') { out += '^'; ++i; continue; }
      if (n == '\'') { out += '"'; ++i; continue; }
      if (n == 'n' || n == 'N') { out += '\n'; ++i; continue; }
    }
    out += v[i];
  }
  return out;
}

// The sibling tables of a card file.
fs::path sibling(const fs::path& customerTable, const char* name) {
  return customerTable.parent_path() / (std::string(name) + ".dbf");
}

// The orders set here are part of the contract: entriesOf() seeks a card's code in the entry
// tables, and the group lookups seek a group code in `cscode4`.
void openCardFile(store::Workspace& ws, const fs::path& customerTable) {
  ws.use(customerTable, "customer").setOrder("ctc4");
  ws.use(sibling(customerTable, "cttel"), "cttel").setOrder("ctt1");
  ws.use(sibling(customerTable, "ctmail"), "ctmail").setOrder("ctm1");
  ws.use(sibling(customerTable, "ctweb"), "ctweb").setOrder("ctw1");
  ws.use(sibling(customerTable, "cscode4"), "cscode4").setOrder("c");
}

// "02" and "123-4567" give "02-123-4567". When one part is blank the other stands alone without a
// hyphen, and two blank parts give an empty string, which the export takes as no main number.
std::string mainNumber(std::string_view area, std::string_view number) {
  std::string a = trimBlanks(area), n = trimBlanks(number);
  if (a.empty()) return n;
  return n.empty() ? a : a + "-" + n;
}

// One telephone, e-mail or web row. `used` is the "@" in the row's id field and travels as PREF=1
// in the vCard.
struct Entry {
  std::string value, note;
  bool used = false;
};

// The rows of one card in one of the entry tables, in their order.
std::vector<Entry> entriesOf(store::Workspace& ws, const char* alias, const char* field, const std::string& code) {
  std::vector<Entry> out;
  store::Cursor& c = ws.cursor(alias);
  // The comparison with the code ends the walk at the next card's rows and also covers a seek that
  // found nothing. `code` has to come untrimmed, as text() returned it. Rows with a blank value
  // are left out even when they hold a note.
  for (c.seek(code); !c.eof() && c.text("ctcode4") == code; c.skip()) {
    std::string v = trimBlanks(c.text(field));
    if (!v.empty()) out.push_back({v, trimBlanks(c.text("cnote")), c.text("id") == "@"});
  }
  return out;
}

// `extraParams` brings its own leading ";". The note follows the parameter escapes and the value
// the text escapes, since the two parts of a content line have different rules. A used fax row
// gives TEL;VALUE=text;TYPE=fax;PREF=1;X-ZENTAVO-NOTE=FAX:02-123.
std::string entryLine(const char* name, const Entry& e, std::string_view extraParams = {}) {
  std::string line = name;
  line += extraParams;
  if (e.used) line += ";PREF=1";
  if (!e.note.empty()) line += ";X-ZENTAVO-NOTE=" + paramValue(e.note);
  return line + ":" + escapeText(e.value);
}

}  // namespace

// The parser stores parameter names in capitals, so only the name asked for is converted here. A
// parameter written without a value also gives "", the same as an absent one.
std::string VCardLine::param(std::string_view paramName) const {
  for (const auto& [n, v] : params)
    if (n == upperAscii(paramName)) return v;
  return {};
}

// Covers both spellings of several types, a list as in TYPE=work,fax and a repeated TYPE
// parameter, by looking through each TYPE entry and splitting it at commas.
bool VCardLine::hasType(std::string_view type) const {
  for (const auto& [n, v] : params) {
    if (n != "TYPE") continue;
    for (const std::string& t : splitComponents(v, ','))
      if (equalsNoCase(t, type)) return true;
  }
  return false;
}

// Compares exactly, so callers pass the name in capitals. The pointer leads into `lines` and holds
// only while that vector is not changed; a card without such a line gives nullptr.
const VCardLine* VCard::first(std::string_view name) const {
  for (const VCardLine& l : lines)
    if (l.name == name) return &l;
  return nullptr;
}

// Carriage returns are dropped, so a CR LF in a memo becomes one "\n" escape.
std::string escapeText(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\\') out += "\\\\";
    else if (c == ',') out += "\\,";
    else if (c == ';') out += "\\;";
    else if (c == '\n') out += "\\n";
    else if (c != '\r') out += c;
  }
  return out;
}

std::string shownText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte tells how long the character should be. Bytes 0x80 to 0xC1 cannot start one
    // and get length 0, which sends them to the hex form below.
    std::size_t len = c < 0x80 ? 1 : c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    bool whole = len > 0 && i + len <= text.size();
    for (std::size_t k = 1; whole && k < len; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    // Only one byte is consumed here, so that the byte after a broken lead byte is judged afresh:
    // the bytes C3 41 are shown as "\xC3A".
    if (!whole || c < 0x20 || c == 0x7F) {
      static const char* digits = "0123456789ABCDEF";
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
      ++i;
      continue;
    }
    out.append(text.substr(i, len));
    i += len;
  }
  return out;
}

// An escaped character other than n or N stands for itself, which covers the backslash, comma and
// semicolon. A lone backslash at the end of the value is kept.
std::string unescapeText(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      char n = value[++i];
      out += (n == 'n' || n == 'N') ? '\n' : n;
    } else {
      out += value[i];
    }
  }
  return out;
}

// Escapes stay in `raw` while the value is cut and are resolved part by part afterwards; resolving
// them first would turn an escaped separator into a real one. "a\;b;c" gives "a;b" and "c". The
// result has at least one part, an empty one for an empty value, so callers may read element 0
// without a test.
std::vector<std::string> splitComponents(std::string_view value, char separator) {
  std::vector<std::string> parts;
  std::string raw;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      raw += value[i];
      raw += value[++i];
    } else if (value[i] == separator) {
      parts.push_back(unescapeText(raw));
      raw.clear();
    } else {
      raw += value[i];
    }
  }
  parts.push_back(unescapeText(raw));
  return parts;
}

std::string foldLine(std::string_view line) {
  std::string out;
  std::size_t width = 0;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t len = 1;
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    // A character cut short at the end of the text must not count bytes that are not there.
    len = std::min(len, line.size() - i);
    // A continuation line starts with a blank, which counts towards its 75.
    if (width + len > 75) {
      out += "\r\n ";
      width = 1;
    }
    out.append(line.substr(i, len));
    width += len;
    i += len;
  }
  return out + "\r\n";
}

// Works in two passes, because a fold may fall anywhere, even inside a name or a parameter: first
// the physical lines are joined, then each logical line is cut into name, parameters and value.
// The colon test applies to every logical line, also one between two cards. A throw gives up the
// whole text, including cards already read.
std::vector<VCard> parseVCards(std::string_view text) {
  // Unfolded logical lines with the line each starts on.
  std::vector<std::pair<std::string, std::size_t>> lines;
  std::size_t lineNo = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    std::string_view l = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    // Counts physical lines, folded and blank ones too, so the number in an error or a report line
    // is the one a text editor shows.
    ++lineNo;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (lineNo == 1 && l.substr(0, 3) == "\xEF\xBB\xBF") l.remove_prefix(3);
    // Tested ahead of the blank-line check, so a continuation holding only blanks still belongs to
    // its line. Just the first blank or tab is the fold mark; what follows it is part of the text.
    if (!l.empty() && (l[0] == ' ' || l[0] == '\t') && !lines.empty()) {
      lines.back().first.append(l.substr(1));
      continue;
    }
    if (l.find_first_not_of(" \t") == std::string_view::npos) continue;
    lines.emplace_back(std::string(l), lineNo);
  }
  std::vector<VCard> cards;
  std::optional<VCard> open;
  for (const auto& [l, no] : lines) {
    // The name (with its group) and parameters end at the first colon outside quotes.
    std::size_t colon = std::string::npos;
    bool quoted = false;
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (l[i] == '"') quoted = !quoted;
      else if (l[i] == ':' && !quoted) {
        colon = i;
        break;
      }
    }
    if (colon == std::string::npos) throw VCardError("line " + std::to_string(no) + ": no colon in a content line");
    VCardLine cl;
    cl.line = no;
    cl.value = l.substr(colon + 1);
    std::vector<std::string> head;
    std::string part;
    quoted = false;
    // The quotes are kept in the pieces for now. They tell a ";" inside a quoted value from one
    // that ends the parameter, and are taken off once the piece is split at its "=".
    for (char c : l.substr(0, colon)) {
      if (c == '"') quoted = !quoted;
      if (c == ';' && !quoted) {
        head.push_back(part);
        part.clear();
      } else {
        part += c;
      }
    }
    head.push_back(part);
    cl.name = upperAscii(head[0]);
    // A group prefix carries no meaning for the import: "ITEM1.TEL" is handled as "TEL".
    if (std::size_t dot = cl.name.rfind('.'); dot != std::string::npos) cl.name.erase(0, dot + 1);
    for (std::size_t i = 1; i < head.size(); ++i) {
      std::size_t eq = head[i].find('=');
      // Without a "=" the whole piece is the name and the value stays empty, as with the bare WORK
      // in "TEL;WORK:...".
      std::string pn = upperAscii(head[i].substr(0, eq));
      std::string pv = eq == std::string::npos ? std::string() : head[i].substr(eq + 1);
      if (pv.size() >= 2 && pv.front() == '"' && pv.back() == '"') pv = pv.substr(1, pv.size() - 2);
      cl.params.emplace_back(pn, unescapeParam(pv));
    }
    // The BEGIN and END lines are not stored in the card. Any other content line outside a card is
    // dropped without a message.
    if (cl.name == "BEGIN" && equalsNoCase(cl.value, "VCARD")) {
      if (open) throw VCardError("line " + std::to_string(no) + ": a card begins inside another");
      open = VCard{{}, no};
    } else if (cl.name == "END" && equalsNoCase(cl.value, "VCARD")) {
      if (!open) throw VCardError("line " + std::to_string(no) + ": END without BEGIN");
      cards.push_back(std::move(*open));
      // Moving the card out leaves the optional engaged, so without this reset the next BEGIN
      // would be refused as nested.
      open.reset();
    } else if (open) {
      open->lines.push_back(std::move(cl));
    }
  }
  if (open) throw VCardError("line " + std::to_string(open->line) + ": the card is not ended");
  return cards;
}

std::string exportVCards(const fs::path& customerTable) {
  store::Workspace ws;
  openCardFile(ws, customerTable);
  store::Cursor& cards = ws.cursor("customer");
  store::Cursor& groups = ws.cursor("cscode4");
  std::string out;
  for (cards.goTop(); !cards.eof(); cards.skip()) {
    std::string code = cards.text("ctcode4");
    // Rows without a code and the company's own records are left out; the code stays untrimmed for
    // the comparison in entriesOf().
    if (blank(code) || code.rfind("00000", 0) == 0) continue;
    std::vector<std::string> lines = {"BEGIN:VCARD", "VERSION:4.0", "FN:" + escapeText(cards.trimmed("ctname1"))};
    if (std::string nick = trimBlanks(cards.text("ctname2")); !nick.empty()) lines.push_back("NICKNAME:" + escapeText(nick));
    std::string area = trimBlanks(cards.text("cttel1"));
    if (std::string main = mainNumber(area, cards.text("cttel2")); !main.empty()) {
      lines.push_back("TEL;VALUE=text;TYPE=work;X-ZENTAVO-MAIN=1:" + escapeText(main));
      // The area code goes out a second time on its own line, because the joined number cannot be
      // split reliably afterwards: in "02-123-4567" either hyphen could be the border. readCard()
      // uses this line to cut at the right one.
      if (!area.empty()) lines.push_back("X-ZENTAVO-AREA-CODE:" + escapeText(area));
    }
    // The table has no column for the kind of number, so a note containing "FAX" in any case
    // decides the type. readCard() does the reverse and fills an empty note with "FAX".
    for (const Entry& e : entriesOf(ws, "cttel", "cttel", code))
      lines.push_back(entryLine("TEL", e, upperAscii(e.note).find("FAX") != std::string::npos ? ";VALUE=text;TYPE=fax"
                                                                                                  : ";VALUE=text;TYPE=voice"));
    for (const Entry& e : entriesOf(ws, "ctmail", "ctmail", code)) lines.push_back(entryLine("EMAIL", e));
    for (const Entry& e : entriesOf(ws, "ctweb", "ctweb", code)) lines.push_back(entryLine("URL", e));
    std::string address = trimBlanks(cards.text("ctadress")), pos = trimBlanks(cards.text("ctpos"));
    if (!address.empty() || !pos.empty()) {
      // The last "^" in the address field divides street from locality, and an address without one
      // is all street. readCard() puts the "^" back for cards that came from this export.
      std::size_t caret = address.rfind('^');
      std::string street = caret == std::string::npos ? address : address.substr(0, caret);
      std::string locality = caret == std::string::npos ? std::string() : address.substr(caret + 1);
      lines.push_back("ADR;TYPE=work:;;" + escapeText(street) + ";" + escapeText(locality) + ";;" + escapeText(pos) + ";");
    }
    // Blanks alone do not count as a memo, but a memo that has text is written with its leading
    // and trailing blanks.
    if (std::string memo = cards.text("ctmemo"); !trimBlanks(memo).empty()) lines.push_back("NOTE:" + escapeText(memo));
    std::string group = code.substr(0, 2);
    if (groups.seek(group) && groups.text("code") == group)
      lines.push_back("CATEGORIES:" + escapeText(groups.trimmed("name")));
    // Written even when `cscode4` lacks the group, since readCard() takes the presence of this
    // line as the sign of a card from this program. CATEGORIES gives the group's name to others.
    lines.push_back("X-ZENTAVO-GROUP:" + escapeText(group));
    const std::pair<const char*, const char*> business[] = {{"X-ZENTAVO-REPRESENTATIVE", "ctname3"},
                                                            {"X-ZENTAVO-REGISTRATION", "ctcode1"},
                                                            {"X-ZENTAVO-BUSINESS-TYPE", "ctcode2"},
                                                            {"X-ZENTAVO-BUSINESS-ITEM", "ctcode3"}};
    for (auto [name, field] : business)
      if (std::string v = trimBlanks(cards.text(field)); !v.empty()) lines.push_back(std::string(name) + ":" + escapeText(v));
    lines.push_back("END:VCARD");
    for (const std::string& l : lines) out += foldLine(l);
  }
  return out;
}

namespace {

// A card as it will be written, read from its vCard.
struct IncomingCard {
  // `group` holds one of two forms: a code taken from X-ZENTAVO-GROUP, or "=" followed by a name
  // taken from CATEGORIES. importVCards() tells them apart by the first character.
  std::string name, shortName, area, number, address, pos, memo, group;
  std::string representative, registration, businessType, businessItem;
  std::vector<Entry> tel, mail, web;
  bool derivedShortName = false;  // made from the name, not given
};

// The scheme is matched in any case, so "TEL:+82-2-123" becomes "+82-2-123". The text must be
// longer than the scheme, so a bare "tel:" is left as it is.
std::string stripTelScheme(std::string v) {
  if (v.size() > 4 && equalsNoCase(v.substr(0, 4), "tel:")) v.erase(0, 4);
  return v;
}

// `ours` switches the reading between exact restoring and best guess: it governs the choice of
// main number, the address order, the split of the area code and whether a short name is made up.
IncomingCard readCard(const VCard& card) {
  IncomingCard in;
  bool ours = card.first("X-ZENTAVO-GROUP") != nullptr;
  if (const VCardLine* fn = card.first("FN")) in.name = trimBlanks(unescapeText(fn->value));
  if (in.name.empty())
    if (const VCardLine* n = card.first("N")) {
      // Family and given name are joined without a blank, the Korean way: "홍;길동" gives "홍길동". This
      // is tried only when FN is missing or blank, and ORG only after N.
      std::vector<std::string> p = splitComponents(n->value);
      in.name = trimBlanks(p[0] + (p.size() > 1 ? p[1] : std::string()));
    }
  if (in.name.empty())
    if (const VCardLine* org = card.first("ORG")) in.name = trimBlanks(splitComponents(org->value)[0]);
  auto text = [&](const char* name) {
    const VCardLine* l = card.first(name);
    return l ? unescapeText(l->value) : std::string();
  };
  in.shortName = text("NICKNAME");
  in.memo = text("NOTE");
  in.representative = text("X-ZENTAVO-REPRESENTATIVE");
  in.registration = text("X-ZENTAVO-REGISTRATION");
  in.businessType = text("X-ZENTAVO-BUSINESS-TYPE");
  in.businessItem = text("X-ZENTAVO-BUSINESS-ITEM");
  in.group = upperAscii(trimBlanks(text("X-ZENTAVO-GROUP")));
  std::string area = text("X-ZENTAVO-AREA-CODE");
  // An optional, so that the first candidate is kept even if its value is empty, and a card
  // without any candidate is told apart from it.
  std::optional<std::string> main;
  bool usedTel = false, usedMail = false, usedWeb = false;
  for (const VCardLine& l : card.lines) {
    bool pref = l.param("PREF") == "1";
    Entry e{stripTelScheme(unescapeText(l.value)), unescapeParam(l.param("X-ZENTAVO-NOTE")), false};
    if (l.name == "TEL") {
      // The marked main number belongs in the fields of `customer`; the `continue` keeps it from
      // also becoming a `cttel` row.
      if (l.param("X-ZENTAVO-MAIN") == "1") {
        if (!main) main = e.value;
        continue;
      }
      if (!ours && !main) main = e.value;  // another program's first number is the card's number too
      if (e.note.empty() && l.hasType("fax")) e.note = "FAX";
      // Only the first preferred line of a kind gets the mark; later ones with PREF=1 are imported
      // as ordinary rows.
      e.used = pref && !usedTel;
      usedTel = usedTel || e.used;
      in.tel.push_back(e);
    } else if (l.name == "EMAIL") {
      e.used = pref && !usedMail;
      usedMail = usedMail || e.used;
      in.mail.push_back(e);
    } else if (l.name == "URL") {
      e.used = pref && !usedWeb;
      usedWeb = usedWeb || e.used;
      // The first ADR line that yields an address or a postal code wins, and later ones are
      // ignored.
      in.web.push_back(e);
    } else if (l.name == "ADR" && in.address.empty() && in.pos.empty()) {
      std::vector<std::string> p = splitComponents(l.value);
      // An ADR value may have fewer than the seven standard components; padding makes the fixed
      // indexes below valid.
      p.resize(7);
      in.pos = trimBlanks(p[5]);
      if (ours) {
        in.address = p[3].empty() ? p[2] : p[2] + "^" + p[3];
      } else {
        // Korean order: region, locality, street, extended address.
        for (const std::string& part : {p[4], p[3], p[2], p[1]}) {
          std::string t = trimBlanks(part);
          if (t.empty()) continue;
          if (!in.address.empty()) in.address += " ";
          in.address += t;
        }
      }
    } else if (l.name == "CATEGORIES" && in.group.empty()) {
      in.group = "=" + trimBlanks(splitComponents(l.value, ',')[0]);  // a group name, matched below
    }
  }
  in.derivedShortName = !ours && trimBlanks(in.shortName).empty();
  if (main) {
    std::string m = trimBlanks(*main);
    // With area "02", "02-123-4567" splits into "02" and "123-4567". Without an area line, only
    // another program's number that starts with 0 and has a hyphen among its first five characters
    // is split: "010-1234-5678" gives "010" and "1234-5678", while "+82-10-1234" goes whole into
    // `number`.
    if (!area.empty() && m.rfind(area + "-", 0) == 0) {
      in.area = area;
      in.number = m.substr(area.size() + 1);
    } else if (!area.empty() && m == area) {
      in.area = area;
    } else if (std::size_t dash = m.find('-'); !ours && dash != std::string::npos && dash <= 4 && m[0] == '0') {
      in.area = m.substr(0, dash);
      in.number = m.substr(dash + 1);
    } else {
      in.number = m;
    }
  }
  return in;
}

// Every stored value of a card, with the table alias and field it goes to.
struct Destination {
  const char* alias;
  const char* field;
  std::string* value;
};
// The pointers lead into the card and its entry lists, so the list must not outlive the card, and
// no entry may be added while it is in use. Its order decides which field a refusal names first.
std::vector<Destination> destinations(IncomingCard& c) {
  std::vector<Destination> out = {{"customer", "ctname1", &c.name},          {"customer", "ctname2", &c.shortName},
                                  {"customer", "ctname3", &c.representative}, {"customer", "cttel1", &c.area},
                                  {"customer", "cttel2", &c.number},          {"customer", "ctpos", &c.pos},
                                  {"customer", "ctcode1", &c.registration},   {"customer", "ctcode2", &c.businessType},
                                  {"customer", "ctcode3", &c.businessItem},   {"customer", "ctadress", &c.address},
                                  {"customer", "ctmemo", &c.memo}};
  for (auto [alias, list] : {std::pair{"cttel", &c.tel}, {"ctmail", &c.mail}, {"ctweb", &c.web}})
    for (Entry& e : *list) {
      // The alias serves twice because each entry table keeps its value in a field that bears the
      // table's own name.
      out.push_back({alias, alias, &e.value});
      out.push_back({alias, "cnote", &e.note});
    }
  return out;
}

// The control character a value holds (U+0000 to U+001F and U+007F; a memo may
// hold line breaks), if any.
std::optional<char> controlCharacter(std::string_view value, bool memo) {
  // The result is optional because the character found may itself be U+0000. Tabs count as control
  // characters here; importVCards() has replaced them before it asks.
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (memo && (c == '\n' || c == '\r')) continue;
    if (c < 0x20 || c == 0x7F) return ch;
  }
  return std::nullopt;
}

std::string hexByte(unsigned char c) { return shownText(std::string(1, static_cast<char>(c))); }

// Why a card cannot be written as it is, naming the field: a control
// character or a character code page 949 cannot hold (`widths` false), or a
// text wider than its field, with what of it would fit (`widths` true).
// nullopt when every value may be written.
std::optional<std::string> refusalOf(store::Workspace& ws, IncomingCard& card, bool widths) {
  for (const Destination& d : destinations(card)) {
    const bool memo = std::string_view(d.field) == "ctmemo";
    if (auto c = controlCharacter(*d.value, memo))
      return std::string(d.field) + " holds the control character " + hexByte(static_cast<unsigned char>(*c)) +
             " in \"" + shownText(*d.value) + "\"";
    store::Cursor& table = ws.cursor(d.alias);
    FieldInput input = FieldInput::of(table.dbf().field(table.field(d.field)), d.field);
    // Width 0 takes the length out of the check, so the first round reports only what no width
    // could cure.
    if (!widths) input.width = 0;
    if (auto why = refusal(input, *d.value)) {
      if (!widths) return std::string(d.field) + ": " + *why;
      return std::string(d.field) + " (" + std::to_string(input.width) + " bytes): " + *why + " \"" +
             shownText(*d.value) + "\" would be kept as \"" + d.value->substr(0, fittingPrefix(input, *d.value)) +
             "\"";
    }
  }
  return std::nullopt;
}

// A value as the stored field keeps it: cut to its width (for comparing with
// what the table holds).
std::string asStored(store::Cursor& table, const char* field, std::string_view value) {
  const FieldInput input = FieldInput::of(table.dbf().field(table.field(field)), field);
  return trimBlanks(value.substr(0, fittingPrefix(input, value)));
}

}  // namespace

// Each card gets a change set of its own, so cards already added stay when a later one is refused.
VCardImport importVCards(const fs::path& customerTable, std::string_view text, std::string_view defaultGroup) {
  std::vector<VCard> cards = parseVCards(text);
  store::Workspace ws;
  openCardFile(ws, customerTable);
  store::Cursor& table = ws.cursor("customer");
  store::Cursor& groups = ws.cursor("cscode4");
  VCardImport result;
  auto refuse = [&](std::string line) {
    result.report.push_back(std::move(line));
    ++result.refused;
  };
  for (const VCard& vc : cards) {
    IncomingCard in = readCard(vc);
    // A tab is a blank in every field.
    for (const Destination& d : destinations(in))
      for (char& ch : *d.value)
        if (ch == '\t') ch = ' ';
    // Another program's card without a short name gets the first characters
    // of its name that fit the field.
    if (in.derivedShortName) in.shortName = asStored(table, "ctname2", in.name);
    std::string label = "card \"" + shownText(in.name) + "\" (line " + std::to_string(vc.line) + ")";
    if (in.name.empty()) {
      refuse("card at line " + std::to_string(vc.line) + ": refused, it has no name");
      continue;
    }
    // What no field can take refuses the card at once.
    if (auto why = refusalOf(ws, in, false)) {
      refuse(label + ": refused, " + *why);
      continue;
    }
    // The same name and main number as a card of the table, compared as the
    // fields would store them: never overwritten.
    const std::string storedName = asStored(table, "ctname1", in.name);
    const std::string storedArea = asStored(table, "cttel1", in.area);
    const std::string storedNumber = asStored(table, "cttel2", in.number);
    bool duplicate = false;
    // The name search needs the name order; the code order is put back before any branch leaves
    // the round. Cards added earlier in this run are in the table as well, so a card repeated
    // within the text is skipped.
    table.setOrder("ctn1");
    for (table.seek(storedName); !table.eof() && table.trimmed("ctname1") == storedName; table.skip())
      if (trimBlanks(table.text("cttel1")) == storedArea && trimBlanks(table.text("cttel2")) == storedNumber)
        duplicate = true;
    table.setOrder("ctc4");
    if (duplicate) {
      result.report.push_back(label + ": skipped, the card file has a card of that name and telephone number");
      ++result.skipped;
      continue;
    }
    // Nothing is cut: a value wider than its field refuses the card.
    if (auto why = refusalOf(ws, in, true)) {
      refuse(label + ": refused, " + *why);
      continue;
    }
    // The group: its code, else a group of that name, else the default.
    bool found = false;
    // What counts afterwards is where `groups` stands: the counter, the code and the messages
    // below read its current row. The name search stops on its match for that reason, and the
    // default group is sought only if nothing was found.
    if (!in.group.empty() && in.group[0] == '=') {
      std::string wanted = in.group.substr(1);
      for (groups.goTop(); !groups.eof(); groups.skip())
        if (groups.trimmed("name") == wanted) {
          found = true;
          break;
        }
    } else if (in.group.size() == 2) {
      found = groups.seek(in.group) && groups.text("code") == in.group;
    }
    if (!found && !(groups.seek(std::string(defaultGroup)) && groups.trimmed("code") == defaultGroup)) {
      refuse(label + ": refused, there is no group \"" + std::string(defaultGroup) + "\"");
      continue;
    }
    // The card, its telephone, e-mail and web rows and the group's counter
    // land together or not at all.
    store::ChangeSet set("vCard 가져오기: " + in.name);
    std::optional<int> serial = raiseGroupCounter(groups);
    if (!serial) {
      set.commit();
      refuse(label + ": refused, " + serialExhaustedMessage(groups.text("name"), groups.text("code")));
      continue;
    }
    // Taken from the group row just counted up, this code also goes into the entry rows below and
    // ties them to the card.
    std::string code = customerCode(groups.text("code"), *serial);
    table.appendBlank([&](store::DbfTable& t, store::Record& r) {
      const std::pair<const char*, const std::string*> fields[] = {
          {"ctname1", &in.name},      {"ctname2", &in.shortName},     {"ctname3", &in.representative},
          {"cttel1", &in.area},       {"cttel2", &in.number},         {"ctpos", &in.pos},
          {"ctcode1", &in.registration}, {"ctcode2", &in.businessType}, {"ctcode3", &in.businessItem},
          {"ctcode4", &code},         {"ctadress", &in.address}};
      for (auto [f, v] : fields) t.setText(r, t.requireField(f), *v);
      if (!in.memo.empty()) t.setText(r, t.requireField("ctmemo"), in.memo);
    });
    const std::tuple<const char*, const char*, const std::vector<Entry>*> lists[] = {
        {"cttel", "cttel", &in.tel}, {"ctmail", "ctmail", &in.mail}, {"ctweb", "ctweb", &in.web}};
    for (auto [alias, field, entries] : lists)
      for (const Entry& e : *entries)
        ws.cursor(alias).appendBlank([&, field = field](store::DbfTable& t, store::Record& r) {
          t.setText(r, t.requireField("ctcode4"), code);
          t.setText(r, t.requireField("id"), e.used ? "@" : " ");
          t.setText(r, t.requireField(field), e.value);
          t.setText(r, t.requireField("cnote"), e.note);
        });
    set.commit();
    ++result.added;
  }
  return result;
}

}  // namespace zentavo::core
