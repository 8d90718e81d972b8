// What the customer card's "인쇄" hands to the companion print program: the job
// text pd<user>.txt (a title line naming the form "lcustomerp" and the layout,
// the own company card's fields, the chosen card's or the free texts) and the
// label table pd<user>.dbf (address labels, one or two to a row, from the chosen
// start position over every card of the list in its condition and order).
//
// Both go out as a one-page print job (core/printing/print_job.h): the runner
// waits until the previous page is taken before it writes either file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/contacts/customer_card.h"
#include "core/printing/print_job.h"
#include "core/shell/session.h"
#include "store/cursor.h"

namespace zentavo::core {

enum class CardLayout { TaxInvoice, Dm1, Dm2, Dm3, Dm4, UserAddress };

// The print choice's caption ("세금계산서", "DM봉투1".."DM봉투4", "사용자주소").
std::optional<CardLayout> cardLayoutOf(std::string_view caption);
// The layout name in the job: "tax1", "dmad1".."dmad4", "aaaa11".
std::string layoutName(CardLayout layout);

struct AddressLines {
  std::string line1;
  std::string line2;
  friend bool operator==(const AddressLines&, const AddressLines&) = default;
};
// Splits at the last "^"; without one the first 40 bytes of code page 949 (never
// half a character) form line 1 and the rest line 2. Blanks around are removed.
AddressLines splitAddress(std::string_view address);

// The job text (UTF-8, lines ending "\r\n") for the chosen card, the current row
// of `customer`. The own company card is read through aliases of its own, so the
// list keeps its condition, order and row. Throws store::Error.
std::string cardPrintText(store::Workspace& ws, const Session& session, CardLayout layout, std::string_view freeText1,
                          std::string_view freeText2);
// The rows of the label table pd<user>.dbf (layout "pdaddress"): one blank row
// for "aaaa11", two for "tax1", the labels of every listed card for the DM
// layouts. The list returns to the chosen card. Throws store::Error.
std::vector<PrintRow> cardLabels(store::Workspace& ws, CardLayout layout, LabelStart start);

// The whole job of "인쇄": one page, the text and the labels.
PrintJob cardPrintJob(store::Workspace& ws, const Session& session, CardLayout layout, std::string_view freeText1,
                      std::string_view freeText2, LabelStart start);

}  // namespace zentavo::core
