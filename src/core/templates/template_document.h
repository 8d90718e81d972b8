// The template library's document, shown by the template window: the rules of
// TemplateLibrary as operations that return what they changed and tell every
// view. The name and header cells of its protocol tell the views too, and so
// does a name picked in the unit price lookup. The steps editor hears
// `StepsFollow` to follow the selected template.
#pragma once

#include <string>
#include <string_view>

#include "core/forms/document.h"
#include "core/templates/template_library.h"

namespace zentavo::core {

enum class TemplateChange {
  Tree,         // the nodes and the selection
  Boxes,        // the path, name, header, base process boxes and the tooltips
  Template,     // the current template record (its bound boxes)
  NewProject,   // whether the new-project part is enabled, and its proposed name
  StepsFollow,  // the steps editor must follow the selection (followCaption())
};
using TemplateChanges = Changes<TemplateChange>;

inline constexpr TemplateChanges kTemplateShown{TemplateChange::Tree, TemplateChange::Boxes, TemplateChange::Template,
                                                TemplateChange::NewProject};

class TemplateDocument : public Document<TemplateChange>, public NamePickTarget {
 public:
  TemplateDocument(store::Workspace& ws, Session& session, Prompts prompts);

  TemplateLibrary& library() { return m_library; }

  // See TemplateLibrary::open(); `project` lends the new-project part.
  TemplateChanges open(ProjectWindowLink* project);
  void close() { m_library.close(); }
  // The working project window came or went.
  TemplateChanges linkProject(ProjectWindowLink* project);

  TemplateChanges select(int node);
  TemplateChanges checkbuttons();
  TemplateChanges labelEdited(int node, std::string_view text);
  TemplateChanges addTopType();
  TemplateChanges addSubItem();
  TemplateChanges deleteSelected();
  // ">>": whether the steps editor may open (a blank header adds a top type).
  bool stepsRequested();
  NewProjectResult createProject(std::string_view baseDate, std::string_view name, std::string_view scale);

  // NamePickTarget: the name box takes the item, then the level is renamed.
  void pickName(std::string_view item) override;

  const std::string& followCaption() const { return m_followCaption; }

 private:
  TemplateLibrary m_library;
  std::string m_followCaption;
};

}  // namespace zentavo::core
