/*
 * Finds a postal code, area code and address and writes them to the caller's card. The three lists
 * cascade: the chosen province's number forms the id prefix under which districts are read, and
 * both numbers together the prefix for towns. Lists and quick list share one pair of code boxes,
 * `m_postal` and `m_area`; `m_source` records which of them the codes belong to and so decides
 * where a correction is stored and which address confirm() takes. open() must come first, as the
 * other methods use the cursors it opens. Choices are written to the "p" records as they are made.
 */
#include "core/contacts/postal_lookup.h"

#include <algorithm>
#include <sstream>

#include "core/contacts/contact_tables.h"
#include "core/forms/messages.h"
#include "core/shell/config_tables.h"
#include "store/error.h"
#include "store/expr/condition.h"

namespace zentavo::core {

namespace {

// First keys of the "p" records. The first three keep a number in `item2`; the fourth keeps the
// search text in `itemdct` and the last quick row's postal code in `itemid`.
constexpr const char* kProvinceRecord = "우편번호1";
constexpr const char* kDistrictRecord = "우편번호2";
constexpr const char* kTownRecord = "우편번호3";
constexpr const char* kQuickRecord = "우편번호4";

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Cuts or fills on the right only: "1" at width 2 becomes "1 ", not " 1". Numbers in ids are
// right-aligned, so callers pass them with their leading blanks.
std::string padded(std::string_view s, std::size_t width) {
  std::string out(s.substr(0, std::min(s.size(), width)));
  out.resize(width, ' ');
  return out;
}

// The "p" record of a first key, found by kind and first key alone: its value
// lives in `item2`, which a blank second key leaves open.
bool findPostalRecord(store::Workspace& ws, const char* item1) { return findConfig(ws, "p", item1, ""); }

// The record, appended with `item2` when it is missing; false when `aconfig`
// is not open.
bool postalRecord(store::Workspace& ws, const char* item1, std::string_view item2) {
  // Callers go on to read or write the current row of `aconfig`, so they rely on the cursor
  // standing on this record after a true result.
  if (findPostalRecord(ws, item1)) return true;
  store::Cursor* c = ws.find("aconfig");
  if (!c) return false;
  c->appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("id1"), "p");
    t.setText(r, t.requireField("item1"), item1);
    t.setText(r, t.requireField("item2"), item2);
  });
  return true;
}

std::string postalValue(store::Workspace& ws, const char* item1, const char* field, std::string_view created) {
  // Without `aconfig` the starting value itself is returned, filled to 20 so that the callers'
  // substr calls find enough characters.
  if (!postalRecord(ws, item1, created)) return padded(created, 20);
  return ws.cursor("aconfig").text(field);
}

void setPostalValue(store::Workspace& ws, const char* item1, const char* field, std::string_view value) {
  // Without `aconfig` the choice is simply not remembered; the lookup goes on working.
  if (!postalRecord(ws, item1, "")) return;
  ws.cursor("aconfig").setText(field, value);
}

void sortByName(std::vector<PostalPlace>& places) {
  // Stable, so places of the same name keep the order in which they were read.
  std::stable_sort(places.begin(), places.end(),
                   [](const PostalPlace& a, const PostalPlace& b) { return a.name < b.name; });
}

int indexOf(const std::vector<PostalPlace>& places, store::RecNo recno) {
  for (std::size_t i = 0; i < places.size(); ++i)
    if (places[i].recno == recno) return static_cast<int>(i);
  return -1;
}

// The place to choose: the one with the wanted id, else the first in id order.
int choose(const std::vector<PostalPlace>& places, std::string_view wantedId) {
  // Ids compare as text, which follows the numbers because they are right-aligned and a blank
  // sorts before a digit: " 2" comes before "10". An empty wanted id matches no stored id and so
  // yields the first place.
  if (places.empty()) return -1;
  const PostalPlace* first = &places[0];
  for (const PostalPlace& p : places) {
    if (p.id == wantedId) return indexOf(places, p.recno);
    if (p.id < first->id) first = &p;
  }
  return indexOf(places, first->recno);
}

