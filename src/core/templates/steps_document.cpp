#include "core/templates/steps_document.h"

#include <utility>

namespace zentavo::core {

using S = StepsChange;

StepsDocument::StepsDocument(store::Workspace& ws, Session& session, Prompts prompts)
    : m_steps(ws, session, std::move(prompts)) {}

StepsChanges StepsDocument::cellsHandled() { return tell(kAllSteps); }

StepsChanges StepsDocument::open() {
  m_steps.open();
  return tell(kAllSteps);
}

StepsChanges StepsDocument::follow(const std::string& caption) {
  m_steps.follow(caption);
  return tell(kAllSteps);
}

StepsChanges StepsDocument::selectMajor() {
  m_steps.selectMajor();
  return tell({S::Minors, S::Resources, S::Totals, S::Labels});
}

StepsChanges StepsDocument::selectMinor() {
  m_steps.selectMinor();
  return tell({S::Resources, S::Labels});
}

StepsChanges StepsDocument::addMajor(bool insert) { return m_steps.addMajor(insert) ? tell(kAllSteps) : StepsChanges{}; }
StepsChanges StepsDocument::addMinor(bool insert) { return m_steps.addMinor(insert) ? tell(kAllSteps) : StepsChanges{}; }
StepsChanges StepsDocument::deleteMajor() { return m_steps.deleteMajor() ? tell(kAllSteps) : StepsChanges{}; }
StepsChanges StepsDocument::deleteMinor() { return m_steps.deleteMinor() ? tell(kAllSteps) : StepsChanges{}; }
StepsChanges StepsDocument::addResource() { return m_steps.addResource() ? tell(kAllSteps) : StepsChanges{}; }
StepsChanges StepsDocument::deleteResource() { return m_steps.deleteResource() ? tell(kAllSteps) : StepsChanges{}; }

StepsChanges StepsDocument::setBaseProcess() {
  m_steps.setBaseProcess();
  return tell(kAllSteps);
}

StepsChanges StepsDocument::unitWritten() { return tell({S::Labels, S::Resources, S::Totals}); }
StepsChanges StepsDocument::majorDateWritten() { return tell(kAllSteps); }

StepsChanges StepsDocument::minorDateWritten() {
  m_steps.aftergrid3change();
  return tell(kAllSteps);
}

}  // namespace zentavo::core
