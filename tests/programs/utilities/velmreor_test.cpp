// The reorganiser: packing and re-indexing every file after a purge or with ALL, the choice
// screen, files made from their templates, the ".DEL" sweep, and faults part-way that must
// leave the old files whole.
#include "programs/utilities/velmreor.h"

#include <errno.h>

#include "platform/dbase/block_file.h"
#include "platform/dos/files.h"
#include "tests/programs/utilities/utilities_fixture.h"

namespace {

using namespace utiltest;
using utilities::ReorgMain;

const std::string kVehicle15 = Fit("van", 15);

class ReorganiserTest : public UtilityTest {
 protected:
  void TearDown() override {
    dbase::BlockFile::FailWritesFrom(0, 0);
    dos::Files().injectErrno = nullptr;
    UtilityTest::TearDown();
  }
  void MakeAllFiles() {
    MakeFile(frame::kVehicleFile, {{"van", " "}, {"truck", "*"}, {"bus", " "}}, {false, true, false});
    MakeFile(frame::kCategoryFile, {{"oil", "*"}, {"tyres", "*"}}, {true, true});
    MakeFile(frame::kVehicleCategoryFile, {{"van", "oil", " "}, {"bus", "tyres", " "}});
    // purged records are still keyed
    MakeFile(frame::kHistoryFile, {{"van", "oil", "20190101", "*"},
                                   {"van", "oil", "20200101", " "},
                                   {"bus", "tyres", "20180101", "*"},
                                   {"bus", "oil", "20210101", " "},
                                   {"van", "oil", "20200101", " "}});  // the same key twice
  }
  void PurgeHandOver() { scratch_.Write("VELMPRGE.DAT", "VELMPRGE\r\n"); }

