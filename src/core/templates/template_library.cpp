#include "core/templates/template_library.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

#include "core/forms/field_input.h"
#include "core/forms/messages.h"
#include "core/lookup/unit_price_lookup.h"
#include "core/schema/schema.h"
#include "core/shell/config_tables.h"
#include "core/shell/settings.h"
#include "core/shell/window_ids.h"
#include "core/templates/template_rows.h"
#include "store/change_set.h"
#include "store/codepage.h"
#include "store/date_text.h"
#include "store/error.h"
#include "store/number_text.h"

namespace zentavo::core {

namespace {

constexpr const char* kLevelFields[kLevelCount] = {"type", "item1", "item2", "item3"};

// With a count below four the key covers only the upper levels, which is how subtreeOf and rename
// seek a whole branch.
std::string levelKey(const Levels& levels, int count) {
  std::string key;
  for (int i = 0; i < count; ++i) key += keyPart(levels[static_cast<std::size_t>(i)], kLevelWidth);
  return key;
}

std::string twoDigits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

std::string lastLevel(std::string_view path) {
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

bool changeHeader(store::Workspace& ws, const std::filesystem::path& programDir, store::Cursor& templates,
                  std::string_view typed, const Prompts& prompts) {
  auto refuse = [&](std::string_view text, std::string_view title) {
    if (prompts.tell) prompts.tell(std::string(text), std::string(title));
    return false;
  };
  if (templates.eof()) return false;
  std::string header;
  try {
    header = fitName(typed);
  } catch (const store::Error&) {
    return refuse(message::templates::kHeaderBadCharacter, kZentavo);
  }
  if (header.empty()) return refuse(message::templates::kHeaderEmpty, kZentavo);
  // Headers are compared whole: a header that merely begins another is its own.
  const std::string key = keyPart(header, kLevelWidth);
  store::Cursor& names = ws.use(templates.table().path(), "aphdr");
  if (names.order() != "pname") names.setOrder("pname");
  const store::Codec& codec = names.dbf().codec();
  for (bool found = names.seekKey(key); found && !names.eof(); names.skip()) {
    if (codec.encode(names.text("pname")) != key) break;
    if (names.recno() != templates.recno()) {
      ws.close("aphdr");
      return refuse(kSameProjectName, kBrelind);
    }
  }
  ws.close("aphdr");
  const std::string old = trimBlanks(templates.text("pname"));
  store::ChangeSet set("헤더 이름 바꾸기");  // the header and its template's rows move together
  templates.setText("pname", header);
  refileTemplateRows(ws, programDir, old, header);
  set.commit();
  return true;
}

TemplateLibrary::TemplateLibrary(store::Workspace& ws, Session& session, Prompts prompts)
    : m_ws(ws), m_session(session), m_prompts(std::move(prompts)) {
  m_edits.addCell(std::string(kNameCell), {{}, [this] {
                                             if (rename(m_boxes.name, RenameSource::NameBox) == RenameResult::Refused &&
                                                 m_selected != TemplateTree::kNone)
                                               m_boxes.name = m_tree.node(m_selected).text;
                                           }});
  m_edits.addCell(std::string(kHeaderCell), {{}, [this] { applyHeader(); }});
}

void TemplateLibrary::open(ProjectWindowLink* project) {
  const std::filesystem::path& dir = m_session.programDir;
  m_apjt = &m_ws.use(schemaTable("apjt").path(dir), "apjt");
  m_apjt->setOrder("type");
  m_stpu = &m_ws.use(schemaTable("stpu").path(dir), "stpu");
  if (m_stpu->order() != "stpu") m_stpu->setOrder("stpu");
  // Second cursor on the template table, ordered by header, for freeHeader to search while m_apjt
  // stays on its record.
  m_apname = &m_ws.use(schemaTable("apjt").path(dir), "apname");
  m_apname->setOrder("pname");
  m_project = project;
  m_newProjectEnabled = project != nullptr;
  buildTree(Settings(dir).apjtitem().value_or(""));
  checkbuttons();
}

void TemplateLibrary::close() {
  Settings(m_session.programDir).setApjtitem(m_boxes.path);
  m_ws.close("apname");
  // wpname is opened on demand by projectNameTaken, so it may not be there.
  if (m_ws.isOpen("wpname")) m_ws.close("wpname");
  m_apname = nullptr;
}

void TemplateLibrary::buildTree(const std::string& savedPath) {
  m_tree = TemplateTree();
  m_selected = TemplateTree::kNone;
  std::unordered_map<std::string, int> byPath;
  std::string previous;
  // The walk meets the records in type order and links each to a parent already in byPath, so a
  // parent has to come before its children.
  for (m_apjt->goTop(); !m_apjt->eof(); m_apjt->skip()) {
    Levels levels = currentLevels();
    if (levels[0].empty()) continue;
    std::string path = pathOf(levels);
    if (path == previous || byPath.count(path)) continue;
    previous = path;
    int parent = TemplateTree::kNone;
    auto slash = path.rfind('/');
    if (slash != std::string::npos) {
      auto it = byPath.find(path.substr(0, slash));
      if (it == byPath.end()) continue;  // no record of its parent: not reachable in the tree
      parent = it->second;
    }
    byPath.emplace(path, m_tree.add(parent, m_tree.newkey(), lastLevel(path)));
  }
  if (m_tree.empty()) return;
  m_selected = m_tree.longestMatch(savedPath);
  if (m_selected == TemplateTree::kNone) m_selected = m_tree.first();
}

Levels TemplateLibrary::currentLevels() const {
  Levels levels;
  if (!m_apjt || m_apjt->eof()) return levels;
  for (int i = 0; i < kLevelCount; ++i) levels[static_cast<std::size_t>(i)] = trimBlanks(m_apjt->text(kLevelFields[i]));
  return levels;
}

bool TemplateLibrary::positionOn(const Levels& levels) {
  if (m_apjt->order() != "type") m_apjt->setOrder("type");
  // All four levels go into the key, so the blank lower ones tell a node's own record from those
  // of its children.
  return m_apjt->seekKey(levelKey(levels, kLevelCount));
}

void TemplateLibrary::select(int node) {
  m_selected = node;
  checkbuttons();
}

void TemplateLibrary::checkbuttons() {
  if (m_selected == TemplateTree::kNone) {
    if (m_apjt->eof() || m_apjt->deleted()) m_apjt->goTop();
    m_boxes.path = pathOf(currentLevels());
    m_boxes.name = lastLevel(m_boxes.path);
  } else {
    m_boxes.path = m_tree.path(m_selected);
    m_boxes.name = m_tree.node(m_selected).text;
    positionOn(levelsOf(m_boxes.path));
  }
  if (!m_apjt->eof() && trimBlanks(m_apjt->text("pname")).empty()) mkpname();
  m_boxes.header = trimBlanks(m_apjt->text("pname"));
  m_boxes.process = trimBlanks(m_apjt->text("process"));
  m_boxes.unit = trimBlanks(m_apjt->text("unit"));
  proposeName();
  m_boxes.subItemTip = message::fill(message::templates::kSubItemTip, {m_boxes.path});
  m_boxes.deleteTip = message::fill(message::templates::kDeleteTip, {m_boxes.path});
  m_boxes.stepsTip = message::fill(message::templates::kStepsTip, {m_boxes.path});
  catalogueType();
  if (m_follow) m_follow(m_boxes.stepsTip);
}

std::optional<std::string> TemplateLibrary::freeHeader(const std::string& initials) {
  const store::Codec& codec = store::Codec::cp949();
  // Tries "AB00" to "AB99" for initials "AB" and gives nullopt when all 100 are taken.
  for (int n = 0; n < 100; ++n) {
    std::string candidate = initials + twoDigits(n);
    if (!m_apname->seekKey(codec.encode(candidate))) return candidate;
  }
  return std::nullopt;
}

void TemplateLibrary::mkpname() {
  if (m_apjt->eof()) return;
  std::string initials = initialsOf(currentLevels());
  std::string old = trimBlanks(m_apjt->text("pname"));
  // A header that still begins with the initials is kept, so "AB07" survives a rename that leaves
  // "AB" as the initials. Another header, even a typed one, is replaced when rename calls this,
  // provided a number is free.
  if (beginsWith(old, initials)) return;
  std::optional<std::string> header = freeHeader(initials);
  if (!header) return;
  m_apjt->setText("pname", *header);
  refileTemplateRows(m_ws, m_session.programDir, old, *header);
}

void TemplateLibrary::catalogueType() {
  std::string name;
  try {
    name = fitName(m_boxes.name);
  } catch (const store::Error&) {
    // A name that cannot be stored is left out of the catalogue without a message, as this runs on
    // each refresh of the boxes.
    return;
  }
  if (name.empty()) return;
  if (std::optional<store::RecNo> entry = findCatalogue("type", name)) {
    m_stpu->go(*entry);
    return;
  }
  m_stpu->appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("sort"), "type");
    t.setText(r, t.requireField("item"), name);
  });
}

