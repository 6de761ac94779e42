// The purge program: the year rule, which records are marked, the hand-over to the
// reorganiser, and the ways back to the main menu.
#include "programs/utilities/velmprge.h"

#include "programs/utilities/velmreor.h"

#include "tests/programs/utilities/utilities_fixture.h"

namespace {

using namespace utiltest;
using utilities::CenturyRule85;
using utilities::CheckPurgeRecord;
using utilities::PurgeMain;

// The entry is a three-character field: blanks are dropped, a single digit gets a leading zero,
// and of three digits the last two count, so "123" gives 2023. The comparison is strictly above
// "85", so 85 itself becomes 2085 while 86 becomes 1986.
TEST(CenturyRule85, TwoDigitYearsAbove85AreOfThe1900s) {
  struct Case {
    const char* typed;
    const char* year;
  } cases[] = {
      {"85 ", "2085"}, {"86 ", "1986"}, {"5  ", "2005"}, {" 5 ", "2005"}, {"00 ", "2000"},
      {"99 ", "1999"}, {"123", "2023"}, {"ab ", "19AB"},  // letters compare as text like any other year
  };
  // The quotes around the entry make its blanks visible in a failure message.
  for (const Case& c : cases) EXPECT_EQ(CenturyRule85(c.typed), c.year) << '"' << c.typed << '"';
}

// The date is YYYYMMDD and its year is what counts against the purge year, so 20201231 is marked
// for "2020" and 20210101 is not. The vehicle must match a chosen name in full: "alph" does not
// match "alpha".
TEST(CheckPurgeRecord, TheYearItselfAndEarlierOfAChosenVehicleOnly) {
  const std::vector<std::string> chosen = {"alpha", "charlie        "};
  struct Case {
    const char* vehicle;
    const char* date;
    bool marked;
  } cases[] = {
      {"alpha          ", "20201231", true},   // in the purge year itself
      {"alpha          ", "20210101", false},  // the year after
      {"alpha          ", "19991231", true},
      {"charlie", "20200101", true},           // trailing blanks do not count on either side
      {"bravo          ", "20190101", false},  // not chosen
      {"alph           ", "20190101", false},
      {" alpha         ", "20190101", false},  // a leading blank does
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckPurgeRecord(c.vehicle, c.date, "2020", chosen), c.marked) << c.vehicle << c.date;
  }
}

// Keys are queued before the program starts, in the order its screens ask for them. Run gives the
// name of the program chained to, or "waiting" when the keys run out while the program still wants
// one.
class PurgeProgramTest : public UtilityTest {
 protected:
  void MakeFleet() {
    // The vehicles are stored out of alphabetical order, so a choice made by position in the
    // sorted list cannot be mistaken for a record number.
    MakeFile(frame::kVehicleFile, {{"charlie", " "}, {"alpha", " "}, {"bravo", " "}});
    // The fields are vehicle, category, date and DELETE mark. Before any purge Marks() gives "
    // * ", as only the fifth record starts out marked; tests that expect no purge compare with
    // that string.
    MakeFile(frame::kHistoryFile, {{"alpha", "oil", "20190315", " "},
                                   {"alpha", "oil", "20201231", " "},
                                   {"alpha", "tyres", "20210101", " "},
                                   {"bravo", "oil", "20190101", " "},
                                   {"charlie", "oil", "19990601", "*"},  // marked before, still keyed
                                   {"charlie", "brakes", "20180101", " "}});
  }
  // The DELETE marks of the history file in record order.
  std::string Marks() const {
    std::string marks;
    // Four fields are read so that r[3] is the mark. It is one character wide, so position n of
    // the result belongs to record n.
    for (const Record& r : Records("HISTFILE.DBF", 4)) marks += r[3];
    return marks;
  }
  // Chooses alpha and charlie in the list (sorted: alpha, bravo, charlie) and ends it.
  void ChooseAlphaAndCharlie() {
    // Home fixes the starting row, and the two Downs skip bravo. Call this before queueing the
    // year and the answer to the warning, because the keys are used in order.
    pc_.host().Extended(kHome).Text(" ").Extended(kDown).Extended(kDown).Text(" ").Esc();
  }
};

TEST_F(PurgeProgramTest, MarksTheChosenVehiclesUpToTheYearWritesTheHandOverAndStartsTheReorganiser) {
  MakeFleet();
  const Keys keysBefore = IndexKeys(frame::kHistoryFile);
  ChooseAlphaAndCharlie();
  pc_.host().Text("20").Enter().Text("y");
  EXPECT_EQ(Run(PurgeMain), "VELMREOR");
  // With year 2020, records 1 and 2 (alpha, 2019 and 2020) and 6 (charlie, 2018) gain a mark and 5
  // keeps its own. Record 3 is from 2021 and record 4 is bravo's, so both stay blank.
  EXPECT_EQ(Marks(), "**  **");
  EXPECT_EQ(IndexKeys(frame::kHistoryFile), keysBefore) << "the index is left to the reorganiser";
  EXPECT_EQ(scratch_.Read("VELMPRGE.DAT").substr(0, 8), "VELMPRGE");
  EXPECT_EQ(Records("HISTFILE.DBF", 3)[0], (Record{Fit("alpha", 15), Fit("oil", 15), "20190315"}))
      << "the rest of a marked record is written back as it was";
}