// The first place of that name in id order.
int firstNamed(const std::vector<PostalPlace>& places, std::string_view name) {
  // Of several places with one name only the lowest id can be picked, as the caller knows nothing
  // but the name.
  int best = -1;
  for (std::size_t i = 0; i < places.size(); ++i)
    if (places[i].name == name && (best < 0 || places[i].id < places[static_cast<std::size_t>(best)].id))
      best = static_cast<int>(i);
  return best;
}

}  // namespace

PostalLookup::PostalLookup(store::Workspace& ws, Session& session, Question ask)
    : m_ws(ws), m_session(session), m_ask(std::move(ask)) {}

store::Cursor& PostalLookup::quickList() { return m_ws.cursor("adposddd"); }

void PostalLookup::open() {
  useContactTable(m_ws, m_session, "posddds", "posddds", "pds");
  store::Cursor& quick = useContactTable(m_ws, m_session, "adposddd", "adposddd", "adpd");
  // Drops a filter left from an earlier search, so the list starts out complete.
  quick.setFilter("");
  fillProvinces();
  std::string province = postalValue(m_ws, kProvinceRecord, "item2", " 1");
  // Two blanks and five characters rebuild the 7-character province id: a remembered " 1" becomes
  // "   1   ". The district and town lists depend on this choice, so the three are filled in this
  // order.
  m_province = choose(m_provinces, "  " + province.substr(0, 5));
  std::string district = postalValue(m_ws, kDistrictRecord, "item2", " 1");
  fillDistricts(district.substr(0, 2));
  std::string town = postalValue(m_ws, kTownRecord, "item2", "  1");
  fillTowns(town.substr(0, 3), false);

  std::string text = trimBlanks(postalValue(m_ws, kQuickRecord, "itemdct", ""));
  // Must be read before quickSearch(), which ends in quickRowChanged() and overwrites `itemid`
  // with the code of the first row found.
  std::string lastCode = postalValue(m_ws, kQuickRecord, "itemid", "");
  if (!text.empty()) {
    quickSearch(text);
  } else {
    quick.goTop();
  }
  if (!blank(lastCode)) {
    store::RecNo at = quick.recno();
    // If the code is not found, the cursor goes back to the row it stood on.
    if (!quick.seek(trimBlanks(lastCode))) quick.go(at);
  }
  quickListFocused();
  // Replaces the codes that filling the towns has put into the boxes with those of the quick row.
  quickRowChanged();
}

void PostalLookup::fillProvinces() {
  m_provinces.clear();
  store::Cursor& pos = m_ws.cursor("posddds");
  for (pos.goTop(); !pos.eof(); pos.skip()) {
    std::string id = pos.text("id");
    // rfind from position 0 is a prefix test. "   1   " passes as a province, while the district "
    // 1   3 " fails because its id starts with a province number.
    if (id.rfind("  ", 0) == 0 && !blank(id.substr(2, 2)))
      m_provinces.push_back({pos.trimmed("adress"), id, pos.recno()});
  }
  sortByName(m_provinces);
}

std::string PostalLookup::provinceNumber() const {
  // With no province chosen two blanks stand in, which keeps the widths of ids built from it.
  return m_province < 0 ? std::string("  ") : m_provinces[static_cast<std::size_t>(m_province)].id.substr(2, 2);
}

std::string PostalLookup::districtNumber() const {
  return m_district < 0 ? std::string("  ") : m_districts[static_cast<std::size_t>(m_district)].id.substr(4, 2);
}