std::optional<store::RecNo> TemplateLibrary::findCatalogue(std::string_view kind, std::string_view item) {
  return findCatalogueEntry(m_ws, m_session.programDir, kind, item);
}

int TemplateLibrary::appendTemplate(const Levels& levels) {
  // Only the levels are filled in. The header is still blank, and mkpname supplies it once select
  // has led to checkbuttons.
  m_apjt->appendBlank([&](store::DbfTable& t, store::Record& r) {
    for (int i = 0; i < kLevelCount; ++i)
      t.setText(r, t.requireField(kLevelFields[i]), levels[static_cast<std::size_t>(i)]);
  });
  return static_cast<int>(m_apjt->recno());
}

int TemplateLibrary::addTopType() {
  // A generated name left unrenamed by an earlier opening is skipped, so the
  // new node always gets a record of its own.
  Levels levels;
  std::string key;
  do {
    key = m_tree.newkey();
    levels[0] = "Type" + key;
  } while (positionOn(levels));
  appendTemplate(levels);
  int node = m_tree.add(TemplateTree::kNone, key, levels[0]);
  select(node);
  return node;
}

int TemplateLibrary::addSubItem() {
  if (m_apjt->eof()) return TemplateTree::kNone;
  int parent = m_selected;
  std::string path = parent != TemplateTree::kNone ? m_tree.path(parent) : pathOf(currentLevels());
  if (path.empty()) return TemplateTree::kNone;
  if (parent == TemplateTree::kNone) parent = m_tree.find(path);
  if (parent == TemplateTree::kNone) return TemplateTree::kNone;
  int depth = m_tree.depth(parent);
  // A top node has depth 1, so depth is also the index of the first free level: below a type the
  // new item goes into levels[1]. At depth 4 no level is left.
  if (depth >= kLevelCount) return TemplateTree::kNone;
  Levels levels = levelsOf(path);
  std::string key;
  do {
    key = m_tree.newkey();
    levels[static_cast<std::size_t>(depth)] = "Item" + key;
  } while (positionOn(levels));
  appendTemplate(levels);
  int node = m_tree.add(parent, key, levels[static_cast<std::size_t>(depth)]);
  select(node);
  return node;
}

