// The postal-code and area-code lookup (`posddd`): three cascading lists, the
// code boxes, the quick search and the quick list, with "복사", "삭제",
// "간략찾기에", "확인" and "취소". It fills the table named in slot 4 of `tpara`
// (the customer card's `customer`). The rules are core::PostalLookup. "확인"
// tells the opener through the callback it handed (openPostalLookup).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/contacts/postal_lookup.h"
#include "ui/shell/window_base.h"

class QComboBox;
class QLineEdit;

namespace zentavo::ui {

class CursorGrid;
class WindowRegistry;

class PostalLookupWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = "posddd";

  PostalLookupWindow(const WindowContext& context, const std::string& mode);
  ~PostalLookupWindow() override;

  core::PostalLookup& lookup() { return *m_lookup; }
  QComboBox* provinces() const { return m_lists[0]; }
  QComboBox* districts() const { return m_lists[1]; }
  QComboBox* towns() const { return m_lists[2]; }
  // What "확인" tells once the codes and the address are written.
  void handBackTo(std::function<void()> confirmed) { m_confirmed = std::move(confirmed); }

 protected:
  bool opening() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillLists();
  void showCodes();
  void picked(int level, const QString& name);
  void confirm();

  std::unique_ptr<core::PostalLookup> m_lookup;
  QComboBox* m_lists[3] = {nullptr, nullptr, nullptr};
  QLineEdit* m_postal = nullptr;
  QLineEdit* m_area = nullptr;
  QLineEdit* m_search = nullptr;
  CursorGrid* m_quick = nullptr;
  bool m_filling = false;
  std::function<void()> m_confirmed;
};

// Opens (or brings forward) the lookup for a caller; "확인" then runs `confirmed`.
void openPostalLookup(WindowBase& caller, std::function<void()> confirmed);

void registerPostalLookupWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
