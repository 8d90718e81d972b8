// What the customer card's "인쇄" hands to the companion print program: the job
// text pd<user>.txt (a title line naming the form "lcustomerp" and the layout,
// the own company card's fields, the chosen card's or the free texts) and the
// label table pd<user>.dbf (address labels, one or two to a row, from the chosen
// start position over every card of the list in its condition and order).
//
// The job text is written in code page 949, like the tables beside it. The label
// table is written only when the previous one is gone (the companion deletes it
// once read); the window waits for that, a second at a time, and Esc abandons.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/contacts/customer_card.h"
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
// Writes it to pd<user>.txt. Throws store::Error (Encoding for text code page
// 949 cannot hold, Io when the file cannot be written).
void writeCardPrintText(store::Workspace& ws, const Session& session, CardLayout layout, std::string_view freeText1,
                        std::string_view freeText2);

// Whether the companion has not yet taken the previous label table.
bool previousPrintPending(const Session& session);
// Creates pd<user>.dbf with the address label layout and fills it: one blank row
// for "aaaa11", two for "tax1", the labels of every listed card for the DM
// layouts. The list returns to the chosen card. Throws store::Error.
void writeCardLabels(store::Workspace& ws, const Session& session, CardLayout layout, LabelStart start);

}  // namespace zentavo::core