void TemplateLibrary::refuse(std::string_view text, std::string_view title) {
  if (m_prompts.tell) m_prompts.tell(std::string(text), std::string(title));
}

RenameResult TemplateLibrary::labelEdited(bool cancel, std::optional<std::string> newName) {
  if (cancel || !newName) return RenameResult::Cancelled;
  return rename(*newName, RenameSource::Label);
}

void TemplateLibrary::nameTyped(std::string text) {
  m_boxes.name = std::move(text);
  m_edits.markTyped();
}

void TemplateLibrary::headerTyped(std::string text) {
  m_boxes.header = std::move(text);
  m_edits.markTyped();
}

// rename trims what it gets, so a blank pick counts there as an empty name and is refused for a
// top type.
void TemplateLibrary::pickName(std::string_view item) {
  m_boxes.name = trimBlanks(item);
  rename(m_boxes.name.empty() ? std::string(kLevelWidth, ' ') : m_boxes.name, RenameSource::Pick);
}

// Collects the record numbers before anything is changed, because rename and deleteSelected alter
// the records and would disturb a walk along the index. Matching records lie together in type
// order, so the first one outside ends the walk. For level 1 and type "A" the result holds the
// records of A, A/B and A/B/C. The cursor is left moved, so callers have to position it again.
std::vector<store::RecNo> TemplateLibrary::subtreeOf(const Levels& levels, int level) {
  if (m_apjt->order() != "type") m_apjt->setOrder("type");
  std::vector<store::RecNo> records;
  for (bool found = m_apjt->seekKey(levelKey(levels, level)); found && !m_apjt->eof(); m_apjt->skip()) {
    Levels row = currentLevels();
    bool inside = true;
    for (int i = 0; i < level && inside; ++i) inside = row[static_cast<std::size_t>(i)] == levels[static_cast<std::size_t>(i)];
    if (!inside) break;
    records.push_back(m_apjt->recno());
  }
  return records;
}

