// The unit price lookup `stpu` ("찾아보기(프로젝트 유형,일정,자원 명)", held in
// `otpu`): the category list and search text over the editable list of
// standard names, with "<<", "추가", "삭제". Its document is the unit price list
// (core::UnitPriceLookup); its two panels redraw from the list's changes. A
// pick goes where the caller's PickHandoff says (core/lookup/pick_target.h),
// and the lookup closes; it knows no caller window.
#pragma once

#include <memory>
#include <string>

#include "core/lookup/unit_price_lookup.h"
#include "core/shell/window_ids.h"
#include "ui/shell/window_base.h"

namespace zentavo::ui {

class CursorGrid;
class PriceSearchPanel;
class PriceEntriesPanel;
class WindowRegistry;

class UnitPriceWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::otpu;

  UnitPriceWindow(const WindowContext& context, const std::string& mode);
  ~UnitPriceWindow() override;

  core::UnitPriceLookup& lookup() { return *m_lookup; }
  CursorGrid* grid() const;

  // What the caller hands before the window is shown (see openUnitPriceLookup).
  void prepare(const std::string& mode, int category, const std::string& search, core::PickHandoff handoff);
  // "<<": the pick for the mode, then the window closes and the caller comes forward.
  void pick();
  // Runs an operation of the list inside the error boundary; its changes reach
  // the panels through the list's subscription.
  void run(const std::function<void()>& operation);

 protected:
  bool opening() override;

 private:
  std::unique_ptr<core::UnitPriceLookup> m_lookup;
  core::UnitPriceLookup::Subscription m_hearing;
  PriceSearchPanel* m_search = nullptr;
  PriceEntriesPanel* m_entries = nullptr;
  QPointer<WindowBase> m_caller;
  friend void openUnitPriceLookup(WindowBase&, const std::string&, int, const std::string&, core::PickHandoff);
};

// Opens the unit price lookup for a caller: its mode, category (1-based) and
// search text set anew, placed 400 pixels right of and 100 below the caller's
// top left corner; a pick goes where `handoff` says, and the caller is brought
// forward after it.
void openUnitPriceLookup(WindowBase& caller, const std::string& mode, int category, const std::string& search,
                         core::PickHandoff handoff);

void registerUnitPriceWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