void PostalLookup::fillDistricts(std::string_view wantedNumber) {
  m_districts.clear();
  if (m_province >= 0) {
    // For province " 1" the prefix is " 1  ". Towns carry their district number where the prefix
    // has blanks, so they fall outside it. The loop stops at the first other id and thus needs the
    // table in id order.
    std::string prefix = provinceNumber() + "  ";
    store::Cursor& pos = m_ws.cursor("posddds");
    for (pos.seek(prefix); !pos.eof() && pos.text("id").rfind(prefix, 0) == 0; pos.skip())
      if (!blank(pos.text("id").substr(4, 2))) m_districts.push_back({pos.trimmed("adress"), pos.text("id"), pos.recno()});
  }
  sortByName(m_districts);
  // Falls back to the lowest district id when the wanted number does not exist, and to -1 when the
  // list is empty.
  m_district = choose(m_districts, provinceNumber() + "  " + padded(wantedNumber, 2) + " ");
}

void PostalLookup::fillTowns(std::string_view wantedNumber, bool firstTown) {
  m_towns.clear();
  if (m_district >= 0) {
    // Province " 1" and district " 3" give the prefix " 1 3", which only the towns of that
    // district share.
    std::string prefix = provinceNumber() + districtNumber();
    store::Cursor& pos = m_ws.cursor("posddds");
    for (pos.seek(prefix); !pos.eof() && pos.text("id").rfind(prefix, 0) == 0; pos.skip())
      m_towns.push_back({pos.trimmed("adress"), pos.text("id"), pos.recno()});
  }
  sortByName(m_towns);
  // The temporary string from townId() lives until choose() returns. Keeping the view in a
  // variable for later use would leave it dangling.
  m_town = choose(m_towns, firstTown ? std::string_view() : std::string_view(townId(wantedNumber)));
  // Runs for an empty town list as well, because the district's own codes must then show.
  townChosen();
}

std::string PostalLookup::townId(std::string_view wantedNumber) const {
  return provinceNumber() + districtNumber() + padded(wantedNumber, 3);
}

store::RecNo PostalLookup::listsRow() const {
  // 0 means no row: a province alone has no codes to show or correct.
  if (m_town >= 0) return m_towns[static_cast<std::size_t>(m_town)].recno;
  if (m_district >= 0) return m_districts[static_cast<std::size_t>(m_district)].recno;
  return 0;
}

std::string PostalLookup::listsNames(const char* joiner) const {
  std::vector<std::string> parts;
  if (m_province >= 0) parts.push_back(m_provinces[static_cast<std::size_t>(m_province)].name);
  // A district named as its province (a city without districts) is said once.
  if (m_district >= 0 && (parts.empty() || m_districts[static_cast<std::size_t>(m_district)].name != parts[0]))
    parts.push_back(m_districts[static_cast<std::size_t>(m_district)].name);
  if (m_town >= 0) parts.push_back(m_towns[static_cast<std::size_t>(m_town)].name);
  std::string out;
  // Empty names are skipped, so no doubled joiner appears in the address.
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += joiner;
    out += p;
  }
  return out;
}

void PostalLookup::townChosen() {
  // In a district without towns the town remembered before stays in the record.
  if (m_town >= 0) setPostalValue(m_ws, kTownRecord, "item2", m_towns[static_cast<std::size_t>(m_town)].id.substr(4, 3));
  // Cleared first, so that no codes of an earlier place remain when the lists stand for no row.
  m_postal.clear();
  m_area.clear();
  if (store::RecNo row = listsRow()) {
    store::Cursor& pos = m_ws.cursor("posddds");
    pos.go(row);
    m_postal = pos.trimmed("posnum");
    m_area = pos.trimmed("ddd");
  }
  m_addTip = message::fill(message::contacts::kAddQuickTip, {listsNames(".")});
}

