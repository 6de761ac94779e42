// The vehicle-category link program on the headless PC, in a fresh working directory with
// the shipped templates and form: the vehicle menu, the category menu with its marks, links
// added from a category (with its values) and from the ADD entry, the duplicate test on the
// two-part key, changes without record locks, deletes, the capacity of the category menu,
// and the refusals when the link files did not open.
#include "programs/masters/velmvhct.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/programs/masters/master_fixture.h"
#include "tests/support/dbview.h"

namespace {

using namespace mastertest;

const std::string kAdding = "     * * * ADDING * * *       ";
const std::string kUpdating = "     * * * UPDATING * * *     ";

Record Vehicle(const std::string& name, const std::string& mark = " ") { return {name, mark, "", "", "0.0", "M"}; }
Record Category(const std::string& name, const std::string& description, const std::string& days,
                const std::string& miles, const std::string& unit, const std::string& mark = " ") {
  return {name, mark, description, days, miles, unit};
}
// A link as given to Make, and as stored (every field at its width).
Record Link(const std::string& vehicle, const std::string& category, const std::string& description,
            const std::string& days, const std::string& miles, const std::string& unit, const std::string& mark = " ") {
  return {vehicle, category, mark, description, days, miles, unit};
}
Record Stored(const std::string& vehicle, const std::string& category, const std::string& description,
              const std::string& days, const std::string& miles, const std::string& unit, const std::string& mark = " ") {
  return {Fit(vehicle, 15), Fit(category, 15), mark, Fit(description, 40), days, miles, Fit(unit, 10)};
}
std::string Marked(const std::string& category) { return Fit(category, 15) + kMark; }

class LinkProgramTest : public MasterFixture {
 protected:
  LinkProgramTest()
      : MasterFixture({"VEHICMST.DDF", "VEHICNDX.DNX", "CATEGMST.DDF", "CATEGNDX.DNX", "VHCATMST.DDF", "VHCATNDX.DNX",
                       "VELMVHCT.Frm", "VELMVHCT.SCR"}) {}

  std::string Run() { return MasterFixture::Run(masters::VehicleCategoryMain); }
  std::string Status() const { return pc_.RowText(19, 26, 55); }
  // Down `n` times, then Enter.
  void Choose(int n) {
    for (int i = 0; i < n; ++i) pc_.host().Extended(kDown);
    pc_.host().Enter();
  }

