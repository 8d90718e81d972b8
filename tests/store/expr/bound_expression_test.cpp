/*
 * Runs small xBase expressions against sample rows and compares values, result kinds, widths, key
 * bytes and error positions. Source text is parsed with the CP949 codec, bound to a table that
 * resolves its names, then evaluated against that same table's current row. The row is shared
 * state: a test may change it between evaluations, and one bound expression can be run on many
 * rows. Text values are compared as code page bytes, so Korean results appear as hex escapes.
 * Conversion of single stored fields is checked separately, without an expression.
 */
#include "store/expr/bound_expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "store/date_text.h"
#include "store/expr/expr_test_table.h"

namespace zentavo::store {
namespace {

using test::ExprTestTable;

const Codec& cp949() { return Codec::cp949(); }

Value text(std::string_view bytes) { return Value::text(std::string(bytes)); }
Value num(double v) { return Value::number(v); }
Value yes() { return Value::logical(true); }
Value no() { return Value::logical(false); }

std::string describe(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Text: return "text \"" + v.text() + "\"";
    case ValueKind::Number: return "number " + std::to_string(v.number());
    case ValueKind::Logical: return v.logical() ? ".T." : ".F.";
    case ValueKind::Date: return "date " + std::to_string(v.julianDay());
    case ValueKind::Null: return "null";
  }
  return "?";
}

class BoundExprTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so changes to the row do not leak. pname holds 12
  // bytes, blank-padded to 19. Both cursors have a code field; a bare code means the first
  // cursor's.
  void SetUp() override {
    t.addCursor("", "ymd C(10), pname C(19), process1 C(10), process2 C(10), utility C(10), qty N(10,2), "
                    "neg N(8,2), flag L, day D, note M, cnt I, code C(6)");
    t.addCursor("OTHER", "code C(4), amount N(6)");
    t.set("ymd", "2026.01.05");
    t.set("pname", "한글 project");
    t.set("process1", "cut");
    t.set("process2", "paint");
    t.set("utility", "가나다");
    t.set("qty", "    123.45");
    t.set("neg", "  -12.50");
    t.set("flag", "T");
    t.set("day", "20260105");
    t.set("code", "A01");
    t.set("code", "X9", "OTHER");
    t.set("amount", "    42", "OTHER");
    t.setMemo("note", "memo text with 가");
    t.setRecno(7);
  }

  BoundExpression bound(std::string_view src) { return bind(parse(src, cp949()), t); }
  Value eval(std::string_view src) { return bound(src).evaluate(t); }

  ExprTestTable t;
};

struct EvalCase {
  const char* source;
  Value expected;
};

void expectAll(BoundExprTest& f, std::initializer_list<EvalCase> cases, const std::function<Value(std::string_view)>& eval) {
  (void)f;
  for (const auto& c : cases) {
    Value got;
    try {
      got = eval(c.source);
    } catch (const std::exception& e) {
      // got still holds a null here, which would pass for an expected null, so the comparison is
      // skipped. Catching per case also lets the rest of the list run.
      ADD_FAILURE() << c.source << " threw " << e.what();
      continue;
    }
    EXPECT_EQ(got, c.expected) << c.source << " gave " << describe(got) << ", expected " << describe(c.expected);
  }
}

// Variadic because the commas inside the braces would split a single argument; __VA_ARGS__ puts
// the list back together.
#define EXPECT_EVAL(...) expectAll(*this, {__VA_ARGS__}, [this](std::string_view s) { return eval(s); })

