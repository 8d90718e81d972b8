// The document of the registration window: the project loaded into
// ProjectRegistration, the plan-or-actual choices, and the template tree
// (a TemplateDocument of its own) the project is registered into. A
// registration is told on the workspace's templates-written signal, so that
// an open steps editor shows the template as registered.
#pragma once

#include <string>
#include <string_view>

#include "core/forms/change_signal.h"
#include "core/forms/document.h"
#include "core/templates/project_registration.h"
#include "core/templates/template_document.h"

namespace zentavo::core {

// The header of a template whose steps and resources were written from
// outside the steps editor.
using TemplatesWrittenSignal = ChangeSignal<std::string>;
TemplatesWrittenSignal& templatesWritten(const store::Workspace& ws);

inline constexpr RegistrationChanges kAllRegistration{RegistrationChange::Majors, RegistrationChange::Minors,
                                                      RegistrationChange::MajorResources,
                                                      RegistrationChange::MinorResources, RegistrationChange::Unit};

enum class RegistrationOutcome { NoTemplate, Cancelled, Registered };

class RegistrationDocument : public Document<RegistrationChange> {
 public:
  RegistrationDocument(store::Workspace& ws, Session& session, Prompts prompts);

  ProjectRegistration& registration() { return m_registration; }
  TemplateDocument& templates() { return m_templates; }

  // Loads the project of that name and opens the tree on the template whose
  // path matches most of the project's content (else the first).
  RegistrationChanges open(std::string_view pname);
  void close() { m_registration.close(); }

  // Where the registered schedule and resources are taken from.
  RecordSource schedule() const { return m_schedule; }
  RecordSource resources() const { return m_resources; }
  RegistrationChanges setSources(RecordSource schedule, RecordSource resources);

  RegistrationChanges selectMajor() { return tell(m_registration.selectMajor()); }
  RegistrationChanges selectMinor() { return tell(m_registration.selectMinor()); }

  // "등록": none without a selected template; asks the confirmation; writes the
  // project over the selected template and tells templatesWritten.
  RegistrationOutcome registerProject();

  // The unit of the selected template, as the resource headers show it.
  const std::string& unit() const { return m_unit; }

 private:
  store::Workspace& m_ws;
  Prompts m_prompts;
  ProjectRegistration m_registration;
  TemplateDocument m_templates;
  TemplateDocument::Subscription m_hearing;  // the selected template's unit
  std::string m_unit;
  RecordSource m_schedule = RecordSource::Plan;
  RecordSource m_resources = RecordSource::Plan;
};

}  // namespace zentavo::core
