#include "core/templates/registration_document.h"

#include <map>
#include <memory>
#include <utility>

namespace zentavo::core {

TemplatesWrittenSignal& templatesWritten(const store::Workspace& ws) {
  // One signal per workspace for the program's life: an editor opened before
  // the registration window hears it.
  static std::map<const store::Workspace*, std::unique_ptr<TemplatesWrittenSignal>> signals;
  std::unique_ptr<TemplatesWrittenSignal>& s = signals[&ws];
  if (!s) s = std::make_unique<TemplatesWrittenSignal>();
  return *s;
}

RegistrationDocument::RegistrationDocument(store::Workspace& ws, Session& session, Prompts prompts)
    : m_ws(ws), m_prompts(prompts), m_registration(ws, session), m_templates(ws, session, std::move(prompts)) {
  m_hearing = m_templates.subscribe([this](TemplateChanges changes) {
    if (!changes.has(TemplateChange::Boxes) || m_templates.library().boxes().unit == m_unit) return;
    m_unit = m_templates.library().boxes().unit;
    tell(RegistrationChange::Unit);
  });
}

RegistrationChanges RegistrationDocument::open(std::string_view pname) {
  m_registration.load(pname);
  m_templates.open(nullptr);
  const TemplateTree& tree = m_templates.library().tree();
  if (!tree.empty()) {
    const int match = tree.longestMatch(m_registration.project().content);
    m_templates.select(match == TemplateTree::kNone ? tree.first() : match);
  }
  m_unit = m_templates.library().boxes().unit;
  return tell(kAllRegistration);
}

RegistrationChanges RegistrationDocument::setSources(RecordSource schedule, RecordSource resources) {
  RegistrationChanges changes;
  if (schedule != m_schedule) changes |= {RegistrationChange::Majors, RegistrationChange::Minors};
  if (resources != m_resources) changes |= {RegistrationChange::MajorResources, RegistrationChange::MinorResources};
  m_schedule = schedule;
  m_resources = resources;
  return tell(changes);
}

RegistrationOutcome RegistrationDocument::registerProject() {
  TemplateLibrary& library = m_templates.library();
  if (library.tree().empty() || library.selected() == TemplateTree::kNone) return RegistrationOutcome::NoTemplate;
  // The current template is the selected one, with its header.
  m_templates.checkbuttons();
  if (m_prompts.ask && !m_prompts.ask(m_registration.confirmation(library.boxes().path), ""))
    return RegistrationOutcome::Cancelled;
  m_registration.registerInto(library.templates(), m_schedule, m_resources);
  templatesWritten(m_ws).notify(library.boxes().header);
  return RegistrationOutcome::Registered;
}

}  // namespace zentavo::core