// A longer left side is cut to the length of the right: 'abc' = 'ab' is true, 'ab' = 'abc' is not,
// and an empty right side matches 'abc'. Ordering follows suit, so 'abc' > 'ab' is false while >=
// is true. == compares whole values with their blanks, so the padded pname differs until trimmed.
TEST_F(BoundExprTest, TextComparisonsArePrefixUnlessExact) {
  EXPECT_EVAL({"'abc' = 'ab'", yes()}, {"'ab' = 'abc'", no()}, {"'abc' = ''", yes()}, {"'' = 'a'", no()},
              {"'ab' = 'ab '", no()}, {"'ab ' = 'ab'", yes()}, {"'abc' == 'abc'", yes()}, {"'abc' == 'abc '", no()},
              {"'abc' == 'ab'", no()}, {"'abc' <> 'ab'", no()}, {"'abc' # 'abd'", yes()}, {"'abc' != 'ab'", no()},
              {"'abc' > 'ab'", no()}, {"'abc' >= 'ab'", yes()}, {"'ab' < 'abc'", yes()}, {"'b' > 'abc'", yes()},
              {"'abd' > 'abc'", yes()}, {"pname = '한글'", yes()}, {"pname == '한글 project'", no()},
              {"TRIM(pname) == '한글 project'", yes()}, {"ymd >= '2026.01.01' AND ymd <= '2026.01.31'", yes()},
              {"'가' > 'z'", yes()},  // machine order: code page bytes above ASCII
              {"'Z' < 'a'", yes()});
}

// AND binds tighter than OR, so .T. OR .F. AND .F. is true and the bracketed form is not.
// Comparisons group from the left: 1 = 1 = .T. compares the result of 1 = 1 with .T.
TEST_F(BoundExprTest, ArithmeticLogicAndPrecedence) {
  EXPECT_EVAL({"1 + 2 * 3", num(7)}, {"(1 + 2) * 3", num(9)}, {"7 / 2", num(3.5)}, {"10 - 4 - 3", num(3)},
              {"-qty + 23.45", num(-100)}, {"qty * 2", num(246.9)}, {"neg", num(-12.5)},
              {".T. OR .F. AND .F.", yes()}, {"(.T. OR .F.) AND .F.", no()}, {"NOT 1 = 2", yes()},
              {"!flag OR qty > 100", yes()}, {"flag .AND. 'pro' $ pname", yes()}, {"1 = 1 = .T.", yes()},
              {"qty > 100 AND qty < 200 AND code = 'A0'", yes()});
}

// Trailing blanks of the left side move behind the joined text, so the length stays the sum of
// both: cut has 7 blanks and paint 5, giving 8 letters and 12 blanks.
TEST_F(BoundExprTest, TextMinusMovesTrailingBlanks) {
  EXPECT_EVAL({"'ab  ' - 'cd'", text("abcd  ")}, {"'ab' - 'cd '", text("abcd ")}, {"'   ' - 'x'", text("x   ")},
              {"process1 - process2", text("cutpaint            ")});
  EXPECT_EQ(bound("process1 - process2").width(), 20);
}

// Positions count from 1 in bytes; SUBSTR takes a start of 0 as 1. PADL keeps the left part of a
// text that is too long, as PADR does. An empty search text is not found by AT or $, although
// 'abc' = '' is true. VAL reads the number at the front and gives 0 where there is none.
TEST_F(BoundExprTest, TextFunctions) {
  EXPECT_EVAL({"LEFT('abcdef', 3)", text("abc")}, {"LEFT('abc', 10)", text("abc")}, {"LEFT('abc', -1)", text("")},
              {"RIGHT('abcdef', 2)", text("ef")}, {"RIGHT('abc', 9)", text("abc")}, {"SUBSTR('abcdef', 2, 3)", text("bcd")},
              {"SUBSTR('abcdef', 4)", text("def")}, {"SUBSTR('abc', 9)", text("")}, {"SUBSTR('abc', 0, 2)", text("ab")},
              {"UPPER('aBc1')", text("ABC1")}, {"LOWER('AbC1')", text("abc1")}, {"ALLTRIM('  a b  ')", text("a b")},
              {"LTRIM('  a ')", text("a ")}, {"RTRIM('  a ')", text("  a")}, {"TRIM(process1)", text("cut")},
              {"PADR('ab', 4)", text("ab  ")}, {"PADR('ab', 4, '*')", text("ab**")}, {"PADL('ab', 4)", text("  ab")},
              {"PADL('ab', 4, '0')", text("00ab")}, {"PADR('abcdef', 3)", text("abc")}, {"PADL('abcdef', 3)", text("abc")},
              {"LEN('')", num(0)}, {"LEN(pname)", num(19)}, {"LEN(TRIM(pname))", num(12)}, {"AT('b', 'abcb')", num(2)},
              {"AT('b', 'abcb', 2)", num(4)}, {"AT('b', 'abcb', 3)", num(0)}, {"AT('', 'abc')", num(0)},
              {"'bc' $ 'abc'", yes()}, {"'' $ 'abc'", no()}, {"'abcd' $ 'abc'", no()}, {"VAL('  12.5abc')", num(12.5)},
              {"VAL('abc')", num(0)}, {"VAL('-3')", num(-3)}, {"VAL('.5')", num(0.5)}, {"VAL(' -.5 ')", num(-0.5)},
              {"'memo' $ note", yes()}, {"LEN(note)", num(17)});
}

