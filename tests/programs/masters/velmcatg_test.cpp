// The categories master program on the headless PC, in a fresh working directory with the
// shipped templates and form: the menu, adding with the two interval numbers, the duplicate
// name, changing, deleting, and the menu's highlight back on the ADD entry after each write.
#include "programs/masters/velmcatg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/programs/masters/master_fixture.h"
#include "tests/support/dbview.h"

namespace {

using namespace mastertest;

// Queues keystrokes on the headless PC, lets the program consume them in one run, then compares
// the screen, the stored records and the index keys. A run whose keys give out returns "waiting"
// with the screen as it stood, while one left with Esc returns "VELMMENU". Several tests therefore
// run twice: once up to the screen to be checked, then, after CloseAllFiles, with the whole key
// sequence typed again from the menu. Record and Keys values describe the data file and its index,
// which must agree after every write.
class CategoryProgramTest : public MasterFixture {
 protected:
  CategoryProgramTest() : MasterFixture({"CATEGMST.DDF", "CATEGNDX.DNX", "VELMCATG.Frm", "VELMCATG.SCR"}) {}

  std::string Run() { return MasterFixture::Run(masters::CategoryMasterMain); }
  // name, description, days, miles, unit: each typed into its row, then PgDn.
  void AddCategory(const std::string& name, const std::string& description = "", const std::string& days = "",
                   const std::string& miles = "", const std::string& unit = "") {
    // The first Enter opens the ADD entry, so the menu highlight must be on it. Calls can be
    // queued back to back because a save puts the highlight there again. An empty argument just
    // leaves its row blank.
    pc_.host().Enter().Text(name).Enter().Text(description).Enter().Text(days).Enter().Text(miles).Enter().Text(unit);
    pc_.host().Extended(kPgDn);
  }
  // The status text fills 30 columns, 26 to 55, so expected values carry their padding blanks on
  // both sides.
  std::string Status() const { return pc_.RowText(19, 26, 55); }
  static Record Category(const std::string& name, const std::string& description, const std::string& days,
                         const std::string& miles, const std::string& unit, const std::string& mark = " ") {
    // The deletion mark is the second field although it is the last argument. Days and miles are
    // not padded here: a comparison with a stored record needs them at full width, such as "
    // 180".
    return {Fit(name, 15), mark, Fit(description, 40), days, miles, Fit(unit, 10)};
  }
};

TEST_F(CategoryProgramTest, FreshDirectoryGetsTheTemplatesAndAMenuOfTheAddEntryOnly) {
  EXPECT_EQ(Run(), "waiting");
  EXPECT_TRUE(fs::exists(dir_ / "CATEGMST.DBF"));
  EXPECT_TRUE(fs::exists(dir_ / "CATEGNDX.NDX"));
  EXPECT_EQ(pc_.RowText(1, 30, 44), "MOTORVELLUM 2.1");
  EXPECT_EQ(pc_.RowText(2, 28, 44), "  CATEGORY UPDATE");
  EXPECT_EQ(pc_.RowText(4, 9, 73), "Select the category that you want to work with, or <ESC> to exit.");
  EXPECT_EQ(pc_.RowText(5, 25, 51), "Use F4 to delete a category");
  EXPECT_EQ(pc_.RowText(24, 22, 58), "There are  0  categories in the file.");
  // The ADD entry is a line of the menu but no record, so one line goes with a count of 0.
  EXPECT_EQ(MenuShown(), std::vector<std::string>{"-- ADD A CATEGORY --"});
}

TEST_F(CategoryProgramTest, AddedCategoriesAreStoredWithTheirIntervalsAndListedInOrder) {
  // Three additions are queued before the single run. In the second, "1,000" must lose its comma
  // and become " 1000", and "12,345.6" must become "  12345.6", right-aligned in nine columns.
  AddCategory("TIRES", "Rotate tires", "180", "6,000");
  AddCategory("brakes", "Check brake pads", "1,000", "12,345.6", "SETS");
  AddCategory("OIL", "", "30", "3000", "QUARTS");
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(MenuShown(), (std::vector<std::string>{"-- ADD A CATEGORY --", "brakes", "OIL", "TIRES"}));
  EXPECT_EQ(pc_.RowText(24, 22, 58), "There are  3  categories in the file.");
  // The run stopped at the menu rather than ending, so its files are closed here before the test
  // reads them.
  CloseAllFiles();
  EXPECT_EQ(Records(kCategories),
            (std::vector<Record>{Category("TIRES", "Rotate tires", "  180", "   6000.0", ""),
                                 Category("brakes", "Check brake pads", " 1000", "  12345.6", "SETS"),
                                 Category("OIL", "", "   30", "   3000.0", "QUARTS")}));
  // The index sorts by character code, where capitals come before small letters, so "brakes" is
  // last here although the menu lists it first. The numbers are record numbers in the order of
  // adding.
  EXPECT_EQ(KeysOf(kCategories), (Keys{{"OIL", 3}, {"TIRES", 1}, {"brakes", 2}}));
}

TEST_F(CategoryProgramTest, ANewCategoryStartsWithEveryRowEmpty) {
  pc_.host().Enter();
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(Status(), "     * * * ADDING * * *       ");
  // Fields start in column 28, so one of width 15 ends in column 42, which is 27 + 15.
  for (auto [row, width] : {std::pair{7, 15}, {9, 40}, {11, 5}, {13, 9}, {15, 10}})
    EXPECT_EQ(pc_.RowText(row, 28, 27 + width), std::string(static_cast<size_t>(width), ' ')) << "row " << row;
}

TEST_F(CategoryProgramTest, AnIntervalBeyondItsFieldSendsTheUserBackAndIsNotStored) {
  // days hold four digits, miles six and one decimal; PgDn straight from the row
  struct Case {
    int row;
    const char* typed;
    int screenRow;
  };
  // Form rows count from 2 for the name, so days is row 4 and miles row 5. They appear on screen
  // rows 11 and 13. Each typed value has one digit more than its field takes.
  for (const Case& c : {Case{4, "99999", 11}, Case{5, "9999999", 13}}) {
    SCOPED_TRACE(c.typed);
    Make(kCategories, {});
    pc_.host().Enter().Text("BIG");
    // BIG is typed in row 2, so two Enters reach days and three reach miles.
    for (int row = 2; row < c.row; ++row) pc_.host().Enter();
    pc_.host().Text(c.typed).Extended(kPgDn);
    EXPECT_EQ(Run(), "waiting");
    EXPECT_NE(RowWith("THIS NUMBER DOES NOT FIT"), 0);
    EXPECT_EQ(Cursor().first, c.screenRow);
    CloseAllFiles();
    EXPECT_TRUE(Records(kCategories).empty());
    EXPECT_TRUE(KeysOf(kCategories).empty());
  }
}

TEST_F(CategoryProgramTest, AnExistingNameIsRefusedAndNothingIsWritten) {
  Make(kCategories, {Category("OIL", "Oil change", "30", "3000.0", "QUARTS")});
  pc_.host().Enter().Text("OIL").Enter();
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(Status(), " THIS RECORD ALREADY ON FILE !");
  EXPECT_EQ(Cursor(), std::make_pair(7, 28)) << "back in the name";
  CloseAllFiles();
  // This time PgDn follows the name directly, so the refusal is also tried through the save key
  // and not just on leaving the row.
  pc_.host().Enter().Text("OIL").Extended(kPgDn).Esc().Esc();
  EXPECT_EQ(Run(), "VELMMENU");
  EXPECT_EQ(Records(kCategories).size(), 1u);
  EXPECT_EQ(KeysOf(kCategories).size(), 1u);
}

TEST_F(CategoryProgramTest, AChangeIsWrittenInPlaceWithItsNumbersRightAligned) {
  Make(kCategories, {Category("OIL", "Oil change", "30", "3000.0", "QUARTS"), Category("TIRES", "", "180", "6000.0", "")});
  // line 3 is TIRES; its name is protected, so the cursor starts in the description
  pc_.host().Extended(kDown).Extended(kDown).Enter();
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(Status(), "     * * * UPDATING * * *     ");
  EXPECT_EQ(pc_.RowText(7, 28, 42), Fit("TIRES", 15));
  EXPECT_EQ(pc_.RowText(11, 28, 32), "  180") << "the stored number shown without its blanks, laid out by the form";
  CloseAllFiles();
  // Typing 90 replaces the whole 180 instead of overwriting its first digits. Miles is not visited
  // and must keep 6000.0. One Esc is enough at the end because PgDn has already returned to the
  // menu.
  pc_.host().Extended(kDown).Extended(kDown).Enter().Text("Rotate").Enter().Text("90").Extended(kPgDn).Esc();
  EXPECT_EQ(Run(), "VELMMENU");
  // OIL was not opened, so its aligned numbers come from the set-up. The program's own alignment
  // shows in the "   90" of TIRES.
  EXPECT_EQ(Records(kCategories), (std::vector<Record>{Category("OIL", "Oil change", "   30", "   3000.0", "QUARTS"),
                                                       Category("TIRES", "Rotate", "   90", "   6000.0", "")}));
  EXPECT_EQ(KeysOf(kCategories), (Keys{{"OIL", 1}, {"TIRES", 2}}));
}

TEST_F(CategoryProgramTest, OnlyYesToTheDeleteQuestionDeletes) {
  for (const char* answer : {"n", "Y"}) {
    SCOPED_TRACE(answer);
    const bool deletes = std::string(answer) == "Y";
    Make(kCategories, {Category("OIL", "", "30", "3000.0", ""), Category("TIRES", "", "180", "6000.0", "")});
    pc_.host().Extended(kDown).Extended(kF4);
    EXPECT_EQ(Run(), "waiting");
    EXPECT_EQ(pc_.RowText(22, 7, 56), "DO YOU REALLY WANT TO DELETE OIL            ? Y,N ");
    CloseAllFiles();
    // The first run stopped at the question to check its text. This one walks the same way again
    // and answers it.
    pc_.host().Extended(kDown).Extended(kF4).Text(answer);
    EXPECT_EQ(Run(), "waiting");
    EXPECT_EQ(pc_.RowText(24, 22, 58), deletes ? "There are  1  categories in the file." : "There are  2  categories in the file.");
    CloseAllFiles();
    const auto records = Records(kCategories);
    // A delete marks the record with "*" and removes its key, but the record stays in the file.
    // That is why TIRES is still record 2 in the index.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], Category("OIL", "", "   30", "   3000.0", "", deletes ? "*" : " "));
    EXPECT_EQ(KeysOf(kCategories), deletes ? (Keys{{"TIRES", 2}}) : (Keys{{"OIL", 1}, {"TIRES", 2}}));
  }
}

// After a write the menu opens on the ADD entry; after a form left with Esc, on the
// category just left. Enter then shows which line the menu opened on.
TEST_F(CategoryProgramTest, TheMenuOpensOnTheAddEntryAfterEveryWriteAndOnTheLastLineOtherwise) {
  Make(kCategories, {Category("OIL", "", "30", "3000.0", ""), Category("TIRES", "", "180", "6000.0", "")});
  struct Case {
    const char* what;
    std::vector<uint8_t> keys;  // scan codes from the menu's first line; 0 is Enter
    const char* nextForm;       // status line of the form that Enter then opens
    const char* nameShown;
  };
  // The first case saves TIRES without typing anything, which still counts as a write, so the next
  // Enter opens an empty ADD form. A refused delete leaves the highlight on OIL, so the same Enter
  // opens OIL for change.
  const Case cases[] = {
      {"written change", {kDown, kDown, 0, kPgDn}, "     * * * ADDING * * *       ", "               "},
      {"change left with Esc", {kDown, kDown, 0, 1}, "     * * * UPDATING * * *     ", "TIRES          "},
      {"refused delete", {kDown, kF4, 'n'}, "     * * * UPDATING * * *     ", "OIL            "},
      {"delete", {kDown, kF4, 'y'}, "     * * * ADDING * * *       ", "               "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make(kCategories, {Category("OIL", "", "30", "3000.0", ""), Category("TIRES", "", "180", "6000.0", "")});
    for (uint8_t k : c.keys) {
      // The values tested here are not sent as scan codes: 1 means Esc, and the letters answer the
      // delete question as typed text.
      if (k == 0)
        pc_.host().Enter();
      else if (k == 1)
        pc_.host().Esc();
      else if (k == 'n' || k == 'y')
        pc_.host().Text(std::string(1, static_cast<char>(k)));
      else
        pc_.host().Extended(k);
    }
    pc_.host().Enter();
    EXPECT_EQ(Run(), "waiting");
    EXPECT_EQ(Status(), c.nextForm);
    EXPECT_EQ(pc_.RowText(7, 28, 42), c.nameShown);
    CloseAllFiles();
  }
}

TEST_F(CategoryProgramTest, AnIndependentReaderSeesTheRecordsAsTyped) {
  if (!testsupport::HaveDbview()) GTEST_SKIP() << "dbview is not installed";
  AddCategory("OIL", "Oil and filter", "90", "3,000", "QUARTS");
  pc_.host().Esc();
  EXPECT_EQ(Run(), "VELMMENU");
  // The empty second column is the blank deletion mark. The reader shows values without padding,
  // so "3,000" appears as 3000.0.
  EXPECT_EQ(testsupport::DbviewRecords("CATEGMST.DBF"), "OIL||Oil and filter|90|3000.0|QUARTS|\n");
}

}  // namespace
