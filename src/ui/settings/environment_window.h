// The environment settings (form `environments`, "환경설정"): the chooser of
// the three settings, the list of the own company cards shown in the upper
// part of the customer card, the three decimal spinners and the private
// printer box, filled only through the printer dialog. The rules run in
// core::EnvironmentSettings.
#pragma once

#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/shell/environment_settings.h"
#include "ui/shell/window_base.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace zentavo::ui {

class CustomerWindow;
class WindowRegistry;

class EnvironmentWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = "environments";
  enum class Entry { Registration, Decimals, Printer };

  EnvironmentWindow(const WindowContext& context, const std::string& mode);
  ~EnvironmentWindow() override;

  core::EnvironmentSettings& settings() { return *m_settings; }
  // The printer dialog, or what a test hands in.
  void setPrinterChooser(std::unique_ptr<core::PrinterChooser> chooser) { m_chooser = std::move(chooser); }

  // Chooses an entry, as a click on the setting chooser does (again: repeats it).
  void choose(Entry entry);
  // Chooses the own card at a place of the second chooser.
  void chooseCard(int index);

 protected:
  bool opening() override;
  void closing() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showRegistration();
  void showDecimals();
  void showPrinter();
  // The customer card back to its full height with its "<<", then hidden.
  void releaseCard();

  std::unique_ptr<core::EnvironmentSettings> m_settings;
  std::unique_ptr<core::PrinterChooser> m_chooser;
  std::vector<core::OwnCard> m_cards;
  QListWidget* m_entries = nullptr;
  QComboBox* m_cardChooser = nullptr;
  std::vector<QSpinBox*> m_spins;
  std::vector<QLabel*> m_spinLabels;
  QLineEdit* m_printer = nullptr;
  bool m_filling = false;
  // The customer card while this window has cut it down, with its own height.
  QPointer<CustomerWindow> m_card;
  int m_cardHeight = 0;
  QSize m_cardMinimum;
};

void registerEnvironmentWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