// Halves round away from zero by the decimal digits as written: 2.675 gives 2.68 although the
// nearest double lies just below it. To fit three places, 0.5 loses the zero before the point and
// becomes .50, and 1.25 loses a decimal and becomes 1.3. A whole part that does not fit gives
// stars, as does the infinite 1/0.
TEST_F(BoundExprTest, StrRoundsAndOverflowsLikeXbase) {
  EXPECT_EVAL({"STR(123.456, 8, 2)", text("  123.46")}, {"STR(5)", text("         5")}, {"STR(-2.5)", text("        -3")},
              {"STR(2.675, 6, 2)", text("  2.68")}, {"STR(12345, 3)", text("***")}, {"STR(1.25, 3, 2)", text("1.3")},
              {"STR(0.5, 3, 2)", text(".50")}, {"STR(qty, 10, 2)", text("    123.45")}, {"STR(1/0, 4)", text("****")},
              {"STR(7, 0)", text("")});
}

// A cut through a two-byte character leaves a blank for the half, so the result keeps its byte
// length. SUBSTR(utility, 2, 4) covers A1 B3 AA B4: A1 and B4 are halves and turn to blanks, B3 AA
// stays. A two-byte fill in PADR follows the same rule when one byte is left over.
TEST_F(BoundExprTest, DoubleByteTextIsCutAtCharacterBoundaries) {
  // pname is 한글 project: C7 D1 B1 DB then ASCII; utility is 가나다: B0 A1 B3 AA B4 D9.
  EXPECT_EVAL({"LEFT(pname, 3)", text("\xC7\xD1 ")}, {"LEFT(pname, 4)", text("\xC7\xD1\xB1\xDB")},
              {"SUBSTR(utility, 2, 4)", text(" \xB3\xAA ")}, {"SUBSTR(utility, 3, 2)", text("\xB3\xAA")},
              {"RIGHT(TRIM(utility), 3)", text(" \xB4\xD9")}, {"PADR(TRIM(utility), 5)", text("\xB0\xA1\xB3\xAA ")},
              {"PADL('가', 4)", text("  \xB0\xA1")}, {"PADR('a', 4, '가')", text("a\xB0\xA1 ")},
              {"LEN(TRIM(utility))", num(6)}, {"AT('나', utility)", num(3)}, {"'다' $ utility", yes()});
  // A byte pair that straddles two characters is not a match.
  t.setRaw("", "process1", "\xB0\xA1\xB3\xAA");
  // A1 B3 occurs in process1 at byte 2, but as the end of one character and the start of the next.
  t.setRaw("", "process2", "\xA1\xB3");
  EXPECT_EVAL({"AT(TRIM(process2), process1)", num(0)}, {"TRIM(process2) $ process1", no()});
  // UPPER and LOWER leave trail bytes that look like ASCII letters alone.
  t.setRaw("", "process1", "\x81\x61" "a");
  // The literal is in two pieces because a hex escape takes in as many hex digits as follow, and A
  // is one.
  t.setRaw("", "process2", "\x81\x41" "A");
  EXPECT_EVAL({"TRIM(UPPER(process1))", text("\x81\x61" "A")}, {"TRIM(LOWER(process2))", text("\x81\x41" "a")});
}