void PostalLookup::pickProvince(std::string_view name) {
  int i = firstNamed(m_provinces, trimBlanks(name));
  // An unknown name changes neither the choice nor the remembered values.
  if (i < 0) return;
  m_province = i;
  setPostalValue(m_ws, kProvinceRecord, "item2", provinceNumber());
  // Asks for district number 1 and gets the lowest id if there is none. The towns come last, since
  // their prefix needs the new district.
  fillDistricts(" 1");
  // The district shown is remembered as well, so the next opening shows it.
  if (m_district >= 0) setPostalValue(m_ws, kDistrictRecord, "item2", districtNumber());
  fillTowns("", true);
}

void PostalLookup::pickDistrict(std::string_view name) {
  int i = firstNamed(m_districts, trimBlanks(name));
  if (i < 0) return;
  m_district = i;
  setPostalValue(m_ws, kDistrictRecord, "item2", districtNumber());
  fillTowns("  1", false);
}

void PostalLookup::pickTown(std::string_view name) {
  int i = firstNamed(m_towns, trimBlanks(name));
  if (i < 0) return;
  m_town = i;
  townChosen();
}

void PostalLookup::listsFocused() {
  m_source = PostalSource::Lists;
  // An edit not yet stored by leaveCode() is dropped here, as townChosen() reads both codes from
  // the table again.
  m_codeEdited = false;
  townChosen();
}

void PostalLookup::quickRowChanged() {
  store::Cursor& quick = quickList();
  // With no row to show only the tooltips are emptied; the code boxes keep what they had.
  if (quick.eof()) {
    m_copyTip.clear();
    m_deleteTip.clear();
    return;
  }
  m_postal = quick.trimmed("posnum");
  m_area = quick.trimmed("ddd");
  std::string address = quick.trimmed("adress");
  m_copyTip = message::fill(message::contacts::kCopyQuickTip, {address});
  m_deleteTip = message::fill(message::contacts::kDeleteQuickTip, {address});
  // Remembered on each move, so the next open() can seek this row.
  setPostalValue(m_ws, kQuickRecord, "itemid", quick.text("posnum"));
}

void PostalLookup::quickListFocused() {
  // Sets the source only; callers that also need the row's codes call quickRowChanged() after it.
  m_source = PostalSource::QuickList;
  m_codeEdited = false;
}

bool PostalLookup::quickSearch(std::string_view text) {
  m_searchText = trimBlanks(text);
  setPostalValue(m_ws, kQuickRecord, "itemdct", m_searchText);
  store::Cursor& quick = quickList();
  std::istringstream words(m_searchText);
  std::optional<store::Condition> all;
  store::ConditionBuilder b(quick.dbf().codec());
  // Each word narrows the result: for "a b" an address must contain both, in either order and any
  // case. Text without words leaves `all` empty, and the filter is lifted.
  for (std::string w; words >> w;) {
    store::Condition term = b.containsIgnoringCase("adress", w);
    all = all ? (*all && term) : term;
  }
  if (all)
    quick.setFilter(*all->tree());
  else
    quick.setFilter("");
  // The row the cursor stood on may not pass the new filter, so it moves to the first one that
  // does.
  quick.goTop();
  m_source = PostalSource::QuickList;
  m_codeEdited = false;
  quickRowChanged();
  return !quick.eof();
}

// Leaves `m_codeEdited` alone, so typing in the search box does not by itself make leaveCode()
// write anything.
void PostalLookup::quickSearchTyped() { m_source = PostalSource::QuickListCorrected; }

void PostalLookup::codeTyped(CodeBox box, std::string_view text) {
  (box == CodeBox::PostalCode ? m_postal : m_area) = std::string(text);
  // A correction goes to the source the codes came from; once a box is edited
  // the state stays corrected until the box is left.
  if (m_source == PostalSource::QuickList) m_source = PostalSource::QuickListCorrected;
  else if (m_source == PostalSource::Lists) m_source = PostalSource::ListsCorrected;
  // leaveCode() writes only when this is set, so passing through a box without typing stores
  // nothing.
  m_codeEdited = true;
}

