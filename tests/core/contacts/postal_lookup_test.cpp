/*
 * Drives PostalLookup over a small address hierarchy in posddds and a quick list in adposddd, with
 * a new card waiting for the address. The lookup has two sources for its postal and area codes,
 * the three lists and the quick list; focusing or picking decides which one is current, and
 * corrections and confirm follow it. Choices and the search text are kept outside the lookup
 * object, so several tests open a second one to see them again. The lookup and the tests share the
 * cursors of one workspace.
 */
#include "core/contacts/postal_lookup.h"

#include "contacts_fixture.h"
#include "core/schema/schema.h"
#include "core/shell/config_tables.h"

namespace zentavo::core {
namespace {

class PostalLookupTest : public ContactsTest {
 protected:
  void SetUp() override {
    ContactsTest::SetUp();
    // The id tells the level by where its numbers stand. A province has its number at the fourth
    // character; a district has the province at the second and itself at the sixth; a town has
    // province, district and itself at the second, fourth and seventh. So " 2 1  1" is town 1 in
    // district 1 of province 2. Province 3 has a district without towns, which carries the area
    // code itself.
    dir.makeTable("posddds", {{{"id", "   1   "}, {"adress", "서울특별시"}},
                              {{"id", " 1   1 "}, {"adress", "종로구"}},
                              {{"id", " 1   2 "}, {"adress", "중구"}},
                              {{"id", " 1 1  1"}, {"adress", "청운동"}, {"posnum", "110-030"}, {"ddd", "02"}},
                              {{"id", " 1 1  2"}, {"adress", "가회동"}, {"posnum", "110-260"}, {"ddd", "02"}},
                              {{"id", " 1 2  1"}, {"adress", "명동"}, {"posnum", "100-021"}, {"ddd", "02"}},
                              {{"id", "   2   "}, {"adress", "부산광역시"}},
                              {{"id", " 2   1 "}, {"adress", "해운대구"}},
                              {{"id", " 2 1  1"}, {"adress", "우동"}, {"posnum", "612-020"}, {"ddd", "051"}},
                              {{"id", "   3   "}, {"adress", "세종특별자치시"}},
                              {{"id", " 3   1 "}, {"adress", "세종특별자치시"}, {"ddd", "044"}}});
    // 명동 is left out here, so the quick list holds two addresses in 서울특별시 while the hierarchy has
    // three towns there.
    dir.makeTable("adposddd", {{{"posnum", "110-030"}, {"ddd", "02"}, {"adress", "서울특별시 종로구 청운동"}},
                               {{"posnum", "110-260"}, {"ddd", "02"}, {"adress", "서울특별시 종로구 가회동"}},
                               {{"posnum", "612-020"}, {"ddd", "051"}, {"adress", "부산광역시 해운대구 우동"}}});
    ws.use(schemaTable("aconfig").path(dir.path()), "aconfig").setOrder("aconfig");
    card.open();
    card.newCard("주소없음");
    card.preparePostalLookup();
  }

  // A negative index means that nothing is chosen at that level; it must not reach the cast, which
  // would turn it into a huge position.
  std::string name(const std::vector<PostalPlace>& list, int i) {
    return i < 0 ? std::string("-") : list[static_cast<std::size_t>(i)].name;
  }
  std::string chosen(PostalLookup& l) {
    return name(l.provinces(), l.provinceIndex()) + "/" + name(l.districts(), l.districtIndex()) + "/" +
           name(l.towns(), l.townIndex());
  }
  // Uses the cursor of the shared workspace, so a lookup must have been opened before, and the
  // seek moves that cursor.
  std::string posddds(const std::string& id, const char* field) {
    store::Cursor& c = ws.cursor("posddds");
    EXPECT_TRUE(c.seek(id)) << id;
    return c.trimmed(field);
  }