  // Checks the four files as packed from MakeAllFiles.
  void ExpectAllPacked() {
    EXPECT_EQ(Records("VEHICMST.DBF", 2), (std::vector<Record>{{kVehicle15, " "}, {Fit("bus", 15), " "}}));
    EXPECT_EQ(IndexKeys(frame::kVehicleFile), (Keys{{"bus", 2}, {"van", 1}}));
    EXPECT_TRUE(Records("CATEGMST.DBF", 2).empty());
    EXPECT_TRUE(IndexKeys(frame::kCategoryFile).empty());
    EXPECT_EQ(Records("VHCATMST.DBF", 3).size(), 2u) << "nothing deleted: rewritten in place";
    EXPECT_EQ(IndexKeys(frame::kVehicleCategoryFile),
              (Keys{{Fit("bus", 15) + "tyres", 2}, {kVehicle15 + "oil", 1}}));
    const auto history = Records("HISTFILE.DBF", 3);
    EXPECT_EQ(history, (std::vector<Record>{{kVehicle15, Fit("oil", 15), "20200101"},
                                            {Fit("bus", 15), Fit("oil", 15), "20210101"},
                                            {kVehicle15, Fit("oil", 15), "20200101"}}));
    EXPECT_EQ(IndexKeys(frame::kHistoryFile), (Keys{{Fit("bus", 15) + Fit("oil", 15) + "20210101", 2},
                                                    {kVehicle15 + Fit("oil", 15) + "20200101", 1},
                                                    {kVehicle15 + Fit("oil", 15) + "20200101", 3}}));
    for (const char* work : {"VEHICMST.RWK", "VEHICNDX.RWX", "HISTFILE.RWK", "HISTINDX.RWX"}) {
      EXPECT_FALSE(scratch_.Exists(work)) << work << " left behind";
    }
  }
  std::string Bytes(const char* name) const { return scratch_.Read(name); }
  // The rows of the screen one after the other, as text printed at the cursor runs on.
  std::string ScreenText() const {
    std::string text;
    for (int r = 1; r <= 25; ++r) text += pc_.RowText(r);
    return text;
  }
};

TEST_F(ReorganiserTest, AfterAPurgeEveryFileIsPackedAndReindexedAndTheHandOverDeleted) {
  MakeAllFiles();
  PurgeHandOver();
  EXPECT_EQ(Run(ReorgMain), "VELMMENU");
  ExpectAllPacked();
  EXPECT_FALSE(scratch_.Exists("VELMPRGE.DAT"));
  EXPECT_EQ(RowWith("Choose the files"), 0) << "no question asked";
}

TEST_F(ReorganiserTest, TheCommandLineAllInAnyCaseWorksOnEveryFileWithoutAsking) {
  MakeAllFiles();
  console::SetCommandLine("aLl");
  EXPECT_EQ(Run(ReorgMain), "VELMMENU");
  ExpectAllPacked();
}

TEST_F(ReorganiserTest, OtherwiseTheUserChoosesAndOnlyTheChosenFilesArePacked) {
  MakeAllFiles();
  console::SetCommandLine("/B ALL");
  const std::string vehiclesBefore = Bytes("VEHICMST.DBF");
  // the list: vehicles, categories, links, history; the history file only
  pc_.host().Extended(kHome).Extended(kDown).Extended(kDown).Extended(kDown).Text(" ").Esc();
  EXPECT_EQ(Run(ReorgMain), "VELMMENU");
  EXPECT_TRUE(Bytes("VEHICMST.DBF") == vehiclesBefore);
  EXPECT_EQ(Records("HISTFILE.DBF", 1).size(), 3u);
  EXPECT_EQ(IndexKeys(frame::kHistoryFile).size(), 3u);
}

TEST_F(ReorganiserTest, TheChoiceScreenAndEscWithNothingChosenBackToTheMenu) {
  MakeAllFiles();
  EXPECT_EQ(Run(ReorgMain), "waiting");
  EXPECT_EQ(pc_.RowText(5, 10, 66), "Choose the files to reorganize by pressing the space bar.");
  EXPECT_NE(RowWith("    Vehicle-Category Master"), 0);
  CloseAllFiles();
  const std::string before = Bytes("HISTFILE.DBF");
  pc_.host().Esc();
  EXPECT_EQ(Run(ReorgMain), "VELMMENU");
  EXPECT_TRUE(Bytes("HISTFILE.DBF") == before);
}

TEST_F(ReorganiserTest, AMissingDataFileIsMadeFromItsTemplateAndGetsAnEmptyIndex) {
  console::SetCommandLine("ALL");
  EXPECT_EQ(Run(ReorgMain), "VELMMENU");
  for (const auto* spec : {&frame::kVehicleFile, &frame::kCategoryFile, &frame::kVehicleCategoryFile,
                           &frame::kHistoryFile}) {
    EXPECT_TRUE(Records(spec->dbfName, 1).empty()) << spec->dbfName;
    EXPECT_TRUE(IndexKeys(*spec).empty()) << spec->ndxName;
  }
}

TEST_F(ReorganiserTest, ADataFileThatCannotBeLookedForIsNeverMadeFromItsTemplate) {
  console::SetCommandLine("ALL");
  // injected: every directory search fails, so no file is surely absent
  dos::Files().injectErrno = [](dos::HostCall call) { return call == dos::HostCall::kFind ? EIO : 0; };
  pc_.host().Enter().Enter().Enter().Enter();
  EXPECT_EQ(Run(ReorgMain), "VELMMENU");
  dos::Files().injectErrno = nullptr;
  for (const char* f : {"VEHICMST.DBF", "CATEGMST.DBF", "VHCATMST.DBF", "HISTFILE.DBF"}) {
    EXPECT_FALSE(scratch_.Exists(f)) << f;
  }
}

TEST_F(ReorganiserTest, DeletedFilesOfTheSecondSweepArePackedWithAnIndexOfTheirOwn) {
  MakeAllFiles();
  fs::copy_file(dir_ / "VEHICMST.DBF", dir_ / "VEHICMST.DEL");
  console::SetCommandLine("ALL");
  EXPECT_EQ(Run(ReorgMain), "VELMMENU");
  EXPECT_EQ(Records("VEHICMST.DEL", 1).size(), 2u);
  EXPECT_EQ(IndexKeys(frame::kVehicleFile, "VEHICNDX.DEX"), (Keys{{"bus", 2}, {"van", 1}}));
  EXPECT_FALSE(scratch_.Exists("CATEGMST.DEL")) << "a missing one is passed over";
}

// Faults part-way, each stopping the program where it waits for Enter after the message
// (as if it had been killed there): every data file and index must be as it was before,
// and the hand-over still there for the next run, which then does the work.
TEST_F(ReorganiserTest, KilledPartWayByInjectedFaultsTheOldFilesStayWholeAndTheNextRunPacks) {
  struct Case {
    const char* name;
    void (*inject)(const fs::path& dir);
  } cases[] = {
      {"every write of the data-file library fails with ENOSPC",
       [](const fs::path&) { dbase::BlockFile::FailWritesFrom(1, ENOSPC); }},
      {"the tenth write on fails with EIO", [](const fs::path&) { dbase::BlockFile::FailWritesFrom(10, EIO); }},
      {"the working index cannot be made",
       [](const fs::path& dir) { fs::create_directory(dir / "VEHICNDX.RWX"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeAllFiles();
    PurgeHandOver();
    const char* const files[] = {"VEHICMST.DBF", "VEHICNDX.NDX", "CATEGMST.DBF", "CATEGNDX.NDX",
                                 "VHCATMST.DBF", "VHCATNDX.NDX", "HISTFILE.DBF", "HISTINDX.NDX"};
    std::vector<std::string> before;
    for (const char* f : files) before.push_back(Bytes(f));
    c.inject(dir_);
    EXPECT_EQ(Run(ReorgMain), "waiting");
    dbase::BlockFile::FailWritesFrom(0, 0);
    CloseAllFiles();
    fs::remove(dir_ / "VEHICNDX.RWX");
    for (size_t i = 0; i < std::size(files); ++i) EXPECT_TRUE(Bytes(files[i]) == before[i]) << files[i] << " changed";
    EXPECT_TRUE(scratch_.Exists("VELMPRGE.DAT"));

    EXPECT_EQ(Run(ReorgMain), "VELMMENU");
    ExpectAllPacked();
    EXPECT_FALSE(scratch_.Exists("VELMPRGE.DAT"));
  }
}

TEST_F(ReorganiserTest, AnErrorLinePrintsTheStatusAsAPrintedNumberWithItsBlankBehind) {
  MakeAllFiles();
  PurgeHandOver();
  fs::create_directory(dir_ / "VEHICNDX.RWX");  // the vehicle file's working index cannot be made
  EXPECT_EQ(Run(ReorgMain), "waiting");
  // printed at the cursor behind the progress bar, so the line runs on into the next row
  EXPECT_NE(ScreenText().find("error  6  on .NDX open in reorg."), std::string::npos) << ScreenText();
}

TEST_F(ReorganiserTest, AFailedPackIsToldAndTheOtherFilesAreStillDone) {
  MakeAllFiles();
  PurgeHandOver();
  fs::create_directory(dir_ / "VEHICNDX.RWX");  // the vehicle file's working index cannot be made
  const std::string vehicles = Bytes("VEHICMST.DBF"), vehicleIndex = Bytes("VEHICNDX.NDX");
  pc_.host().Enter().Enter();
  EXPECT_EQ(Run(ReorgMain), "VELMMENU");
  EXPECT_TRUE(Bytes("VEHICMST.DBF") == vehicles);
  EXPECT_TRUE(Bytes("VEHICNDX.NDX") == vehicleIndex);
  EXPECT_EQ(Records("HISTFILE.DBF", 1).size(), 3u);
  EXPECT_EQ(IndexKeys(frame::kHistoryFile).size(), 3u);
}

}  // namespace
