// The rules of the environment settings (`environments`, "환경설정"): the own
// company cards (customer cards whose code begins "00000", "0000000" heading
// every printout), the user's decimal places for quantities, unit prices and
// amounts (the first three characters of `itemid` of the user's record "x"),
// and the user's private printer (project.ini, section "PrivatePrinter").
//
// The own cards all start with one name, so a card is chosen by its place in
// the list and its code, never by its name. The decimal places are written
// into the stored bytes of `itemid` one digit at a time, so the group byte the
// group picker keeps at position 18 stays as it is.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/shell/session.h"
#include "store/workspace.h"

namespace zentavo::core {

inline constexpr std::string_view kOwnCardPrefix = "00000";
inline constexpr std::string_view kHeadCard = "0000000";
inline constexpr std::string_view kHeadCardName = "사용자명";

struct OwnCard {
  std::string code;
  std::string name;
  bool operator==(const OwnCard&) const = default;
};

// The printer selection of the system, behind an interface so that the rules
// run without a printer dialog.
class PrinterChooser {
 public:
  virtual ~PrinterChooser() = default;
  // The printer chosen, starting from `current`; nullopt when cancelled.
  virtual std::optional<std::string> choose(const std::string& current) = 0;
};

class EnvironmentSettings {
 public:
  // The largest digit of each spinner: quantities 0..3, unit prices and amounts 0..2.
  static constexpr std::array<int, 3> kMostDecimals{3, 2, 2};

  EnvironmentSettings(store::Workspace& ws, Session& session);

  // "사용자등록정보": the shared `customer` cursor in order `ctc4`, the card
  // "0000000" appended as "사용자명" when missing, and the own cards in code order.
  std::vector<OwnCard> ownCards();
  // The own card at `index` of ownCards(): the shared `customer` cursor without
  // condition, on that card by its code, and `dctcode4` set to it. False when
  // the card is gone.
  bool chooseCard(const std::vector<OwnCard>& cards, std::size_t index);

  // "소숫자리수": the three digits of the user's record "x" (made with "320"
  // when missing), each within its spinner's range.
  std::array<int, 3> decimals();
  // A spinner changed: digit `position` (0 quantity, 1 unit price, 2 amount) of
  // `cdec` and of the stored `itemid`; the other bytes of `itemid` are kept.
  // The display formats follow at the next start.
  void setDecimal(int position, int digit);

  // "전용 Printer": the user's printer as stored ("" when none).
  std::string printer() const;
  // Asks the chooser from the stored printer and stores what was chosen (""
  // when cancelled); returns the stored name.
  std::string choosePrinter(PrinterChooser& chooser);

 private:
  store::Workspace& m_ws;
  Session& m_session;
};

}  // namespace zentavo::core
