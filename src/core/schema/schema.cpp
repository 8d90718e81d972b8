/*
 * Builds the fixed list of table layouts: the fields, index tags, usual order and directory of
 * each table. Small helpers make the field definitions, layout functions return field lists that
 * several tables share, and buildSchema() joins them with tags. schemaTables() runs that once and
 * keeps the result, and the lookups by name hand out pointers or references into it. Path, tag and
 * record length are then asked of the TableDef found. Nothing here opens or creates a table.
 */
#include "core/schema/schema.h"

#include <algorithm>

#include "store/error.h"

namespace zentavo::core {

using store::FieldDef;
using store::FieldType;

namespace {

FieldDef c(const char* name, int width) { return FieldDef{name, FieldType::Character, width, 0, 0}; }
// The width counts the decimal point and a minus sign as well as the digits. A field of 11 with 3
// decimals holds up to 9999999.999, seven digits before the point.
FieldDef n(const char* name, int width, int decimals = 0) {
  return FieldDef{name, FieldType::Numeric, width, decimals, 0};
}
// The 4 is the size of the reference kept in the record, not a limit on the text, which is stored
// outside it. recordLength() counts these 4 bytes; the same holds for the General type below.
FieldDef m(const char* name) { return FieldDef{name, FieldType::Memo, 4, 0, 0}; }
FieldDef g(const char* name) { return FieldDef{name, FieldType::General, 4, 0, 0}; }

using Fields = std::vector<FieldDef>;
using Tags = std::vector<store::TagDef>;

// Shared by "aconfig" and the per-user "e", so a change here alters both layouts, and also what
// importLayout() returns for an aconfig import.
Fields aconfigFields() { return {c("id1", 2), c("item1", 20), c("item2", 20), c("itemdct", 20), c("itemid", 20)}; }

// ctcode4 has the name and width it has in customer, so a code read there fits the key of these
// tables unchanged. Only the value column differs between them.
Fields contactList(const char* valueField, int width) {
  return {c("ctcode4", 7), c("id", 1), c(valueField, width), c("cnote", 20)};
}

// The step numbers are text and sort character by character: "2" would come after "10", while "02"
// comes before it. They have to be stored padded to two characters for the order tags to list
// steps in sequence.
Fields templateSteps() {
  return {c("pname", 10), c("order1", 2), c("process1", 10), c("order2", 2), c("process2", 10),
          n("date", 5),   n("day1", 5),   n("day2", 5)};
}

Fields templateResources() {
  return {c("pname", 10), c("process1", 10), c("process2", 10), c("utility", 10), n("uqtty", 11, 3), n("uprice", 12, 2)};
}

// The columns starting with b are the plan and their twins without it the actual figures. Dates
// are 10-character text, so comparing them gives date order only when they are written year first
// with padded month and day. pname is 19 wide as in wpjt, wdpjt and mpjt; these widths have to
// change together, since rows belong to a project by carrying its name.
Fields projectSteps() {
  return {c("pname", 19), c("order1", 2), c("process1", 10), c("order2", 2),  c("process2", 10),
          c("bymd", 10),  c("bymd1", 10), c("bymd2", 10),    n("bprice", 14, 2), c("ymd", 10),
          c("ymd1", 10),  c("ymd2", 10),  n("price", 14, 2)};
}

// The plan has its own unit price, but the used side stores only quantity and amount, so the used
// unit price has to be worked out: 12.000 used for 600.00 gives 50. A quantity of zero needs its
// own case there.
Fields projectResources() {
  return {c("pname", 19),      c("process1", 10),     c("process2", 10), c("utility", 10), n("bqtty", 11, 3),
          n("buprice", 14, 2), n("bprice", 14, 2),    n("qtty", 11, 3),  n("price", 14, 2)};
}

// Repeats the eight columns of templateSteps() with the same names, order and widths, then adds
// three. A change to a shared column belongs in both, or values moved between them by field name
// could be cut or lost.
Fields workSteps() {
  return {c("pname", 10), c("order1", 2), c("process1", 10), c("order2", 2), c("process2", 10), n("date", 5),
          n("day1", 5),   n("day2", 5),   n("bdate", 5),     n("bday1", 5),  n("bday2", 5)};
}

// Stands to templateResources() as workSteps() does to templateSteps(): the same six columns, then
// two more.
Fields workResources() {
  return {c("pname", 10),     c("process1", 10), c("process2", 10),   c("utility", 10),
          n("uqtty", 11, 3), n("uprice", 12, 2), n("buqtty", 11, 3), n("buprice", 12, 2)};
}

// The order has to be the name of one of the tags given; this is not checked here. An empty order
// means the table has no usual one.
TableDef table(const char* name, const char* dir, Fields fields, Tags tags = {}, const char* order = "") {
  return TableDef{name, dir, std::move(fields), std::move(tags), order, false};
}

// Leaves the directory empty, which path() reads as the program directory, and sets the last flag,
// the only thing that marks the layout as per-user.
TableDef perUser(const char* name, Fields fields, Tags tags = {}, const char* order = "") {
  return TableDef{name, "", std::move(fields), std::move(tags), order, true};
}

// Table names have to differ by more than letter case, because findTable() returns the first match
// and a later namesake would never be found.
std::vector<TableDef> buildSchema() {
  std::vector<TableDef> t;
  // Program directory.
  t.push_back(table("aconfig", "", aconfigFields(), {{"aconfig", "id1+item1+item2"}}, "aconfig"));
  t.push_back(table("ldefine", "", {c("screen", 20), c("keyword", 20), c("english", 150), c("local", 150)},
                    {{"ldefine", "screen+keyword"}}, "ldefine"));

  // Contacts.
  t.push_back(table("customer", "basedata",
                    {c("ctname1", 20), c("ctname2", 8), c("ctname3", 10), c("cttel1", 5), c("cttel2", 15),
                     c("ctpos", 9), c("ctcode1", 16), c("ctcode2", 16), c("ctcode3", 16), c("ctcode4", 7),
                     c("ctadress", 71), c("ctcode5", 7), m("ctmemo"), g("ctmedia")},
                    {{"ctn1", "ctname1"},
                     {"ctn3", "ctname3"},
                     {"ctt2", "cttel2"},
                     {"ctc1", "ctcode1"},
                     {"ctc4", "ctcode4"},
                     {"ctn131", "ctname1+ctname3+ctcode1"}},
                    "ctc4"));
  t.push_back(table("cttel", "basedata", contactList("cttel", 25), {{"ctt1", "ctcode4"}}, "ctt1"));
  t.push_back(table("ctmail", "basedata", contactList("ctmail", 30), {{"ctm1", "ctcode4"}}, "ctm1"));
  t.push_back(table("ctweb", "basedata", contactList("ctweb", 50), {{"ctw1", "ctcode4"}}, "ctw1"));
  t.push_back(table("cscode4", "basedata", {c("name", 10), c("code", 2), n("num", 5)},
                    {{"c", "code"}, {"c1", "name+code"}}, "c"));
  // No window uses cscode4c, so it has no usual order.
  t.push_back(table("cscode4c", "basedata",
                    {c("ctname1", 20), c("ctcode4", 7), c("csc", 4), c("csc41", 10), c("csc42", 8), c("csc43", 7),
                     c("cnote", 20)},
                    {{"csc1", "ctname1+csc"}, {"csc4", "ctcode4+csc"}}));
  t.push_back(table("posddds", "basedata", {c("adress", 20), c("posnum", 9), c("ddd", 5), c("id", 7)},
                    {{"pds", "id"}}, "pds"));
  t.push_back(table("adposddd", "basedata", {c("posnum", 9), c("ddd", 5), c("adress", 60)}, {{"adpd", "posnum"}},
                    "adpd"));

  // Diary and calendar.
  t.push_back(table("calendar", "diary",
                    {c("ymd", 10), c("id", 1), c("lymd", 10), c("sun1", 5), c("sun2", 5), c("moon1", 5),
                     c("moon2", 5), c("tide", 6), c("tide11", 5), c("tide21", 5), c("tide31", 5), c("tide41", 5),
                     n("tide12", 4), n("tide22", 4), n("tide32", 4), n("tide42", 4)},
                    {{"solar", "ymd"}, {"lunar", "LEFT(lymd,7)+id+SUBSTR(lymd,9,2)"}}, "solar"));
  // With width 5 and one decimal, a reading runs from -99.9 to 999.9, as the minus sign takes a
  // place too.
  t.push_back(table("diary", "diary",
                    {c("ymd", 10), c("weath", 10), n("temp1", 5, 1), n("temp2", 5, 1), n("rain", 5, 1),
                     c("wind1", 6), n("wind2", 5, 1), n("hum", 3), c("smog", 6), n("sight", 5, 1), n("wave", 5, 1),
                     m("note")},
                    {{"diary", "ymd"}}, "diary"));
  t.push_back(table("memorial", "diary",
                    {c("ctcode4", 7), c("yyyy", 4), c("mm", 2), c("dd", 2), c("hm", 5), c("item", 10), c("note", 40),
                     c("id1", 1), c("id2", 1)},
                    {{"memorial", "ctcode4+item"}}, "memorial"));
  // ctcode4, item, note, id1 and id2 have the widths they have in memorial, so such values fit
  // either table without being cut.
  t.push_back(table("mdiary", "diary",
                    {c("ctcode4", 7), c("ctname1", 20), c("ymd", 10), c("item", 10), c("note", 40), c("id1", 1),
                     c("id2", 1), n("check", 1)},
                    // mdiaryc: one contact's rows in the list's own order, reached in one seek.
                    {{"mdiary", "ymd+ctcode4+item"}, {"mdiaryc", "ctcode4+ymd+item"}}, "mdiary"));

  // Templates and projects.
  t.push_back(table("apjt", "project",
                    {c("pname", 10), c("type", 10), c("item1", 10), c("item2", 10), c("item3", 10), c("process", 10),
                     c("unit", 6), m("memo")},
                    {{"pname", "pname"}, {"type", "type+item1+item2+item3"}}, "type"));
  // The template step and resource tables are indexed on the number or resource alone, so rows of
  // different templates lie mixed in that order. Whoever walks one has to compare pname as well.
  t.push_back(table("apjt11", "project", templateSteps(), {{"order1", "order1"}}, "order1"));
  t.push_back(table("apjt12", "project", templateSteps(), {{"order2", "order2"}}, "order2"));
  t.push_back(table("apjt21", "project", templateResources(), {{"utility", "utility"}}, "utility"));
  t.push_back(table("apjt22", "project", templateResources(), {{"utility", "utility"}}, "utility"));
  // The amounts are 15 wide against 14 in the step rows, which leaves a project total twelve
  // digits before the point instead of eleven.
  t.push_back(table("wpjt", "project",
                    {n("act", 1), c("pname", 19), c("type", 10), c("item1", 10), c("item2", 10), c("item3", 10),
                     c("process", 10), c("ymd", 10), c("bymd1", 10), c("bymd2", 10), c("ymd1", 10), c("ymd2", 10),
                     n("capacity", 11, 3), c("unit", 6), n("bprice", 15, 2), n("price", 15, 2), m("memo")},
                    {{"pname", "pname"}}, "pname"));
  // pjt (and pjtd): one project's rows, or one step's, in the order its grid
  // lists them, reached in one seek and walked without the other projects.
  t.push_back(table("wpjt11", "project", projectSteps(),
                    {{"order1", "order1"}, {"process1", "process1"}, {"pjt", "pname+order1"}}, "order1"));
  // Key fields join at full width with no separator: 19 + 10 + 2 = 31 characters. The first 29,
  // with both names padded by blanks, reach all minor steps of one major step; an unpadded name
  // would shift everything after it.
  t.push_back(table("wpjt12", "project", projectSteps(),
                    {{"order2", "order2"}, {"process2", "process2"}, {"pjt", "pname+process1+order2"}}, "order2"));
  // This table and the next two share one layout and differ in how far the key narrows: 29
  // characters for a project's resource, 39 with the major step, 49 with the minor step too.
  t.push_back(table("wpjt2", "project", projectResources(), {{"utility", "utility"}, {"pjt", "pname+utility"}},
                    "utility"));
  t.push_back(table("wpjt21", "project", projectResources(),
                    {{"utility", "utility"}, {"pjt", "pname+process1+utility"}}, "utility"));
  t.push_back(table("wpjt22", "project", projectResources(),
                    {{"utility", "utility"}, {"pjt", "pname+process1+process2+utility"}}, "utility"));
  // The three tags hold the same five fields in different order, because a seek can only fix
  // leading fields: by day, by step and then day, or by project and then day.
  t.push_back(table("wdpjt", "project",
                    {c("ymd", 10), c("pname", 19), c("process1", 10), c("process2", 10), c("utility", 10),
                     n("qtty", 11, 3), n("uprice", 12, 2), n("price", 14, 2)},
                    {{"wdpjt", "ymd+pname+process1+process2+utility"},
                     {"pjt", "pname+process1+process2+ymd+utility"},
                     {"pjtd", "pname+ymd+process1+process2+utility"}},
                    "wdpjt"));
  t.push_back(table("stpu", "project", {c("sort", 10), c("item", 10), n("uqtty", 11, 3), n("uprice", 12, 2)},
                    {{"stpu", "item"}}, "stpu"));
  t.push_back(table("mpjt", "project",
                    {c("ymd", 10), c("pname", 19), c("process1", 10), c("process2", 10), c("note", 80), n("check", 1)},
                    {{"mpjt", "ymd+pname+process1+process2"},
                     {"pjt", "pname+process1+process2+ymd"},
                     {"pjtd", "pname+ymd+process1+process2"}},
                    "mpjt"));
  // Work tables of the register-as-template window, recreated empty; no index.
  t.push_back(table("bpjt11", "project", workSteps()));
  t.push_back(table("bpjt12", "project", workSteps()));
  t.push_back(table("bpjt21", "project", workResources()));
  t.push_back(table("bpjt22", "project", workResources()));

  // Per-user layouts of the program directory.
  t.push_back(perUser("e", aconfigFields()));
  t.push_back(perUser("pdaddress", {c("actad1", 40), c("actad2", 40), c("actname1", 20), c("actname3", 10),
                                    c("actpos", 9), c("bctad1", 40), c("bctad2", 40), c("bctname1", 20),
                                    c("bctname3", 10), c("bctpos", 9)}));
  t.push_back(perUser("pdproject", {c("id", 1), c("process", 10), c("ymd1", 10), c("ymd2", 10), n("qtty", 11, 3),
                                    n("price", 14, 2), c("memo", 128)}));
  t.push_back(perUser("pddaily", {c("id", 1), c("ymd", 10), c("process", 21), c("utility", 10), n("qtty", 11, 3),
                                  n("price", 14, 2), c("memo", 128)}));
  // The only per-user layout with an index. Its key uses the project widths, 19 + 10 + 10.
  t.push_back(perUser("u", {c("pname", 19), c("process1", 10), c("process2", 10)},
                      {{"uprint", "pname+process1+process2"}}, "uprint"));
  return t;
}

// Folds only A to Z, so bytes of other scripts have to match exactly. The size test must come
// first, since std::equal is given no end for b and would read past a shorter one.
bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
           return lower(x) == lower(y);
         });
}

}  // namespace