  // Two vehicles; four categories, one of them deleted; links of truck to OIL, to WASH (not
  // in the category file), to OLD (deleted there) and a deleted one to TIRES; van to BRAKES.
  void MakeFleet() {
    Make(kVehicles, {Vehicle("van"), Vehicle("truck"), Vehicle("gone", "*")});
    Make(kCategories, {Category("TIRES", "Rotate tires", "180", "6000.0", ""),
                       Category("OIL", "Oil and filter", "90", "5000.0", "QUARTS"),
                       Category("BRAKES", "Check pads", "365", "12000.0", "SETS"),
                       Category("OLD", "", "0", "0.0", "", "*")});
    Make(kLinks, {Link("truck", "OIL", "Synthetic oil", "30", "3000.0", "QUARTS"), Link("truck", "WASH", "", "7", "0.0", ""),
                  Link("truck", "TIRES", "", "1", "1.0", "", "*"), Link("van", "BRAKES", "", "365", "12000.0", "SETS"),
                  Link("truck", "OLD", "", "0", "0.0", "")});
  }
  // truck's category menu: ADD, BRAKES, OIL (marked), OLD (marked), TIRES, WASH (marked).
  const std::vector<std::string> truckMenu_ = {"-- ADD A CATEGORY --", "BRAKES", Marked("OIL"), Marked("OLD"), "TIRES",
                                               Marked("WASH")};
};

TEST_F(LinkProgramTest, WithoutLiveVehiclesTheProgramSaysSoAndReturnsToTheMainMenu) {
  for (bool onlyDeleted : {false, true}) {
    SCOPED_TRACE(onlyDeleted ? "only deleted vehicles" : "fresh directory");
    if (onlyDeleted) Make(kVehicles, {Vehicle("gone", "*")});
    EXPECT_EQ(Run(), "waiting");
    for (const char* f : {"VEHICMST.DBF", "VEHICNDX.NDX", "CATEGMST.DBF", "CATEGNDX.NDX", "VHCATMST.DBF", "VHCATNDX.NDX"})
      EXPECT_TRUE(fs::exists(dir_ / f)) << f;
    EXPECT_EQ(pc_.RowText(10, 7, 65), "       YOU MUST SET UP VEHICLES BEFORE VEHICLE CATEGORIES !");
    EXPECT_EQ(pc_.RowText(11, 7, 49), "                   PRESS A KEY TO CONTINUE.");
    CloseAllFiles();
    pc_.host().Text("x");
    EXPECT_EQ(Run(), "VELMMENU");
  }
}

TEST_F(LinkProgramTest, TheVehicleMenuListsTheLiveVehiclesSortedAndEscReturnsToTheMainMenu) {
  MakeFleet();
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(pc_.RowText(2, 25, 47), "VEHICLE/CATEGORY UPDATE");
  EXPECT_EQ(pc_.RowText(4, 9, 72), "Select the vehicle that you want to work with, or <ESC> to exit.");
  EXPECT_EQ(pc_.RowText(5), std::string(80, ' ')) << "no delete at this level";
  EXPECT_EQ(pc_.RowText(24, 22, 56), "There are  2  vehicles in the file.");
  EXPECT_EQ(MenuShown(), (std::vector<std::string>{"truck", "van"}));
  CloseAllFiles();
  pc_.host().Esc();
  EXPECT_EQ(Run(), "VELMMENU");
}

TEST_F(LinkProgramTest, TheCategoryMenuMarksTheVehiclesLinksAndListsLinksOutsideTheCategoryFile) {
  MakeFleet();
  pc_.host().Enter();
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(pc_.RowText(2, 28, 44), "  CATEGORY UPDATE");
  EXPECT_EQ(pc_.RowText(3, 30, 44), Fit("truck", 15));
  EXPECT_EQ(pc_.RowText(5, 25, 51), "Use F4 to delete a category");
  EXPECT_EQ(MenuShown(), truckMenu_);
  // the count is of the category file's live categories, not of the menu's lines
  EXPECT_EQ(pc_.RowText(24, 22, 58), "There are  3  categories in the file.");
  CloseAllFiles();

  // with an empty category file only the links are listed
  Make(kCategories, {});
  pc_.host().Enter();
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(MenuShown(), (std::vector<std::string>{"-- ADD A CATEGORY --", Marked("OIL"), Marked("OLD"), Marked("WASH")}));
  EXPECT_EQ(pc_.RowText(24, 22, 58), "There are  0  categories in the file.");
}

TEST_F(LinkProgramTest, F4ChoosesAVehicleAndEscFromItsCategoriesKeepsItsLine) {
  MakeFleet();
  // van (line 2) by F4, back with Esc, then Enter on the line still highlighted
  pc_.host().Extended(kDown).Extended(kF4).Esc().Enter();
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(pc_.RowText(3, 30, 44), Fit("van", 15));
  EXPECT_EQ(MenuShown(), (std::vector<std::string>{"-- ADD A CATEGORY --", Marked("BRAKES"), "OIL", "TIRES"}));
}

TEST_F(LinkProgramTest, EnterOnAnUnmarkedCategoryAddsALinkWithTheCategorysValues) {
  MakeFleet();
  Choose(0);
  Choose(1);  // BRAKES
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(Status(), kAdding);
  EXPECT_EQ(pc_.RowText(7, 28, 42), Fit("truck", 15));
  EXPECT_EQ(pc_.RowText(9, 28, 42), Fit("BRAKES", 15));
  EXPECT_EQ(pc_.RowText(11, 28, 67), Fit("Check pads", 40));
  EXPECT_EQ(pc_.RowText(13, 28, 32), "  365");
  EXPECT_EQ(pc_.RowText(17, 28, 37), Fit("SETS", 10));
  EXPECT_EQ(Cursor(), std::make_pair(11, 28)) << "vehicle and category cannot be typed over";
  CloseAllFiles();

  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "PgDn" : "Esc");
    Choose(0);
    Choose(1);
    if (save)
      pc_.host().Extended(kPgDn);
    else
      pc_.host().Esc();
    EXPECT_EQ(Run(), "waiting");
    CloseAllFiles();
    EXPECT_EQ(MenuShown()[1], save ? Marked("BRAKES") : "BRAKES");
    EXPECT_EQ(Records(kLinks).size(), save ? 6u : 5u);
  }
  EXPECT_EQ(Records(kLinks).back(), Stored("truck", "BRAKES", "Check pads", "  365", "  12000.0", "SETS"));
  EXPECT_EQ(KeysOf(kLinks).front(), (std::pair<std::string, double>{Fit("truck", 15) + "BRAKES", 6}));
}

