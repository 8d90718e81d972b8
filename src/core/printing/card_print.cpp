/*
 * Builds the two parts of an address print job, a text of semicolon-separated lines and a table of
 * label rows, which cardPrintJob() joins into a single page. The cursor `customer` must be open
 * and stand on the chosen card beforehand. The text reads the own company's card, phone and mail
 * rows through separate aliases and closes them again. The labels, for the layouts that have them,
 * walk `customer` itself and put its row back afterwards.
 */
#include "core/printing/card_print.h"

#include "core/contacts/contact_tables.h"
#include "core/forms/messages.h"
#include "core/schema/schema.h"
#include "store/codepage.h"
#include "store/error.h"

namespace zentavo::core {

namespace {

// Returns the note in upper case and leaves the search for "FAX" to the caller, so "Fax" and "fax"
// match as well.
std::string containsFaxNoCase(std::string_view note) { return upperAscii(note); }

// The fields of a card in the order of the job's "Line1=": registration number,
// name, representative, address lines 1 and 2, business type and item.
std::string cardFields(store::Cursor& c) {
  AddressLines a = splitAddress(c.eof() ? std::string() : c.text("ctadress"));
  std::string out;
  for (const std::string& v : {trimBlanks(c.text("ctcode1")), trimBlanks(c.text("ctname1")),
                               trimBlanks(c.text("ctname3")), a.line1, a.line2, trimBlanks(c.text("ctcode2")),
                               trimBlanks(c.text("ctcode3"))})
    out += jobField(v) + ";";
  return out;
}

// A cursor of its own over a contact table, at the first row of a code.
store::Cursor& ownCursor(store::Workspace& ws, const Session& session, const char* table, const char* alias,
                         const char* order, std::string_view code) {
  store::Cursor& c = useContactTable(ws, session, table, alias, order);
  // The filter is cleared before the seek so that it cannot hide the row of the code; callers
  // learn of a missing one from eof().
  c.setFilter("");
  c.seek(code);
  return c;
}

}  // namespace

std::optional<CardLayout> cardLayoutOf(std::string_view caption) {
  std::string t = trimBlanks(caption);
  int k = 0;
  for (const char* layout : message::printing::kCardLayouts) {
    // The index of the caption becomes the enum value, so kCardLayouts must keep the order of
    // CardLayout: the second caption gives Dm1.
    if (t == layout) return static_cast<CardLayout>(k);
    ++k;
  }
  return std::nullopt;
}

std::string layoutName(CardLayout layout) {
  switch (layout) {
    case CardLayout::TaxInvoice: return "tax1";
    case CardLayout::Dm1: return "dmad1";
    case CardLayout::Dm2: return "dmad2";
    case CardLayout::Dm3: return "dmad3";
    case CardLayout::Dm4: return "dmad4";
    case CardLayout::UserAddress: return "aaaa11";
  }
  return {};
}

AddressLines splitAddress(std::string_view address) {
  std::string a(address);
  if (std::size_t caret = a.rfind('^'); caret != std::string::npos)
    return {trimBlanks(a.substr(0, caret)), trimBlanks(a.substr(caret + 1))};
  const store::Codec& codec = store::Codec::cp949();
  std::string bytes = codec.encode(a);
  // The limit counts bytes, and a Hangul syllable takes two, so 40 bytes hold 20 of them. An odd
  // number of single-byte characters ahead would put the limit inside a syllable, which safeCut()
  // avoids.
  std::size_t cut = codec.safeCut(bytes, 40);
  return {trimBlanks(codec.decode(bytes.substr(0, cut))), trimBlanks(codec.decode(bytes.substr(cut)))};
}

std::string cardPrintText(store::Workspace& ws, const Session& session, CardLayout layout, std::string_view freeText1,
                          std::string_view freeText2) {
  store::Cursor& chosen = ws.cursor("customer");
  store::Cursor& own = ownCursor(ws, session, "customer", "pcustomer", "ctc4", kOwnCompanyCode);
  // A missing own company card reads blank: every field of it prints empty.
  std::string ownName = own.eof() ? std::string(20, ' ') : jobField(own.text("ctname1"));
  std::string fax, mail;
  if (!own.eof()) {
    store::Cursor& tel = ownCursor(ws, session, "cttel", "pcttel", "ctt1", kOwnCompanyCode);
    // The first phone row whose note mentions a fax wins; without one the fax field stays empty.
    for (; !tel.eof() && tel.text("ctcode4") == kOwnCompanyCode; tel.skip()) {
      if (containsFaxNoCase(tel.text("cnote")).find("FAX") != std::string::npos) {
        fax = trimBlanks(tel.text("cttel"));
        break;
      }
    }
    store::Cursor& m = ownCursor(ws, session, "ctmail", "pctmail", "ctm1", kOwnCompanyCode);
    // The first address is the fallback, and a row with id "@" replaces it and ends the search: of
    // three rows with the mark on the second, the second is taken.
    for (bool first = true; !m.eof() && m.text("ctcode4") == kOwnCompanyCode; m.skip(), first = false) {
      if (first) mail = trimBlanks(m.text("ctmail"));
      if (m.text("id") == "@") {
        mail = trimBlanks(m.text("ctmail"));
        break;
      }
    }
    ws.close("pcttel");
    ws.close("pctmail");
  }
  std::string ownLine = own.eof() ? std::string(";;;;;;;") : cardFields(own);
  std::string ownTel =
      own.eof() ? std::string(")") : jobField(trimBlanks(own.text("cttel1")) + ")" + trimBlanks(own.text("cttel2")));
  // Everything needed from `own` has been copied into strings by now; the cursor must not be used
  // after this.
  ws.close("pcustomer");

  std::string line2;
  switch (layout) {
    case CardLayout::TaxInvoice: line2 = cardFields(chosen); break;
    case CardLayout::UserAddress: line2 = ";;;;;;;"; break;
    // Two free texts and five empty fields keep the count of seven separators.
    default: line2 = jobField(freeText1) + ";" + jobField(freeText2) + ";" + ";;;;;"; break;
  }
  const char* eol = "\r\n";
  std::string out = "[PrintData]";
  out += eol;
  out += "Title=" + ownName + ";lcustomerp;" + layoutName(layout) + ";;" + eol;
  out += "Line1=" + ownLine + eol;
  out += "Line11=" + ownTel + ";" + jobField(fax) + ";" + jobField(mail) + ";" + eol;
  out += "Line2=" + line2 + eol;
  out += std::string("Line3=;;;;") + eol;
  out += std::string("Line4=;;") + eol;
  return out;
}

std::vector<PrintRow> cardLabels(store::Workspace& ws, CardLayout layout, LabelStart start) {
  std::vector<PrintRow> labels;
  // Grows the table to n rows and never shrinks it; it serves the blank layouts as well as the
  // empty rows ahead of the start position.
  auto blankRows = [&](std::size_t n) {
    while (labels.size() < n) labels.emplace_back();
  };
  if (layout == CardLayout::UserAddress || layout == CardLayout::TaxInvoice) {
    blankRows(layout == CardLayout::TaxInvoice ? 2 : 1);
    return labels;
  }
  bool twoAcross = layout == CardLayout::Dm1 || layout == CardLayout::Dm2;
  store::Cursor& list = ws.cursor("customer");
  store::RecNo chosen = list.recno();
  bool chosenAtEnd = list.eof();
  // Rows count from 1, since row - 1 is the index below: a start at row 3 leaves two blank rows
  // above the first label.
  std::size_t row = static_cast<std::size_t>(start.row);
  bool columnB = twoAcross && start.column == 'b';
  for (list.goTop(); !list.eof(); list.skip()) {
    AddressLines a = splitAddress(list.text("ctadress"));
    blankRows(row);
    // Taken only after blankRows(), because growing the vector can move its elements and leave a
    // reference dangling.
    PrintRow& r = labels[row - 1];
    const char* side = columnB ? "b" : "a";
    auto put = [&](const char* field, const std::string& value) { r.text[std::string(side) + field] = value; };
    put("ctad1", a.line1);
    put("ctad2", a.line2);
    put("ctname1", list.text("ctname1"));
    put("ctname3", list.text("ctname3"));
    put("ctpos", list.text("ctpos"));
    // Two across fills a, then b, then goes down: a start at row 3, column b gives 3b, 4a, 4b, 5a.
    // One across goes down after each label.
    if (!twoAcross) {
      ++row;
    } else if (!columnB) {
      columnB = true;
    } else {
      columnB = false;
      ++row;
    }
  }
  // A list that stood at its end has no row to return to, so the end is reached again by skipping
  // past the last row.
  if (chosenAtEnd)
    list.goBottom(), list.skip();
  else
    list.go(chosen);
  return labels;
}

PrintJob cardPrintJob(store::Workspace& ws, const Session& session, CardLayout layout, std::string_view freeText1,
                      std::string_view freeText2, LabelStart start) {
  PrintJob job;
  job.layout = "pdaddress";
  PrintPage page;
  page.text = cardPrintText(ws, session, layout, freeText1, freeText2);
  page.rows = cardLabels(ws, layout, start);
  job.pages.push_back(std::move(page));
  return job;
}

}  // namespace zentavo::core