// Dates are day numbers, so 5 January plus 27 is 1 February. Text that names no real day, and sums
// outside the calendar, give the empty date and not an error. An alias is found whatever its case,
// and a dot or an arrow may follow it.
TEST_F(BoundExprTest, DatesRecordsAndConditionals) {
  EXPECT_EVAL({"DTOS(day)", text("20260105")}, {"DTOC(day)", text("2026.01.05")}, {"CTOD(ymd) = day", yes()},
              {"DTOS(day + 27)", text("20260201")}, {"day - CTOD('2025.12.31')", num(5)},
              {"DTOS(CTOD('2026.02.30'))", text("        ")}, {"DTOS(day + 10000000000000000000000)", text("        ")},
              {"DTOC(day - 3000000)", text("    .  .  ")}, {"DTOS(CTOD('9999.12.31'))", text("99991231")},
              {"DTOS(CTOD('0001.01.01'))", text("00010101")}, {"DTOC(CTOD(''))", text("    .  .  ")},
              {"EMPTY(CTOD(''))", yes()}, {"EMPTY(day)", no()}, {"day > CTOD('2026.01.04')", yes()},
              {"EMPTY('  ')", yes()}, {"EMPTY('a')", no()}, {"EMPTY(0)", yes()}, {"EMPTY(.F.)", yes()},
              {"IIF(flag, 'y', 'n')", text("y")}, {"IIF(qty > 200, 1, 2)", num(2)}, {"DELETED()", no()},
              {"RECNO()", num(7)}, {"RECNO('other')", num(1)}, {"other.code + other->code", text("X9  X9  ")},
              {"other.amount + 1", num(43)});
  t.setDeleted(true);
  EXPECT_EVAL({"DELETED()", yes()}, {"NOT DELETED() OR qty > 0", yes()});
}

// A null operand makes a logical result null unless the other side settles it: .T. for OR, .F. for
// AND. A condition that comes out null counts as not met, so IIF takes its last argument and
// test() returns false. EMPTY gives false for a null.
TEST_F(BoundExprTest, NullsPropagateAndFailConditions) {
  t.setNull("qty");
  EXPECT_EVAL({"qty + 1", Value()}, {"qty > 1", Value()}, {"STR(qty, 3)", Value()}, {"EMPTY(qty)", no()},
              {"flag OR qty > 1", yes()}, {".F. AND qty > 1", no()}, {".T. AND qty > 1", Value()},
              {"NOT qty > 1", Value()}, {"IIF(qty > 1, 1, 2)", num(2)}, {"code + STR(qty) + ymd", Value()});
  EXPECT_FALSE(bound("qty > 1 OR .F.").test(t));
  EXPECT_TRUE(bound("qty > 1 OR .T.").test(t));
}

// Positions count from 1 and point at the operand or operator at fault: in IIF(flag, 1, 'a') the
// third argument starts at 14. An unknown alias in RECNO is reported at the function name instead.
// Names appear in upper case whatever the source had.
TEST_F(BoundExprTest, BindErrorsNameTheFaultAndPosition) {
  struct Case {
    const char* source;
    std::size_t position;
    const char* fragment;
  };
  const Case cases[] = {
      {"pname + 1", 7, "'+' cannot combine a text and a number"},
      {"LEFT(qty, 2)", 6, "LEFT argument 1 needs a text, not a number"},
      {"nosuch + 'a'", 1, "unknown field NOSUCH"},
      {"ymd + other.nosuch", 7, "unknown field OTHER.NOSUCH"},
      {"IIF(flag, 1, 'a')", 14, "IIF needs two results of one kind"},
      {"DELETED(pname)", 9, "takes the alias as a text literal"},
      {"RECNO('nosuch')", 1, "unknown alias NOSUCH"},
      {"flag AND 1", 10, "AND needs a logical, not a number"},
      {"ymd = 1", 5, "comparison needs two values of one kind"},
      {"1 $ 'a'", 1, "'$' needs a text"},
      {"-pname", 2, "'-' needs a number"},
      {"DTOS(ymd)", 6, "DTOS argument 1 needs a date"},
  };
  for (const auto& c : cases) {
    try {
      bound(c.source);
      ADD_FAILURE() << "no error for " << c.source;
    } catch (const ExprError& e) {
      EXPECT_EQ(e.code(), ErrorCode::BadExpression);
      EXPECT_EQ(e.position(), c.position) << c.source << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << c.source << ": " << e.what();
    }
  }
  EXPECT_THROW(bindCondition(parse("qty + 1", cp949()), t), ExprError);
  // A number binds without complaint here; the refusal comes at test(), where bindCondition would
  // have refused it earlier.
  EXPECT_THROW(bound("qty").test(t), ExprError);
}

