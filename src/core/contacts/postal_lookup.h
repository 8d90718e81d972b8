// The postal-code and area-code lookup `posddd`: fills a card's postal code,
// area code and address either through three cascading lists (province or city,
// district, town) over the address hierarchy `posddds`, or through the quick
// list `adposddd` of full addresses narrowed by a word search. A code box edited
// by the user corrects the source it came from. The last province, district,
// town and quick search are remembered in the shared configuration records "p"
// ("우편번호1" to "우편번호4").
//
// `posddds` ids: a province row is two blanks, its number (2, right-aligned) and
// three blanks; a district row the province number, two blanks, its number (2)
// and a blank; a town row the province number, the district number and its
// number (3). A district without towns is itself the place the lists choose: its
// postal and area codes show, and the address ends with its name (the delivered
// data has districts only).
//
// Work areas: `posddds` (order `pds`), `adposddd` (order `adpd`) and `aconfig`;
// the caller's table is the alias in slot 4 of `tpara`.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/shell/session.h"
#include "store/cursor.h"

namespace zentavo::core {

using Question = std::function<bool(const std::string& text, const std::string& title)>;

// Where the result and a correction go.
enum class PostalSource { QuickList, Lists, ListsCorrected, QuickListCorrected };

// One entry of a drop-down list.
struct PostalPlace {
  std::string name;  // trimmed
  std::string id;    // as stored, 7 characters
  store::RecNo recno = 0;
};

enum class CodeBox { PostalCode, AreaCode };

class PostalLookup {
 public:
  PostalLookup(store::Workspace& ws, Session& session, Question ask);

  // Opens the tables, fills the lists on the remembered province, district and
  // town (creating the "p" records when missing), runs the remembered quick
  // search and puts the source on the quick list. Throws store::Error.
  void open();

  // The lists, each sorted by name, and the chosen entry's index (-1: none).
  const std::vector<PostalPlace>& provinces() const { return m_provinces; }
  const std::vector<PostalPlace>& districts() const { return m_districts; }
  const std::vector<PostalPlace>& towns() const { return m_towns; }
  int provinceIndex() const { return m_province; }
  int districtIndex() const { return m_district; }
  int townIndex() const { return m_town; }

  // The user picks an entry by name.
  void pickProvince(std::string_view name);
  void pickDistrict(std::string_view name);
  void pickTown(std::string_view name);
  // One of the three lists got the focus.
  void listsFocused();

  // The code boxes as shown.
  const std::string& postalCode() const { return m_postal; }
  const std::string& areaCode() const { return m_area; }
  PostalSource source() const { return m_source; }
  // Tooltips of "간략찾기에", "복사" and "삭제".
  const std::string& addTip() const { return m_addTip; }
  const std::string& copyTip() const { return m_copyTip; }
  const std::string& deleteTip() const { return m_deleteTip; }

  // The quick list: its cursor, a move in it, and the focus coming to it.
  store::Cursor& quickList();
  void quickRowChanged();
  void quickListFocused();
  // The quick search box left after an edit: returns true when rows are shown
  // (the focus goes to the quick list), false when none (to the town list).
  bool quickSearch(std::string_view text);
  void quickSearchTyped();
  const std::string& quickSearchText() const { return m_searchText; }

  // A code box typed in, and left after an edit: the correction is written to
  // the source it belongs to.
  void codeTyped(CodeBox box, std::string_view text);
  void leaveCode(CodeBox box);

  // "복사", "삭제" (asks first; false when nothing was deleted), "간략찾기에".
  void copyRow();
  bool deleteRow();
  void addToQuickList();
  // "확인": writes `ctpos`, `cttel1` and `ctadress` into the caller's table.
  // Throws store::Error.
  void confirm();
  // The address "확인" would write.
  std::string chosenAddress();

 private:
  void fillProvinces();
  void fillDistricts(std::string_view wantedNumber);
  void fillTowns(std::string_view wantedNumber, bool firstTown);
  void townChosen();
  // The id of the town numbered `wantedNumber` in the chosen district.
  std::string townId(std::string_view wantedNumber) const;
  // The row the lists stand for: the chosen town, or the district without towns.
  store::RecNo listsRow() const;
  std::string listsNames(const char* joiner) const;
  std::string provinceNumber() const;
  std::string districtNumber() const;
  void rememberItem2(const char* item1, std::string_view value);

  store::Workspace& m_ws;
  Session& m_session;
  Question m_ask;
  std::vector<PostalPlace> m_provinces, m_districts, m_towns;
  int m_province = -1, m_district = -1, m_town = -1;
  std::string m_postal, m_area;
  std::string m_addTip, m_copyTip, m_deleteTip;
  std::string m_searchText;
  PostalSource m_source = PostalSource::QuickList;
  bool m_codeEdited = false;
};

}  // namespace zentavo::core
