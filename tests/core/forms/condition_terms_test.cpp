// User conditions of the condition panels: terms built from literal text, the
// AND/OR appending rule, and reading a hand-edited condition box back.
#include "core/forms/condition_terms.h"

#include <gtest/gtest.h>

#include "store/codepage.h"
#include "store/error.h"
#include "store/expr/bound_expression.h"
#include "store/expr/expr_test_table.h"

namespace zentavo::core {
namespace {

using store::test::ExprTestTable;

// Literals in the condition trees hold bytes of this code page, which is why they are decoded
// before being compared with the test's own strings.
const store::Codec& cp() { return store::Codec::cp949(); }

// The agreement list's terms: the name and the note contain a text.
TermGrammar agreementTerms() {
  // The grammar works in both directions: it limits which terms append() can build and which ones
  // a typed text may contain.
  return TermGrammar(cp(), {{"item", TermKind::Contains}, {"note", TermKind::Contains}});
}

// Every shape over a small memo-like table.
TermGrammar allShapes() {
  // A term is offered as a pair of field and kind, so ymd is listed once for each of its kinds.
  // process1 has no plain Contains and ymd no CodeEquals; the test of shapes not offered depends
  // on both gaps.
  return TermGrammar(cp(), {{"process1", TermKind::ContainsIgnoringCase},
                            {"ymd", TermKind::DateAtOrAfter},
                            {"ymd", TermKind::DateAtOrBefore},
                            {"ymd", TermKind::DateAt},
                            {"ymd", TermKind::Contains},
                            {"pname", TermKind::CodeEquals}});
}

// Rows of item/note to test a condition on.
struct Rows {
  // The item column has 20 bytes, which must hold the longest hostile text plus the two angle
  // marks put around it: 13 + 2 = 15.
  ExprTestTable table;
  Rows() { table.addCursor("", "item C(20), note C(40)"); }
  // Sets the row first, then binds and tests the condition against it. condition() is dereferenced
  // without a check, so pass a condition that has at least one term.
  bool matches(const UserCondition& c, std::string_view item, std::string_view note) {
    table.set("item", item);
    table.set("note", note);
    return store::bindCondition(c.condition()->expression(), table).test(table);
  }
};

class HostileText : public ::testing::TestWithParam<const char*> {};

TEST_P(HostileText, IsOneLiteralThatSurvivesTheConditionBox) {
  std::string text = GetParam();
  UserCondition c(agreementTerms());
  ASSERT_EQ(c.append(Joiner::And, "item", TermKind::Contains, text), AppendResult::Appended);
  // A second term makes OR the root of the tree, with the hostile term as its first argument. A
  // text that leaked out of its quotes would change that shape.
  ASSERT_EQ(c.append(Joiner::Or, "note", TermKind::Contains, "끝"), AppendResult::Appended);

  // The box's text reads back to the same tree.
  auto back = readUserCondition(agreementTerms(), c.text());
  ASSERT_TRUE(back) << c.text();
  EXPECT_TRUE(store::sameTree(*back->tree(), *c.tree())) << c.text();
  EXPECT_EQ(back->text(), c.text());
  // So does the box's shown form.
  auto shown = readUserCondition(agreementTerms(), c.shown());
  ASSERT_TRUE(shown) << c.shown();
  EXPECT_TRUE(store::sameTree(*shown->tree(), *c.tree())) << c.shown();

  // The text is one literal: a row holding it matches, a row holding only the
  // pieces around its quotes or operators does not.
  const store::ExprNode& term = *c.tree()->args[0];
  ASSERT_EQ(term.op, store::ExprOp::Contains);
  // append() trims the value, so the literal is compared with the trimmed text: "  양쪽 공백  " is
  // held as "양쪽 공백".
  EXPECT_EQ(cp().decode(term.args[0]->literal.text()), trimTermValue(text));
  Rows rows;
  // The note is left empty, so the match can come from the item term alone.
  EXPECT_TRUE(rows.matches(c, "<" + std::string(trimTermValue(text)) + ">", ""));
  // For the text x' OR 'y, an item of just x is one of the loose pieces; it would match if the
  // quotes had ended the literal early.
  EXPECT_FALSE(rows.matches(c, "x", "y"));
}

// The texts mix the three ways to delimit a string: double quotes, single quotes and brackets.
// a"b'c]d holds a closing mark of each, so no single pair could enclose it whole, yet it must
// still read back as one literal.
INSTANTIATE_TEST_SUITE_P(Texts, HostileText,
                         ::testing::Values("it's", "say \"hi\"", "[a]", "a\"b'c]d", "\" $ note OR \"",
                                           "x' OR 'y", "] OR [", "AND", "a .OR. b", ") OR (", "생일 \"축하\"",
                                           "NOT", "$", "  양쪽 공백  ", "+", "\\", "'\"[]"));

TEST(UserCondition, EmptyAfterTrimAppendsNothing) {
  UserCondition c(agreementTerms());
  EXPECT_EQ(c.append(Joiner::And, "item", TermKind::Contains, "  \t "), AppendResult::EmptyValue);
  EXPECT_TRUE(c.empty());
  EXPECT_EQ(c.text(), "");
  c.append(Joiner::And, "item", TermKind::Contains, "a");
  std::string before = c.text();
  // A refused value must not leave its joiner behind either, or the box would end in a dangling
  // OR.
  EXPECT_EQ(c.append(Joiner::Or, "note", TermKind::Contains, ""), AppendResult::EmptyValue);
  EXPECT_EQ(c.text(), before);
}

TEST(UserCondition, AndBindsTighterThanOrAsIfTypedAfterTheText) {
  UserCondition c(agreementTerms());
  c.append(Joiner::And, "item", TermKind::Contains, "a");  // first term stands alone
  EXPECT_EQ(c.text(), "\"a\" $ ITEM");
  c.append(Joiner::Or, "item", TermKind::Contains, "b");
  // The AND is appended after an OR, so it must take the b term from under the OR instead of
  // wrapping the whole tree; otherwise the tree and the text would mean different things.
  c.append(Joiner::And, "note", TermKind::Contains, "c");
  EXPECT_EQ(c.text(), "\"a\" $ ITEM OR \"b\" $ ITEM AND \"c\" $ NOTE");
  // a OR (b AND c)
  Rows rows;
  // This row tells the two groupings apart: with (a OR b) AND c, an item of a with an empty note
  // would fail.
  EXPECT_TRUE(rows.matches(c, "a", ""));
  EXPECT_TRUE(rows.matches(c, "b", "c"));
  EXPECT_FALSE(rows.matches(c, "b", ""));
  EXPECT_FALSE(rows.matches(c, "", "c"));
  // The tree is the one the text parses to.
  auto back = readUserCondition(agreementTerms(), c.text());
  ASSERT_TRUE(back);
  EXPECT_TRUE(store::sameTree(*back->tree(), *c.tree()));

  c.clear();
  EXPECT_TRUE(c.empty());
  EXPECT_EQ(c.tree(), nullptr);
}

TEST(UserCondition, AndAfterAParenthesisedOrStaysOutsideIt) {
  UserCondition c(agreementTerms());
  // Here the right side of the first OR is a bracketed group, so the appended AND takes the whole
  // group: a OR ((b OR c) AND d).
  ASSERT_TRUE(c.readBack("\"a\" $ item OR (\"b\" $ item OR \"c\" $ item)"));
  c.append(Joiner::And, "note", TermKind::Contains, "d");
  EXPECT_EQ(c.text(), "\"a\" $ ITEM OR (\"b\" $ ITEM OR \"c\" $ ITEM) AND \"d\" $ NOTE");
  EXPECT_EQ(c.shown(), "\"a\" $ item or (\"b\" $ item or \"c\" $ item) and \"d\" $ note");
  // A bracketed OR under an AND keeps its brackets in the box.
  UserCondition d(agreementTerms());
  // Without the brackets this would read as a OR (b AND c), so they have to survive being shown.
  ASSERT_TRUE(d.readBack("(\"a\" $ item or \"b\" $ item) and \"c\" $ note"));
  EXPECT_EQ(d.shown(), "(\"a\" $ item or \"b\" $ item) and \"c\" $ note");
  Rows rows;
  EXPECT_TRUE(rows.matches(c, "a", ""));
  // c alone fails because its group now needs d in the note, while a alone passes without it.
  EXPECT_FALSE(rows.matches(c, "c", ""));
  EXPECT_TRUE(rows.matches(c, "c", "d"));
}

// Contains compares the field as it is stored; ContainsIgnoringCase is the kind that puts UPPER
// around the field and capitals in the literal.
TEST(UserCondition, ContainsIsCaseSensitive) {
  UserCondition c(agreementTerms());
  c.append(Joiner::And, "item", TermKind::Contains, "Kim");
  Rows rows;
  EXPECT_TRUE(rows.matches(c, "Mr Kim", ""));
  EXPECT_FALSE(rows.matches(c, "MR KIM", ""));
}

struct ReadCase {
  const char* text;
  bool reads;
};

// The case as the test log names it.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class HandEdited : public ::testing::TestWithParam<ReadCase> {};

// A blank text counts as read and yields a condition without terms, so has_value() tells a refused
// text from an empty one.
TEST_P(HandEdited, ReadsOnlyOfferedTermsJoinedByAndOr) {
  auto read = readUserCondition(agreementTerms(), GetParam().text);
  EXPECT_EQ(read.has_value(), GetParam().reads) << GetParam().text;
}

// Field names and joiners are accepted in either case, and .and. works like AND. In the last entry
// + binds tighter than $, so the two constants fold into "ab" before the term is checked.
INSTANTIATE_TEST_SUITE_P(
    Texts, HandEdited,
    ::testing::Values(ReadCase{"\"a\" $ item", true}, ReadCase{"'a' $ ITEM .and. [b] $ note", true},
                      ReadCase{"(\"a\" $ item or \"b\" $ note) and \"c\" $ item", true},
                      ReadCase{"\"기념\" $ note", true}, ReadCase{"   ", true}, ReadCase{"", true},
                      ReadCase{"\"a\" $ ctname1", false},             // a field the panel does not offer
                      ReadCase{"NOT \"a\" $ item", false},            // NOT
                      ReadCase{"!(\"a\" $ item)", false},             //
                      ReadCase{"\"a\" $ UPPER(item)", false},         // a function
                      ReadCase{"item = \"a\"", false},                // a comparison not offered
                      ReadCase{"\"a\" $ item AND", false},            // syntax
                      ReadCase{"\"a $ item", false},                  // unclosed quote
                      ReadCase{"\"a\" $ item OR .T.", false},         // a constant
                      ReadCase{"item $ \"a\"", false},                // reversed
                      ReadCase{"\"a\" $ x.item", false},              // another cursor
                      ReadCase{"\"😀\" $ item", false},               // not in code page 949
                      ReadCase{"\"a\" + \"b\" $ item", true}));       // folds into one literal

TEST(UserCondition, ATextThatDoesNotReadLeavesTheConditionInForce) {
  UserCondition c(agreementTerms());
  c.append(Joiner::And, "item", TermKind::Contains, "a");
  std::string before = c.text();
  // The first term is one the panel offers, but a single foreign term refuses the whole text;
  // nothing of it is taken over.
  EXPECT_FALSE(c.readBack("\"a\" $ item AND DELETED()"));
  EXPECT_EQ(c.text(), before);
  // A blank text is a successful read, so it replaces the condition with an empty one, unlike the
  // refusal above.
  EXPECT_TRUE(c.readBack(" "));
  EXPECT_TRUE(c.empty());
}

TEST(UserCondition, EveryShapeRendersAndReadsBack) {
  UserCondition c(allShapes());
  // The value is put in capitals when the term is built, so "벽a" appears as "벽A" in the text.
  EXPECT_EQ(c.append(Joiner::And, "process1", TermKind::ContainsIgnoringCase, "벽a"), AppendResult::Appended);
  EXPECT_EQ(c.append(Joiner::And, "ymd", TermKind::DateAtOrAfter, "2026.03.01"), AppendResult::Appended);
  // The blanks around a date are trimmed before it is checked and stored.
  EXPECT_EQ(c.append(Joiner::And, "ymd", TermKind::DateAtOrBefore, " 2026.03.31 "), AppendResult::Appended);
  EXPECT_EQ(c.append(Joiner::Or, "ymd", TermKind::DateAt, "2026.04.05"), AppendResult::Appended);
  EXPECT_EQ(c.append(Joiner::Or, "ymd", TermKind::Contains, "03.15"), AppendResult::Appended);
  EXPECT_EQ(c.append(Joiner::Or, "pname", TermKind::CodeEquals, "건설_2024_001"), AppendResult::Appended);
  // AND binds tighter, so the first three terms form one group, and each of the three OR terms can
  // match a row without it.
  EXPECT_EQ(c.text(),
            "\"벽A\" $ UPPER(PROCESS1) AND YMD >= \"2026.03.01\" AND YMD <= \"2026.03.31\" OR YMD = \"2026.04.05\" OR "
            "\"03.15\" $ YMD OR RTRIM(PNAME) == \"건설_2024_001\"");
  EXPECT_EQ(c.shown(),
            "\"벽A\" $ UPPER(process1) and ymd >= \"2026.03.01\" and ymd <= \"2026.03.31\" or ymd = \"2026.04.05\" or "
            "\"03.15\" $ ymd or RTRIM(pname) == \"건설_2024_001\"");
  for (const std::string& text : {c.text(), c.shown()}) {
    auto back = readUserCondition(allShapes(), text);
    ASSERT_TRUE(back) << text;
    EXPECT_TRUE(store::sameTree(*back->tree(), *c.tree())) << text;
  }

  ExprTestTable t;
  t.addCursor("", "process1 C(20), ymd C(10), pname C(19)");
  // Sets the three fields of the one row, then binds the condition and tests it.
  auto test = [&](std::string_view p1, std::string_view ymd, std::string_view pname) {
    t.set("process1", p1);
    t.set("ymd", ymd);
    t.set("pname", pname);
    return store::bindCondition(c.condition()->expression(), t).test(t);
  };
  EXPECT_TRUE(test("내벽A공사", "2026.03.31", ""));
  // One day past the range, and neither 2026.04.05 nor a date containing "03.15", so no other term
  // rescues the row.
  EXPECT_FALSE(test("내벽A공사", "2026.04.01", ""));
  EXPECT_TRUE(test("", "2026.04.05", ""));
  // The year is outside the range, but "2025.03.15" contains "03.15".
  EXPECT_TRUE(test("", "2025.03.15", ""));
  EXPECT_TRUE(test("", "2020.01.01", "건설_2024_001"));
  // RTRIM drops the padding of the 19-byte field and == compares full length, so one extra digit
  // is enough to fail. A prefix comparison would let this row through.
  EXPECT_FALSE(test("", "2020.01.01", "건설_2024_0011"));
}

TEST(UserCondition, AContainsTermSearchesJoinedFields) {
  // The customer card's name search: name, short name and representative, in capitals.
  TermGrammar g(cp(), {{"ctname1+ctname2+ctname3", TermKind::ContainsIgnoringCase},
                       {"cttel1 + cttel2", TermKind::Contains}});
  // The joined fields are named by the same string in the grammar and in append(). The rendered
  // text has uniform spacing around +, whichever way the name was written.
  UserCondition c(g);
  c.append(Joiner::And, "ctname1+ctname2+ctname3", TermKind::ContainsIgnoringCase, "kim");
  c.append(Joiner::Or, "cttel1 + cttel2", TermKind::Contains, "02");
  // No brackets are needed around CTTEL1 + CTTEL2, because + binds tighter than $.
  EXPECT_EQ(c.text(), "\"KIM\" $ UPPER(CTNAME1 + CTNAME2 + CTNAME3) OR \"02\" $ CTTEL1 + CTTEL2");
  auto back = readUserCondition(g, c.text());
  ASSERT_TRUE(back);
  EXPECT_TRUE(store::sameTree(*back->tree(), *c.tree()));
  // Other orders or subsets of the fields are other terms.
  EXPECT_FALSE(readUserCondition(g, "\"KIM\" $ UPPER(CTNAME2 + CTNAME1 + CTNAME3)"));
  EXPECT_FALSE(readUserCondition(g, "\"KIM\" $ UPPER(CTNAME1 + CTNAME2)"));
  EXPECT_FALSE(readUserCondition(g, "\"02\" $ CTTEL1 + \"x\""));

  ExprTestTable t;
  t.addCursor("", "ctname1 C(10), ctname2 C(10), ctname3 C(10), cttel1 C(4), cttel2 C(10)");
  // The first two name fields stay blank, so the match has to come from the third part of the
  // joined text.
  t.set("ctname3", "Mr Kim");
  EXPECT_TRUE(store::bindCondition(c.condition()->expression(), t).test(t));
  t.set("ctname3", "");
  t.set("cttel1", "031");
  EXPECT_FALSE(store::bindCondition(c.condition()->expression(), t).test(t));
  // cttel1 keeps its padding to 4 bytes, so the joined text begins "031 02" and the search finds
  // "02" in the second field.
  t.set("cttel2", "02");  // after the blanks of cttel1
  EXPECT_TRUE(store::bindCondition(c.condition()->expression(), t).test(t));
  // A date kind cannot stand on joined fields. The check spans both the grammar's construction and
  // term(), so the error may come from either.
  EXPECT_THROW(TermGrammar(cp(), {{"ymd+ymd", TermKind::DateAt}}).term("ymd+ymd", TermKind::DateAt, "2026.01.01"),
               store::Error);
}

TEST(UserCondition, DatesThatAreNoDatesAndShapesNotOffered) {
  UserCondition c(allShapes());
  EXPECT_EQ(c.append(Joiner::And, "ymd", TermKind::DateAtOrAfter, "2026.02.30"), AppendResult::InvalidDate);
  // A date mask with no digits typed counts as empty, not as an invalid date.
  EXPECT_EQ(c.append(Joiner::And, "ymd", TermKind::DateAtOrBefore, "    .  .  "), AppendResult::EmptyValue);
  EXPECT_TRUE(c.empty());
  // A wrong value comes back as a result, but a pair of field and kind the grammar lacks is a
  // caller's error and throws.
  EXPECT_THROW(c.append(Joiner::And, "ymd", TermKind::CodeEquals, "x"), store::Error);
  EXPECT_THROW(c.append(Joiner::And, "process1", TermKind::Contains, "x"), store::Error);
  EXPECT_TRUE(c.empty());
  // A date term typed by hand must hold a real date.
  EXPECT_FALSE(readUserCondition(allShapes(), "ymd >= \"2026.13.01\""));
  EXPECT_TRUE(readUserCondition(allShapes(), "ymd >= \"2026.12.01\""));
  // The date is real, but > is not one of the offered comparisons; >= is.
  EXPECT_FALSE(readUserCondition(allShapes(), "ymd > \"2026.12.01\""));
}

TEST(UserCondition, TextTheCodePageCannotHoldIsRefusedAndChangesNothing) {
  UserCondition c(agreementTerms());
  c.append(Joiner::And, "item", TermKind::Contains, "a");
  std::string before = c.text();
  // Caught by hand because the error's code matters as well as its type. FAIL() is reached if
  // append() returns normally.
  try {
    c.append(Joiner::And, "note", TermKind::Contains, "😀");
    FAIL() << "appended";
  } catch (const store::Error& e) {
    EXPECT_EQ(e.code(), store::ErrorCode::Encoding);
  }
  // The refusal must come before the condition is touched, so neither the term nor its AND is left
  // in the text.
  EXPECT_EQ(c.text(), before);
}

}  // namespace
}  // namespace zentavo::core
