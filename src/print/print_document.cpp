/*
 * Paints the pages of a print job sheet by sheet with QPainter and writes them as PDF. The
 * PrintDocument constructor expands each JobPage into one or more sheets; paint draws the common
 * heading of a sheet and hands the area below it to the painter that fits the form and mode.
 * Tabular forms go through Grid, whose columns are bytes of code page 949, while cards, labels and
 * envelopes place boxes directly. All of them draw through Pen, which converts points to device
 * pixels, so the same code serves any resolution.
 */
#include "print/print_document.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include "core/schema/schema.h"
#include "core/printing/daily_report.h"
#include "core/printing/project_print.h"
#include "core/shell/blank_trim.h"
#include "core/shell/config_tables.h"
#include "core/shell/picture.h"
#include "core/shell/session.h"
#include "store/codepage.h"
#include "store/workspace.h"

namespace zentavo::print {

namespace {

// The printed area is divided into this many columns whatever its width, so a heading and its rows
// must fit 120 bytes.
constexpr int kGridColumns = 120;
constexpr int kLabelRows = 8;
const char* const kProse = "NanumGothic";
const char* const kFixed = "NanumGothicCoding";

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string trim(std::string_view s) { return core::trimBlanks(s); }

// Gives the width of a text in grid columns: "금액" is 6 bytes in UTF-8 but 4 in code page 949, so
// it takes 4 columns. Text that cannot be encoded falls back to its UTF-8 length.
int bytesOf(std::string_view utf8) {
  try {
    return static_cast<int>(store::Codec::cp949().encode(utf8).size());
  } catch (...) {
    return static_cast<int>(utf8.size());
  }
}

// A missing column reads as empty and, in number below, as 0, so rows need to carry only the
// columns their kind uses.
std::string text(const core::PrintRow& r, const char* f) {
  auto it = r.text.find(f);
  return it == r.text.end() ? std::string() : it->second;
}
double number(const core::PrintRow& r, const char* f) {
  auto it = r.number.find(f);
  return it == r.number.end() ? 0.0 : it->second;
}

// A prefix test, so "dmad4" passes too although it prints envelopes. Callers must test for "dmad4"
// before they ask this.
bool isLabelForm(const JobPage& p) { return p.form == "lcustomerp" && p.mode.rfind("dmad", 0) == 0; }

// Draws a line of text word by word, never the blank itself: the Nanum fonts
// give their blank glyph to a control character too, so a PDF would carry
// blanks that text extraction reads as control characters and drops. Words
// placed apart read back with their blanks.
void paintWords(QPainter& p, const QRectF& r, int flags, const QString& s, const QFont& f) {
  p.setFont(f);
  // Measured against the device being painted, since widths at screen resolution would not fit a
  // PDF.
  QFontMetricsF m(f, p.device());
  // Alignment works on the width of the whole line, blanks included, so the separate words keep
  // the place the unbroken line would have.
  const double total = m.horizontalAdvance(s);
  double x0 = r.left();
  if (flags & Qt::AlignRight)
    x0 = r.right() - total;
  else if (flags & Qt::AlignHCenter)
    x0 = r.left() + (r.width() - total) / 2;
  // Only the vertical flags go on to drawText; the horizontal ones are already worked into x0.
  const int vertical = flags & Qt::AlignVertical_Mask;
  qsizetype i = 0;
  while (i < s.size()) {
    if (s[i] == QLatin1Char(' ')) {
      ++i;
      continue;
    }
    qsizetype j = s.indexOf(QLatin1Char(' '), i);
    if (j < 0) j = s.size();
    // Measures everything before the word, blanks too, so rounding does not add up from word to
    // word.
    const double x = x0 + m.horizontalAdvance(s.left(i));
    // The rectangle is made at least as wide as the whole line, and clipping is off, so no word is
    // cut by its own box.
    p.drawText(QRectF(x, r.top(), std::max(total, r.width()) + m.averageCharWidth(), r.height()),
               vertical | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip, s.mid(i, j - i));
    i = j;
  }
}

// Painting state of one sheet: the device pixels of a point, fonts made to size.
struct Pen {
  // Held by reference, so a Pen must not outlive the painter it was made from.
  QPainter& p;
  double u;  // device pixels per point
  QFont font(const char* family, double points, bool bold = false) const {
    QFont f(QString::fromLatin1(family));
    // Sizes are set in pixels to follow u: 9 points at 1200 dpi are 9 * 1200 / 72 = 150 pixels.
    // The lower bound of 1 is there because Qt rejects a pixel size of 0.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * u))));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
  }
  void draw(const QRectF& r, int flags, const std::string& s, const QFont& f) const {
    paintWords(p, r, flags, q(s), f);
  }
  // Draws s into r, narrowed (then cut) when it is wider.
  void fit(const QRectF& r, int flags, const std::string& text, QFont f) const {
    // Stored fields come padded: their trailing blanks take no room.
    std::string s = text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    QFontMetricsF m(f, p.device());
    double w = m.horizontalAdvance(q(s));
    // The stretch is a percentage: a text 300 wide in a box of 200 gets 66. It stops at 50 to stay
    // readable; what is still too wide is cut with an ellipsis, measured again with the stretched
    // font.
    if (w > r.width() && w > 0) f.setStretch(std::max(50, static_cast<int>(100 * r.width() / w)));
    QString shown = QFontMetricsF(f, p.device()).elidedText(q(s), Qt::ElideRight, r.width());
    paintWords(p, r, flags, shown, f);
  }
};

// The fixed-pitch grid: a column is one byte of code page 949.
struct Grid {
  const Pen& pen;
  double left, cell, rowHeight;
  QFont font;
  QFont bold;