void PostalLookup::leaveCode(CodeBox box) {
  if (!m_codeEdited) return;
  const char* field = box == CodeBox::PostalCode ? "posnum" : "ddd";
  const std::string& value = box == CodeBox::PostalCode ? m_postal : m_area;
  // Only the field of the box being left is written, to the row the source stands on now. Without
  // such a row the correction is not stored, but the source still returns to its uncorrected
  // state.
  if (m_source == PostalSource::ListsCorrected) {
    if (store::RecNo row = listsRow()) {
      store::Cursor& pos = m_ws.cursor("posddds");
      pos.go(row);
      pos.setText(field, value);
    }
    m_source = PostalSource::Lists;
  } else if (m_source == PostalSource::QuickListCorrected) {
    store::Cursor& quick = quickList();
    if (!quick.eof()) quick.setText(field, value);
    m_source = PostalSource::QuickList;
  }
  m_codeEdited = false;
}

void PostalLookup::copyRow() {
  store::Cursor& quick = quickList();
  if (quick.eof()) return;
  // Taken before the append, because the cursor then stands on the new, empty row.
  std::string posnum = quick.text("posnum"), ddd = quick.text("ddd"), adress = quick.text("adress");
  quick.appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("posnum"), posnum);
    t.setText(r, t.requireField("ddd"), ddd);
    t.setText(r, t.requireField("adress"), adress);
  });
  quickListFocused();
  quickRowChanged();
}

bool PostalLookup::deleteRow() {
  store::Cursor& quick = quickList();
  if (quick.eof()) return false;
  // Without a question handler nothing is deleted.
  if (!m_ask || !m_ask(message::fill(message::common::kDeleteItemQuestion, {quick.trimmed("adress")}), "Kivora82"))
    return false;
  quick.markDeleted();
  // Moves on to the next row, or to the new last one if the end was deleted. When no row is left
  // the cursor stays at the end and quickRowChanged() empties the tooltips.
  quick.skip();
  if (quick.eof()) quick.goBottom();
  quickListFocused();
  quickRowChanged();
  return true;
}

void PostalLookup::addToQuickList() {
  std::string address = listsNames(" ");
  // The codes are taken as shown, typed corrections included, while the address comes from the
  // lists whatever the source is.
  std::string posnum = m_postal, ddd = m_area;
  quickList().appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("posnum"), posnum);
    t.setText(r, t.requireField("ddd"), ddd);
    t.setText(r, t.requireField("adress"), address);
  });
  quickListFocused();
  quickRowChanged();
}

std::string PostalLookup::chosenAddress() {
  if (m_source == PostalSource::Lists || m_source == PostalSource::ListsCorrected) return listsNames(" ");
  store::Cursor& quick = quickList();
  return quick.eof() ? std::string() : quick.trimmed("adress");
}

void PostalLookup::confirm() {
  const Slot& slot = m_session.tpara[3];
  // The slot can hold other types than text; anything but a string counts as no alias and ends in
  // the error below.
  std::string alias = std::holds_alternative<std::string>(slot) ? trimBlanks(std::get<std::string>(slot)) : "";
  store::Cursor* target = alias.empty() ? nullptr : m_ws.find(alias);
  if (!target || target->eof())
    store::throwError(store::ErrorCode::Invalid, "the postal lookup has no card to fill (\"" + alias + "\")");
  bool fromLists = m_source == PostalSource::Lists || m_source == PostalSource::ListsCorrected;
  // With the quick list as source and no row in it, the card keeps its address and receives only
  // the two codes.
  bool haveAddress = fromLists || !quickList().eof();
  std::string address = chosenAddress();
  std::string posnum = m_postal, ddd = m_area;
  // All three fields go into one replace, so the card's row is written once.
  target->replace([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("ctpos"), posnum);
    t.setText(r, t.requireField("cttel1"), ddd);
    if (haveAddress) t.setText(r, t.requireField("ctadress"), address);
  });
}

}  // namespace zentavo::core