// For example, wpjt gives project/wpjt.dbf under the program directory, and aconfig gives
// aconfig.dbf directly in it.
std::filesystem::path TableDef::path(const std::filesystem::path& programDir) const {
  std::filesystem::path dir = directory.empty() ? programDir : programDir / directory;
  return dir / (name + ".dbf");
}

// The pointer leads into this TableDef's own tag list and is valid only as long as that object;
// null means there is no such tag.
const store::TagDef* TableDef::tag(std::string_view tagName) const {
  for (const store::TagDef& t : tags)
    if (equalsNoCase(t.name, tagName)) return &t;
  return nullptr;
}

int TableDef::recordLength() const {
  // Starts at 1 for the deletion mark that precedes the fields in every dBASE record. cscode4 thus
  // gives 1 + 10 + 2 + 5 = 18.
  int length = 1;
  for (const FieldDef& f : fields) length += f.length;
  return length;
}

const std::vector<TableDef>& schemaTables() {
  // Built on the first call and never changed afterwards, so pointers and references from the
  // lookups below stay valid while the program runs.
  static const std::vector<TableDef> tables = buildSchema();
  return tables;
}

const TableDef* findTable(std::string_view name) {
  for (const TableDef& t : schemaTables())
    if (equalsNoCase(t.name, name)) return &t;
  return nullptr;
}

// For names that must exist: an unknown one throws NotFound instead of returning null. No return
// follows the throw, so throwError() must not come back.
const TableDef& schemaTable(std::string_view name) {
  if (const TableDef* t = findTable(name)) return *t;
  store::throwError(store::ErrorCode::NotFound, "no table \"" + std::string(name) + "\" in the schema");
}

// Recognises the name of one of four tables followed by a single "a" in either case, and returns
// that table's own layout: "diarya" gives diary. The bare name "diary", or anything else, gives
// null.
const TableDef* importLayout(std::string_view importName) {
  for (std::string_view table : {"aconfig", "calendar", "diary", "memorial"}) {
    // The length test also guards what follows: an empty name fails it, so back() is not called on
    // an empty string.
    if (importName.size() == table.size() + 1 && equalsNoCase(importName.substr(0, table.size()), table) &&
        (importName.back() == 'a' || importName.back() == 'A'))
      return findTable(table);
  }
  return nullptr;
}

}  // namespace zentavo::core