RenameResult TemplateLibrary::rename(const std::string& newName, RenameSource source) {
  if (m_apjt->eof()) return RenameResult::Cancelled;
  const Levels levels = currentLevels();
  const int level = levelOf(levels);
  if (level == 0) return RenameResult::Cancelled;

  // Every check comes before the first write, so a refused rename leaves no trace.
  const std::string typed = trimBlanks(newName);
  if (std::optional<std::string> problem = levelNameProblem(typed)) {
    refuse(*problem);
    return RenameResult::Refused;
  }
  // A name put into the name box at once (a paste) over the width is refused
  // by the write rule, as every box refuses it, rather than stored cut.
  if (source == RenameSource::NameBox) {
    FieldInput input;
    input.caption = message::templates::kItemName;
    input.width = kLevelWidth;
    if (std::optional<std::string> problem = refusal(input, typed)) {
      refuse(*problem);
      return RenameResult::Refused;
    }
  }
  const std::string name = fitName(typed);
  if (level == 1 && name.empty()) {
    refuse(message::templates::kTopNameEmpty);
    return RenameResult::Refused;
  }
  const store::RecNo current = m_apjt->recno();
  Levels renamed = levels;
  renamed[static_cast<std::size_t>(level - 1)] = name;
  bool sibling = m_apjt->seekKey(levelKey(renamed, level)) && m_apjt->recno() != current;
  if (sibling) {
    m_apjt->go(current);
    refuse(kSameItem, kBrelind);
    return RenameResult::Refused;
  }

  // The subtree: every record whose levels down to the renamed one are the current record's.
  const std::vector<store::RecNo> subtree = subtreeOf(levels, level);

  // The subtree's rows and the catalogue are renamed as one change set.
  store::ChangeSet set("유형 이름 바꾸기");
  int node = m_selected != TemplateTree::kNone ? m_selected : m_tree.find(pathOf(levels));
  if (node != TemplateTree::kNone) m_tree.setText(node, name);
  const char* field = kLevelFields[level - 1];
  for (store::RecNo r : subtree) {
    m_apjt->go(r);
    m_apjt->setText(field, name);
    mkpname();
  }

  // A typed name renames the catalogue entry of the old name (the box held the
  // old name until the user typed over it); a label edit or a pick leaves the
  // catalogue to checkbuttons, which adds the new name when it is missing.
  if (source == RenameSource::NameBox) {
    const std::string old = levels[static_cast<std::size_t>(level - 1)];
    std::optional<store::RecNo> entry = findCatalogue("type", old);
    if (entry && old != name && !findCatalogue("type", name)) {
      m_stpu->go(*entry);
      m_stpu->setText("item", name);
    }
  }

  m_apjt->go(current);
  if (node != TemplateTree::kNone) m_selected = node;
  checkbuttons();
  set.commit();
  return RenameResult::Renamed;
}

void TemplateLibrary::applyHeader() {
  if (!m_apjt->eof()) changeHeader(m_ws, m_session.programDir, *m_apjt, m_boxes.header, m_prompts);
  // Read back from the record whether or not the change was accepted, so refused text disappears
  // from the box.
  m_boxes.header = trimBlanks(m_apjt->text("pname"));
  proposeName();
}

bool TemplateLibrary::deleteSelected() {
  if (m_selected == TemplateTree::kNone) return false;
  const std::string path = m_tree.path(m_selected);
  if (!m_prompts.ask ||
      !m_prompts.ask(message::fill(message::common::kDeleteItemQuestion, {path}), std::string(kZentavo)))
    return false;
  const Levels levels = levelsOf(path);
  const int level = m_tree.depth(m_selected);
  const std::vector<store::RecNo> subtree = subtreeOf(levels, level);
  store::ChangeSet set("유형 삭제");  // the templates go with all their rows, or none does
  for (store::RecNo r : subtree) {
    m_apjt->go(r);
    std::string header = trimBlanks(m_apjt->text("pname"));
    m_apjt->markDeleted();
    deleteTemplateRows(m_ws, m_session.programDir, header);
  }
  set.commit();
  int next = m_tree.neighbour(m_selected);
  m_tree.remove(m_selected);
  m_selected = next;
  if (next == TemplateTree::kNone) m_apjt->goTop();
  checkbuttons();
  return true;
}

