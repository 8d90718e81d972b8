/*
 * Runs the installation steps of DataSetup in a test program directory that holds a copy of the
 * delivered address table, then looks at what reaches posddds. One test starts without making a
 * posddds table and reads the result back through PostalLookup, so the area codes are checked as a
 * user of the lookup gets them. The other puts a row into posddds before the setup and expects it
 * to stay alone.
 */
#include "core/contacts/delivered_addresses.h"

#include <gtest/gtest.h>

#include "core/contacts/postal_lookup.h"
#include "core/schema/schema.h"
#include "core/data/setup.h"
#include "core/program_dir.h"

namespace zentavo::core {
namespace {

namespace fs = std::filesystem;

class QuietProgress : public SetupProgress {
 public:
  void setBar(int) override {}
  void setText(const std::string&) override {}
  void setTitle(const std::string&) override {}
  void pause(int) override {}
};

class DeliveredAddresses : public testing::Test {
 protected:
  void SetUp() override {
    fs::path built = fs::path(ZENTAVO_PROGRAM_DIR) / kDeliveredAddresses;
    // A missing built table ends SetUp here, and gtest then does not run the test body.
    ASSERT_TRUE(fs::exists(built)) << built;
    fs::copy_file(built, dir.path() / kDeliveredAddresses);
  }
  // Not the gtest hook SetUp, which runs by itself: each test calls this one, so a test can put
  // tables in place first.
  void setUp() {
    store::Workspace ws;
    QuietProgress progress;
    DataSetup setup(dir.session, ws, 1, progress);
    setup.open();
    setup.initialise();
    setup.work();
    setup.close();
  }
  fs::path posddds() { return schemaTable("posddds").path(dir.path()); }

  test::ProgramDir dir;
};

TEST_F(DeliveredAddresses, ANewInstallationGetsProvincesAndDistrictsWithAreaCodes) {
  setUp();
  std::vector<std::string> rows = dir.rowsOf(posddds());
  EXPECT_EQ(rows.size(), 17u + 229u);
  EXPECT_TRUE(fs::exists(dir.path() / kDeliveredAddresses));  // left for a later installation

  store::Workspace ws;
  ws.use(schemaTable("aconfig").path(dir.path()), "aconfig").setOrder("aconfig");
  PostalLookup lookup(ws, dir.session, {});
  lookup.open();
  lookup.listsFocused();
  ASSERT_EQ(lookup.provinces().size(), 17u);
  EXPECT_EQ(lookup.provinces()[static_cast<std::size_t>(lookup.provinceIndex())].name, "서울특별시");
  EXPECT_EQ(lookup.districts().size(), 25u);
  EXPECT_EQ(lookup.districts()[static_cast<std::size_t>(lookup.districtIndex())].name, "종로구");
  EXPECT_EQ(lookup.areaCode(), "02");
  // Each entry is a province and district, then the expected area code; the last string of an
  // entry is not read. 광명시 expects 02 and 수원시 031 although both lie in 경기도, so one code for each
  // province would not pass.
  const std::pair<const char*, const char*> places[][2] = {
      {{"경기도", "광명시"}, {"02", ""}}, {{"경기도", "수원시"}, {"031", ""}}, {{"대구광역시", "군위군"}, {"054", ""}},
      {{"제주특별자치도", "서귀포시"}, {"064", ""}}, {{"충청남도", "계룡시"}, {"042", ""}}};
  for (const auto& p : places) {
    lookup.pickProvince(p[0].first);
    lookup.pickDistrict(p[0].second);
    EXPECT_EQ(lookup.areaCode(), p[1].first) << p[0].second;
    EXPECT_EQ(lookup.chosenAddress(), std::string(p[0].first) + " " + p[0].second);
  }
}

TEST_F(DeliveredAddresses, AFilledHierarchyIsLeftAlone) {
  // One row is enough for the table to count as filled: the setup adds none, and the direct call
  // afterwards returns 0.
  dir.makeTable("posddds", {{{"id", "   1   "}, {"adress", "우리동네"}}});
  setUp();
  EXPECT_EQ(dir.rowsOf(posddds()).size(), 1u);
  store::Workspace ws;
  EXPECT_EQ(takeOverDeliveredAddresses(ws, dir.path()), 0);
}

}  // namespace
}  // namespace zentavo::core