TEST_F(PurgeProgramTest, TheReorganiserItStartsRemovesThePurgedRecordsAndTheirKeys) {
  MakeFleet();
  ChooseAlphaAndCharlie();
  pc_.host().Text("20").Enter().Text("y");
  ASSERT_EQ(Run(PurgeMain), "VELMREOR");
  // No keys are queued for this second program: the hand-over file makes it work on every file
  // without asking.
  EXPECT_EQ(Run(utilities::ReorgMain), "VELMMENU");
  const auto history = Records("HISTFILE.DBF", 3);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0], (Record{Fit("alpha", 15), Fit("tyres", 15), "20210101"}));
  EXPECT_EQ(history[1], (Record{Fit("bravo", 15), Fit("oil", 15), "20190101"}));
  // The survivors were records 3 and 4. Packing moves them to 1 and 2, so the keys must carry the
  // new numbers.
  EXPECT_EQ(IndexKeys(frame::kHistoryFile), (Keys{{Fit("alpha", 15) + Fit("tyres", 15) + "20210101", 1},
                                                  {Fit("bravo", 15) + Fit("oil", 15) + "20190101", 2}}));
  EXPECT_FALSE(scratch_.Exists("VELMPRGE.DAT"));
}

TEST_F(PurgeProgramTest, TheWarningIgnoresKeysOtherThanYAndN) {
  MakeFleet();
  ChooseAlphaAndCharlie();
  // Enter, Esc, "x" and Enter are all swallowed by the warning, and the run stops there for want
  // of keys.
  pc_.host().Text("20").Enter().Esc().Text("x").Enter();
  EXPECT_EQ(Run(PurgeMain), "waiting");
  EXPECT_EQ(pc_.RowText(7, 21, 53), "  * *    W A R N I N G !    * *  ");
  EXPECT_EQ(pc_.Attr(7, 25), prim::AttrFromColors(16, 7));
  EXPECT_EQ(pc_.RowText(9, 15, 51), "       DO YOU WANT TO CONTINUE ?  Y,N");
  // Marking waits for the Y, so at the warning the history file is still as it was made.
  EXPECT_EQ(Marks(), "    * ");
  EXPECT_FALSE(scratch_.Exists("VELMPRGE.DAT"));
}

TEST_F(PurgeProgramTest, NAtTheWarningChainsToTheMainMenu) {
  MakeFleet();
  ChooseAlphaAndCharlie();
  pc_.host().Text("20").Enter().Text("N");
  EXPECT_EQ(Run(PurgeMain), "VELMMENU");
  EXPECT_EQ(Marks(), "    * ");
}

TEST_F(PurgeProgramTest, EscInTheListWithNothingChosenGoesBackToTheMainMenu) {
  MakeFleet();
  pc_.host().Esc();
  EXPECT_EQ(Run(PurgeMain), "VELMMENU");
  EXPECT_FALSE(scratch_.Exists("VELMPRGE.DAT"));
}

TEST_F(PurgeProgramTest, F4ChoosesEveryVehicle) {
  MakeFleet();
  pc_.host().Extended(kF4).Esc().Text("19").Enter().Text("Y");
  EXPECT_EQ(Run(PurgeMain), "VELMREOR");
  // "19" means 2019: records 1, 4 and 6 are marked, 5 was already, and alpha's records of 2020 and
  // 2021 stay.
  EXPECT_EQ(Marks(), "*  ***");
}

TEST_F(PurgeProgramTest, EscInTheYearGoesBackToAListLoadedAnewAndAnEmptyYearAsksAgain) {
  MakeFleet();
  ChooseAlphaAndCharlie();
  pc_.host().Enter();  // empty year: the year screen again
  EXPECT_EQ(Run(PurgeMain), "waiting");
  EXPECT_EQ(pc_.RowText(9, 17, 49), "  ENTER THE PURGE YEAR (2 digits)");
  // The run above stopped in mid-program, so its files are closed before the program is started
  // afresh.
  CloseAllFiles();

  ChooseAlphaAndCharlie();
  pc_.host().Esc();  // out of the year: the list again, the earlier choice gone
  pc_.host().Extended(kHome).Extended(kDown).Text(" ").Esc().Text("25").Enter().Text("y");
  EXPECT_EQ(Run(PurgeMain), "VELMREOR");
  // Up to 2025 every record of a chosen vehicle qualifies. Had the first choice survived, all six
  // would be marked; instead record 4 joins 5.
  EXPECT_EQ(Marks(), "   ** ") << "only bravo, chosen the second time";
}