bool TemplateLibrary::projectNameTaken(std::string_view name) {
  // Needs a project window: both callers test m_project first. The wpname cursor leaves the
  // window's own cursor on its record and stays open until close.
  store::Cursor& projects = m_project->projects();
  store::Cursor& names = m_ws.use(projects.table().path(), "wpname");
  if (names.order() != "pname") names.setOrder("pname");
  return names.seekKey(keyPart(name, kProjectNameWidth));
}

void TemplateLibrary::proposeName() {
  const std::string header = m_apjt->eof() ? std::string() : trimBlanks(m_apjt->text("pname"));
  if (!m_project) {
    m_boxes.proposedName = header + "_" + m_session.dyyyy + "_0000";
    return;
  }
  if (header.empty()) {
    m_boxes.proposedName.clear();
    return;
  }
  // Takes the first free serial: header "AB01" in 2024 gives "AB01_2024_001", and "AB01_2024_002"
  // once that name exists.
  for (int n = 1; n <= 999; ++n) {
    char serial[8];
    std::snprintf(serial, sizeof serial, "%03d", n);
    std::string candidate = header + "_" + m_session.dyyyy + "_" + serial;
    if (!projectNameTaken(candidate)) {
      m_boxes.proposedName = candidate;
      return;
    }
  }
}

std::string TemplateLibrary::initialBaseDate() { return m_project ? m_project->workDate() : store::today(); }

NewProjectResult TemplateLibrary::createProject(std::string_view baseDate, std::string_view name,
                                                std::string_view scale) {
  if (!m_project) return NewProjectResult::NoProjectWindow;
  if (m_apjt->eof() || trimBlanks(m_apjt->text("pname")).empty()) {
    refuse(kFulfillName, kBrelind);
    return NewProjectResult::Refused;
  }
  std::string stored;
  try {
    stored = fitName(name, kProjectNameWidth);
  } catch (const store::Error&) {
    refuse(message::templates::kNameBadCharacter);
    return NewProjectResult::Refused;
  }
  if (stored.empty()) {
    refuse(kFulfillName, kBrelind);
    return NewProjectResult::Refused;
  }
  if (projectNameTaken(stored)) {
    refuse(kSameProjectName, kBrelind);
    return NewProjectResult::Refused;
  }
  std::optional<store::Ymd> date = store::parseDate(baseDate);
  if (!date) {
    refuse(message::templates::kBadBaseDate);
    return NewProjectResult::Refused;
  }
  const Levels levels = currentLevels();
  const std::string process = trimBlanks(m_apjt->text("process"));
  const std::string unit = trimBlanks(m_apjt->text("unit"));
  const double capacity = store::leadingNumber(scale);
  m_project->projects().appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setNumber(r, t.requireField("act"), 1);
    t.setText(r, t.requireField("pname"), stored);
    for (int i = 0; i < kLevelCount; ++i)
      t.setText(r, t.requireField(kLevelFields[i]), levels[static_cast<std::size_t>(i)]);
    t.setText(r, t.requireField("process"), process);
    t.setText(r, t.requireField("unit"), unit);
    t.setText(r, t.requireField("ymd"), store::formatDate(*date));
    t.setNumber(r, t.requireField("capacity"), capacity);
  });
  m_project->newpjt();
  m_project->focusProjectList();
  return NewProjectResult::Created;
}

bool TemplateLibrary::stepsRequested() {
  if (m_apjt->eof() || trimBlanks(m_apjt->text("pname")).empty()) {
    refuse(kFulfillName, kBrelind);
    // Selecting the new type has checkbuttons make a header for it. The answer is still false, so
    // the steps need a second request.
    addTopType();
    return false;
  }
  return true;
}

}  // namespace zentavo::core