// Width is the most bytes a text can have, -1 if there is no known limit and 0 for other kinds;
// fixed means values have exactly that length. SUBSTR(pname, 18, 5) is 2 wide, as the field ends
// at byte 19. TRIM keeps the limit of 19 but is not fixed, and IIF takes the wider branch. A bare
// integer field has a 4-byte key, while cnt + 1 is an ordinary number with 8.
TEST_F(BoundExprTest, StaticWidthsAndKeyLengths) {
  struct Case {
    const char* source;
    ValueKind kind;
    int width;
    bool fixed;
    int keyLength;
  };
  const Case cases[] = {
      {"ymd+pname", ValueKind::Text, 29, true, 29},
      {"ymd+pname+process1+process2+utility", ValueKind::Text, 59, true, 59},
      {"LEFT(pname, 7)", ValueKind::Text, 7, true, 7},
      {"LEFT(pname, 40)", ValueKind::Text, 19, true, 19},
      {"LEFT(pname, 2 + 3)", ValueKind::Text, 5, true, 5},
      {"SUBSTR(pname, 3)", ValueKind::Text, 17, true, 17},
      {"SUBSTR(pname, 3, 4)", ValueKind::Text, 4, true, 4},
      {"SUBSTR(pname, 18, 5)", ValueKind::Text, 2, true, 2},
      {"STR(qty, 5)", ValueKind::Text, 5, true, 5},
      {"STR(qty)", ValueKind::Text, 10, true, 10},
      {"PADR(TRIM(pname), 12)", ValueKind::Text, 12, true, 12},
      {"UPPER(ymd) + DTOS(day)", ValueKind::Text, 18, true, 18},
      {"TRIM(pname)", ValueKind::Text, 19, false, 19},
      {"IIF(flag, ymd, pname)", ValueKind::Text, 19, false, 19},
      {"LEFT(note, 20)", ValueKind::Text, 20, false, 20},
      {"note", ValueKind::Text, -1, false, -1},
      {"'ab' + 'c'", ValueKind::Text, 3, true, 3},
      {"qty", ValueKind::Number, 0, false, 8},
      {"cnt", ValueKind::Number, 0, false, 4},
      {"cnt + 1", ValueKind::Number, 0, false, 8},
      {"flag", ValueKind::Logical, 0, false, 1},
      {"day", ValueKind::Date, 0, false, 8},
  };
  for (const auto& c : cases) {
    BoundExpression b = bound(c.source);
    EXPECT_EQ(b.kind(), c.kind) << c.source;
    EXPECT_EQ(b.width(), c.width) << c.source;
    EXPECT_EQ(b.fixedWidth(), c.fixed) << c.source;
    EXPECT_EQ(b.keyLength(), c.keyLength) << c.source;
    if (c.fixed) {
      EXPECT_EQ(static_cast<int>(b.evaluate(t).text().size()), c.width) << c.source;
    }
  }
  EXPECT_EQ(bound("ymd + other.code").cursors(), (std::vector<int>{0, 1}));
  // RECNO reads no field, yet its result depends on the cursor's position, so the cursor must be
  // listed.
  EXPECT_EQ(bound("RECNO('other')").cursors(), (std::vector<int>{1}));
  ASSERT_TRUE(bound("pname").singleField());
  EXPECT_EQ(bound("pname").singleField()->field.name, "PNAME");
  EXPECT_FALSE(bound("TRIM(pname)").singleField());
}

// The key is overwritten, not added to, so one buffer serves many calls. A shorter value is filled
// up to the key length, TRIM(pname) to 19, and a null still gives a full key, here eight zero
// bytes.
TEST_F(BoundExprTest, EvaluatesKeysOfTheKeyLength) {
  std::string key;
  bound("ymd+pname").evaluateKey(t, key);
  EXPECT_EQ(key, "2026.01.05" "\xC7\xD1\xB1\xDB project       ");
  bound("TRIM(pname)").evaluateKey(t, key);
  EXPECT_EQ(key.size(), 19u);
  EXPECT_EQ(key.substr(0, 12), "\xC7\xD1\xB1\xDB project");
  bound("cnt").evaluateKey(t, key);
  EXPECT_EQ(key.size(), 4u);
  bound("flag").evaluateKey(t, key);
  EXPECT_EQ(key, "T");
  t.setNull("qty");
  bound("qty").evaluateKey(t, key);
  EXPECT_EQ(key, std::string(8, '\0'));
}

