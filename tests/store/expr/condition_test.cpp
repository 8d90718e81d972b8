/*
 * Renders conditions and expression trees as source text, parses that text back and compares the
 * trees, then binds conditions to an in-memory table to see whether they accept its row.
 * ConditionBuilder supplies the shapes a search would use and randomTree supplies arbitrary ones;
 * both take text from randomUserText, so the same awkward characters reach both paths. A tree that
 * came back changed would mean that the text shown for a condition says something other than the
 * condition being run. Each random test seeds its own engine with a constant, so a failure repeats
 * in the same build.
 */
#include "store/expr/condition.h"

#include <gtest/gtest.h>

#include <random>

#include "store/codepage.h"
#include "store/expr/bound_expression.h"
#include "store/expr/expr_test_table.h"

namespace zentavo::store {
namespace {

const Codec& cp949() { return Codec::cp949(); }

// Encodes one code point as one to three bytes, so cp must not exceed 0xFFFF. U+AC00, for
// instance, becomes EA B0 80: the top four bits, then six, then six.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Text a user might type, heavy in what could break a rendering: delimiters,
// operators, dots, blanks, control characters, words like AND, and Hangul.
std::string randomUserText(std::mt19937& rng) {
  // The NUL piece is built with an explicit count, because a plain "\0" literal would convert to
  // an empty string.
  static const std::vector<std::string> pieces = {
      "\"", "'", "[", "]", "+", "-", "*", "/", "=", "==", "<>", "#", "!", "$", "<", ">", "(", ")", ",", ".", "->",
      " ", "  ", "\t", "\n", std::string(1, '\0'), ".AND.", " OR ", "NOT", ".T.", "x", "Ab", "7", "3.5", "'+\"",
      "\"+[", "]+'", "가", "한글", "똠"};
  // Both bounds are inclusive, so pick can return pieces.size(), one past the last index; that
  // value stands for a random Hangul syllable. len may be 0, which brings empty text into the
  // tests as well.
  std::uniform_int_distribution<int> len(0, 12), pick(0, static_cast<int>(pieces.size())), hangul(0xAC00, 0xD7A3);
  std::string out;
  for (int i = len(rng); i > 0; --i) {
    int p = pick(rng);
    if (p == static_cast<int>(pieces.size())) appendUtf8(out, static_cast<char32_t>(hangul(rng)));
    else out += pieces[static_cast<std::size_t>(p)];
  }
  return out;
}

// Compares trees and not strings, because one tree can be spelled in several ways. A parse error
// needs no handling here: the exception leaves the helper and GoogleTest fails the test.
void expectRoundTrip(const ExprNode& tree) {
  std::string source = renderSource(tree, cp949());
  Expression back = parse(source, cp949());
  EXPECT_TRUE(sameTree(tree, back.root())) << source << "\n -> " << renderSource(back.root(), cp949());
}

TEST(ConditionRender, EachLiteralTakesADelimiterItDoesNotContain) {
  ConditionBuilder b(cp949());
  struct Case {
    const char* text;
    const char* rendered;
  };
  // The expected texts fix the preference: double quotes, then single quotes, then brackets. For
  // a"b'c]d, brackets can hold everything up to the ], and the remaining ]d goes in double quotes.
  // That sum still round-trips, because the parser folds literal + literal into one literal.
  const Case cases[] = {
      {"plain", "\"plain\" $ PNAME"},
      {"say \"hi\"", "'say \"hi\"' $ PNAME"},
      {"it's \"x\"", "[it's \"x\"] $ PNAME"},
      {"a\"b'c]d", "([a\"b'c] + \"]d\") $ PNAME"},  // all three closing characters: pieces
      {"한글", "\"한글\" $ PNAME"},
  };
  for (const auto& c : cases) {
    Condition cond = b.contains("pname", c.text);
    EXPECT_EQ(renderSource(cond), c.rendered);
    expectRoundTrip(*cond.tree());
  }
}

TEST(ConditionRender, RandomUserTextRoundTrips) {
  std::mt19937 rng(20261222);
  ConditionBuilder b(cp949());
  for (int i = 0; i < 3000; ++i) {
    std::string text = randomUserText(rng);
    Condition c = b.contains("pname", text);
    // When i % 5 is 0 the plain contains condition stays. The other cases put the same text into a
    // second kind of comparison, and cases 1 and 3 also reuse the first condition as an operand.
    switch (i % 5) {
      case 1: c = b.startsWith("twpjt.process1", text) || c; break;
      case 2: c = !b.codeEquals("code", text) && b.dateAtOrAfter("ymd", "2026.01.01"); break;
      case 3: c = b.compareText("alias->pname", CompareOp::GreaterEqual, text) && !c; break;
      case 4: c = b.containsIgnoringCase("pname", text) || b.compare("qty", CompareOp::Less, -12.75); break;
      default: break;
    }
    std::string source = renderSource(c);
    Expression back = parse(source, cp949());
    ASSERT_TRUE(sameTree(*c.tree(), back.root())) << "text [" << text << "] rendered as " << source;
    // The literal's bytes survive as code page 949.
    EXPECT_EQ(Codec::cp949().decode(cp949().encode(text)), text);
  }
}

// Random trees of every node kind (types need not agree: this checks the
// renderer's parentheses and spelling against the parser).
ExprPtr randomTree(std::mt19937& rng, int depth) {
  // Kinds 0 to 3 are leaves, and at depth 0 only those can be drawn, which ends the recursion.
  // Above that, 6 to 9 fall to the default branch, so four draws in ten give a binary node.
  std::uniform_int_distribution<int> kind(0, depth <= 0 ? 3 : 9);
  std::uniform_int_distribution<int> small(0, 1000);
  switch (kind(rng)) {
    case 0: return expr::literal(Value::text(cp949().encode(randomUserText(rng))));
    case 1: {
      // Values are whole numbers or eighths, which a double holds exactly and at most three
      // decimals write out in full: 3 / 8.0 is 0.375. Rounding therefore cannot make a round trip
      // fail.
      double v = (small(rng) - 500) / (small(rng) % 7 == 0 ? 1.0 : 8.0);
      return expr::literal(Value::number(v));
    }
    case 2: return expr::literal(Value::logical(small(rng) % 2 == 0));
    case 3: {
      static const char* names[] = {"PNAME", "YMD", "T", "NOTE", "A1", "_X"};
      static const char* aliases[] = {"", "", "TWPJT", "B"};
      return expr::field(aliases[small(rng) % 4], names[small(rng) % 6]);
    }
    case 4: {
      static const ExprOp unary[] = {ExprOp::Negate, ExprOp::Plus, ExprOp::Not};
      return expr::unary(unary[small(rng) % 3], randomTree(rng, depth - 1));
    }
    case 5: {
      static const ExprFunc funcs[] = {ExprFunc::Left, ExprFunc::Substr, ExprFunc::Upper, ExprFunc::Iif,
                                       ExprFunc::Deleted, ExprFunc::Str, ExprFunc::Dtos};
      // Runs parallel to funcs, and the modulus below must equal the length of both. The counts
      // have to be ones the parser accepts, since it refuses a call with the wrong number of
      // arguments.
      static const int arity[] = {2, 3, 1, 3, 0, 2, 1};
      int f = small(rng) % 7;
      std::vector<ExprPtr> args;
      for (int i = 0; i < arity[f]; ++i) args.push_back(randomTree(rng, depth - 1));
      return expr::call(funcs[f], std::move(args));
    }
    default: {
      static const ExprOp ops[] = {ExprOp::Add, ExprOp::Subtract, ExprOp::Multiply, ExprOp::Divide, ExprOp::Equal,
                                   ExprOp::ExactEqual, ExprOp::NotEqual, ExprOp::Less, ExprOp::Greater,
                                   ExprOp::LessEqual, ExprOp::GreaterEqual, ExprOp::Contains, ExprOp::And, ExprOp::Or};
      ExprOp op = ops[small(rng) % 14];
      // C++ does not fix which operand is built first, so the same seed may give different trees
      // under another compiler. The round trip must hold for either.
      return expr::binary(op, randomTree(rng, depth - 1), randomTree(rng, depth - 1));
    }
  }
}

TEST(ConditionRender, RandomTreesRoundTrip) {
  std::mt19937 rng(42);
  for (int i = 0; i < 3000; ++i) {
    ExprPtr tree = randomTree(rng, 6);
    expectRoundTrip(*tree);
    // expectRoundTrip records a failure without stopping the loop, so this ends the run at the
    // first bad tree and keeps its message readable.
    if (HasFailure()) break;
  }
}

TEST(ConditionRender, RefusesWhatSourceCannotSay) {
  // A date value has no literal form in source, and a field called AND would be read back as the
  // operator. The builder calls below must throw at once, before anything is rendered.
  EXPECT_THROW(renderSource(*expr::literal(Value::date(2451545)), cp949()), Error);
  EXPECT_THROW(renderSource(*expr::field("", "AND"), cp949()), Error);
  ConditionBuilder b(cp949());
  EXPECT_THROW(b.contains("p name", "x"), Error);
  EXPECT_THROW(b.contains("and", "x"), Error);
  EXPECT_THROW(b.contains(".pname", "x"), Error);
  EXPECT_THROW(b.dateAtOrAfter("ymd", "2026.02.30"), Error);
  EXPECT_THROW(b.compare("qty", CompareOp::Equal, std::nan("")), Error);
  // A try block replaces EXPECT_THROW so that the error code can be checked too: the emoji has no
  // code page 949 form, which is an encoding error and not a syntax error.
  try {
    b.contains("pname", "😀");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Encoding);
  }
}

TEST(ConditionBuild, ConditionsSelectTheRowsTheySay) {
  test::ExprTestTable t;
  t.addCursor("", "ymd C(10), pname C(19), code C(6), qty N(8,2), flag L");
  ConditionBuilder b(cp949());
  struct Case {
    Condition cond;
    bool expected;
  };
  t.set("ymd", "2026.03.15");
  // Takes 16 bytes in code page 949, with two for each Hangul syllable, so it fits C(19) uncut and
  // is followed by three blanks.
  t.set("pname", "한글 \"Pro\" [x]'s");
  t.set("code", "A01");
  t.set("qty", "   12.50");
  t.set("flag", "F");
  // The codeEquals rows fix its rule: trailing blanks do not count, but a shorter or longer code
  // does not match, so "A01  " finds A01 while "A0" and "A012" do not.
  const Case cases[] = {
      {b.contains("pname", "\"Pro\" [x]'"), true},
      {b.contains("pname", "pro"), false},
      {b.containsIgnoringCase("pname", "pro\" [X"), true},
      {b.containsIgnoringCase("pname", "글 \"p"), true},
      {b.startsWith("pname", "한글"), true},
      {b.startsWith("pname", "글"), false},
      {b.startsWith("pname", ""), true},
      {b.codeEquals("code", "A01"), true},
      {b.codeEquals("code", "A01  "), true},
      {b.codeEquals("code", "A0"), false},
      {b.codeEquals("code", "A012"), false},
      {b.dateAtOrAfter("ymd", "2026.03.15"), true},
      {b.dateAtOrAfter("ymd", "2026.03.16"), false},
      {b.dateAtOrBefore("ymd", "2026.03.15"), true},
      {b.dateAtOrBefore("ymd", "2026.03.14"), false},
      {b.compare("qty", CompareOp::Greater, 12.49), true},
      {b.compare("qty", CompareOp::Equal, 12.5), true},
      {b.compare("qty", CompareOp::Less, -1), false},
      {b.compareText("code", CompareOp::Less, "B"), true},
      {b.isTrue("flag"), false},
      {!b.isTrue("flag") && b.contains("pname", "Pro"), true},
      {b.isTrue("flag") || b.codeEquals("code", "Z"), false},
  };
  for (const auto& c : cases) {
    // The table plays both roles: binding looks up names in it as the scope, and test reads the
    // current record from it as the row.
    BoundExpression f = bindCondition(c.cond.expression(), t);
    EXPECT_EQ(f.test(t), c.expected) << renderSource(c.cond);
    // The text shown for the condition selects the same rows.
    EXPECT_EQ(bindCondition(parse(renderSource(c.cond), cp949()), t).test(t), c.expected) << renderSource(c.cond);
  }
}

}  // namespace
}  // namespace zentavo::store
