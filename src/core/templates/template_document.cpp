#include "core/templates/template_document.h"

#include <utility>

namespace zentavo::core {

TemplateDocument::TemplateDocument(store::Workspace& ws, Session& session, Prompts prompts)
    : m_library(ws, session, std::move(prompts)) {
  m_library.editProtocol().setHandled([this](std::string_view) { tell(kTemplateShown); });
  m_library.setStepsFollower([this](const std::string& caption) {
    m_followCaption = caption;
    tell(TemplateChange::StepsFollow);
  });
}

TemplateChanges TemplateDocument::open(ProjectWindowLink* project) {
  m_library.open(project);
  return tell(kTemplateShown);
}

TemplateChanges TemplateDocument::linkProject(ProjectWindowLink* project) {
  m_library.setProjectWindow(project);
  m_library.proposeName();
  return tell(TemplateChange::NewProject);
}

TemplateChanges TemplateDocument::select(int node) {
  m_library.select(node);
  return tell(kTemplateShown);
}

TemplateChanges TemplateDocument::checkbuttons() {
  m_library.checkbuttons();
  return tell(kTemplateShown);
}

TemplateChanges TemplateDocument::labelEdited(int node, std::string_view text) {
  // The label edited is the node renamed, whatever was selected.
  if (node != m_library.selected()) m_library.select(node);
  m_library.labelEdited(false, text.empty() ? std::string(kLevelWidth, ' ') : std::string(text));
  return tell(kTemplateShown);
}

TemplateChanges TemplateDocument::addTopType() {
  m_library.addTopType();
  return tell(kTemplateShown);
}

TemplateChanges TemplateDocument::addSubItem() {
  m_library.addSubItem();
  return tell(kTemplateShown);
}

TemplateChanges TemplateDocument::deleteSelected() {
  m_library.deleteSelected();
  return tell(kTemplateShown);
}

bool TemplateDocument::stepsRequested() {
  const bool allowed = m_library.stepsRequested();
  tell(kTemplateShown);
  return allowed;
}

NewProjectResult TemplateDocument::createProject(std::string_view baseDate, std::string_view name,
                                                 std::string_view scale) {
  const NewProjectResult result = m_library.createProject(baseDate, name, scale);
  tell(kTemplateShown);
  return result;
}

void TemplateDocument::pickName(std::string_view item) {
  m_library.pickName(item);
  tell(kTemplateShown);
}

}  // namespace zentavo::core