TEST_F(PurgeProgramTest, AYearOfAnythingButOneOrTwoDigitsAsksAgainAndMarksNothing) {
  for (const char* typed : {"AB", "8a", "-5", "5.", "123", "+1", "'5'"}) {
    SCOPED_TRACE(typed);
    // The previous round ends with a completed purge, whose hand-over file would otherwise fail
    // the check that none exists.
    fs::remove(dir_ / "VELMPRGE.DAT");
    MakeFleet();
    ChooseAlphaAndCharlie();
    pc_.host().Text(typed).Enter();
    EXPECT_EQ(Run(PurgeMain), "waiting");
    EXPECT_EQ(pc_.RowText(9, 17, 49), "  ENTER THE PURGE YEAR (2 digits)") << "the year screen again";
    EXPECT_EQ(pc_.RowText(10, 38, 40), "   ") << "with an empty field";
    EXPECT_EQ(Marks(), "    * ");
    EXPECT_FALSE(scratch_.Exists("VELMPRGE.DAT"));
    CloseAllFiles();

    // The same run goes on with a proper year once one is typed.
    ChooseAlphaAndCharlie();
    // "20" is typed with no erasing first, which works because the refused entry leaves the field
    // empty.
    pc_.host().Text(typed).Enter().Text("20").Enter().Text("y");
    EXPECT_EQ(Run(PurgeMain), "VELMREOR");
    EXPECT_EQ(Marks(), "**  **");
  }
}

// Blanks are ignored wherever they stand, even between digits as in "0 0", but a tab is not a
// blank. An entry with no digit is refused, and so is "123", although CenturyRule85 itself would
// turn it into a year.
TEST(IsPurgeYearEntry, OneOrTwoDigitsBlanksAside) {
  for (const char* ok : {"85 ", " 5 ", "5  ", "0 0", "00 ", "  9"}) EXPECT_TRUE(utilities::IsPurgeYearEntry(ok)) << ok;
  for (const char* bad : {"   ", "", "AB ", "1a ", "123", "-1 ", "1.5", "'5'", "\t5 "})
    EXPECT_FALSE(utilities::IsPurgeYearEntry(bad)) << bad;
}

TEST_F(PurgeProgramTest, WithoutVehiclesItSaysSoAndGoesBackToTheMenu) {
  // This key answers the message; without it the run would end as "waiting".
  pc_.host().Text("x");
  EXPECT_EQ(Run(PurgeMain), "VELMMENU");
  EXPECT_EQ(pc_.RowText(10, 7, 61), "       YOU MUST SET UP VEHICLES BEFORE PURGEING FILES !");
  for (const char* f :
       {"VEHICMST.DBF", "VEHICNDX.NDX", "CATEGMST.DBF", "VHCATMST.DBF", "HISTFILE.DBF", "HISTINDX.NDX"}) {
    EXPECT_TRUE(scratch_.Exists(f)) << f << " made from its template";
  }
}

// The hand-over depends on the confirmed purge, not on any record having been marked.
TEST_F(PurgeProgramTest, AnEmptyHistoryStillHandsOverToTheReorganiser) {
  MakeFile(frame::kVehicleFile, {{"alpha", " "}});
  pc_.host().Extended(kF4).Esc().Text("20").Enter().Text("y");
  EXPECT_EQ(Run(PurgeMain), "VELMREOR");
  EXPECT_TRUE(scratch_.Exists("VELMPRGE.DAT"));
}

}  // namespace

namespace {

// The hand-over file made where a link to a file outside was put: the link is replaced by
// the file, the outside file never written; the file follows the umask.
TEST_F(PurgeProgramTest, TheHandOverIsMadeInPlaceOfALinkAndFollowsTheUmask) {
  MakeFleet();
  testsupport::ScratchDir outside("velm-victim");
  outside.Write("victim", "precious");
  fs::current_path(dir_);
  fs::create_symlink(outside.path() / "victim", dir_ / "VELMPRGE.DAT");
  ChooseAlphaAndCharlie();
  pc_.host().Text("20").Enter().Text("y");
  // The mask is set just around the run, and the check on the result does not abort the test, so
  // the old mask is restored even when it fails.
  const mode_t saved = ::umask(027);
  EXPECT_EQ(Run(PurgeMain), "VELMREOR");
  ::umask(saved);
  EXPECT_EQ(outside.Read("victim"), "precious");
  // symlink_status looks at the name itself; status would follow a link left in place and report
  // the outside file as regular.
  EXPECT_EQ(fs::symlink_status(dir_ / "VELMPRGE.DAT").type(), fs::file_type::regular);
  EXPECT_EQ(scratch_.Read("VELMPRGE.DAT").substr(0, 8), "VELMPRGE");
  // 0666 less the umask 027 is 0640: read and write for the owner, read for the group.
  EXPECT_EQ(fs::status(dir_ / "VELMPRGE.DAT").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
