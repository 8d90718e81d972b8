// The template window's rules: the tree built from the template records, the
// selection, headers from initials, adding, renaming and deleting nodes, typed
// headers, the catalogue entries of kind "type" and the new working project.
#include "core/templates/template_library.h"

#include <gtest/gtest.h>

#include "core/shell/settings.h"
#include "core/templates/template_fixture.h"

namespace zentavo::core {
namespace {

// Exercises the template tree, its boxes and its tables through a TemplateLibrary that shares the
// fixture's workspace and session. A test seeds tables, opens the library, selects a node by path,
// drives one edit and then compares the tree, the boxes and the rows read back from the table
// files. A second library built inside a test works on the same program directory, which is how
// closing and reopening are played. Edits in the name and header boxes take two steps, the typed
// text and then lostFocus on the cell. Message boxes collect in `shown`, so tests clear it before
// counting.
class TemplateLibraryTest : public TemplatesTest {
 protected:
  // Constructed with the fixture, so before SetUp calls makeTable. Tests may therefore still seed
  // or replace tables up to the call of open().
  TemplateLibrary library{ws, dir.session, prompts()};

  std::vector<std::string> paths() {
    // Key and path are joined so that one comparison covers numbering, reading order and ancestry
    // together.
    std::vector<std::string> out;
    for (int n : library.tree().inOrder()) out.push_back(library.tree().node(n).key + " " + library.tree().path(n));
    return out;
  }
  void selectPath(const std::string& path) {
    int node = library.tree().find(path);
    // A failed ASSERT leaves just this helper. The calling test goes on with the former selection,
    // so later failures in it may be mere consequences.
    ASSERT_NE(node, TemplateTree::kNone) << path;
    library.select(node);
  }
  // Empty levels stay visible as empty fields: a top type with header Ty00 reads "Type1_||||Ty00".
  // Rows come in physical order without the deleted ones.
  std::vector<std::string> templates() { return live("apjt", {"type", "item1", "item2", "item3", "pname"}); }
};

class LibraryWithTypes : public TemplateLibraryTest {
 protected:
  // SetUp reaches this through the virtual call, so the rows are in apjt before a test body
  // starts. 영농/상가 is placed ahead of 영농/밭 on purpose: the tree has to sort them the other way
  // round.
  std::vector<Row> templateRows() override {
    return {{{"type", "건설"}, {"pname", "건00"}},
            {{"type", "건설"}, {"item1", "상가"}, {"pname", "건상00"}},
            {{"type", "건설"}, {"item1", "상가"}, {"item2", "주상"}, {"pname", "건상주00"}},
            {{"type", "건설"}, {"item1", "상가"}, {"item2", "주상"}, {"item3", "고층"}, {"pname", "건상주고00"}},
            {{"type", "영농"}, {"pname", "영00"}},
            {{"type", "영농"}, {"item1", "상가"}, {"pname", "영상00"}},
            {{"type", "영농"}, {"item1", "밭"}, {"pname", "영밭00"}},
            {{"type", "영농"}, {"item1", "밭"}, {"pname", "XX00"}},  // a second record of one path
            {{"type", ""}, {"item1", "lost"}, {"pname", "ZZ00"}}};  // no type: never shown
  }
};

TEST_F(TemplateLibraryTest, AnEmptyLibraryStartsEmptyAndItsFirstTypeIsType1WithHeaderTy00) {
  library.open();
  EXPECT_TRUE(library.tree().empty());
  // With no node there is no numbered key, and this fixed text stands in its place.
  EXPECT_EQ(library.tree().lastKey(), "cnextkey");
  int node = library.addTopType();
  ASSERT_NE(node, TemplateTree::kNone);
  EXPECT_EQ(library.tree().node(node).key, "1_");
  EXPECT_EQ(library.selected(), node);
  // The header is made of the first two letters of "Type1_" plus the first free serial, 00.
  EXPECT_EQ(templates(), (std::vector<std::string>{"Type1_||||Ty00"}));
  EXPECT_EQ(library.boxes().path, "Type1_");
  EXPECT_EQ(library.boxes().header, "Ty00");
  EXPECT_EQ(library.boxes().subItemTip, "큰 분류 \"Type1_\" 밑에 작은 분류를 생성");
  EXPECT_EQ(library.boxes().deleteTip, "선택된 항목 \"Type1_\" 를 삭제합니다.");
  EXPECT_EQ(library.boxes().stepsTip, "선택된 \"Type1_\" 의 소요 일정,자원내역(기초자료)");
  // Adding a type also enters its name in the catalogue under the kind "type".
  EXPECT_EQ(live("stpu", {"sort", "item"}), (std::vector<std::string>{"type|Type1_"}));
}

TEST_F(LibraryWithTypes, TheTreeHasOneNodePerPathKeyedInReadingOrder) {
  library.open();
  // Nine records yield seven nodes: the two records of 영농/밭 share one, and the record without a
  // type gets none.
  EXPECT_EQ(paths(), (std::vector<std::string>{"1_ 건설", "2_ 건설/상가", "3_ 건설/상가/주상", "4_ 건설/상가/주상/고층",
                                               "5_ 영농", "6_ 영농/밭", "7_ 영농/상가"}));
  EXPECT_EQ(library.tree().lastKey(), "7_");
  EXPECT_EQ(library.selected(), library.tree().first());
}

TEST_F(LibraryWithTypes, TheSavedPathSelectsItsNodeOrItsLongestExistingPart) {
  // A saved path loses parts from its end until a node matches: 영농/밭/없음 falls back to 영농/밭. When
  // not even the first part exists, as with 없음, the first node is selected.
  const std::pair<const char*, const char*> cases[] = {
      {"건설/상가/주상", "건설/상가/주상"}, {"영농/밭/없음", "영농/밭"}, {"없음", "건설"}};
  for (auto [saved, selected] : cases) {
    Settings(dir.path()).setApjtitem(saved);
    // A new library for each case, so that the selection can come from the saved setting and not
    // from the case before.
    TemplateLibrary fresh(ws, dir.session, prompts());
    fresh.open();
    // Stops before path() is asked about a node that does not exist.
    ASSERT_NE(fresh.selected(), TemplateTree::kNone);
    EXPECT_EQ(fresh.tree().path(fresh.selected()), selected) << saved;
    EXPECT_EQ(fresh.boxes().path, selected);
    EXPECT_EQ(fresh.currentLevels(), levelsOf(selected));
  }
}

TEST_F(LibraryWithTypes, ClosingSavesThePathThatTheNextOpeningSelects) {
  library.open();
  selectPath("영농/상가");
  library.close();
  // Read through a new Settings object, which shows that close() stored the path outside the
  // library itself.
  EXPECT_EQ(Settings(dir.path()).apjtitem(), "영농/상가");
  TemplateLibrary again(ws, dir.session, prompts());
  again.open();
  EXPECT_EQ(again.boxes().path, "영농/상가");
}

TEST_F(TemplateLibraryTest, SubItemsGoBelowTheSelectionButNeverBelowTheFourthLevel) {
  library.open();
  int type = library.addTopType();
  int item = library.addSubItem();
  EXPECT_EQ(library.tree().node(item).parent, type);
  // The number in a generated name is the node's key number, counted over the whole tree: the
  // second node is Item2_ although it is the first item below its type.
  EXPECT_EQ(library.boxes().path, "Type1_/Item2_");
  EXPECT_EQ(library.boxes().header, "TyIt00");
  library.addSubItem();
  int fourth = library.addSubItem();
  EXPECT_EQ(library.tree().depth(fourth), 4);
  // A fifth level is refused without side effects: no node comes back, the fourth stays selected
  // and the table keeps its four rows.
  EXPECT_EQ(library.addSubItem(), TemplateTree::kNone);
  EXPECT_EQ(library.selected(), fourth);
  EXPECT_EQ(templates().size(), 4u);
  EXPECT_EQ(templates().back(), "Type1_|Item2_|Item3_|Item4_|TyItItIt00");
}

TEST_F(TemplateLibraryTest, AGeneratedNameLeftFromAnEarlierOpeningIsNotGivenAgain) {
  library.open();
  library.addTopType();  // Type1_, Ty00
  library.addTopType();  // Type2_, Ty01
  selectPath("Type1_");
  // The confirmation is answered with OK because `answers` is empty.
  ASSERT_TRUE(library.deleteSelected());
  TemplateLibrary again(ws, dir.session, prompts());
  again.open();  // Type2_ is its node 1_, so its next key is 2_ again
  int node = again.addTopType();
  // Key 2_ would produce the name Type2_, which the surviving record already has, so the number is
  // skipped in both the key and the text.
  EXPECT_EQ(again.tree().node(node).key, "3_");
  EXPECT_EQ(again.tree().node(node).text, "Type3_");
  // Header serials are searched separately from names. Deleting Type1_ freed Ty00, so Type3_ takes
  // it while Type2_ keeps Ty01.
  EXPECT_EQ(templates(), (std::vector<std::string>{"Type2_||||Ty01", "Type3_||||Ty00"}));
}

TEST_F(TemplateLibraryTest, RenamingANewTypeGivesItTheHeaderOfItsNewInitials) {
  library.open();
  for (int i = 0; i < 7; ++i) library.addTopType();  // the last is Type7_, header Ty06
  ASSERT_EQ(library.boxes().name, "Type7_");
  // The first argument says whether the edit was cancelled; the second is the new text, or
  // nothing.
  EXPECT_EQ(library.labelEdited(false, std::string("건설")), RenameResult::Renamed);
  EXPECT_EQ(library.boxes().path, "건설");
  EXPECT_EQ(library.boxes().header, "건00");
  EXPECT_EQ(library.tree().node(library.selected()).text, "건설");
  // The label edit leaves the old catalogue entry and adds one for the new name.
  EXPECT_EQ(live("stpu", {"sort", "item"}).back(), "type|건설");
}

TEST_F(LibraryWithTypes, RenamingATypeRenamesItsSubtreeAndRemakesOnlyHeadersWhoseInitialsNoLongerFit) {
  // Step rows belong to a template through `pname` alone: the first row hangs on 건설/상가, the second
  // on 영농.
  dir.makeTable("apjt11", {{{"pname", "건상00"}, {"order1", " 1"}, {"process1", "기초"}},
                           {{"pname", "영00"}, {"order1", " 1"}, {"process1", "파종"}}});
  library.open();
  selectPath("건설/상가");
  // Replaces 건상00, and the step row is carried along to 거상. The rename below must then leave this
  // header alone.
  library.headerTyped("거상");  // a header that already begins with the new initials 거상
  library.editProtocol().lostFocus(kHeaderCell);
  selectPath("건설");
  ASSERT_EQ(library.labelEdited(false, std::string("거제")), RenameResult::Renamed);
  EXPECT_EQ(paths(), (std::vector<std::string>{"1_ 거제", "2_ 거제/상가", "3_ 거제/상가/주상", "4_ 거제/상가/주상/고층",
                                               "5_ 영농", "6_ 영농/밭", "7_ 영농/상가"}));
  auto rows = templates();
  // The initial changes from 건 to 거, so 건00 becomes 거00 and 건상주00 becomes 거상주00. The typed 거상
  // already starts with the right initials and is kept even though it has no serial.
  EXPECT_EQ(rows[0], "거제||||거00");
  EXPECT_EQ(rows[1], "거제|상가|||거상");
  EXPECT_EQ(rows[2], "거제|상가|주상||거상주00");
  EXPECT_EQ(rows[3], "거제|상가|주상|고층|거상주고00");
  EXPECT_EQ(rows[4], "영농||||영00");
  // Step rows follow their template's header.
  EXPECT_EQ(live("apjt11", {"pname", "process1"}), (std::vector<std::string>{"거상|기초", "영00|파종"}));
}

TEST_F(LibraryWithTypes, ARefusedRenameChangesNothing) {
  library.open();
  // Taken once, ahead of all the cases: since each refusal must leave the table as it was, one
  // snapshot serves them all.
  const auto before = templates();
  struct Case {
    const char* path;
    const char* name;
    Shown message;
  };
  // An empty name below a type shortens the path to the parent's, which exists, so it counts as a
  // duplicate. At the top there is no parent to collide with, hence a message of its own. The
  // title is compared too, and differs between the duplicates and the other refusals.
  const Case cases[] = {
      {"영농/상가", "밭", {std::string(kSameItem), "Brelind"}},
      {"영농", "건설", {std::string(kSameItem), "Brelind"}},
      {"영농/밭", "", {std::string(kSameItem), "Brelind"}},  // the parent's own record matches
      {"영농", "", {"최상위 유형의 이름을 입력하세요.", "Zentavo"}},
      {"영농/밭", "논/밭", {"항목명에 \"/\" 는 쓸 수 없습니다.", "Zentavo"}},
      {"영농/밭", "\xE0\xB8\x81", {"항목명에 쓸 수 없는 문자가 있습니다.", "Zentavo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " -> " + c.name);
    selectPath(c.path);
    shown.clear();
    EXPECT_EQ(library.labelEdited(false, std::string(c.name)), RenameResult::Refused);
    EXPECT_EQ(shown, std::vector<Shown>{c.message});
    EXPECT_EQ(templates(), before);
    EXPECT_EQ(library.tree().path(library.selected()), c.path);
  }
  // Both a cancelled edit and one that delivers no text count as cancelled, and neither writes.
  EXPECT_EQ(library.labelEdited(true, std::string("x")), RenameResult::Cancelled);
  EXPECT_EQ(library.labelEdited(false, std::nullopt), RenameResult::Cancelled);
  EXPECT_EQ(templates(), before);
}

TEST_F(LibraryWithTypes, ALevelKeepsItsOwnNameThroughTheNameBoxAndThePick) {
  library.open();
  auto names = [&] { return live("apjt", {"type", "item1", "item2", "item3"}); };
  const auto before = names();
  // 영농/밭 has two records; 건설 a subtree below it.
  for (const char* path : {"건설", "영농/밭", "건설/상가/주상/고층"}) {
    SCOPED_TRACE(path);
    const Levels levels = levelsOf(path);
    // levelOf counts from one, so the last filled level sits one lower in the array: 영농/밭 has
    // level 2 and its own name at index 1.
    const std::string own = levels[static_cast<std::size_t>(levelOf(levels) - 1)];
    selectPath(path);
    shown.clear();
    library.nameTyped(own);
    EXPECT_TRUE(library.editProtocol().lostFocus(kNameCell));
    // The catalogue pick is a second way to the same rename and has to accept the unchanged name
    // as well.
    library.pickName(own);
    // A node's own records must not count as duplicates of it. 영농/밭 is the hard case, because its
    // second record would match even if the current one were left out.
    EXPECT_EQ(shown, std::vector<Shown>{});
    EXPECT_EQ(library.boxes().path, path);
    EXPECT_EQ(library.boxes().name, own);
    EXPECT_EQ(names(), before);
  }
}

TEST_F(LibraryWithTypes, ALongNameIsCutAtACharacterBoundaryAndSiblingsMayShareNamesUnderOtherParents) {
  library.open();
  selectPath("영농/밭");
  ASSERT_EQ(library.labelEdited(false, std::string("가나다라마바사")), RenameResult::Renamed);
  // Seven syllables go in and five come out. Tree path and stored field must be cut alike, or the
  // node would no longer match its record.
  EXPECT_EQ(library.boxes().path, "영농/가나다라마");
  EXPECT_EQ(ws.cursor("apjt").text("item1"), "가나다라마");
  // Nodes are told apart by their whole path, so 상가 may stand below both types.
  int a = library.tree().find("건설/상가"), b = library.tree().find("영농/상가");
  EXPECT_NE(a, TemplateTree::kNone);
  EXPECT_NE(b, TemplateTree::kNone);
  EXPECT_NE(a, b);
}

TEST_F(LibraryWithTypes, TypingInTheNameBoxRenamesTheLevelAndItsCatalogueEntry) {
  library.open();
  selectPath("영농/상가");
  // Selecting a node enters its name in the catalogue: opening selected 건설 and selectPath added
  // 상가, while the unselected 영농 is absent.
  ASSERT_EQ(live("stpu", {"sort", "item"}).back(), "type|상가");
  library.nameTyped("과수원");
  EXPECT_TRUE(library.editProtocol().lostFocus(kNameCell));
  EXPECT_EQ(library.boxes().path, "영농/과수원");
  // The name box replaces the catalogue entry 상가, whereas a label edit leaves the old entry and
  // adds another.
  EXPECT_EQ(live("stpu", {"sort", "item"}), (std::vector<std::string>{"type|건설", "type|과수원"}));
  // Leaving the box again without typing does nothing.
  EXPECT_FALSE(library.editProtocol().lostFocus(kNameCell));
  // A refused name puts the node's name back into the box.
  library.nameTyped("밭");
  library.editProtocol().lostFocus(kNameCell);
  EXPECT_EQ(library.boxes().name, "과수원");
}

TEST_F(LibraryWithTypes, ATypedHeaderIsCheckedAgainstEveryOtherHeader) {
  dir.makeTable("apjt12", {{{"pname", "영00"}, {"order1", " 1"}, {"process2", "갈이"}}});
  library.open();
  selectPath("영농");
  library.headerTyped("건상");  // begins another header, but is not one
  library.editProtocol().lostFocus(kHeaderCell);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(library.boxes().header, "건상");
  EXPECT_EQ(live("apjt12", {"pname", "process2"}), (std::vector<std::string>{"건상|갈이"}));
  // 건상00 is the header of 건설/상가 and the empty text is no header at all. Each brings one message
  // and puts 건상 back into the box.
  for (const char* typed : {"건상00", ""}) {
    shown.clear();
    library.headerTyped(typed);
    library.editProtocol().lostFocus(kHeaderCell);
    EXPECT_EQ(shown.size(), 1u) << typed;
    EXPECT_EQ(library.boxes().header, "건상");
  }
  EXPECT_EQ(shown.back().text, "프로젝트 헤더 명을 입력하세요.");
  // The count stays at the one message left by the empty header, so retyping the current header is
  // not taken for a clash.
  library.headerTyped("건상");  // its own header again
  library.editProtocol().lostFocus(kHeaderCell);
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(LibraryWithTypes, DeletingANodeRemovesItsSubtreeAndTheirRowsAfterConfirmation) {
  dir.makeTable("apjt11", {{{"pname", "건상주고00"}, {"order1", " 1"}}, {{"pname", "건00"}, {"order1", " 1"}}});
  dir.makeTable("apjt22", {{{"pname", "영밭00"}, {"utility", "씨앗"}}});
  library.open();
  selectPath("건설/상가/주상/고층");
  // One scripted refusal. The next deletion finds the queue empty and is thereby confirmed.
  answers = {false};
  EXPECT_FALSE(library.deleteSelected());
  EXPECT_EQ(shown.back(), (Shown{"(건설/상가/주상/고층) 항목을 삭제할까요?", "Zentavo"}));
  EXPECT_EQ(templates().size(), 9u);
  EXPECT_TRUE(library.deleteSelected());
  EXPECT_EQ(templates().size(), 8u);
  // The step row goes with the header 건상주고00, while the one of the ancestor 건00 stays.
  EXPECT_EQ(live("apjt11", {"pname"}), (std::vector<std::string>{"건00"}));
  EXPECT_EQ(library.tree().find("건설/상가/주상/고층"), TemplateTree::kNone);
  EXPECT_EQ(library.boxes().path, "건설/상가/주상");  // its parent is selected
  selectPath("영농");
  EXPECT_TRUE(library.deleteSelected());
  // Deleting 영농 removes four of the eight rows, both records of 영농/밭 among them. The record
  // without a type lies in no subtree and remains.
  EXPECT_EQ(templates(), (std::vector<std::string>{"건설||||건00", "건설|상가|||건상00", "건설|상가|주상||건상주00", "|lost|||ZZ00"}));
  EXPECT_TRUE(live("apjt22", {"pname"}).empty());
  EXPECT_EQ(paths(), (std::vector<std::string>{"1_ 건설", "2_ 건설/상가", "3_ 건설/상가/주상"}));
}

TEST_F(LibraryWithTypes, WithoutAProjectWindowTheProposedNameEndsInTheYearAndFourZeros) {
  dir.session.dyyyy = "2026";
  library.open();
  EXPECT_FALSE(library.newProjectEnabled());
  EXPECT_EQ(library.boxes().proposedName, "건00_2026_0000");
  // Even an acceptable name writes nothing to wpjt without a project window.
  EXPECT_EQ(library.createProject("2026.03.01", "건00_2026_001", "10"), NewProjectResult::NoProjectWindow);
  EXPECT_TRUE(live("wpjt", {"pname"}).empty());
}

TEST_F(LibraryWithTypes, TheProposedNameTakesTheFirstFreeSerialOfTheWorkingYear) {
  std::vector<Row> projects;
  for (int n = 1; n <= 999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "건00_2026_%03d", n);
    // `act` alternates between 1 and 0 to show that a serial is taken whatever the project's
    // state.
    projects.push_back({{"pname", name}, {"act", n % 2 ? "1" : "0"}});
  }
  dir.makeTable("wpjt", projects);
  // Its constructor opens wpjt in the shared workspace, so the rows are written beforehand.
  FakeProjectWindow owpt(ws, dir.path(), "2026.05.04");
  dir.session.dyyyy = "2026";
  library.open(&owpt);
  EXPECT_TRUE(library.newProjectEnabled());
  EXPECT_EQ(library.initialBaseDate(), "2026.05.04");
  selectPath("영농");
  EXPECT_EQ(library.boxes().proposedName, "영00_2026_001");
  selectPath("건설");
  EXPECT_EQ(library.boxes().proposedName, "영00_2026_001");  // all 999 taken: the box keeps its text
  dir.session.dyyyy = "2027";
  // Changing the session year does not touch the box by itself; checkbuttons() works the proposal
  // out again. No 2027 project exists, so the serial starts at 001.
  library.checkbuttons();
  EXPECT_EQ(library.boxes().proposedName, "건00_2027_001");
}

TEST_F(LibraryWithTypes, ANewProjectIsWrittenFromTheTemplateAndHandedToTheProjectWindow) {
  dir.makeTable("wpjt", {{{"pname", "영밭00_2026_001"}, {"act", "0"}}});
  FakeProjectWindow owpt(ws, dir.path(), "2026.05.04");
  dir.session.dyyyy = "2026";
  library.open(&owpt);
  selectPath("영농/밭");
  // Selecting the node has put the shared apjt cursor on its record, so these values land in the
  // template the project is made from.
  ws.cursor("apjt").replace([](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("process"), "파종");
    t.setText(r, t.requireField("unit"), "평");
  });
  library.checkbuttons();
  ASSERT_EQ(library.boxes().proposedName, "영밭00_2026_002");
  EXPECT_EQ(library.createProject("2026.05.04", "영밭00_2026_001", "12"), NewProjectResult::Refused);
  EXPECT_EQ(shown.back(), (Shown{std::string(kSameProjectName), "Brelind"}));
  EXPECT_EQ(library.createProject("2026.05.04", library.boxes().proposedName, "12.5평"), NewProjectResult::Created);
  // The number is read from the front of "12.5평" and stored as 12.500. The unit comes from the
  // template record, as do the process and the levels.
  EXPECT_EQ(live("wpjt", {"act", "pname", "type", "item1", "item2", "process", "ymd", "capacity", "unit"}).back(),
            "1|영밭00_2026_002|영농|밭||파종|2026.05.04|12.500|평");
  // The fake notes the name under the project cursor at the moment of the call, so this also
  // proves that the cursor already stood on the new record.
  EXPECT_EQ(owpt.newpjtCalls, (std::vector<std::string>{"영밭00_2026_002"}));
  EXPECT_EQ(owpt.focused, 1);
  EXPECT_EQ(library.createProject("2026.05.04", "", "1"), NewProjectResult::Refused);
  EXPECT_EQ(shown.back(), (Shown{std::string(kFulfillName), "Brelind"}));
}

TEST_F(TemplateLibraryTest, StepsNeedAHeaderAndWithoutOneATopTypeIsAdded) {
  library.open();
  EXPECT_FALSE(library.stepsRequested());
  EXPECT_EQ(shown.back(), (Shown{std::string(kFulfillName), "Brelind"}));
  // The refused request still adds a top type. That gives a header, Ty00, and the second request
  // succeeds.
  EXPECT_EQ(templates(), (std::vector<std::string>{"Type1_||||Ty00"}));
  EXPECT_TRUE(library.stepsRequested());
}

TEST_F(LibraryWithTypes, TheStepsEditorIsToldToFollowEverySelection) {
  std::vector<std::string> captions;
  // Registered before open(), so the selection made while opening can reach it too.
  library.setStepsFollower([&](const std::string& caption) { captions.push_back(caption); });
  library.open();
  selectPath("영농/밭");
  EXPECT_EQ(captions.back(), "선택된 \"영농/밭\" 의 소요 일정,자원내역(기초자료)");
  // By the time the follower's editor reads apjt, the cursor must be on the selected template. Of
  // the two records of this path it is the one with 영밭00, not XX00.
  EXPECT_EQ(ws.cursor("apjt").trimmed("pname"), "영밭00");
}

}  // namespace
}  // namespace zentavo::core
