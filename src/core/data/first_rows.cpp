/*
 * Gives freshly created tables their starting rows. Each writer takes one open table and appends
 * to it without looking at what is already there, so it has to be called once, on an empty table.
 * The code CA00001 ties the parts together: the supplier's card, its telephone, mail and web rows
 * and the counter of group CA must agree on it.
 */
#include "core/data/first_rows.h"

#include <string>
#include <utility>
#include <vector>

namespace zentavo::core {

namespace {

using Values = std::vector<std::pair<const char*, std::string>>;

// A field left out of `values` keeps the blank content it has from t.blank().
void appendRow(store::DbfTable& t, const Values& values) {
  store::Record r = t.blank();
  for (const auto& [field, value] : values) t.setText(r, t.requireField(field), value);
  t.append(r);
}

}  // namespace

void writeCustomerGroups(store::DbfTable& t, bool english) {
  struct Group {
    const char* code;
    const char* english;
    const char* local;
    int num;
  };
  // CA starts at 1 because CA00001 is already taken by the sample supplier; the other groups start
  // at 0 as no first card belongs to them.
  static const Group kGroups[] = {
      {"AA", "goodsCompany", "상품거래처", 0}, {"BA", "ToolCompany", "비품거래체", 0}, {"CA", "UtilCompany", "지원업체", 1},
      {"DA", "Association", "협회", 0},       {"EA", "Worker", "직원", 0},           {"FA", "Voluntary", "자원봉사", 0},
      {"GA", "CustomerWorker", "거래처직원", 0}, {"HA", "Circle", "모임", 0},         {"IA", "Family", "친인척", 0},
      {"JA", "Other", "기타", 0}};
  for (const Group& g : kGroups) {
    store::Record r = t.blank();
    t.setText(r, t.requireField("code"), g.code);
    t.setText(r, t.requireField("name"), english ? g.english : g.local);
    t.setNumber(r, t.requireField("num"), g.num);
    t.append(r);
  }
}

void writeFirstCustomers(store::DbfTable& t, bool english) {
  // The sample supplier: placeholder details of a company that does not exist.
  appendRow(t, {{"ctname1", english ? "Sample Supplier" : "견본상사"},
                {"ctname2", english ? "Sample" : "견본"},
                {"ctname3", english ? "Hong Gildong" : "홍길동"},
                {"cttel1", "02"},
                {"cttel2", "000-0000"},
                {"ctpos", "000-000"},
                {"ctcode1", "000-00-00000"},
                {"ctcode2", english ? "Wholesale" : "도소매"},
                {"ctcode3", english ? "Materials" : "자재"},
                {"ctcode4", "CA00001"},
                {"ctadress", english ? "1 Sample-ro, Jung-gu^Seoul" : "서울특별시 중구^견본로 1"}});
  // Gives the codes 0000000 to 0000005: six zeros and one digit fill the seven characters of
  // `ctcode4`, so the counter must stay below 10.
  for (int i = 0; i <= 5; ++i)
    appendRow(t, {{"ctname1", english ? "User Company Name" : "사용 회사명"}, {"ctcode4", "000000" + std::to_string(i)}});
}

void writeSupplierTelephones(store::DbfTable& t) {
  const char* numbers[][2] = {{"02-000-0001", "대표"}, {"02-000-0002", "영업"}, {"010-0000-0003", "담당자"}, {"02-000-0009", "FAX"}};
  // Only the first row gets the mark "@"; the others carry a blank `id`.
  bool first = true;
  for (auto& n : numbers) {
    appendRow(t, {{"ctcode4", "CA00001"}, {"id", first ? "@" : " "}, {"cttel", n[0]}, {"cnote", n[1]}});
    first = false;
  }
}

void writeSupplierMail(store::DbfTable& t) {
  appendRow(t, {{"ctcode4", "CA00001"}, {"id", "@"}, {"ctmail", "sales@sample.example"}, {"cnote", "영업"}});
  appendRow(t, {{"ctcode4", "CA00001"}, {"id", " "}, {"ctmail", "info@sample.example"}, {"cnote", "안내"}});
}

void writeSupplierWeb(store::DbfTable& t) {
  appendRow(t, {{"ctcode4", "CA00001"}, {"id", "@"}, {"ctweb", "www.sample.example"}, {"cnote", "홈페이지"}});
  appendRow(t, {{"ctcode4", "CA00001"}, {"id", " "}, {"ctweb", "shop.sample.example"}, {"cnote", "쇼핑몰"}});
}

}  // namespace zentavo::core