  CustomerCard card{ws, dir.session, scripted()};
};

TEST_F(PostalLookupTest, FirstOpeningShowsTheFirstOfEachLevelAndCreatesTheRecords) {
  PostalLookup lookup(ws, dir.session, scripted());
  lookup.open();
  EXPECT_EQ(chosen(lookup), "서울특별시/종로구/청운동");
  // Each list sorted by name.
  ASSERT_EQ(lookup.towns().size(), 2u);
  // The list is in name order, yet the opening chose 청운동, which stands second in it: the first
  // choice goes by id, where 청운동 is town 1.
  EXPECT_EQ(lookup.towns()[0].name, "가회동");
  EXPECT_EQ(lookup.provinces().size(), 3u);
  EXPECT_EQ(lookup.source(), PostalSource::QuickList);
  EXPECT_EQ(lookup.postalCode(), "110-030");  // the quick list's first row
  // A record counts as created when either findConfig or a seek on the two leading key parts finds
  // it.
  for (const char* item1 : {"우편번호1", "우편번호2", "우편번호3", "우편번호4"})
    EXPECT_TRUE(findConfig(ws, "p", item1, "") || ws.cursor("aconfig").seekKey(keyPart("p", 2) + keyPart(item1, 20)))
        << item1;
  lookup.listsFocused();
  EXPECT_EQ(lookup.postalCode(), "110-030");
  EXPECT_EQ(lookup.areaCode(), "02");
  EXPECT_EQ(lookup.addTip(), "위의 서울특별시.종로구.청운동 항목을 간략찾기에 추가합니다.");
}

TEST_F(PostalLookupTest, TheNextOpeningShowsTheLastChoice) {
  {
    PostalLookup lookup(ws, dir.session, scripted());
    lookup.open();
    // A pick resets the levels below it to their first entry: 중구 brings 명동, and 부산광역시 then brings
    // 해운대구 and 우동. The postal code follows without a call to listsFocused.
    lookup.pickDistrict("중구");
    EXPECT_EQ(chosen(lookup), "서울특별시/중구/명동");
    lookup.pickProvince("부산광역시");
    EXPECT_EQ(chosen(lookup), "부산광역시/해운대구/우동");
    EXPECT_EQ(lookup.postalCode(), "612-020");
  }
  PostalLookup again(ws, dir.session, scripted());
  again.open();
  EXPECT_EQ(chosen(again), "부산광역시/해운대구/우동");
  {
    again.pickProvince("서울특별시");
    again.pickDistrict("종로구");
    again.pickTown("가회동");
  }
  PostalLookup third(ws, dir.session, scripted());
  third.open();
  EXPECT_EQ(chosen(third), "서울특별시/종로구/가회동");
}

TEST_F(PostalLookupTest, QuickSearchNeedsEveryWordAndIsRemembered) {
  {
    PostalLookup lookup(ws, dir.session, scripted());
    lookup.open();
    // Blanks around and between the words do not matter, and a part of a name is enough: 가회 finds
    // 가회동. 종로구 and 우동 each occur in the list but not in one row, so that search finds nothing.
    EXPECT_TRUE(lookup.quickSearch("  종로구 가회 "));
    EXPECT_EQ(listed("adposddd", "adress"), (std::vector<std::string>{"서울특별시 종로구 가회동"}));
    EXPECT_EQ(lookup.postalCode(), "110-260");
    EXPECT_EQ(lookup.copyTip(), "간략찾기 서울특별시 종로구 가회동 항목을 하나 더 만듭니다.");
    EXPECT_FALSE(lookup.quickSearch("종로구 우동"));
    EXPECT_TRUE(listed("adposddd", "adress").empty());
    EXPECT_TRUE(lookup.quickSearch("서울"));
    EXPECT_EQ(listed("adposddd", "adress").size(), 2u);
  }
  // The cursor and its filter outlive the first lookup. The filter is reset so that the two rows
  // listed at the end must come from the search text the second lookup remembers.
  ws.cursor("adposddd").setFilter("");
  PostalLookup again(ws, dir.session, scripted());
  again.open();
  EXPECT_EQ(again.quickSearchText(), "서울");
  EXPECT_EQ(listed("adposddd", "adress").size(), 2u);
}

TEST_F(PostalLookupTest, CorrectionsGoToTheSourceOfTheCodes) {
  PostalLookup lookup(ws, dir.session, scripted());
  lookup.open();
  lookup.listsFocused();
  // Typing marks the source as corrected, and leaving the box stores the text and takes the mark
  // off again. The correction goes to the town's row in posddds; the quick list keeps 110-030 for
  // the same address.
  lookup.codeTyped(CodeBox::PostalCode, "03047");
  EXPECT_EQ(lookup.source(), PostalSource::ListsCorrected);
  lookup.leaveCode(CodeBox::PostalCode);
  EXPECT_EQ(lookup.source(), PostalSource::Lists);
  EXPECT_EQ(posddds(" 1 1  1", "posnum"), "03047");
  EXPECT_EQ(listed("adposddd", "posnum"), (std::vector<std::string>{"110-030", "110-260", "612-020"}));

  lookup.quickListFocused();
  lookup.quickList().goBottom();
  // The test moved the cursor itself, so the lookup has to be told that another row is current
  // before a correction is typed for it.
  lookup.quickRowChanged();
  lookup.codeTyped(CodeBox::AreaCode, "05");
  lookup.codeTyped(CodeBox::AreaCode, "051-");
  EXPECT_EQ(lookup.source(), PostalSource::QuickListCorrected);
  lookup.leaveCode(CodeBox::AreaCode);
  EXPECT_EQ(lookup.source(), PostalSource::QuickList);
  // The last text typed is what is stored, 051- and not 05. The town's row in posddds keeps 051,
  // the reverse of the case above.
  EXPECT_EQ(lookup.quickList().trimmed("ddd"), "051-");
  EXPECT_EQ(posddds(" 2 1  1", "ddd"), "051");
}

TEST_F(PostalLookupTest, ConfirmWritesTheListNamesOrTheQuickAddress) {
  PostalLookup lookup(ws, dir.session, scripted());
  lookup.open();
  lookup.listsFocused();
  lookup.pickTown("가회동");
  lookup.confirm();
  store::Cursor& c = card.cards();
  EXPECT_EQ(c.trimmed("ctadress"), "서울특별시 종로구 가회동");
  EXPECT_EQ(c.trimmed("ctpos"), "110-260");
  EXPECT_EQ(c.trimmed("cttel1"), "02");

  // Confirming again replaces the address and area code of the same card, now taken from the quick
  // list's last row instead of the names picked in the lists.
  lookup.quickList().goBottom();
  lookup.quickListFocused();
  lookup.quickRowChanged();
  lookup.confirm();
  EXPECT_EQ(c.trimmed("ctadress"), "부산광역시 해운대구 우동");
  EXPECT_EQ(c.trimmed("cttel1"), "051");

  // The lookup relies on what this session slot holds; with false in it, confirm ends in a store
  // error.
  dir.session.tpara[3] = false;
  EXPECT_THROW(lookup.confirm(), store::Error);
}

TEST_F(PostalLookupTest, ADistrictWithoutTownsIsItselfThePlace) {
  PostalLookup lookup(ws, dir.session, scripted());
  lookup.open();
  lookup.pickProvince("세종특별자치시");
  lookup.listsFocused();
  // No town index exists here, which chosen shows as a dash. The area code comes from the
  // district's own row, and the name that province and district share appears once in the address.
  EXPECT_EQ(chosen(lookup), "세종특별자치시/세종특별자치시/-");
  EXPECT_EQ(lookup.areaCode(), "044");
  EXPECT_EQ(lookup.chosenAddress(), "세종특별자치시");
}

TEST_F(PostalLookupTest, CopyDeleteAndAddChangeTheQuickList) {
  PostalLookup lookup(ws, dir.session, scripted());
  lookup.open();
  lookup.copyRow();
  EXPECT_EQ(listed("adposddd", "adress").size(), 4u);
  EXPECT_EQ(lookup.quickList().trimmed("adress"), "서울특별시 종로구 청운동");

  // The scripted answers are used up in order: the first deletion is declined and returns false,
  // the second is accepted. The four rows after the copy become three, and the addition below
  // makes them four again.
  answers = {false, true};
  EXPECT_FALSE(lookup.deleteRow());
  EXPECT_TRUE(lookup.deleteRow());
  EXPECT_EQ(asked[0], "(서울특별시 종로구 청운동) 항목을 삭제할까요?");
  EXPECT_EQ(titles[0], "Kivora82");
  EXPECT_EQ(listed("adposddd", "adress").size(), 3u);

  lookup.pickProvince("부산광역시");
  lookup.addToQuickList();
  EXPECT_EQ(lookup.quickList().trimmed("adress"), "부산광역시 해운대구 우동");
  EXPECT_EQ(lookup.quickList().trimmed("posnum"), "612-020");
  EXPECT_EQ(listed("adposddd", "adress").size(), 4u);
}

}  // namespace
}  // namespace zentavo::core
