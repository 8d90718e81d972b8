/*
 * Parses source text and checks the resulting tree, mostly by rendering it again in one fixed
 * spelling and comparing strings. Other tests look at the literal bytes, at the position and
 * wording of syntax errors, and at the refusal of input that is nested too deeply or does not fit
 * the code page. The last test covers sameTree, the comparison that tells whether two sources mean
 * the same tree.
 */
#include "store/expr/expression.h"

#include <gtest/gtest.h>

#include "store/codepage.h"

namespace zentavo::store {
namespace {

const Codec& cp949() { return Codec::cp949(); }

// Goes through the tree, so what differs only in spelling is gone from the result: letter case,
// dotted operators, spare parentheses and the choice of delimiter.
std::string canonical(std::string_view src) { return renderSource(parse(src, cp949()).root(), cp949()); }

TEST(ExprParse, PrecedenceAndAssociativity) {
  struct Case {
    const char* source;
    const char* rendered;  // fully determined by the tree's shape
  };
  // Parentheses are rendered only where the tree needs them, so a wrong grouping shows up in the
  // text: a-b-c comes back bare because subtraction groups to the left, while a-(b-c) must keep
  // its pair. NOT binds more loosely than = but more tightly than AND.
  const Case cases[] = {
      {"a+b*c", "A + B * C"},
      {"(a+b)*c", "(A + B) * C"},
      {"a-b-c", "A - B - C"},
      {"a-(b-c)", "A - (B - C)"},
      {"a/b*c", "A / B * C"},
      {"a = b .OR. c = d .AND. e = f", "A = B OR C = D AND E = F"},
      {"(a = b or c = d) and e = f", "(A = B OR C = D) AND E = F"},
      {"!a = b", "NOT A = B"},
      {".NOT. a .AND. b", "NOT A AND B"},
      {"NOT (a AND b)", "NOT (A AND B)"},
      {"a + b = c + d", "A + B = C + D"},
      {"-a * b", "-A * B"},
      {"-(a * b)", "-(A * B)"},
      {"x $ y AND y # z", "X $ Y AND Y <> Z"},
      {"a != b OR a <> b OR a # b", "A <> B OR A <> B OR A <> B"},
      {"a==b", "A == B"},
      {"a<=b.and.a>=c", "A <= B AND A >= C"},
      {"a =< b OR a=>c", "A <= B OR A >= C"},  // FoxPro's other spelling
      {"1.AND.2", "1 AND 2"},  // a point before AND is the operator's, not the number's
  };
  for (const auto& c : cases) EXPECT_EQ(canonical(c.source), c.rendered) << c.source;
}

TEST(ExprParse, NamesLiteralsAndFunctions) {
  struct Case {
    const char* source;
    const char* rendered;
  };
  // In x.and.y the dots belong to the operator, although x.name would otherwise be a field with
  // its alias. Function names may be cut to four letters, as in subs or allt, and are rendered in
  // full.
  const Case cases[] = {
      {"twpjt.pname + TWPJT->Ymd", "TWPJT.PNAME + TWPJT.YMD"},
      {"x.and.y", "X AND Y"},
      {"\"a\" + 'b' + [c]", "\"abc\""},  // literal + literal folds into one literal
      {"['\"]", "['\"]"},
      {".t. .and. .F. .or. .y. .or. .n.", ".T. AND .F. OR .T. OR .F."},
      {"12.50 + .5 + 3.", "12.5 + 0.5 + 3"},
      {"-5 + +7 - -2", "-5 + 7 - -2"},
      {"subs(pname, 2) + allt(x) + uppe(y)", "SUBSTR(PNAME, 2) + ALLTRIM(X) + UPPER(Y)"},
      {"iif(deleted(), recno(), 0)", "IIF(DELETED(), RECNO(), 0)"},
      {"dtos(ctod('2026.01.05'))", "DTOS(CTOD(\"2026.01.05\"))"},
      {"\"한글\" $ pname", "\"한글\" $ PNAME"},
  };
  for (const auto& c : cases) EXPECT_EQ(canonical(c.source), c.rendered) << c.source;
}

TEST(ExprParse, LiteralsHoldCodePageBytes) {
  Expression e = parse("'가나' + [a]", cp949());
  ASSERT_EQ(e.root().op, ExprOp::Literal);
  // The literal is split before the final a because a hex escape takes in all the hex digits that
  // follow, and \xAAa would be read as one escape.
  EXPECT_EQ(e.root().literal.text(), "\xB0\xA1\xB3\xAA" "a");
}

TEST(ExprParse, SyntaxErrorsGivePositions) {
  struct Case {
    const char* source;
    // Counts from 1. Input that ends too soon is reported one past its last character, so "a +"
    // gives 4. An unterminated literal is reported at its opening delimiter, and a wrong argument
    // count at the function name.
    std::size_t position;
    const char* fragment;
  };
  // In the Hangul case the question mark is the eighth character but the twelfth byte of the UTF-8
  // source, so a parser that counted bytes would fail here.
  const Case cases[] = {
      {"a +", 4, "ends too soon"},
      {"a + * b", 5, "unexpected '*'"},
      {"(a + b", 7, "expected ')'"},
      {"a + b)", 6, "unbalanced"},
      {"left(a, 2", 10, "expected ',' or ')'"},
      {"'abc", 1, "unterminated"},
      {"x + [abc", 5, "unterminated"},
      {"nosuch(a)", 1, "unknown function NOSUCH"},
      {"left(a)", 1, "LEFT takes 2 arguments, not 1"},
      {"substr(a,1,2,3)", 1, "SUBSTR takes 2 to 3 arguments"},
      {"a ? b", 3, "unexpected '?'"},
      {"a + .x", 5, "unexpected '.'"},
      {"5abc", 2, "after a number"},
      {"t.", 2, "unexpected '.'"},
      {"a->", 4, "expected a field name"},
      {"'가나' + ?", 8, "unexpected '?'"},  // positions count characters, not bytes
      {"", 1, "ends too soon"},
      {"a b", 3, "unexpected 'b'"},
  };
  for (const auto& c : cases) {
    try {
      parse(c.source, cp949());
      // Does not end the test, so the remaining cases are still tried.
      ADD_FAILURE() << "no error for " << c.source;
    } catch (const ExprError& e) {
      EXPECT_EQ(e.code(), ErrorCode::BadExpression);
      EXPECT_EQ(e.position(), c.position) << c.source << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << c.source << ": " << e.what();
      // The position must also appear in the message itself, not just in position().
      EXPECT_NE(std::string(e.what()).find("position " + std::to_string(c.position)), std::string::npos) << e.what();
    }
  }
}

TEST(ExprParse, TextThatCodePageCannotHoldIsRefused) {
  try {
    parse("pname = '😀'", cp949());
    // Reached only if parse accepts the text; FAIL then returns from the test. The code checked
    // below tells an encoding error from a syntax error.
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Encoding);
  }
}

// Covers three ways to get deep: nested parentheses, a long operator chain and a run of prefix
// operators. The chain has no nesting in its text, yet grouping to the left makes its tree about
// 5000 levels high, so a limit on nested parentheses alone would not catch it.
TEST(ExprParse, DeepNestingIsRefusedNotCrashed) {
  std::string deep(5000, '(');
  deep += "1";
  deep += std::string(5000, ')');
  EXPECT_THROW(parse(deep, cp949()), ExprError);
  std::string chain = "a";
  for (int i = 0; i < 5000; ++i) chain += "+a";
  EXPECT_THROW(parse(chain, cp949()), ExprError);
  std::string nots(5000, '!');
  EXPECT_THROW(parse(nots + "a", cp949()), ExprError);
}

TEST(ExprTree, EqualityIgnoresSpellingButNotStructure) {
  auto tree = [](const char* s) { return parse(s, cp949()).tree(); };
  EXPECT_TRUE(sameTree(*tree("a .AND. b"), *tree("A and  B")));
  EXPECT_TRUE(sameTree(*tree("[x] $ a->f"), *tree("\"x\" $ A.F")));
  EXPECT_FALSE(sameTree(*tree("a = b"), *tree("a == b")));
  // Without parentheses the sum is (a + b) + c. The two sides give the same total for numbers but
  // are different trees, and sameTree compares structure, not results.
  EXPECT_FALSE(sameTree(*tree("a + b + c"), *tree("a + (b + c)")));
  EXPECT_FALSE(sameTree(*tree("'x' $ f"), *tree("'y' $ f")));
  EXPECT_FALSE(sameTree(*tree("x.f"), *tree("y.f")));
  EXPECT_FALSE(sameTree(*tree("left(a, 1)"), *tree("right(a, 1)")));
}

}  // namespace
}  // namespace zentavo::store