// test() rejects rows early on conjuncts decided by one field's bytes
// (RTRIM(f) == "code", NOT RTRIM(f) == ""); it must agree with evaluate() on
// every row, whatever the field holds.
TEST_F(BoundExprTest, ConditionTestAgreesWithEvaluationOnEveryFieldContent) {
  // Forms where one field comparison can rule out a row stand next to forms where it cannot, under
  // OR or inside a negated AND. Two constants can match no value: CA0001X is longer than the
  // field's six bytes, and "CA00 " ends in a blank that RTRIM has removed.
  const char* conditions[] = {
      "RTRIM(code) == \"CA00\"",
      "\"CA00\" == TRIM(code)",
      ".NOT. RTRIM(code) == \"\"",
      "!(RTRIM(code) == \"\") AND RTRIM(code) == \"CA00\" AND qty > 1",
      "qty > 1 .AND. (RTRIM(code) == \"CA00\" AND RTRIM(OTHER.code) == \"AB\")",
      "RTRIM(code) == \"CA00\" OR qty > 1",
      "RTRIM(code) == \"CA0001X\"",
      "RTRIM(code) == \"\"",
      "RTRIM(code) == \"CA00 \"",
      "RTRIM(code) == \"가\"",  // stored as B0 A1
      "NOT (RTRIM(code) == \"CA00\" AND qty > 1)",
  };
  const std::string codes[] = {"CA00", "CA0001", "CA00  ", std::string("CA00\0\0", 6), "", "CA00 x", "ca00",
                               "\xB0\xA1", " CA00", "AB"};
  for (const char* source : conditions) {
    BoundExpression b = bound(source);
    for (const std::string& code : codes) {
      for (bool null : {false, true}) {
        for (double qty : {0.0, 2.0}) {
          t.setRaw("", "code", code);
          if (null) t.setNull("code");
          // The second cursor holds AB just where code is exactly CA00. The padded "CA00  " trims
          // to the same text, so it passes the first comparison and must fail on the second
          // cursor.
          t.setRaw("OTHER", "code", code == "CA00" ? "AB" : "ABC");
          t.setRaw("", "qty", std::to_string(qty));
          const Value v = b.evaluate(t);
          const bool expected = v.kind() == ValueKind::Logical && v.logical();
          EXPECT_EQ(b.test(t), expected) << source << " on \"" << code << "\"" << (null ? " (null)" : "") << " qty " << qty;
        }
      }
    }
  }
}

TEST(FieldValue, ConvertsEachStoredType) {
  auto field = [](FieldType type, int length, int decimals = 0) {
    Field f;
    f.name = "F";
    f.type = type;
    f.length = length;
    f.decimals = decimals;
    return f;
  };
  auto le = [](std::uint64_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  std::uint64_t bits;
  double half = 2.5;
  std::memcpy(&bits, &half, 8);
  const double jdn2026 = static_cast<double>(julianDay(Ymd{2026, 1, 5}));
  struct Case {
    Field f;
    std::string bytes;
    Value expected;
  };
  // Blank numbers and stars read as 0, blank or impossible dates as the empty date. Currency
  // counts ten-thousandths: 123456 is 12.3456. A date with time is a day number and milliseconds,
  // and 43200000 of the day's 86400000 add 0.5. For a memo the caller passes the text itself, so
  // its length need not match the field's 4.
  const Case cases[] = {
      {field(FieldType::Character, 4), "ab  ", text("ab  ")},
      {field(FieldType::Numeric, 8, 2), "  -12.50", num(-12.5)},
      {field(FieldType::Numeric, 8, 2), "        ", num(0)},
      {field(FieldType::Numeric, 5, 1), "   .5", num(0.5)},
      {field(FieldType::Numeric, 20, 1), "  1234567890123456.7", num(1234567890123456.7)},
      {field(FieldType::Numeric, 4, 0), "****", num(0)},
      {field(FieldType::Float, 6, 1), "   2.5", num(2.5)},
      {field(FieldType::Logical, 1), "T", yes()},
      {field(FieldType::Logical, 1), "y", yes()},
      {field(FieldType::Logical, 1), " ", no()},
      {field(FieldType::Logical, 1), "F", no()},
      {field(FieldType::Date, 8), "20000101", Value::date(2451545)},  // the J2000 epoch day
      {field(FieldType::Date, 8), "20260105", Value::date(jdn2026)},
      {field(FieldType::Date, 8), "        ", Value::emptyDate()},
      {field(FieldType::Date, 8), "20260230", Value::emptyDate()},
      {field(FieldType::Integer, 4), le(static_cast<std::uint32_t>(-2), 4), num(-2)},
      {field(FieldType::Currency, 8, 4), le(123456, 8), num(12.3456)},
      {field(FieldType::Double, 8), le(bits, 8), num(2.5)},
      {field(FieldType::DateTime, 8), le(2451545, 4) + le(43200000, 4), Value::date(2451545.5)},
      {field(FieldType::DateTime, 8), std::string(8, '\0'), Value::emptyDate()},
      {field(FieldType::Memo, 4), "whole memo text", text("whole memo text")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fieldValue(c.f, c.bytes), c.expected) << static_cast<char>(c.f.type) << " [" << c.bytes << "]";
  // Two bytes cannot make a four-byte integer, and the null flags field has no value to give; both
  // must throw.
  EXPECT_THROW(fieldValue(field(FieldType::Integer, 4), "ab"), Error);
  EXPECT_THROW(fieldValue(field(FieldType::NullFlags, 1), "\x01"), Error);
}

}  // namespace
}  // namespace zentavo::store