  Grid(const Pen& pn, const QRectF& area, double rowH) : pen(pn), left(area.left()), rowHeight(rowH) {
    cell = area.width() / kGridColumns;
    // Sized so that a digit is exactly one column wide.
    QFont probe = pen.font(kFixed, 100);
    // Measures a digit at a large probe size and scales it down. With a probe of 1000 pixels, a
    // digit 500 wide and a cell of 40, the font gets 1000 * 40 / 500 = 80 pixels. If the font
    // reports no width, twice the cell stands in.
    double advance = QFontMetricsF(probe, pen.p.device()).horizontalAdvance(QLatin1Char('0'));
    double px = advance > 0 ? probe.pixelSize() * cell / advance : cell * 2;
    font = QFont(QString::fromLatin1(kFixed));
    // Rounded down, so that a digit does not grow wider than its column and push later ones out of
    // line.
    font.setPixelSize(std::max(1, static_cast<int>(std::floor(px))));
    font.setHintingPreference(QFont::PreferNoHinting);
    bold = font;
    bold.setBold(true);
  }
  double x(int column) const { return left + column * cell; }
  // Text starting at a column, to the end of the grid.
  void at(double y, int column, const std::string& s, bool strong = false) const {
    if (trim(s).empty()) return;
    // The room reaches to the last column, not to the next field, so a long text can run under the
    // field that follows before it is narrowed.
    pen.fit(QRectF(x(column), y, x(kGridColumns) - x(column), rowHeight), Qt::AlignLeft | Qt::AlignVCenter, s,
            strong ? bold : font);
  }
  // Text ending at a column.
  void endingAt(double y, int column, const std::string& s) const {
    if (trim(s).empty()) return;
    std::string t = trim(s);
    // The box is 40 columns wide but does not limit the text: draw neither narrows nor cuts, and a
    // longer one extends further to the left while its right end stays at the column.
    pen.draw(QRectF(x(column) - 40 * cell, y, 40 * cell, rowHeight), Qt::AlignRight | Qt::AlignVCenter, t, font);
  }
  // A heading row: each run of characters at the column its bytes give.
  void heading(double y, const std::string& s) const {
    // Counts columns the same way headingColumns does, which is what keeps the printed heading
    // above the values placed from it.
    int column = 0;
    std::size_t i = 0;
    while (i < s.size()) {
      if (s[i] == ' ') {
        ++column;
        ++i;
        continue;
      }
      std::size_t end = s.find(' ', i);
      std::string run = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
      pen.draw(QRectF(x(column), y, x(kGridColumns) - x(column), rowHeight), Qt::AlignLeft | Qt::AlignVCenter, run,
               bold);
      // Moves on by the bytes of the run and not by its drawn width, so a glyph of another width
      // cannot shift the runs after it.
      column += bytesOf(run);
      i = end == std::string::npos ? s.size() : end;
    }
  }
};

// The "@Z" function prints a zero as blanks. Grid::endingAt then draws nothing, and use() in
// paintProjectRows tests for this empty result.
std::string picture(double v, const std::string& pic) { return core::formatPicture(v, "@Z " + pic); }

// ---- the common heading of every sheet

double paintHeading(const Pen& pen, const QRectF& a, const JobPage& page, const std::string& mark) {
  const double u = pen.u;
  // The company name and the mark share the first line; the title lies between 14 and 36 points,
  // the rule at 40.
  pen.draw(QRectF(a.left(), a.top(), a.width() * 0.7, 12 * u), Qt::AlignLeft | Qt::AlignVCenter, trim(page.company),
           pen.font(kProse, 9));
  pen.draw(QRectF(a.left(), a.top(), a.width(), 12 * u), Qt::AlignRight | Qt::AlignVCenter, mark,
           pen.font(kProse, 9));
  pen.draw(QRectF(a.left(), a.top() + 14 * u, a.width(), 22 * u), Qt::AlignHCenter | Qt::AlignVCenter,
           formTitle(page), pen.font(kProse, 15, true));
  pen.p.setPen(QPen(Qt::black, 0.8 * u));
  pen.p.drawLine(QPointF(a.left(), a.top() + 40 * u), QPointF(a.right(), a.top() + 40 * u));
  // The body of each form starts here, 6 points below the rule.
  return a.top() + 46 * u;
}

// ---- tabular forms

struct Columns {
  // Grid columns of a daily row: process, utility and ymd are where a text starts, the three
  // others where a number ends.
  int process, utility, qttyEnd, priceEnd, amountEnd, ymd;
};

// Takes the columns from the heading text itself, so a changed heading moves the values with it.
// The heading must keep at least nine runs in this order, because c is read up to index 8 without
// a check.
Columns dailyColumns(bool list) {
  std::vector<int> c = headingColumns(list ? core::workListHeading() : core::dailyReportHeading());
  // Runs: name/date, steps, "일정", resources, quantity, "*", unit price, "=", amount.
  auto end = [&](int run, const char* word) { return c[static_cast<std::size_t>(run)] + bytesOf(word); };
  // Quantities end before "*", unit prices before "=", amounts with "금액".
  return {c[1], c[3], c[5] - 1, c[7] - 1, end(8, "금액"), c[0]};
}

// The id of a row decides its layout: "t" is the heading with a rule beneath, "m" and "p" are memo
// lines, the latter bold, and "1" and "2" are detail lines. A row with another id prints nothing
// but still takes its line.
void paintDailyRows(const Grid& g, double top, const JobPage& page, const Numbers& n, bool list) {
  const Columns col = dailyColumns(list);
  double y = top;
  for (const core::PrintRow& r : page.rows) {
    const std::string id = text(r, "id");
    if (id == "t") {
      g.heading(y, text(r, "memo"));
      g.pen.p.setPen(QPen(Qt::black, 0.5 * g.pen.u));
      g.pen.p.drawLine(QPointF(g.x(0), y + g.rowHeight), QPointF(g.x(kGridColumns), y + g.rowHeight));
    } else if (id == "m") {
      g.at(y, 1, text(r, "memo"));
    } else if (id == "p") {
      g.at(y, 1, text(r, "memo"), true);
    } else if (id == "1" || id == "2") {
      if (list) g.at(y, col.ymd, text(r, "ymd"));
      g.at(y, col.process, text(r, "process"));
      if (id == "1") {
        const double qtty = number(r, "qtty"), price = number(r, "price");
        g.at(y, col.utility, text(r, "utility"));
        g.endingAt(y, col.qttyEnd, picture(qtty, n.quantity));
        // The row carries quantity and total only, so the unit price is worked out: 3000 for 2
        // gives 1500. A quantity of 0 gives 0, which avoids the division and prints blank.
        g.endingAt(y, col.priceEnd, picture(qtty != 0 ? price / qtty : 0.0, n.unitPrice));
        g.endingAt(y, col.amountEnd, picture(price, n.amount));
      } else {
        // A row "2" has no figures; its memo stands where the resource would, with the rest of the
        // line free.
        g.at(y, col.utility, text(r, "memo"));
      }
    }
    y += g.rowHeight;
  }
}

// Works like paintDailyRows with other ids: "1" and "2" are planned steps, "a" and "b" their
// actual counterparts, "3" and "c" the use of a resource, planned and actual.
void paintProjectRows(const Grid& g, double top, const JobPage& page, const Numbers& n) {
  std::vector<int> c = headingColumns(core::projectPrintHeading());
  // Runs: "대/소", "일정", resources, period, quantity*price, amount.
  const int step = c[0], resource = c[2], period = c[3];
  // Both ends are the start of the heading run plus its bytes: "사용량*단가" has 11 and "금액" has 4, so
  // the numbers finish flush with their headings. Six runs are needed, up to c[5].
  const int qttyEnd = c[4] + bytesOf("사용량*단가"), amountEnd = c[5] + bytesOf("금액");
  double y = top;
  for (const core::PrintRow& r : page.rows) {
    const std::string id = text(r, "id");
    const double qtty = number(r, "qtty"), price = number(r, "price");
    auto dates = [&] {
      std::string a = trim(text(r, "ymd1")), b = trim(text(r, "ymd2"));
      // One date is enough to print the period; the "~" then shows which side is open.
      if (!a.empty() || !b.empty()) g.at(y, period, a + "~" + b);
    };
    auto use = [&] {
      std::string qs = trim(picture(qtty, n.quantity));
      std::string us = trim(picture(qtty != 0 ? price / qtty : 0.0, n.unitPrice));
      // Without a quantity nothing is printed. A quantity without a price still shows its factor,
      // so 4 with price 0 reads "4 * 0".
      if (!qs.empty()) g.endingAt(y, qttyEnd, qs + " * " + (us.empty() ? "0" : us));
    };
    if (id == "t") {
      g.heading(y, text(r, "memo"));
      g.pen.p.setPen(QPen(Qt::black, 0.5 * g.pen.u));
      g.pen.p.drawLine(QPointF(g.x(0), y + g.rowHeight), QPointF(g.x(kGridColumns), y + g.rowHeight));
    } else if (id == "m") {
      g.at(y, step, text(r, "memo"));
    } else if (id == "1" || id == "2") {
      // Depth shows as indentation in steps of two columns: "1" at the margin and bold, "2" two
      // further in. The actual rows below use two and four, one level deeper than their plan.
      g.at(y, id == "1" ? step : step + 2, text(r, "process"), id == "1");
      g.at(y, resource, "계획");
      dates();
      g.endingAt(y, amountEnd, picture(price, n.amount));
    } else if (id == "a" || id == "b") {
      g.at(y, id == "a" ? step + 2 : step + 4, text(r, "process"));
      g.at(y, resource, "실적");
      dates();
      g.endingAt(y, amountEnd, picture(price, n.amount));
    } else if (id == "3") {
      g.at(y, resource + 2, text(r, "process"));
      use();
      g.endingAt(y, amountEnd, picture(price, n.amount));
    } else if (id == "c") {
      g.at(y, resource + 2, "(실적)");
      use();
      g.endingAt(y, amountEnd, picture(price, n.amount));
    }
    y += g.rowHeight;
  }
}

// The header block of a tabular form's first page, as lines of label and value.
std::vector<std::pair<std::string, std::string>> headerBlock(const JobPage& p) {
  // The line fields are taken by position, and each form stores different things at the same
  // index. A missing field is "", so the label is still printed.
  if (p.form == "dayrep1")
    return {{"일  자", p.field("Line1", 2)}, {"날  씨", trim(p.field("Line1", 3)) + "   " + p.field("Line1", 4)}};
  if (p.form == "dayrep2")
    return {{"프로젝트", trim(p.field("Line1", 1)) + " " + p.field("Line1", 2)}, {"기  간", p.field("Line1", 4)}};
  return {{"프로젝트", trim(p.field("Line1", 0)) + "  (" + trim(p.field("Line1", 1)) + ")"},
          {"규모", trim(p.field("Line1", 2))},
          {"기준공정", trim(p.field("Line1", 3)) + "   기준일: " + trim(p.field("Line1", 4))},
          {"계획", p.field("Line1", 5) + "   금액:" + p.field("Line1", 7)},
          {"실적", p.field("Line1", 6) + "   금액:" + p.field("Line1", 8)}};
}

void paintTabular(const Pen& pen, const QRectF& a, const JobPage& page, const Numbers& n, double top) {
  const bool project = page.form == "wpjtdes";
  const int further = project ? core::kProjectFurtherPageRows : core::kDailyFurtherPageRows;
  const int first = project ? core::kProjectFirstPageRows : core::kDailyFirstPageRows;
  // The row height comes from a further page, which holds the most rows, plus one spare row, so
  // the first page uses the same height and both look alike.
  const double rowH = (a.bottom() - top) / (further + 1);
  Grid g(pen, a, rowH);
  // A page without a mark counts as page 1 and so gets the header block too.
  if (page.pageNumber() == 1) {
    // The block takes the rows the first page leaves out.
    const auto block = headerBlock(page);
    // The header lines share the rows the first page gives up. If a further page held 50 rows and
    // the first 44, five header lines would split 6 row heights, 1.2 each.
    const double lineH = rowH * (further - first) / static_cast<double>(block.size());
    double y = top;
    for (const auto& [label, value] : block) {
      pen.draw(QRectF(a.left(), y, 70 * pen.u, lineH), Qt::AlignLeft | Qt::AlignVCenter, label,
               pen.font(kProse, 9.5, true));
      pen.fit(QRectF(a.left() + 72 * pen.u, y, a.width() - 72 * pen.u, lineH), Qt::AlignLeft | Qt::AlignVCenter,
              value, pen.font(kProse, 9.5));
      y += lineH;
    }
    // Moves the rows down by exactly the height of the block, whatever its number of lines.
    top += rowH * (further - first);
  }
  if (project)
    paintProjectRows(g, top, page, n);
  else
    paintDailyRows(g, top, page, n, page.form == "dayrep2");
}

// ---- card forms

void boxRows(const Pen& pen, const QRectF& box, const std::string& caption,
             const std::vector<std::pair<std::string, std::string>>& rows) {
  const double u = pen.u;
  pen.p.setPen(QPen(Qt::black, 0.8 * u));
  pen.p.drawRect(box);
  const double capW = 22 * u;
  pen.p.drawLine(QPointF(box.left() + capW, box.top()), QPointF(box.left() + capW, box.bottom()));
  // The caption written down the left strip, a character a line.
  QString cap = q(caption);
  // The characters spread over the full height of the box. The lower bound of 1 keeps an empty
  // caption from dividing by zero.
  const double ch = box.height() / std::max<qsizetype>(1, cap.size());
  for (qsizetype i = 0; i < cap.size(); ++i)
    pen.draw(QRectF(box.left(), box.top() + i * ch, capW, ch), Qt::AlignCenter, QString(cap[i]).toStdString(),
             pen.font(kProse, 11, true));
  const double rowH = box.height() / static_cast<double>(rows.size());
  const double labelW = 62 * u;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double y = box.top() + static_cast<double>(i) * rowH;
    // The first row needs no line above it, as the edge of the box is there already.
    if (i) pen.p.drawLine(QPointF(box.left() + capW, y), QPointF(box.right(), y));
    pen.p.drawLine(QPointF(box.left() + capW + labelW, y), QPointF(box.left() + capW + labelW, y + rowH));
    pen.draw(QRectF(box.left() + capW, y, labelW, rowH), Qt::AlignCenter, rows[i].first, pen.font(kProse, 8.5));
    // Leaves 3 points free on either side of the value, hence 6 less in width.
    pen.fit(QRectF(box.left() + capW + labelW + 3 * u, y, box.width() - capW - labelW - 6 * u, rowH),
            Qt::AlignLeft | Qt::AlignVCenter, rows[i].second, pen.font(kProse, 9));
  }
}

// Gives six rows for a party and two more, telephone and fax or mail, when own is set. Those two
// come from "Line11" whatever line is passed, so own fits only the user's own data.
std::vector<std::pair<std::string, std::string>> partyRows(const JobPage& p, const char* line, bool own) {
  std::vector<std::pair<std::string, std::string>> rows = {
      {"등록번호", p.field(line, 0)}, {"상호(법인명)", p.field(line, 1)}, {"성명(대표자)", p.field(line, 2)},
      {"사업장 주소", trim(p.field(line, 3) + " " + p.field(line, 4))}, {"업태", p.field(line, 5)},
      {"종목", p.field(line, 6)}};
  if (own) {
    // A lone ")" is what a telephone field without a number holds here, so it is shown as empty.
    rows.push_back({"전화", p.field("Line11", 0) == ")" ? std::string() : p.field("Line11", 0)});
    rows.push_back({"팩스 / 전자우편", trim(p.field("Line11", 1) + "  " + p.field("Line11", 2))});
  }
  return rows;
}

void paintTaxInvoice(const Pen& pen, const QRectF& a, const JobPage& page, double top) {
  const double u = pen.u;
  const double half = (a.width() - 8 * u) / 2;
  // Eight rows of 20 points, matching the eight rows partyRows returns for the supplier.
  const double boxH = 8 * 20 * u;
  auto supplier = partyRows(page, "Line1", true);
  auto buyer = partyRows(page, "Line2", false);
  // The buyer has six rows; two empty ones are added so that the lines of both boxes meet at the
  // same height.
  buyer.resize(supplier.size());
  boxRows(pen, QRectF(a.left(), top, half, boxH), "공급자", supplier);
  boxRows(pen, QRectF(a.left() + half + 8 * u, top, half, boxH), "공급받는자", buyer);
  // The lines of the invoice, left to be written by hand.
  const char* const heads[] = {"월 일", "품목", "규격", "수량", "단가", "공급가액", "세액", "비고"};
  // Shares of the full width that add up to 1; a change to one must be taken from another, or the
  // table no longer ends at the right edge.
  const double widths[] = {0.08, 0.22, 0.1, 0.08, 0.12, 0.16, 0.12, 0.12};
  double y = top + boxH + 14 * u;
  const double rowH = 20 * u;
  pen.p.setPen(QPen(Qt::black, 0.8 * u));
  // Row 0 carries the headings, the other five stay empty for handwriting.
  for (int r = 0; r < 6; ++r) {
    double x = a.left();
    for (int c = 0; c < 8; ++c) {
      QRectF cell(x, y + r * rowH, a.width() * widths[c], rowH);
      pen.p.drawRect(cell);
      if (r == 0) pen.draw(cell, Qt::AlignCenter, heads[c], pen.font(kProse, 9, true));
      x += cell.width();
    }
  }
  QRectF total(a.left(), y + 6 * rowH, a.width(), rowH);
  pen.p.drawRect(total);
  pen.draw(total.adjusted(6 * u, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, "합계금액", pen.font(kProse, 9, true));
  pen.draw(total.adjusted(0, 0, -6 * u, 0), Qt::AlignRight | Qt::AlignVCenter, "이 금액을 영수(청구)함",
           pen.font(kProse, 9));
}

void paintOwnAddress(const Pen& pen, const QRectF& a, const JobPage& page, double top) {
  const double u = pen.u;
  QRectF box(a.left(), top, a.width() * 0.62, 150 * u);
  pen.p.setPen(QPen(Qt::black, 0.8 * u));
  pen.p.drawRect(box);
  double y = box.top() + 8 * u;
  // Each call draws at y and moves it on by 1.7 times the size, so the order of the calls is the
  // order on paper. The seven sizes add up to 74, about 126 points, which fits the box of 150 with
  // its margin of 8.
  auto line = [&](const std::string& s, double size, bool bold = false) {
    pen.fit(QRectF(box.left() + 10 * u, y, box.width() - 20 * u, size * 1.6 * u), Qt::AlignLeft | Qt::AlignVCenter,
            s, pen.font(kProse, size, bold));
    y += size * 1.7 * u;
  };
  line(page.field("Line1", 1), 15, true);
  line("대표: " + page.field("Line1", 2), 10);
  line(page.field("Line1", 3), 10);
  line(page.field("Line1", 4), 10);
  line("전화: " + (page.field("Line11", 0) == ")" ? std::string() : page.field("Line11", 0)) +
           "   팩스: " + page.field("Line11", 1), 10);
  line("전자우편: " + page.field("Line11", 2), 10);
  line("사업자등록번호: " + page.field("Line1", 0) + "   업태/종목: " + page.field("Line1", 5) + "/" +
           page.field("Line1", 6), 9);
}

struct Label {
  std::string ad1, ad2, name, rep, pos;
  // Joined before trimming, so a label counts as blank only when all five parts are.
  bool blank() const { return trim(ad1 + ad2 + name + rep + pos).empty(); }
};

// A row holds two addresses side by side whose column names differ only in the first letter: side
// 'a' reads "actad1", side 'b' reads "bctad1".
Label labelOf(const core::PrintRow& r, char side) {
  auto f = [&](const char* name) { return trim(text(r, (std::string(1, side) + name).c_str())); };
  return {f("ctad1"), f("ctad2"), f("ctname1"), f("ctname3"), f("ctpos")};
}

void paintLabel(const Pen& pen, const QRectF& box, const Label& l, const JobPage& page, bool sender) {
  // A blank address leaves its box empty, without the honorific or sender that would be drawn
  // otherwise.
  if (l.blank()) return;
  const double u = pen.u;
  pen.p.setPen(Qt::black);
  const QRectF in = box.adjusted(12 * u, 8 * u, -12 * u, -8 * u);
  // Six lines of equal height. An empty part keeps its line, so the others stay in place from
  // label to label.
  const double h = in.height() / 6;
  auto row = [&](int i, const std::string& s, double size, bool bold = false, int align = Qt::AlignLeft) {
    pen.fit(QRectF(in.left(), in.top() + i * h, in.width(), h), align | Qt::AlignVCenter, s,
            pen.font(kProse, size, bold));
  };
  row(0, page.field("Line2", 0), 8);
  row(1, l.pos.empty() ? std::string() : "(우) " + l.pos, 9);
  row(2, l.ad1, 10);
  row(3, l.ad2, 10);
  // The job may bring its own form of address; "귀하" is used when that field is blank.
  const std::string honour = trim(page.field("Line2", 1)).empty() ? "귀하" : trim(page.field("Line2", 1));
  row(4, trim(l.name + " " + l.rep) + " " + honour, 11, true, Qt::AlignRight);
  if (sender) row(5, "보내는 곳: " + trim(page.field("Line1", 1)) + "  " + page.field("Line11", 0), 7.5);
}

void paintLabels(const Pen& pen, const QRectF& a, const JobPage& page, double top, int sheet) {
  // In these two modes a row of the table fills both columns, side 'a' on the left and 'b' on the
  // right; other label modes print side 'a' alone over the full width.
  const bool two = page.mode == "dmad1" || page.mode == "dmad2";
  const QRectF area(a.left(), top, a.width(), a.bottom() - top);
  const double h = area.height() / kLabelRows, w = area.width() / (two ? 2 : 1);
  pen.p.setPen(QPen(Qt::lightGray, 0.4 * pen.u, Qt::DashLine));
  for (int r = 0; r < kLabelRows; ++r) {
    const std::size_t i = static_cast<std::size_t>(sheet * kLabelRows + r);
    for (int c = 0; c < (two ? 2 : 1); ++c) {
      QRectF box(area.left() + c * w, area.top() + r * h, w, h);
      // Set again for each box, because paintLabel leaves the pen black.
      pen.p.setPen(QPen(Qt::lightGray, 0.4 * pen.u, Qt::DashLine));
      pen.p.drawRect(box);
      // Past the last row only the dashed box is drawn, so the sheet keeps its full grid.
      if (i < page.rows.size()) paintLabel(pen, box, labelOf(page.rows[i], c ? 'b' : 'a'), page, page.mode == "dmad2");
    }
  }
}

// Blank addresses are left out, unlike on label sheets, where they keep their place. sheetsOf
// counts this same list, so a sheet index is an index into it.
std::vector<Label> envelopes(const JobPage& page) {
  std::vector<Label> out;
  for (const core::PrintRow& r : page.rows)
    if (Label l = labelOf(r, 'a'); !l.blank()) out.push_back(l);
  return out;
}

void paintEnvelope(const Pen& pen, const QRectF& a, const JobPage& page, double top, int sheet) {
  const double u = pen.u;
  std::vector<Label> all = envelopes(page);
  double y = top + 6 * u;
  // Writes the sender at the top left; as in paintOwnAddress, each call moves y to the next line.
  auto from = [&](const std::string& s, double size, bool bold = false) {
    pen.fit(QRectF(a.left(), y, a.width() * 0.5, size * 1.6 * u), Qt::AlignLeft | Qt::AlignVCenter, s,
            pen.font(kProse, size, bold));
    y += size * 1.7 * u;
  };
  from(trim(page.field("Line1", 1)), 11, true);
  from(trim(page.field("Line1", 3) + " " + page.field("Line1", 4)), 9);
  from(page.field("Line11", 0) == ")" ? std::string() : page.field("Line11", 0), 9);
  from(page.field("Line2", 0), 9);
  // sheetsOf gives at least one sheet, so a job without addresses still comes here and prints the
  // sender alone.
  if (static_cast<std::size_t>(sheet) >= all.size()) return;
  const Label& l = all[static_cast<std::size_t>(sheet)];
  // The recipient's block starts 35 percent across and 200 points below the top, clear of the
  // sender's lines.
  QRectF to(a.left() + a.width() * 0.35, top + 200 * u, a.width() * 0.6, 150 * u);
  const double h = to.height() / 5;
  auto row = [&](int i, const std::string& s, double size, bool bold) {
    pen.fit(QRectF(to.left(), to.top() + i * h, to.width(), h), Qt::AlignLeft | Qt::AlignVCenter, s,
            pen.font(kProse, size, bold));
  };
  row(0, l.pos.empty() ? std::string() : "(우) " + l.pos, 11, false);
  row(1, l.ad1, 13, false);
  row(2, l.ad2, 13, false);
  const std::string honour = trim(page.field("Line2", 1)).empty() ? "귀하" : trim(page.field("Line2", 1));
  row(3, trim(l.name + " " + l.rep) + " " + honour, 16, true);
}

}  // namespace

// A format that is not set for cdec leaves the default of Numbers in place.
Numbers numbersFor(std::string_view cdec) {
  core::DisplayFormats f = core::displayFormats(cdec);
  Numbers n;
  if (f.quantity) n.quantity = *f.quantity;
  if (f.unitPrice) n.unitPrice = *f.unitPrice;
  if (f.amount) n.amount = *f.amount;
  return n;
}

// Falls back to "320" in every case without a usable setting: no table, no entry for the user, a
// blank value or an error while reading. Printing therefore never fails for want of the setting.
std::string userDigits(const std::filesystem::path& dir, const std::string& user) {
  const std::filesystem::path table = core::schemaTable("aconfig").path(dir);
  if (!std::filesystem::exists(table)) return "320";
  try {
    store::Workspace ws;
    store::Cursor& c = ws.use(table, "aconfig");
    c.setOrder("aconfig");
    if (!core::findConfig(ws, "x", user, "")) return "320";
    // The value is read through c after findConfig, so this relies on the search leaving that
    // cursor on the row it found.
    std::string digits = trim(c.text("itemid"));
    return digits.empty() ? "320" : digits;
  } catch (const std::exception&) {
    return "320";
  }
}

// Returns the grid column at which each run of non-blank characters starts: "금액 단가" gives 0 and 5,
// since the first word takes 4 bytes and the blank 1. The row painters index this list by run.
std::vector<int> headingColumns(std::string_view heading) {
  std::vector<int> out;
  int column = 0;
  bool inRun = false;
  std::size_t i = 0;
  while (i < heading.size()) {
    unsigned char ch = static_cast<unsigned char>(heading[i]);
    // The lead byte tells the length of a UTF-8 character. Whole characters must be passed to
    // bytesOf, as a part of one could not be encoded.
    std::size_t len = ch < 0x80 ? 1 : ch < 0xE0 ? 2 : ch < 0xF0 ? 3 : 4;
    if (ch == ' ') {
      inRun = false;
    } else if (!inRun) {
      out.push_back(column);
      inRun = true;
    }
    column += len == 1 ? 1 : bytesOf(heading.substr(i, len));
    i += len;
  }
  return out;
}

// Envelopes are named before the general label test, which would match them too. An unknown form
// shows its own code as title.
std::string formTitle(const JobPage& page) {
  if (page.form == "dayrep1") return "작업일지";
  if (page.form == "dayrep2") return "작업리스트";
  if (page.form == "wpjtdes") return "프로젝트 현황";
  if (page.mode == "tax1") return "세금계산서";
  if (page.mode == "aaaa11") return "사용자 주소";
  if (page.mode == "dmad4") return "DM 봉투";
  if (isLabelForm(page)) return "주소 라벨";
  return page.form;
}

int sheetsOf(const JobPage& page) {
  if (page.mode == "dmad4") return std::max<int>(1, static_cast<int>(envelopes(page).size()));
  if (isLabelForm(page))
    return std::max(1, static_cast<int>((page.rows.size() + kLabelRows - 1) / kLabelRows));
  return 1;
}

PrintDocument::PrintDocument(std::vector<JobPage> pages, Numbers numbers)
    : m_pages(std::move(pages)), m_numbers(std::move(numbers)) {
  // Each entry keeps the page, the sheet's index within that page and the page's number of sheets.
  // A daily page followed by labels with 17 rows gives 1 + 3 = 4 entries, and sheet indexes given
  // to paint count through all of them.
  for (int p = 0; p < static_cast<int>(m_pages.size()); ++p) {
    const int n = sheetsOf(m_pages[static_cast<std::size_t>(p)]);
    for (int s = 0; s < n; ++s) m_sheets.push_back({p, s, n});
  }
}

std::string PrintDocument::title() const {
  if (m_pages.empty()) return "zentavop";
  return formTitle(m_pages.front()) + " - " + m_pages.front().form;
}

// Draws into the given rectangle, in device pixels, and puts the painter's state back at the end.
// An index out of range throws from at().
void PrintDocument::paint(QPainter& painter, const QRectF& page, int sheetIndex) const {
  const Sheet& sheet = m_sheets.at(static_cast<std::size_t>(sheetIndex));
  const JobPage& p = m_pages.at(static_cast<std::size_t>(sheet.page));
  // Device pixels per point, 1200 / 72 or about 16.7 for the PDF; without a device a point is one
  // pixel.
  const double u = painter.device() ? painter.device()->logicalDpiY() / 72.0 : 1.0;
  Pen pen{painter, u};
  painter.save();
  painter.setPen(Qt::black);
  // The mark of the job wins, as it counts pages across the whole job; otherwise the sheets of
  // this page are counted, from 1.
  const std::string mark =
      !p.mark.empty() ? p.mark : core::pageMark(sheet.index + 1, sheet.count);
  const double top = paintHeading(pen, page, p, mark);
  // The forms are tested before the modes, and "dmad4" before isLabelForm. What matches none of
  // them is printed as the user's own address.
  if (p.form == "dayrep1" || p.form == "dayrep2" || p.form == "wpjtdes")
    paintTabular(pen, page, p, m_numbers, top);
  else if (p.mode == "tax1")
    paintTaxInvoice(pen, page, p, top);
  else if (p.mode == "dmad4")
    paintEnvelope(pen, page, p, top, sheet.index);
  else if (isLabelForm(p))
    paintLabels(pen, page, p, top, sheet.index);
  else
    paintOwnAddress(pen, page, p, top);
  painter.restore();
}

bool PrintDocument::render(QPagedPaintDevice& device) const {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  // The device reports its size without the margins and has its origin at their corner, so the
  // area starts at 0, 0.
  const QRectF area(0, 0, device.width(), device.height());
  for (int i = 0; i < sheetCount(); ++i) {
    // A paged device starts out with its first page, so a new one is needed only between sheets;
    // calling this for the first would leave a blank page in front.
    if (i) device.newPage();
    paint(painter, area, i);
  }
  return painter.end();
}

QPageLayout defaultPageLayout() {
  // The margins are in millimetres, which leaves 190 by 277 of the A4 sheet.
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                     QPageLayout::Millimeter);
}

bool writePdf(const PrintDocument& document, const QString& path, const QPageLayout& layout) {
  QPdfWriter writer(path);
  // Layout and resolution must be set before render, which takes the drawing area and the scale
  // from the device.
  writer.setPageLayout(layout);
  writer.setResolution(1200);
  writer.setCreator(QStringLiteral("zentavop"));
  writer.setTitle(QString::fromStdString(document.title()));
  // False when painting cannot begin, for instance because the file cannot be opened for writing.
  return document.render(writer);
}

}  // namespace zentavo::print
