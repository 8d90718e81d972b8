// The printed forms: a job's pages laid out on sheets and painted with
// QPainter, for the preview, the printer and PDF alike.
//
// Every sheet carries the user company heading, the form's title and the page
// mark. The tabular forms ("dayrep1", "dayrep2", "wpjtdes") are set in the
// fixed-pitch NanumGothicCoding on a grid of byte columns: a Latin character
// takes one column and a Hangul syllable two, as in code page 949, so the
// heading rows, which line their columns up with runs of blanks counted in
// bytes, and the value columns under them meet. Each value starts (or, for
// numbers, ends) at the column of its heading. The card forms ("lcustomerp")
// use NanumGothic in boxes: the tax invoice header, the own address, label
// sheets of 8 rows in two columns or one, and envelopes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QPageLayout>
#include <QRectF>
#include <QString>

#include "print/job_page.h"

class QPainter;
class QPagedPaintDevice;

namespace zentavo::print {

// Number pictures from the user's digits `cdec` (quantity, unit price, amount).
struct Numbers {
  std::string quantity = "9,999,999.999";
  std::string unitPrice = "999,999,999.99";
  std::string amount = "999,999,999,999";
};
Numbers numbersFor(std::string_view cdec);
// `cdec` of the user: `itemid` of the "x" record in aconfig.dbf of the folder,
// "320" when the table or the record is missing.
std::string userDigits(const std::filesystem::path& dir, const std::string& user);

// The byte columns where the runs of a heading row begin.
std::vector<int> headingColumns(std::string_view heading);

class PrintDocument {
 public:
  PrintDocument(std::vector<JobPage> pages, Numbers numbers);

  const std::vector<JobPage>& pages() const { return m_pages; }
  int sheetCount() const { return static_cast<int>(m_sheets.size()); }
  // The window title: form and title of the first page.
  std::string title() const;
  // Paints sheet i into the page rectangle (device pixels of the painter's device).
  void paint(QPainter& painter, const QRectF& page, int sheet) const;
  // Paints every sheet on a printer or a PDF writer, a page each; false
  // when the device cannot be painted on (a file that cannot be written).
  bool render(QPagedPaintDevice& device) const;

 private:
  struct Sheet {
    int page;
    int index;  // sheet of that page
    int count;  // sheets of that page
  };
  std::vector<JobPage> m_pages;
  Numbers m_numbers;
  std::vector<Sheet> m_sheets;
};

// A4 portrait with margins of 10 mm, the layout every job starts from.
QPageLayout defaultPageLayout();
// Writes the document as PDF; false when the file cannot be written.
bool writePdf(const PrintDocument& document, const QString& path, const QPageLayout& layout = defaultPageLayout());

// The title printed on a page of this form.
std::string formTitle(const JobPage& page);
// Sheets a page needs: label forms take 8 rows a sheet, envelopes one a sheet.
int sheetsOf(const JobPage& page);

}  // namespace zentavo::print