namespace zentavo::store {
namespace {

// Key and FOR expressions as other xBase software stored them in the .cdx
// fixtures (tag headers), bound against fields of the types those tables have.
TEST(FixtureExpressions, ParseBindAndEvaluate) {
  // facility starts with two blanks, so TRIM leaves it unequal to AUDIO where ALLTRIM makes it
  // equal. caracter and hotkey are not set and read as blanks.
  test::ExprTestTable t;
  t.addCursor("", "objtype N(4), objcode N(4), facility C(10), caracter C(10), hotkey C(10), prgname C(12)");
  t.addCursor("COTACAO", "cdindx C(8), dtcota D");
  t.set("objtype", "1109");
  t.set("objcode", "   2");
  t.set("facility", "  audio");
  t.set("cdindx", "IGPM", "COTACAO");
  t.set("dtcota", "20240229", "COTACAO");
  struct Case {
    const char* source;
    ValueKind kind;
    int keyLength;
    Value value;
  };
  // Dots may touch, as in .AND..T..AND., where each operator and constant brings its own pair. The
  // sum adds 1109, 2 and the 500 chosen by IIF to reach 1611. The text key is 8 bytes of CDINDX
  // and 8 of date.
  const Case cases[] = {
      {".NOT.DELETED()", ValueKind::Logical, 1, Value::logical(true)},
      {".NOT.DELETED().AND..T..AND..NOT..F.", ValueKind::Logical, 1, Value::logical(true)},
      {".NOT.EMPTY(caracter)", ValueKind::Logical, 1, Value::logical(false)},
      {"COTACAO->CDINDX+DTOS(COTACAO->DTCOTA)", ValueKind::Text, 16, Value::text("IGPM    20240229")},
      {"TRIM(UPPER(facility))==\"AUDIO\"", ValueKind::Logical, 1, Value::logical(false)},
      {"ALLTRIM(UPPER(facility))==\"AUDIO\"", ValueKind::Logical, 1, Value::logical(true)},
      {"UPPER(hotkey)", ValueKind::Text, 10, Value::text(std::string(10, ' '))},
      {"objtype+objcode+IIF(objtype=1109,500,0)", ValueKind::Number, 8, Value::number(1611)},
      {"objtype+objcode+IIF(objtype=1109.00,500.00,0)", ValueKind::Number, 8, Value::number(1611)},
  };
  for (const auto& c : cases) {
    BoundExpression b = bind(parse(c.source, Codec::cp949()), t);
    EXPECT_EQ(b.kind(), c.kind) << c.source;
    EXPECT_EQ(b.keyLength(), c.keyLength) << c.source;
    EXPECT_EQ(b.evaluate(t), c.value) << c.source;
  }
}

}  // namespace
}  // namespace zentavo::store
