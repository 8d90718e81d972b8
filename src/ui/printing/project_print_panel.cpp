/*
 * Gives a project window its preview and print buttons and remembers which printout the user
 * wants. A click asks the window's function for the selected project, builds the job for the
 * chosen content and passes it to the shared print runner. The choice is read from storage once at
 * construction and saved whenever the user picks an entry.
 */
#include "ui/printing/project_print_panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

#include "ui/captions.h"
#include "ui/printing/print_jobs.h"
#include "ui/shell/window_base.h"

namespace zentavo::ui {

ProjectPrintPanel::ProjectPrintPanel(WindowBase& window, std::function<store::RecNo()> currentProject, QWidget* parent)
    : QWidget(parent), m_window(window), m_current(std::move(currentProject)) {
  setObjectName(QStringLiteral("projectPrint"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  auto button = [&](const char* caption, const char* name, const char* picture, const char* mode) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(QString::fromUtf8(caption));
    b->setToolTip(QString::fromUtf8(caption));
    const auto icon = window.session().programDir / "bitmaps" / picture;
    // A program directory without the picture leaves a button with its caption alone.
    if (std::filesystem::exists(icon)) b->setIcon(QIcon(QString::fromStdString(icon.string())));
    // The mode is kept as a bare pointer, so callers of this helper must pass text that outlives
    // the button, as the literals below do.
    connect(b, &QPushButton::clicked, this, window.guard([this, mode] { print(mode); }));
    row->addWidget(b);
  };
  button(caption::kPreview, "projectPreview", "preview.bmp", "preview");
  button(caption::kPrint, "projectPrintButton", "print.bmp", "prompt");
  m_choice = new QComboBox(this);
  m_choice->setObjectName(QStringLiteral("printoutChoice"));
  m_choice->setAccessibleName(QString::fromUtf8(caption::kPrintChoice));
  m_choice->addItems({QString::fromUtf8(caption::kProjectStatus), QString::fromUtf8(caption::kStatusWithResources)});
  window.guarded([this] {
    // The comparison serves as the index: false is 0, the plain status, and true is 1, the status
    // with resources. choice() reads it back the same way, so the order of the two items must
    // stay. If the read fails, the first item remains chosen.
    m_choice->setCurrentIndex(
        core::savedProjectPrintout(m_window.workspace(), m_window.session()) == core::ProjectPrintout::WithResources);
  });
  // activated is not emitted by setCurrentIndex(), so restoring the saved choice does not write it
  // again.
  connect(m_choice, &QComboBox::activated, this, window.guard([this] {
            core::saveProjectPrintout(m_window.workspace(), m_window.session(), choice());
          }, {"aconfig", "itemdct"}));
  row->addWidget(m_choice);
}

core::ProjectPrintout ProjectPrintPanel::choice() const {
  return m_choice->currentIndex() == 1 ? core::ProjectPrintout::WithResources : core::ProjectPrintout::Status;
}

void ProjectPrintPanel::print(const char* mode) {
  const store::RecNo project = m_current ? m_current() : 0;
  if (project == 0) return;
  // Not guarded here: the buttons call print() inside the window's guard, while a direct caller
  // meets an error in building the job itself.
  core::PrintJob job = core::projectPrintJob(m_window.workspace(), m_window.session(), project, choice(), mode);
  PrintJobs::instance().run(&m_window, m_window.session(), std::move(job));
}

}  // namespace zentavo::ui
