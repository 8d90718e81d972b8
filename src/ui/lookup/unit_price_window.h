// The unit price lookup `stpu` ("찾아보기(프로젝트 유형,일정,자원 명)", held in
// `otpu`): the category list, the search text, the editable list of standard
// names and "<<", "추가", "삭제". A pick writes into the caller window as if
// typed (core::UnitPriceLookup), the caller redraws, and the lookup closes.
#pragma once

#include <QPointer>
#include <memory>
#include <string>

#include "core/lookup/unit_price_lookup.h"
#include "core/shell/window_ids.h"
#include "ui/shell/window_base.h"

class QComboBox;
class QLineEdit;

namespace zentavo::ui {

class CursorGrid;
class WindowRegistry;

class UnitPriceWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::otpu;

  UnitPriceWindow(const WindowContext& context, const std::string& mode);
  ~UnitPriceWindow() override;

  core::UnitPriceLookup& lookup() { return *m_lookup; }
  CursorGrid* grid() const { return m_grid; }

  // What a caller sets before the window is shown: mode, category (1-based)
  // and search text; the list is shown anew.
  void prepare(const std::string& mode, int category, const std::string& search);
  // The target a caller handed over as it opened the lookup; the pick goes
  // there, and the target's document tells its views what changed.
  // (prepare() forgets the last one).
  void setPickTarget(core::PickTargetSource target, WindowBase* caller) {
    m_target = std::move(target);
    m_caller = caller;
  }
  // "<<": the pick for the mode, then the window closes.
  void pick();

 protected:
  bool opening() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showList();

  std::unique_ptr<core::UnitPriceLookup> m_lookup;
  QComboBox* m_category = nullptr;
  QLineEdit* m_search = nullptr;
  CursorGrid* m_grid = nullptr;
  core::PickTargetSource m_target;
  QPointer<WindowBase> m_caller;
};

// Opens the lookup for a caller that hands it its pick target (see the
// overload in template_prompts.h for the placement and the list shown).
void openUnitPriceLookup(WindowBase& caller, const std::string& mode, int category, const std::string& search,
                         core::PickTargetSource target);

void registerUnitPriceWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
