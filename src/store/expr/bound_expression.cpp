/*
 * Turns a parsed expression into a tree tied to the cursors and fields of a scope, then evaluates
 * that tree against a row as a value, an index key or a condition. Binder walks the parse tree
 * bottom-up, settles kind and width, resolves fields and folds constant parts, so that Evaluator
 * need not check kinds again. Evaluator passes texts as views into row bytes, a node's store or a
 * node's scratch buffer, so a view must be used up before the same tree is evaluated again.
 * Conditions also carry raw byte checks, gathered at construction, that let test reject a row
 * before the tree is evaluated.
 */
#include "store/expr/bound_expression.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "store/codepage.h"
#include "store/date_text.h"
#include "store/expr/index_key.h"
#include "store/expr/text_ops.h"
#include "store/expr/value_view.h"
#include "store/number_text.h"

namespace zentavo::store {

using expr_detail::ValueView;

// One operation of the bound tree. Binder fills it once; evaluation changes nothing but scratch.
struct BoundExpression::Node {
  ExprOp op = ExprOp::Literal;
  ExprFunc func = ExprFunc::None;
  ValueKind kind = ValueKind::Null;
  int width = 0;  // Text: most bytes, -1 = no bound
  // For texts: the result has exactly width bytes for each row, not just at most that many.
  bool fixed = true;
  bool constant = false;
  std::size_t position = 0;
  ValueView value;    // Literal and folded constants; text points into store
  // Nodes stay where they were allocated, behind unique_ptr, so the view in value holds even when
  // a short string keeps its bytes inside the string object.
  std::string store;
  FieldRef ref;       // Field
  int cursor = 0;     // DELETED, RECNO
  std::vector<std::unique_ptr<Node>> args;
  // Buffer for a text this node has to build. It is written during const evaluation, so one bound
  // expression must not be evaluated by two threads at once. Each node has its own, which keeps
  // the left operand's text intact while the right one is evaluated.
  mutable std::string scratch;
};

namespace {

using Node = BoundExpression::Node;

constexpr double kFirstDay = 1721426;  // 0001.01.01
constexpr double kLastDay = 5373484;   // 9999.12.31

// Turns a numeric argument into a byte count: 2.9 gives 2, and negative numbers give 0. The cap
// comes before the cast because casting a double too large for size_t is undefined.
std::size_t lengthArg(double v) {
  if (!(v > 0)) return 0;  // also NaN
  return static_cast<std::size_t>(std::min(v, static_cast<double>(kMaxTextLength)));
}

// Orders by unsigned byte value, and a text that is a prefix of the other comes first: "AB"
// against "ABC" gives -1. The test on n keeps memcmp from being handed the null pointer an empty
// view may hold.
int compareBytes(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The comparison of SET EXACT OFF: the left side cut to the right side's length.
int compareTexts(std::string_view a, std::string_view b) { return compareBytes(a.substr(0, std::min(a.size(), b.size())), b); }

// Computes a node's value by recursion. The row may be null when the tree holds no field, DELETED
// or RECNO, which is how constants are folded.
class Evaluator {
 public:
  Evaluator(const ExprRow* row, const Codec& codec) : m_row(row), m_codec(codec) {}

  // Relies on the operand kinds Binder has checked: it reads number, logical or text straight from
  // the view without testing the kind, except for null.
  ValueView eval(const Node& n) const {
    switch (n.op) {
      case ExprOp::Literal:
        return n.value;
      case ExprOp::Field: {
        FieldBytes fb = m_row->field(n.ref);
        if (fb.null) return ValueView::null();
        return expr_detail::fieldView(n.ref.field, fb.bytes);
      }
      case ExprOp::Negate:
      case ExprOp::Plus: {
        ValueView v = eval(*n.args[0]);
        if (v.isNull()) return v;
        return ValueView::ofNumber(n.op == ExprOp::Negate ? -v.number : v.number);
      }
      case ExprOp::Not: {
        ValueView v = eval(*n.args[0]);
        if (v.isNull()) return v;
        return ValueView::ofLogical(!v.logical);
      }
      case ExprOp::And:
      case ExprOp::Or: {
        bool isAnd = n.op == ExprOp::And;
        ValueView l = eval(*n.args[0]);
        // AND stops at false, OR at true; null defers to the other side.
        if (!l.isNull() && l.logical != isAnd) return l;
        // The right side can still decide when the left is null: null AND false is false, null OR
        // true is true.
        ValueView r = eval(*n.args[1]);
        if (!r.isNull() && r.logical != isAnd) return r;
        if (l.isNull() || r.isNull()) return ValueView::null();
        // Here neither side is null and neither decided, so both equal isAnd: true for AND, false
        // for OR.
        return ValueView::ofLogical(isAnd);
      }
      case ExprOp::Call:
        return call(n);
      case ExprOp::Add:
        if (n.kind == ValueKind::Text) return concat(n);
        return binary(n);
      default:
        return binary(n);
    }
  }

 private:
  // Text + text; the binder flattens chains of them into one node, so that a key
  // such as ymd+pname+process1 is built in one buffer.
  ValueView concat(const Node& n) const {
    // The arguments build their texts in their own buffers, so appending here cannot overwrite a
    // piece that is still to be read.
    std::string& s = n.scratch;
    s.clear();
    for (const auto& arg : n.args) {
      ValueView v = eval(*arg);
      if (v.isNull()) return v;
      // Bytes beyond kMaxTextLength are dropped. The inner min keeps the unsigned subtraction from
      // wrapping around. bindAdditive caps the declared width in the same way.
      s.append(v.text.substr(0, kMaxTextLength - std::min<std::size_t>(s.size(), kMaxTextLength)));
    }
    return ValueView::ofText(s);
  }

  // Evaluates both sides before looking at either, so one null operand makes the result null for
  // arithmetic, '$' and comparisons alike.
  ValueView binary(const Node& n) const {
    ValueView a = eval(*n.args[0]);
    ValueView b = eval(*n.args[1]);
    if (a.isNull() || b.isNull()) return ValueView::null();
    switch (n.op) {
      case ExprOp::Add:
        // Day 0 is the empty date, and it stays empty whatever is added; otherwise empty + 5 would
        // become day 5.
        if (a.kind == ValueKind::Date) return ValueView::ofDate(a.number == 0 ? 0 : a.number + b.number);
        if (b.kind == ValueKind::Date) return ValueView::ofDate(b.number == 0 ? 0 : a.number + b.number);
        return ValueView::ofNumber(a.number + b.number);
      case ExprOp::Subtract:
        if (a.kind == ValueKind::Text) {
          // Text minus text moves the left side's trailing blanks to the end: "AB  " - "CD" gives
          // "ABCD  ". The length is still the sum of both sides, as the binder declared it.
          std::string_view core = expr_detail::trimRight(a.text);
          n.scratch.assign(core);
          n.scratch.append(b.text);
          n.scratch.append(a.text.size() - core.size(), ' ');
          if (n.scratch.size() > kMaxTextLength) n.scratch.resize(kMaxTextLength);
          return ValueView::ofText(n.scratch);
        }
        if (a.kind == ValueKind::Date && b.kind == ValueKind::Date)
          return ValueView::ofNumber(a.number == 0 || b.number == 0 ? 0 : a.number - b.number);
        if (a.kind == ValueKind::Date) return ValueView::ofDate(a.number == 0 ? 0 : a.number - b.number);
        return ValueView::ofNumber(a.number - b.number);
      case ExprOp::Multiply:
        return ValueView::ofNumber(a.number * b.number);
      case ExprOp::Divide:
        // A zero divisor raises no error; with IEEE doubles it gives infinity or NaN, and compare
        // and lengthArg both have a rule for NaN.
        return ValueView::ofNumber(a.number / b.number);
      case ExprOp::Contains:
        // The text looked for is the left operand, and its first occurrence is enough.
        return ValueView::ofLogical(expr_detail::findAligned(a.text, b.text, 1, m_codec) != std::string_view::npos);
      default:
        return compare(n.op, a, b);
    }
  }

  // Nulls are gone by now and the binder has refused mixed kinds, so the kind of the left side
  // stands for both.
  static ValueView compare(ExprOp op, const ValueView& a, const ValueView& b) {
    int c = 0;
    if (a.kind == ValueKind::Text) {
      // Exact equality counts length and trailing blanks: "AB " == "AB" is false.
      if (op == ExprOp::ExactEqual) return ValueView::ofLogical(a.text == b.text);
      // The right side sets the length, so the order of operands matters: "ABC" = "AB" is true,
      // "AB" = "ABC" is false, and any text equals "".
      c = compareTexts(a.text, b.text);
    } else if (a.kind == ValueKind::Logical) {
      c = static_cast<int>(a.logical) - static_cast<int>(b.logical);
    } else {
      // NaN has no place in the order. Without this line it would come out as c == 0 and count as
      // equal to every number.
      if (std::isnan(a.number) || std::isnan(b.number)) return ValueView::ofLogical(op == ExprOp::NotEqual);
      c = a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    }
    switch (op) {
      case ExprOp::Equal:
      case ExprOp::ExactEqual: return ValueView::ofLogical(c == 0);
      case ExprOp::NotEqual: return ValueView::ofLogical(c != 0);
      case ExprOp::Less: return ValueView::ofLogical(c < 0);
      case ExprOp::Greater: return ValueView::ofLogical(c > 0);
      case ExprOp::LessEqual: return ValueView::ofLogical(c <= 0);
      case ExprOp::GreaterEqual: return ValueView::ofLogical(c >= 0);
      default: return ValueView::null();
    }
  }

  // The first switch takes the functions that treat null in their own way or must not evaluate all
  // their arguments; the others share the argument loop below it.
  ValueView call(const Node& n) const {
    using expr_detail::sliceBytes;
    switch (n.func) {
      case ExprFunc::Iif: {
        ValueView c = eval(*n.args[0]);
        // Only the chosen branch is evaluated. A null condition takes the second result, as false
        // does.
        return eval(*n.args[c.logical && !c.isNull() ? 1 : 2]);
      }
      case ExprFunc::Deleted:
        return ValueView::ofLogical(m_row->deleted(n.cursor));
      case ExprFunc::Recno:
        return ValueView::ofNumber(m_row->recno(n.cursor));
      case ExprFunc::Empty: {
        ValueView v = eval(*n.args[0]);
        switch (v.kind) {
          // Null is not empty: EMPTY answers false for it instead of passing the null on.
          case ValueKind::Null: return ValueView::ofLogical(false);
          case ValueKind::Text: return ValueView::ofLogical(expr_detail::isBlankText(v.text));
          case ValueKind::Logical: return ValueView::ofLogical(!v.logical);
          default: return ValueView::ofLogical(v.number == 0);
        }
      }
      default:
        break;
    }
    // The remaining functions give null when any argument is null.
    ValueView a[3];
    // The array has three slots, so a node that comes here must have at most three arguments.
    for (std::size_t i = 0; i < n.args.size(); ++i) {
      a[i] = eval(*n.args[i]);
      if (a[i].isNull()) return ValueView::null();
    }
    std::string_view t = a[0].text;
    std::string& s = n.scratch;
    switch (n.func) {
      case ExprFunc::Left:
        return ValueView::ofText(sliceBytes(t, 0, lengthArg(a[1].number), m_codec, s));
      case ExprFunc::Right: {
        // Capped at the text's size so that t.size() - k cannot wrap: for "ABCDE" and 2 the slice
        // starts at 3.
        std::size_t k = std::min(lengthArg(a[1].number), t.size());
        return ValueView::ofText(sliceBytes(t, t.size() - k, k, m_codec, s));
      }
      case ExprFunc::Substr: {
        std::size_t start = lengthArg(a[1].number);
        // Positions count from 1 in expressions and from 0 here; 0 and negative starts mean the
        // first byte. SUBSTR("ABCDE", 2, 3) asks for 3 bytes from offset 1, "BCD".
        start = start > 0 ? start - 1 : 0;
        std::size_t count = n.args.size() > 2 ? lengthArg(a[2].number) : t.size();
        return ValueView::ofText(sliceBytes(t, start, count, m_codec, s));
      }
      case ExprFunc::Upper:
      case ExprFunc::Lower:
        return ValueView::ofText(expr_detail::changeCase(t, n.func == ExprFunc::Upper, m_codec, s));
      case ExprFunc::Alltrim:
        // Trimming only narrows the view on the argument's text, so it needs no buffer.
        return ValueView::ofText(expr_detail::trimLeft(expr_detail::trimRight(t)));
      case ExprFunc::Trim:
      case ExprFunc::Rtrim:
        return ValueView::ofText(expr_detail::trimRight(t));
      case ExprFunc::Ltrim:
        return ValueView::ofText(expr_detail::trimLeft(t));
      case ExprFunc::Padr:
      case ExprFunc::Padl:
        return ValueView::ofText(expr_detail::padText(t, lengthArg(a[1].number), n.args.size() > 2 ? a[2].text : " ",
                                                      n.func == ExprFunc::Padl, m_codec, s));
      case ExprFunc::Len:
        // The length is in bytes, not characters, and counts the trailing blanks of a fixed-width
        // field.
        return ValueView::ofNumber(static_cast<double>(t.size()));
      case ExprFunc::At: {
        std::size_t occurrence = n.args.size() > 2 ? lengthArg(a[2].number) : 1;
        std::size_t at = expr_detail::findAligned(t, a[1].text, occurrence, m_codec);
        // The result counts from 1, which leaves 0 free to mean not found.
        return ValueView::ofNumber(at == std::string_view::npos ? 0 : static_cast<double>(at + 1));
      }
      case ExprFunc::Str: {
        // The default of 10 must agree with the width bindCall declares for STR without a second
        // argument.
        int width = n.args.size() > 1 ? static_cast<int>(lengthArg(a[1].number)) : 10;
        int decimals = n.args.size() > 2 ? static_cast<int>(lengthArg(a[2].number)) : 0;
        return ValueView::ofText(expr_detail::formatStr(a[0].number, width, std::min(decimals, width), s));
      }
      case ExprFunc::Val:
        return ValueView::ofNumber(leadingNumber(t));
      case ExprFunc::Dtos:
      case ExprFunc::Dtoc: {
        bool ansi = n.func == ExprFunc::Dtoc;
        // Days outside 0001.01.01 to 9999.12.31 (date arithmetic can leave the
        // calendar) show as the empty date.
        if (!(a[0].number >= kFirstDay && a[0].number < kLastDay + 1)) {
          // The range test is written as a negation so that NaN ends up here too. The eight blanks
          // match the width declared for DTOS.
          s.assign(ansi ? kEmptyDate : std::string_view("        "));
          return ValueView::ofText(s);
        }
        // Rounding down drops any fraction of a day, so the whole day maps to one calendar date.
        Ymd d = fromJulianDay(static_cast<std::int64_t>(std::floor(a[0].number)));
        s = formatDate(d);
        // DTOS is the same text without the dots: 2024.03.05 becomes 20240305.
        if (!ansi) s.erase(std::remove(s.begin(), s.end(), '.'), s.end());
        return ValueView::ofText(s);
      }
      case ExprFunc::Ctod: {
        auto d = parseDate(expr_detail::trimLeft(expr_detail::trimRight(t)));
        // Text that does not parse as a date gives the empty date 0, neither null nor an error.
        return ValueView::ofDate(d ? static_cast<double>(julianDay(*d)) : 0);
      }
      default:
        return ValueView::null();
    }
  }

  const ExprRow* m_row;
  const Codec& m_codec;
};

// ---------------------------------------------------------------------------
// Binding

class Binder {
 public:
  Binder(const ExprScope& scope, const Codec& codec) : m_scope(scope), m_codec(codec) {}

  // Builds the bound node for e, children first, so kinds, widths and folded constants of the
  // arguments are known when the parent is checked. Throws ExprError with a source position on the
  // first mismatch.
  std::unique_ptr<Node> bind(const ExprNode& e) {
    auto n = std::make_unique<Node>();
    n->op = e.op;
    n->func = e.func;
    n->position = e.position;
    for (const auto& a : e.args) n->args.push_back(bind(*a));
    switch (e.op) {
      case ExprOp::Literal:
        n->store = e.literal.text();
        n->value = ValueView::of(e.literal);
        // Points the view at the node's own copy, so the tree does not lean on the literal in the
        // parse tree.
        if (n->value.kind == ValueKind::Text) n->value.text = n->store;
        n->kind = n->value.kind;
        n->width = static_cast<int>(n->store.size());
        n->constant = true;
        return n;
      case ExprOp::Field:
        bindField(e, *n);
        return n;
      case ExprOp::Negate:
      case ExprOp::Plus:
        need(*n->args[0], ValueKind::Number, e.op == ExprOp::Negate ? "'-'" : "'+'");
        n->kind = ValueKind::Number;
        break;
      case ExprOp::Not:
        need(*n->args[0], ValueKind::Logical, "NOT");
        n->kind = ValueKind::Logical;
        break;
      case ExprOp::And:
      case ExprOp::Or:
        need(*n->args[0], ValueKind::Logical, e.op == ExprOp::And ? "AND" : "OR");
        need(*n->args[1], ValueKind::Logical, e.op == ExprOp::And ? "AND" : "OR");
        n->kind = ValueKind::Logical;
        break;
      case ExprOp::Add:
      case ExprOp::Subtract:
        bindAdditive(*n);
        break;
      case ExprOp::Multiply:
      case ExprOp::Divide:
        need(*n->args[0], ValueKind::Number, e.op == ExprOp::Multiply ? "'*'" : "'/'");
        need(*n->args[1], ValueKind::Number, e.op == ExprOp::Multiply ? "'*'" : "'/'");
        n->kind = ValueKind::Number;
        break;
      case ExprOp::Contains:
        need(*n->args[0], ValueKind::Text, "'$'");
        need(*n->args[1], ValueKind::Text, "'$'");
        n->kind = ValueKind::Logical;
        break;
      case ExprOp::Call:
        bindCall(*n);
        break;
      default: {  // comparisons
        ValueKind l = n->args[0]->kind, r = n->args[1]->kind;
        if (l != r)
          fail("a comparison needs two values of one kind, not " + std::string(valueKindName(l)) + " and " +
                   valueKindName(r),
               n->position);
        n->kind = ValueKind::Logical;
        break;
      }
    }
    fold(*n);
    return n;
  }

  // Hands over the cursors the expression reads, sorted and without duplicates. The list is moved
  // out, so call this once, after bind has returned.
  std::vector<int> takeCursors() {
    std::sort(m_cursors.begin(), m_cursors.end());
    m_cursors.erase(std::unique(m_cursors.begin(), m_cursors.end()), m_cursors.end());
    return std::move(m_cursors);
  }

 private:
  [[noreturn]] static void fail(const std::string& msg, std::size_t position) { throw ExprError(msg, position); }

  // Reports the position of the offending argument, not of the operator that rejects it.
  static void need(const Node& arg, ValueKind kind, const std::string& what) {
    if (arg.kind != kind)
      fail(what + " needs a " + std::string(valueKindName(kind)) + ", not a " + valueKindName(arg.kind), arg.position);
  }

  void bindField(const ExprNode& e, Node& n) {
    auto ref = m_scope.resolveField(e.alias, e.name);
    if (!ref) fail("unknown field " + (e.alias.empty() ? e.name : e.alias + "." + e.name), e.position);
    n.ref = *ref;
    m_cursors.push_back(ref->cursor);
    const Field& f = ref->field;
    switch (f.type) {
      case FieldType::Character:
      case FieldType::Varchar:
      case FieldType::Varbinary:
        n.kind = ValueKind::Text;
        n.width = f.length;
        // A character field fills its whole length with blanks, so its text has a fixed width; for
        // the two variable types the length is only an upper bound.
        n.fixed = f.type == FieldType::Character;
        break;
      case FieldType::Memo:
      case FieldType::General:
      case FieldType::Blob:
        n.kind = ValueKind::Text;
        n.width = -1;
        n.fixed = false;
        break;
      case FieldType::Numeric:
      case FieldType::Float:
      case FieldType::Integer:
      case FieldType::Currency:
      case FieldType::Double:
        n.kind = ValueKind::Number;
        break;
      case FieldType::Logical:
        n.kind = ValueKind::Logical;
        break;
      case FieldType::Date:
      case FieldType::DateTime:
        // Both date types share one kind, which lets them be compared and subtracted from each
        // other.
        n.kind = ValueKind::Date;
        break;
      case FieldType::NullFlags:
        fail("the field " + f.name + " holds null flags and has no value", e.position);
    }
  }

  // Besides two texts or two numbers, allows date + number, number + date, date - number and date
  // - date; the last gives a number of days. Number - date and date + date are refused.
  void bindAdditive(Node& n) {
    bool add = n.op == ExprOp::Add;
    const Node& a = *n.args[0];
    const Node& b = *n.args[1];
    ValueKind ka = a.kind, kb = b.kind;
    if (ka == ValueKind::Text && kb == ValueKind::Text) {
      n.kind = ValueKind::Text;
      n.width = a.width < 0 || b.width < 0 ? -1 : std::min(a.width + b.width, kMaxTextLength);
      n.fixed = a.fixed && b.fixed;
      // Must come last: flattening can destroy the nodes that a and b refer to.
      if (add) flattenConcat(n);
    } else if (ka == ValueKind::Number && kb == ValueKind::Number) {
      n.kind = ValueKind::Number;
    } else if (ka == ValueKind::Date && kb == ValueKind::Number) {
      n.kind = ValueKind::Date;
    } else if (add && ka == ValueKind::Number && kb == ValueKind::Date) {
      n.kind = ValueKind::Date;
    } else if (!add && ka == ValueKind::Date && kb == ValueKind::Date) {
      n.kind = ValueKind::Number;
    } else {
      fail(std::string("'") + (add ? '+' : '-') + "' cannot combine a " + valueKindName(ka) + " and a " +
               valueKindName(kb),
           n.position);
    }
  }

  // (a + b) + c becomes one node over a, b, c.
  static void flattenConcat(Node& n) {
    // One level is enough because the children were flattened when they were bound. Subtraction is
    // left alone since it moves blanks, and a folded constant is a Literal by now and goes in as
    // one piece.
    std::vector<std::unique_ptr<Node>> flat;
    for (auto& arg : n.args) {
      if (arg->op == ExprOp::Add && arg->kind == ValueKind::Text) {
        for (auto& piece : arg->args) flat.push_back(std::move(piece));
      } else {
        flat.push_back(std::move(arg));
      }
    }
    n.args = std::move(flat);
  }

  // A constant argument's value as a length, or nullopt when it is not constant.
  static std::optional<int> constLength(const Node& n) {
    if (!n.constant || n.kind != ValueKind::Number) return std::nullopt;
    return static_cast<int>(lengthArg(n.value.number));
  }

  // Checks argument kinds and sets the result's kind, and for texts the width. These widths size
  // index keys, so they must agree with what Evaluator::call produces.
  void bindCall(Node& n) {
    const char* name = exprFuncName(n.func);
    auto arg = [&](std::size_t i, ValueKind kind) {
      // An optional argument that was left out is simply not checked.
      if (i < n.args.size()) need(*n.args[i], kind, std::string(name) + " argument " + std::to_string(i + 1));
    };
    auto text = [&](int width, bool fixed) {
      n.kind = ValueKind::Text;
      n.width = width;
      n.fixed = fixed;
    };
    const Node* a0 = n.args.empty() ? nullptr : n.args[0].get();
    switch (n.func) {
      case ExprFunc::Left:
      case ExprFunc::Right: {
        arg(0, ValueKind::Text);
        arg(1, ValueKind::Number);
        auto k = constLength(*n.args[1]);
        // LEFT of a 10-byte character field with 3 is fixed at 3 bytes, and with 20 it is fixed at
        // 10. A length known only per row leaves the argument's width as a mere upper bound.
        if (k && a0->fixed && a0->width >= 0) text(std::min(*k, a0->width), true);
        else if (k) text(a0->width < 0 ? *k : std::min(*k, a0->width), false);
        else text(a0->width, false);
        break;
      }
      case ExprFunc::Substr: {
        arg(0, ValueKind::Text);
        arg(1, ValueKind::Number);
        arg(2, ValueKind::Number);
        auto s = constLength(*n.args[1]);
        auto k = n.args.size() > 2 ? constLength(*n.args[2]) : std::optional<int>(kMaxTextLength);
        if (s && k && a0->width >= 0) {
          // Bytes left from the start position on: for width 10 and start 4 that is 7, so a count
          // of 20 is cut to 7. A start beyond the end gives 0 instead of a negative width.
          int rest = std::max(0, a0->width - std::max(*s - 1, 0));
          text(std::min(*k, rest), a0->fixed);
        } else if (k && n.args.size() > 2) {
          text(a0->width < 0 ? *k : std::min(*k, a0->width), false);
        } else {
          text(a0->width, false);
        }
        break;
      }
      case ExprFunc::Upper:
      case ExprFunc::Lower:
        arg(0, ValueKind::Text);
        text(a0->width, a0->fixed);
        break;
      case ExprFunc::Alltrim:
      case ExprFunc::Trim:
      case ExprFunc::Rtrim:
      case ExprFunc::Ltrim:
        arg(0, ValueKind::Text);
        text(a0->width, false);
        break;
      case ExprFunc::Padr:
      case ExprFunc::Padl: {
        arg(0, ValueKind::Text);
        arg(1, ValueKind::Number);
        arg(2, ValueKind::Text);
        auto k = constLength(*n.args[1]);
        // A constant length makes even a memo or a trimmed text fixed in width. Otherwise no bound
        // is declared.
        if (k) text(*k, true);
        else text(-1, false);
        break;
      }
      case ExprFunc::Len:
        arg(0, ValueKind::Text);
        n.kind = ValueKind::Number;
        break;
      case ExprFunc::At:
        arg(0, ValueKind::Text);
        arg(1, ValueKind::Text);
        arg(2, ValueKind::Number);
        n.kind = ValueKind::Number;
        break;
      case ExprFunc::Str: {
        arg(0, ValueKind::Number);
        arg(1, ValueKind::Number);
        arg(2, ValueKind::Number);
        auto k = n.args.size() > 1 ? constLength(*n.args[1]) : std::optional<int>(10);
        if (k) text(*k, true);
        else text(kMaxTextLength, false);
        break;
      }
      case ExprFunc::Val:
        arg(0, ValueKind::Text);
        n.kind = ValueKind::Number;
        break;
      case ExprFunc::Empty:
        // No check on the argument, since the evaluator has an answer for each kind.
        n.kind = ValueKind::Logical;
        break;
      case ExprFunc::Iif: {
        arg(0, ValueKind::Logical);
        const Node& a = *n.args[1];
        const Node& b = *n.args[2];
        if (a.kind != b.kind)
          fail(std::string("IIF needs two results of one kind, not ") + valueKindName(a.kind) + " and " +
                   valueKindName(b.kind),
               b.position);
        n.kind = a.kind;
        // Branches of 3 and 5 bytes give a width of 5 that is not fixed, as the length then
        // depends on the row.
        if (a.kind == ValueKind::Text)
          text(a.width < 0 || b.width < 0 ? -1 : std::max(a.width, b.width), a.fixed && b.fixed && a.width == b.width);
        break;
      }
      case ExprFunc::Deleted:
      case ExprFunc::Recno: {
        std::string alias;
        if (!n.args.empty()) {
          const Node& a = *n.args[0];
          if (!a.constant || a.kind != ValueKind::Text)
            fail(std::string(name) + " takes the alias as a text literal", a.position);
          std::string_view v = expr_detail::trimLeft(expr_detail::trimRight(a.value.text));
          // Upper-cases ASCII letters only, independent of the locale; other bytes pass unchanged.
          for (char c : v) alias += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        // Without an argument the alias is empty, which asks the scope for the current cursor.
        auto slot = m_scope.resolveCursor(alias);
        if (!slot) fail(alias.empty() ? std::string("there is no current cursor for ") + name : "unknown alias " + alias,
                        n.position);
        n.cursor = *slot;
        m_cursors.push_back(*slot);
        // The alias is now resolved to a slot and not needed per row. With no arguments left the
        // node would look constant, which is why fold names these two functions.
        n.args.clear();
        n.kind = n.func == ExprFunc::Deleted ? ValueKind::Logical : ValueKind::Number;
        break;
      }
      case ExprFunc::Dtos:
      case ExprFunc::Dtoc:
        arg(0, ValueKind::Date);
        text(n.func == ExprFunc::Dtos ? 8 : 10, true);
        break;
      case ExprFunc::Ctod:
        arg(0, ValueKind::Text);
        n.kind = ValueKind::Date;
        break;
      case ExprFunc::None:
        fail("call without a function", n.position);
    }
  }

  // Evaluates a node whose arguments are all constant once, here.
  void fold(Node& n) const {
    // These depend on the row yet have no arguments that would show it; folding them would read
    // through the null row passed below.
    if (n.op == ExprOp::Field || n.func == ExprFunc::Deleted || n.func == ExprFunc::Recno) return;
    for (const auto& a : n.args)
      if (!a->constant) return;
    ValueView v = Evaluator(nullptr, m_codec).eval(n);
    // Copied before the arguments are cleared, because the result may be a view into one of their
    // stores.
    n.store.assign(v.text);
    n.value = v;
    if (v.kind == ValueKind::Text) {
      n.value.text = n.store;
      // The exact length replaces the estimate: PADR with a constant length keeps it, while a
      // trimmed constant shrinks to what is left.
      n.width = static_cast<int>(n.store.size());
      n.fixed = true;
    }
    // From here on the node passes for a literal, so parents can fold over it in turn.
    n.op = ExprOp::Literal;
    n.constant = true;
    n.args.clear();
  }

  const ExprScope& m_scope;
  const Codec& m_codec;
  std::vector<int> m_cursors;
};

}  // namespace

// Keeps the expression as well as the tree, because evaluation takes the codec from it and error
// messages its source text.
BoundExpression::BoundExpression(Expression expr, std::unique_ptr<Node> root, std::vector<int> cursors)
    : m_expr(std::move(expr)), m_root(std::move(root)), m_cursors(std::move(cursors)) {
  if (m_root->kind == ValueKind::Logical) collectRawChecks(*m_root);
}

namespace {

// RTRIM(f) or TRIM(f) of a character field: the field, or null.
const Node* trimmedCharacterField(const Node& n) {
  if (n.op != ExprOp::Call || (n.func != ExprFunc::Rtrim && n.func != ExprFunc::Trim) || n.args.size() != 1) return nullptr;
  const Node& f = *n.args[0];
  // The raw check compares the field's bytes from the first one on and allows blanks after the
  // code, which matches a trimmed, blank-padded character field. ALLTRIM is left out above because
  // it would also drop leading blanks.
  if (f.op != ExprOp::Field || f.ref.field.type != FieldType::Character) return nullptr;
  return &f;
}

const Node* textConstant(const Node& n) {
  if ((n.op == ExprOp::Literal || n.constant) && n.kind == ValueKind::Text) return &n;
  return nullptr;
}

}  // namespace

// Gathers checks that are necessary but not sufficient: test still evaluates the whole tree for
// rows that pass. RTRIM(a) == "X" AND NOT RTRIM(b) == "" gives one check for each side.
void BoundExpression::collectRawChecks(const Node& node) {
  // Only the top-level chain of ANDs: each of its operands must hold for the
  // condition to hold, so a failed check rejects the row whatever the rest is.
  if (node.op == ExprOp::And && node.args.size() == 2) {
    collectRawChecks(*node.args[0]);
    collectRawChecks(*node.args[1]);
    return;
  }
  bool negated = false;
  const Node* compare = &node;
  if (node.op == ExprOp::Not && node.args.size() == 1) {
    negated = true;
    compare = node.args[0].get();
  }
  // Only the exact comparison qualifies; plain '=' accepts a longer left side and would need
  // another test.
  if (compare->op != ExprOp::ExactEqual || compare->args.size() != 2) return;
  const Node* field = trimmedCharacterField(*compare->args[0]);
  const Node* code = textConstant(*compare->args[1]);
  // The constant may stand on either side, so the operands are tried the other way round as well.
  if (!field || !code) {
    field = trimmedCharacterField(*compare->args[1]);
    code = textConstant(*compare->args[0]);
  }
  if (!field || !code) return;
  const std::string_view text = code->value.text;
  // A code ending in a blank never equals a trimmed field: left to the evaluation.
  if (!text.empty() && text.back() == ' ') return;
  if (negated) {
    // NOT equal to "" means the field holds something besides blanks. Other negated codes give no
    // check and are left to the evaluation.
    if (text.empty()) m_rawChecks.push_back({field->ref, true, {}});
    return;
  }
  // An empty code is valid here and accepts only fields that are blank throughout.
  m_rawChecks.push_back({field->ref, false, std::string(text)});
}
// Defaulted here rather than in the class because unique_ptr needs the complete Node to destroy
// it. Moving hands over the root pointer, so the nodes and the views into them stay in place.
BoundExpression::BoundExpression(BoundExpression&&) noexcept = default;
BoundExpression& BoundExpression::operator=(BoundExpression&&) noexcept = default;
BoundExpression::~BoundExpression() = default;

ValueKind BoundExpression::kind() const { return m_root->kind; }
// -1 stands for a text without a bound, 0 for any other kind.
int BoundExpression::width() const { return m_root->kind == ValueKind::Text ? m_root->width : 0; }
bool BoundExpression::fixedWidth() const { return m_root->kind == ValueKind::Text && m_root->fixed && m_root->width >= 0; }

// Bytes in an index key for this expression; -1 when a text has no bound. Only a bare integer
// field gets the 4-byte key: the same field inside arithmetic is an ordinary number with
// kNumberKeyLength.
int BoundExpression::keyLength() const {
  switch (m_root->kind) {
    case ValueKind::Text: return m_root->width;
    case ValueKind::Logical: return 1;
    case ValueKind::Number:
      if (m_root->op == ExprOp::Field && m_root->ref.field.type == FieldType::Integer) return 4;
      return kNumberKeyLength;
    default: return kNumberKeyLength;
  }
}

std::optional<FieldRef> BoundExpression::singleField() const {
  if (m_root->op != ExprOp::Field) return std::nullopt;
  return m_root->ref;
}

// The fields, in order, when the expression is one character field without a null bit or a plain
// concatenation of such fields; a single other piece makes the result empty. Since chains are
// flattened, ymd+pname+process1 has all three directly under the root.
std::vector<FieldRef> BoundExpression::plainTextFields() const {
  auto plain = [](const Node& n) {
    return n.op == ExprOp::Field && n.ref.field.type == FieldType::Character && n.ref.field.nullBit < 0;
  };
  if (plain(*m_root)) return {m_root->ref};
  if (m_root->op != ExprOp::Add || m_root->kind != ValueKind::Text) return {};
  std::vector<FieldRef> out;
  for (const auto& arg : m_root->args) {
    if (!plain(*arg)) return {};
    out.push_back(arg->ref);
  }
  return out;
}

// Each field once, told apart by cursor and index. The explicit stack takes the last argument
// first, so a+b yields b before a: callers must not rely on source order. Cursors used only
// through DELETED or RECNO do not show up.
std::vector<FieldRef> BoundExpression::fields() const {
  std::vector<FieldRef> out;
  std::vector<const Node*> todo{m_root.get()};
  while (!todo.empty()) {
    const Node* n = todo.back();
    todo.pop_back();
    if (n->op == ExprOp::Field &&
        std::none_of(out.begin(), out.end(), [&](const FieldRef& f) { return f.cursor == n->ref.cursor && f.index == n->ref.index; }))
      out.push_back(n->ref);
    for (const auto& a : n->args) todo.push_back(a.get());
  }
  return out;
}

Value BoundExpression::evaluate(const ExprRow& row) const { return Evaluator(&row, m_expr.codec()).eval(*m_root).toValue(); }

void BoundExpression::evaluateKey(const ExprRow& row, std::string& out) const {
  ValueView v = Evaluator(&row, m_expr.codec()).eval(*m_root);
  // The kind is tested as well because a text key may also be 4 bytes long. A null falls through
  // to assignKey.
  if (v.kind == ValueKind::Number && keyLength() == 4) {
    // Clamped first, since casting a double outside the int32 range is undefined; NaN becomes 0.
    double clamped = std::isnan(v.number) ? 0 : std::clamp(v.number, -2147483648.0, 2147483647.0);
    out = integerKey(static_cast<std::int32_t>(clamped));
    return;
  }
  expr_detail::assignKey(v, keyLength(), &m_expr.codec(), out);
}

bool BoundExpression::test(const ExprRow& row) const {
  if (m_root->kind != ValueKind::Logical)
    throw ExprError("the condition \"" + m_expr.source() + "\" is not logical", 0);
  // A failed check settles the answer, as each one comes from an operand of the top-level AND.
  // Passing them all proves nothing about the other operands.
  for (const RawCheck& check : m_rawChecks) {
    const FieldBytes f = row.field(check.ref);
    if (f.null) return false;  // RTRIM(null) compares as null, and null tests false
    // For the code "AB", "AB   " passes, "A    " fails on the prefix and "ABC  " fails on the byte
    // after it.
    const std::string_view b = f.bytes;
    if (check.notBlank) {
      if (b.find_first_not_of(' ') == std::string_view::npos) return false;
    } else if (b.size() < check.code.size() || b.compare(0, check.code.size(), check.code) != 0 ||
               b.find_first_not_of(' ', check.code.size()) != std::string_view::npos) {
      return false;
    }
  }
  ValueView v = Evaluator(&row, m_expr.codec()).eval(*m_root);
  // A condition that comes out null rejects the row, just as false does.
  return v.kind == ValueKind::Logical && v.logical;
}

BoundExpression bind(const Expression& expr, const ExprScope& scope) {
  Binder binder(scope, expr.codec());
  // Bound in a statement of its own because takeCursors needs the finished list, and the order in
  // which call arguments are evaluated is not fixed.
  auto root = binder.bind(expr.root());
  return BoundExpression(expr, std::move(root), binder.takeCursors());
}

// Refuses a condition of the wrong kind at binding time, before any row is read, where test would
// raise its error only on the first row.
BoundExpression bindCondition(const Expression& expr, const ExprScope& scope) {
  BoundExpression b = bind(expr, scope);
  if (b.kind() != ValueKind::Logical)
    throw ExprError("the condition \"" + expr.source() + "\" gives a " + valueKindName(b.kind()) + ", not a logical", 1);
  return b;
}

}  // namespace zentavo::store
