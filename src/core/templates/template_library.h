// The rules of the template window (`aproject`): the tree of template types,
// every node one record of `apjt`; the selection and what it shows
// (`checkbuttons`); headers made from the initials of the levels (`mkpname`);
// adding, renaming and deleting nodes; typing a header; the catalogue entries
// of kind "type"; and the new-project part that starts a working project from
// the selected template. The window binds its tree, boxes and buttons to these
// operations and draws from tree() and boxes().
//
// The window works on the shared cursors `apjt` (tag `type`) and `stpu` (tag
// `stpu`), and on a cursor of its own, `apname` (tag `pname`), for header
// look-ups. The current record of `apjt` is the current template of every
// window.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/forms/edit_protocol.h"
#include "core/forms/messages.h"
#include "core/lookup/pick_target.h"
#include "core/shell/session.h"
#include "core/templates/template_names.h"
#include "core/templates/template_tree.h"
#include "store/cursor.h"

namespace zentavo::core {

inline constexpr std::string_view kSameItem = "There's Same-Item already!";
inline constexpr std::string_view kSameProjectName = "There's  a Same Project_Name already!";
inline constexpr std::string_view kFulfillName = "Fulfill Please, your Project items with NewName!";
inline constexpr std::string_view kBrelind = "Brelind";
inline constexpr std::string_view kZentavo = "Zentavo";
inline constexpr std::string_view kStepsTipBeforeSelection = message::templates::kStepsTipBeforeSelection;

// What the template window needs of the working project window.
class ProjectWindowLink {
 public:
  virtual ~ProjectWindowLink() = default;
  // `wpjt` as that window has it open; a new project is appended there.
  virtual store::Cursor& projects() = 0;
  // The year, month and day of its date picker, as yyyy.mm.dd.
  virtual std::string workDate() = 0;
  // `newpjt`: fills the new (current) project from its template.
  virtual void newpjt() = 0;
  virtual void focusProjectList() = 0;
};

// The texts of the window's boxes and rebuilt tooltips.
struct TemplateBoxes {
  std::string path;          // read-only: the selected path
  std::string name;          // "항목명:"
  std::string header;        // "프로젝트 헤더 명:"
  std::string process;       // base process, read-only
  std::string unit;
  std::string proposedName;  // "명칭:" of the new project
  std::string subItemTip;
  std::string deleteTip;
  std::string stepsTip = std::string(kStepsTipBeforeSelection);
};

enum class RenameResult { Renamed, Cancelled, Refused };
enum class NewProjectResult { NoProjectWindow, Refused, Created };

// Names of the cells of the window's edited flag `id2`.
inline constexpr std::string_view kNameCell = "name";
inline constexpr std::string_view kHeaderCell = "header";

class TemplateLibrary : public NamePickTarget {
 public:
  TemplateLibrary(store::Workspace& ws, Session& session, Prompts prompts);

  // Creation: opens the cursors, reads the saved path ("apjtitem"), builds the
  // tree and selects the saved node. `project` is the working project window
  // when that window opens this one (the new-project part is then enabled).
  // The window's position record ("oapt") is the window's own business.
  void open(ProjectWindowLink* project = nullptr);
  // Closing: writes the path box to "apjtitem" and closes `apname`.
  void close();

  bool newProjectEnabled() const { return m_newProjectEnabled; }
  // The working project window as it exists now (nullptr when it closed).
  void setProjectWindow(ProjectWindowLink* project) { m_project = project; }
  // Called with the caption when the steps editor must follow the selection;
  // empty while the editor does not exist.
  void setStepsFollower(std::function<void(const std::string& caption)> follow) { m_follow = std::move(follow); }

  const TemplateTree& tree() const { return m_tree; }
  int selected() const { return m_selected; }
  const TemplateBoxes& boxes() const { return m_boxes; }
  store::Cursor& templates() { return *m_apjt; }

  // A click on a node: selects it and runs checkbuttons.
  void select(int node);
  // Synchronises the boxes, the current template and the catalogue with the
  // selection; also when the window gets the focus.
  void checkbuttons();
  // Gives the current template a header made of its initials and the first free
  // number 00..99 when its header does not begin with its initials.
  void mkpname();

  // "주 항목 등록" and "부 항목 등록"; the new node, or kNone when nothing was added.
  int addTopType();
  int addSubItem();

  // The tree's label-edit handler: cancel (or no name) changes nothing.
  RenameResult labelEdited(bool cancel, std::optional<std::string> newName);
  // The name box and header box with the edited flag `id2`: the window reports
  // each change of the text, and leaving the box runs the rename or the header
  // change when the text was typed.
  EditProtocol& editProtocol() { return m_edits; }
  void nameTyped(std::string text);
  void headerTyped(std::string text);
  // "oapt" pick: the name box takes the item, then the level is renamed to it.
  void pickName(std::string_view item) override;

  // "삭제": asks, then deletes the selected node's subtree. False when nothing
  // was deleted.
  bool deleteSelected();

  // Proposes the new project's name into boxes().proposedName.
  void proposeName();
  // "<< 새 프로젝트 등록" with the date picker's date (yyyy.mm.dd), the name box
  // and the scale box texts.
  NewProjectResult createProject(std::string_view baseDate, std::string_view name, std::string_view scale);

  // ">>": true when the steps editor may open; with a blank header it says so
  // and adds a top type instead.
  bool stepsRequested();

  // The date picker's first date: the working project window's work date when
  // that window exists, else today.
  std::string initialBaseDate();

  // The current template's levels, trimmed.
  Levels currentLevels() const;

 private:
  enum class RenameSource { Label, NameBox, Pick };

  void refuse(std::string_view text, std::string_view title = kZentavo);
  RenameResult rename(const std::string& newName, RenameSource source);
  // The records (by tag `type`) whose levels down to `level` are those of `levels`.
  std::vector<store::RecNo> subtreeOf(const Levels& levels, int level);
  void applyHeader();
  std::optional<std::string> freeHeader(const std::string& initials);
  bool projectNameTaken(std::string_view name);
  void catalogueType();
  std::optional<store::RecNo> findCatalogue(std::string_view kind, std::string_view item);
  bool positionOn(const Levels& levels);
  void buildTree(const std::string& savedPath);
  int appendTemplate(const Levels& levels);

  store::Workspace& m_ws;
  Session& m_session;
  Prompts m_prompts;
  store::Cursor* m_apjt = nullptr;
  store::Cursor* m_apname = nullptr;
  store::Cursor* m_stpu = nullptr;
  ProjectWindowLink* m_project = nullptr;
  bool m_newProjectEnabled = false;
  std::function<void(const std::string&)> m_follow;
  TemplateTree m_tree;
  int m_selected = TemplateTree::kNone;
  TemplateBoxes m_boxes;
  EditProtocol m_edits;
};

// A header typed for the current record of `templates` (the shared `apjt`):
// refused with a message (and nothing written) when it is blank, cannot be
// stored, or is another template's; otherwise stored, and the template's step
// and resource rows follow it. True when stored.
bool changeHeader(store::Workspace& ws, const std::filesystem::path& programDir, store::Cursor& templates,
                  std::string_view typed, const Prompts& prompts);

}  // namespace zentavo::core
