// The postal-code and area-code lookup (`posddd`): three cascading lists, the
// code boxes with the quick search, and the quick list with "복사", "삭제",
// "간략찾기에", "확인" and "취소". It fills the table named in slot 4 of `tpara`
// (the customer card's `customer`). Its document is core::PostalDocument; the
// three panels redraw from its changes. "확인" tells the opener through the
// callback it handed (openPostalLookup).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/contacts/postal_document.h"
#include "ui/shell/window_base.h"

class QComboBox;

namespace zentavo::ui {

class PostalCodesPanel;
class PostalListsPanel;
class QuickListPanel;
class WindowRegistry;

class PostalLookupWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = "posddd";

  PostalLookupWindow(const WindowContext& context, const std::string& mode);
  ~PostalLookupWindow() override;

  core::PostalDocument& document() { return *m_document; }
  core::PostalLookup& lookup() { return m_document->lookup(); }
  QComboBox* provinces() const;
  QComboBox* districts() const;
  QComboBox* towns() const;

  // Runs an operation of the document inside the error boundary.
  void run(const std::function<void()>& operation, const char* alias = "posddds");
  // "확인": the codes and the address written, the window closed, the opener told.
  void confirm();
  // What "확인" tells once the codes and the address are written.
  void handBackTo(std::function<void()> confirmed) { m_confirmed = std::move(confirmed); }

 protected:
  bool opening() override;

 private:
  void focus(core::PostalFocus where);

  std::unique_ptr<core::PostalDocument> m_document;
  core::PostalDocument::Subscription m_hearing;
  PostalListsPanel* m_lists = nullptr;
  PostalCodesPanel* m_codes = nullptr;
  QuickListPanel* m_quick = nullptr;
  std::function<void()> m_confirmed;
};

// Opens (or brings forward) the lookup for a caller; "확인" then runs `confirmed`.
void openPostalLookup(WindowBase& caller, std::function<void()> confirmed);

void registerPostalLookupWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