TEST_F(LinkProgramTest, TheAddEntryTakesATypedCategoryWithEmptyValuesAndRefusesOneAlreadyLinked) {
  MakeFleet();
  Choose(0);
  Choose(0);
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(Status(), kAdding);
  EXPECT_EQ(Cursor(), std::make_pair(9, 28)) << "the category is typed";
  CloseAllFiles();

  Choose(0);
  Choose(0);
  pc_.host().Text("OIL").Enter();
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(Status(), " THIS RECORD ALREADY ON FILE !");
  EXPECT_EQ(Cursor(), std::make_pair(9, 28));
  CloseAllFiles();
  Choose(0);
  Choose(0);
  pc_.host().Text("OIL").Enter().Extended(kPgDn);  // PgDn leaves the form and writes nothing
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(MenuShown(), truckMenu_);
  CloseAllFiles();
  EXPECT_EQ(Records(kLinks).size(), 5u);

  struct Case {
    const char* typed;
    std::vector<std::string> menu;
  };
  const Case cases[] = {
      // in the category file: its line is marked, its values are not taken
      {"TIRES", {"-- ADD A CATEGORY --", "BRAKES", Marked("OIL"), Marked("OLD"), Marked("TIRES"), Marked("WASH")}},
      // not in it: a marked line of its own
      {"WAX", {"-- ADD A CATEGORY --", "BRAKES", Marked("OIL"), Marked("OLD"), "TIRES", Marked("WASH"), Marked("WAX")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    MakeFleet();
    Choose(0);
    Choose(0);
    pc_.host().Text(c.typed).Extended(kPgDn);
    EXPECT_EQ(Run(), "waiting");
    CloseAllFiles();
    EXPECT_EQ(MenuShown(), c.menu);
    EXPECT_EQ(Records(kLinks).back(), Stored("truck", c.typed, "", "    0", "      0.0", ""));
    EXPECT_EQ(KeysOf(kLinks).size(), 5u);
  }
}

TEST_F(LinkProgramTest, AChangeTouchesOnlyThisVehiclesLinkUnderItsLock) {
  MakeFleet();
  Make(kLinks, {Link("truck", "OIL", "Synthetic oil", "30", "3000.0", "QUARTS"), Link("van", "OIL", "", "90", "5000.0", "")});
  Choose(0);
  Choose(2);  // OIL, marked
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(Status(), kUpdating);
  EXPECT_EQ(pc_.RowText(11, 28, 67), Fit("Synthetic oil", 40)) << "the link's own values";
  EXPECT_EQ(pc_.RowText(13, 28, 32), "   30");
  EXPECT_EQ(Cursor(), std::make_pair(11, 28));
  CloseAllFiles();
  // Another user holds a lock on truck's link: the change waits for it, says so and writes
  // nothing, since it cannot make sure it writes over the link it showed.
  const auto records = Records(kLinks);
  dbase::SetRecordLockWait(50);
  int16_t other = 0, st = -1;
  dbase::OpenDBF(other, st, "VHCATMST.DBF", 3, 0);
  dbase::LockREC(other, st, 1, 1);
  ASSERT_EQ(st, 0);
  Choose(0);
  Choose(2);
  pc_.host().Enter().Text("45").Enter().Text("2,500").Extended(kPgDn);
  EXPECT_EQ(Run(), "waiting");
  EXPECT_NE(RowWith("attempted record lock status  18"), 0);
  dbase::UnlockREC(other, st, 1, 1);
  CloseAllFiles();
  EXPECT_EQ(Records(kLinks), records);
  // Without the other's lock the change is written.
  Choose(0);
  Choose(2);
  pc_.host().Enter().Text("45").Enter().Text("2,500").Extended(kPgDn);
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(MenuShown()[2], Marked("OIL"));
  CloseAllFiles();
  EXPECT_EQ(Records(kLinks), (std::vector<Record>{Stored("truck", "OIL", "Synthetic oil", "   45", "   2500.0", "QUARTS"),
                                                  Stored("van", "OIL", "", "   90", "   5000.0", "")}));
  EXPECT_EQ(Records(kCategories)[1], (Record{Fit("OIL", 15), " ", Fit("Oil and filter", 40), "   90", "   5000.0",
                                             Fit("QUARTS", 10)}));
}

TEST_F(LinkProgramTest, F4DeletesALinkAndOnAnUnlinkedCategoryFindsNothingToDelete) {
  MakeFleet();
  Choose(0);
  pc_.host().Extended(kDown).Extended(kDown).Extended(kF4);  // OIL
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(pc_.RowText(22, 7, 57), "DO YOU REALLY WANT TO DELETE " + Marked("OIL") + "? Y,N ");
  CloseAllFiles();

  Choose(0);
  pc_.host().Extended(kDown).Extended(kDown).Extended(kF4).Text("Y");
  EXPECT_EQ(Run(), "waiting");
  CloseAllFiles();
  EXPECT_EQ(MenuShown(), (std::vector<std::string>{"-- ADD A CATEGORY --", "BRAKES", "OIL", Marked("OLD"), "TIRES",
                                                   Marked("WASH")}));
  EXPECT_EQ(Records(kLinks)[0], Stored("truck", "OIL", "Synthetic oil", "   30", "   3000.0", "QUARTS", "*"));
  EXPECT_EQ(KeysOf(kLinks).size(), 3u);

  MakeFleet();
  Choose(0);
  pc_.host().Extended(kDown).Extended(kF4).Text("y");  // BRAKES, not linked to truck
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(pc_.RowText(10, 17, 44), "A PROGRAM ERROR HAS OCCURRED");
  EXPECT_EQ(pc_.RowText(11, 17, 70), "no record found for key " + Fit("truck", 15) + Fit("BRAKES", 15));
  CloseAllFiles();
  EXPECT_EQ(Records(kLinks).size(), 5u);
  EXPECT_EQ(KeysOf(kLinks).size(), 4u);
}

TEST_F(LinkProgramTest, KeyRowsLeftOpenByTheFormFileAreProtectedWhereTheKeyIsFixed) {
  // the form file's field records 2 and 3 (64 bytes each from offset 64) made editable
  {
    std::fstream frm(dir_ / "VELMVHCT.Frm", std::ios::binary | std::ios::in | std::ios::out);
    for (int field : {2, 3}) {
      frm.seekp(64 * field + 36);
      frm.write("\0\0", 2);
    }
  }
  struct Case {
    const char* what;
    int line;  // of the category menu
    std::pair<int, int> cursor;
  };
  for (const Case& c : {Case{"change of OIL", 2, {11, 28}}, Case{"add of BRAKES", 1, {11, 28}}, Case{"ADD entry", 0, {9, 28}}}) {
    SCOPED_TRACE(c.what);
    MakeFleet();
    Choose(0);
    Choose(c.line);
    EXPECT_EQ(Run(), "waiting");
    EXPECT_EQ(Cursor(), c.cursor);
    CloseAllFiles();
  }
}

TEST_F(LinkProgramTest, TheCategoryMenuListsOneCategoryLessThanTheCapacityAndFullRefusesTheAddEntry) {
  WriteConfig("3");
  Make(kVehicles, {Vehicle("truck")});
  Make(kCategories, {Category("A", "", "1", "1.0", ""), Category("B", "", "1", "1.0", ""), Category("C", "", "1", "1.0", "")});
  Make(kLinks, {Link("truck", "C", "", "1", "1.0", "")});
  Choose(0);
  pc_.host().Enter();  // the ADD entry of a full menu
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(MenuShown(), (std::vector<std::string>{"-- ADD A CATEGORY --", "A", "B", Marked("C")}));
  EXPECT_EQ(pc_.RowText(24, 22, 58), "There are  3  categories in the file.") << "the unlisted one counted";
  EXPECT_EQ(RowWith("VEHICLE CATEGORY DETAILS"), 0) << "no form";
}

TEST_F(LinkProgramTest, WithoutTheLinkIndexNoLinkIsAddedOrChanged) {
  MakeFleet();
  fs::remove(dir_ / "VHCATNDX.NDX");
  Choose(0);
  EXPECT_EQ(Run(), "waiting");
  EXPECT_NE(pc_.RowText(11).find("on .NDX open for VHCATNDX.NDX"), std::string::npos) << pc_.RowText(11);
  CloseAllFiles();
  // the open error's key, then Enter on BRAKES: refused with a box, no form
  Choose(0);
  pc_.host().Enter();
  Choose(1);
  EXPECT_EQ(Run(), "waiting");
  EXPECT_NE(pc_.RowText(11).find("no change possible"), std::string::npos) << pc_.RowText(11);
  CloseAllFiles();
  EXPECT_EQ(Records(kLinks).size(), 5u);
}

TEST_F(LinkProgramTest, AnIndependentReaderSeesTheLinksAsWritten) {
  if (!testsupport::HaveDbview()) GTEST_SKIP() << "dbview is not installed";
  Make(kVehicles, {Vehicle("truck")});
  Make(kCategories, {Category("OIL", "Oil and filter", "90", "5000.0", "QUARTS")});
  Choose(0);
  Choose(1);
  pc_.host().Enter().Text("120").Extended(kPgDn).Esc().Esc();
  EXPECT_EQ(Run(), "VELMMENU");
  EXPECT_EQ(testsupport::DbviewRecords("VHCATMST.DBF"), "truck|OIL||Oil and filter|120|5000.0|QUARTS|\n");
}

}  // namespace
