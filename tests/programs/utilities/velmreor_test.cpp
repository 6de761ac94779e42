// The reorganiser: packing and re-indexing every file after a purge or with ALL, the choice
// screen, files made from their templates, the ".DEL" sweep, and faults part-way that must
// leave the old files whole.
#include "programs/utilities/velmreor.h"

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dbase/block_file.h"
#include "platform/dos/files.h"
#include "platform/dos/shell_io.h"
#include "tests/support/dbview.h"
#include "platform/pc/machine.h"
#include "tests/programs/utilities/utilities_fixture.h"

namespace {

using namespace utiltest;
using utilities::ReorgMain;

const std::string kVehicle15 = Fit("van", 15);

// The fault points of a run: each write of a shell copy and each rename and delete of the
// data-file library, counted from 1. At the chosen one the program is killed, or the call
// fails with the chosen errno value.
struct FaultPlan {
  int count = 0;
  int at = 0;
  int error = 0;
  bool kill = false;
};
FaultPlan gPlan;

int AtFaultPoint() {
  if (++gPlan.count != gPlan.at) return 0;
  if (gPlan.kill) ::kill(::getpid(), SIGKILL);
  return gPlan.error;
}

int FileOpFault(dbase::BlockFile::FileOp, const std::string&) { return AtFaultPoint(); }

ssize_t CopyWriteFault(int fd, const void* data, size_t size) {
  if (const int error = AtFaultPoint(); error != 0) {
    errno = error;
    return -1;
  }
  return ::write(fd, data, size);
}

void ArmFaults(const FaultPlan& plan) {
  gPlan = plan;
  dbase::BlockFile::SetFileOpHook(&FileOpFault);
  dos::CopyIo().write = &CopyWriteFault;
}

void DisarmFaults() {
  dbase::BlockFile::SetFileOpHook(nullptr);
  dos::CopyIo().write = ::write;
}

class ReorganiserTest : public UtilityTest {
 protected:
  void TearDown() override {
    DisarmFaults();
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

  // Whether pair `i` (table order) is as packed from MakeAllFiles.
  static bool PairPacked(size_t i) {
    switch (i) {
      case 0:
        return Records("VEHICMST.DBF", 2) == std::vector<Record>{{kVehicle15, " "}, {Fit("bus", 15), " "}} &&
               IndexKeys(frame::kVehicleFile) == Keys{{"bus", 2}, {"van", 1}};
      case 1:
        return Records("CATEGMST.DBF", 2).empty() && IndexKeys(frame::kCategoryFile).empty();
      case 2:  // nothing deleted: rewritten in place
        return Records("VHCATMST.DBF", 3).size() == 2u &&
               IndexKeys(frame::kVehicleCategoryFile) == Keys{{Fit("bus", 15) + "tyres", 2}, {kVehicle15 + "oil", 1}};
      default:
        return Records("HISTFILE.DBF", 3) == std::vector<Record>{{kVehicle15, Fit("oil", 15), "20200101"},
                                                                 {Fit("bus", 15), Fit("oil", 15), "20210101"},
                                                                 {kVehicle15, Fit("oil", 15), "20200101"}} &&
               IndexKeys(frame::kHistoryFile) == Keys{{Fit("bus", 15) + Fit("oil", 15) + "20210101", 2},
                                                      {kVehicle15 + Fit("oil", 15) + "20200101", 1},
                                                      {kVehicle15 + Fit("oil", 15) + "20200101", 3}};
    }
  }
  // An index's entries as Perl's XBase::Index reads them, one "key|record" a line, keys
  // without trailing blanks.
  std::string PerlEntries(const std::string& name) const {
    return testsupport::XbaseIndexEntries((dir_ / name).string(), true);
  }
  // The packed history file and indexes as independent readers see them.
  void ExpectOtherReadersSeeThemPacked() const {
    if (testsupport::HaveDbview()) {
      EXPECT_EQ(testsupport::DbviewRecords((dir_ / "HISTFILE.DBF").string()),
                "van|oil|20200101|||||||||\nbus|oil|20210101|||||||||\nvan|oil|20200101|||||||||\n");
    }
    if (testsupport::HaveXbaseIndex()) {
      EXPECT_EQ(PerlEntries("HISTINDX.NDX"), "bus            oil            20210101|2\n"
                                             "van            oil            20200101|1\n"
                                             "van            oil            20200101|3\n");
      EXPECT_EQ(PerlEntries("VEHICNDX.NDX"), "bus|2\nvan|1\n");
    }
  }
  // Checks the four files as packed from MakeAllFiles.
  void ExpectAllPacked() {
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(PairPacked(i)) << kPairs[i][0];
    for (const char* work : {"VEHICMST.RWK", "VEHICNDX.RWX", "HISTFILE.RWK", "HISTINDX.RWX", "REPLACE.JNL"}) {
      EXPECT_FALSE(scratch_.Exists(work)) << work << " left behind";
    }
  }
  std::vector<std::string> Snapshot() const {
    std::vector<std::string> bytes;
    for (const auto& pair : kPairs) {
      for (const char* f : pair) bytes.push_back(Bytes(f));
    }
    return bytes;
  }
  // After the open of any program (which finishes a replacement left half done), each pair
  // is whole: as it was before, or packed; never a packed file with the old index.
  void ExpectEachPairOldOrPacked(const std::vector<std::string>& before) {
    Records("VEHICMST.DBF", 1);
    for (size_t i = 0; i < 4; ++i) {
      const bool asBefore = Bytes(kPairs[i][0]) == before[2 * i] && Bytes(kPairs[i][1]) == before[2 * i + 1];
      EXPECT_TRUE(asBefore || PairPacked(i)) << kPairs[i][0] << " and " << kPairs[i][1] << " mixed";
    }
    EXPECT_FALSE(scratch_.Exists("REPLACE.JNL"));
  }
  static constexpr const char* kPairs[4][2] = {{"VEHICMST.DBF", "VEHICNDX.NDX"},
                                               {"CATEGMST.DBF", "CATEGNDX.NDX"},
                                               {"VHCATMST.DBF", "VHCATNDX.NDX"},
                                               {"HISTFILE.DBF", "HISTINDX.NDX"}};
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
  ExpectOtherReadersSeeThemPacked();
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
      {"the ninth write on fails with EIO", [](const fs::path&) { dbase::BlockFile::FailWritesFrom(9, EIO); }},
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
  pc_.host().Enter().Enter().Enter();  // the open, the working index's delete, the pair left
  EXPECT_EQ(Run(ReorgMain), "VELMMENU");
  EXPECT_TRUE(Bytes("VEHICMST.DBF") == vehicles);
  EXPECT_TRUE(Bytes("VEHICNDX.NDX") == vehicleIndex);
  EXPECT_EQ(Records("HISTFILE.DBF", 1).size(), 3u);
  EXPECT_EQ(IndexKeys(frame::kHistoryFile).size(), 3u);
}

}  // namespace

namespace {

// A kill at each fault point of `VELMREOR ALL` after a purge (in a child, so the kill is
// real): a later open finds each pair whole, old or new, the hand-over still there, and the
// next run packs what is left.
TEST_F(ReorganiserTest, KilledAtEveryCopyRenameAndDeleteEachPairStaysWholeAndTheNextRunFinishes) {
  int points = 0;
  for (int at = 1; at < 100; ++at) {
    SCOPED_TRACE("killed at fault point " + std::to_string(at));
    MakeAllFiles();
    PurgeHandOver();
    const std::vector<std::string> before = Snapshot();
    dbase::BlockFile::DropKeptMarks();  // the files were made by another program
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::alarm(30);
      ArmFaults({0, at, 0, true});
      console::SetCommandLine("");
      _exit(Run(ReorgMain) == "VELMMENU" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      ExpectAllPacked();
      ExpectOtherReadersSeeThemPacked();
      points = at - 1;
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ExpectEachPairOldOrPacked(before);
    EXPECT_TRUE(scratch_.Exists("VELMPRGE.DAT"));
    EXPECT_EQ(Run(ReorgMain), "VELMMENU");
    ExpectAllPacked();
    EXPECT_FALSE(scratch_.Exists("VELMPRGE.DAT"));
  }
  // per pair: its copy, the journal's rename, the two renames, the journal's delete
  EXPECT_EQ(points, 20);
  RecordProperty("kill points", points);
}

// A failure (disk full, I/O error) at each fault point, the user answering each message:
// the failure is told, the program goes on with the other pairs and ends in the menu, the
// pair that failed is whole, and the hand-over stays for the next run.
TEST_F(ReorganiserTest, AFailureAtEveryCopyRenameAndDeleteIsToldAndEachPairStaysWhole) {
  for (const int error : {ENOSPC, EIO}) {
    for (int at = 1; at < 100; ++at) {
      SCOPED_TRACE("errno " + std::to_string(error) + " at fault point " + std::to_string(at));
      MakeAllFiles();
      PurgeHandOver();
      const std::vector<std::string> before = Snapshot();
      constexpr size_t kAnswers = 12;
      std::string end;
      size_t unanswered = 0;
      {
        host::HeadlessPc pc;  // a script of its own, dropped with what is left of it
        for (size_t i = 0; i < kAnswers; ++i) pc.host().Enter();
        ArmFaults({0, at, error, false});
        end = Run(ReorgMain);
        DisarmFaults();
        unanswered = pc.host().Pending();
      }
      pc::SetMachine(&pc_.machine());
      EXPECT_EQ(end, "VELMMENU");
      if (gPlan.count < at) {  // no such point: the run went through untroubled
        EXPECT_EQ(unanswered, kAnswers);
        ExpectAllPacked();
        break;
      }
      EXPECT_LT(unanswered, kAnswers) << "the failure was told";
      ExpectEachPairOldOrPacked(before);
      int packed = 0;
      for (size_t i = 0; i < 4; ++i) packed += PairPacked(i) ? 1 : 0;
      EXPECT_GE(packed, 3) << "only the pair that failed is left";
      EXPECT_TRUE(scratch_.Exists("VELMPRGE.DAT")) << "kept: not every pair was done";
    }
  }
}

}  // namespace

namespace {

int RefuseIndexRename(dbase::BlockFile::FileOp op, const std::string& path) {
  return op == dbase::BlockFile::FileOp::kRename && path.find("VEHICNDX.RWX") != std::string::npos ? EPERM : 0;
}

// The vehicle index cannot be put in place (an immutable file, a disk that fails) after the
// packed vehicle file is: while that lasts every open of the pair fails, so no program
// works on the packed file with the old index; once it can, the next open finishes the
// replacement and each key names its own record.
TEST_F(ReorganiserTest, APackedFileIsNeverUsedWithTheOldIndexWhileTheIndexCannotFollowIt) {
  MakeFile(frame::kVehicleFile, {{"AAA", " "}, {"BBB", "*"}, {"CCC", " "}, {"DDD", " "}}, {false, true, false, false});
  console::SetCommandLine("ALL");
  dbase::BlockFile::SetFileOpHook(&RefuseIndexRename);
  for (int i = 0; i < 12; ++i) pc_.host().Enter();
  EXPECT_EQ(Run(ReorgMain), "VELMMENU");
  int16_t dbf = 0, ndx = 0, st = -1;
  dbase::OpenDBF(dbf, st, "VEHICMST.DBF", 3, 0);
  EXPECT_EQ(st, dbase::kAccessDenied) << "the replacement is still to be finished";
  dbase::BlockFile::SetFileOpHook(nullptr);
  dbase::OpenDBF(dbf, st, "VEHICMST.DBF", 3, 0);
  ASSERT_EQ(st, 0);
  dbase::OpenNDX(ndx, st, "VEHICNDX.NDX", 3, 0, "VEHICLE", 15, 0, 0);
  ASSERT_EQ(st, 0);
  for (const char* name : {"AAA", "CCC", "DDD"}) {
    std::string key = Fit(name, 15), buffer, value;
    double rec = 0;
    dbase::GetKEY(ndx, st, key, rec, 0);
    ASSERT_EQ(st, 0) << name;
    dbase::GetREC(dbf, st, rec, buffer);
    dbase::GetFLD(dbf, st, 0, "VEHICLE", value, buffer);
    EXPECT_EQ(value, Fit(name, 15)) << "the key of " << name << " names record " << rec;
  }
  dbase::CloseDBF(dbf, st, 0);
  dbase::CloseNDX(ndx, st);
  EXPECT_EQ(Records("VEHICMST.DBF", 1).size(), 3u);
}

}  // namespace

namespace {

// `VELMREOR ALL` killed at its fourth rename (the vehicle file replaced, its new index not
// yet), and the journal then damaged: no program opens a file of the directory (the open
// tells the journal's name), the reorganiser, started without ALL, tells it, packs and
// re-indexes every pair from its data file and deletes it; then every key names its own
// record, as the library and Perl's XBase read them.
TEST_F(ReorganiserTest, ADamagedJournalIsToldAndEveryPairIsRebuiltBeforeAnyProgramWritesAgain) {
  const std::string damages[] = {"cut END", "random bytes", "a folder"};
  for (const std::string& damage : damages) {
    SCOPED_TRACE(damage);
    MakeAllFiles();
    dbase::BlockFile::DropKeptMarks();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::alarm(30);
      ArmFaults({0, 4, 0, true});  // copy, journal, VEHICMST.RWK: killed at VEHICNDX.RWX
      console::SetCommandLine("ALL");
      _exit(Run(ReorgMain) == "VELMMENU" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(scratch_.Exists("REPLACE.JNL"));
    ASSERT_TRUE(scratch_.Exists("VEHICNDX.RWX"));
    const fs::path journal = dir_ / "REPLACE.JNL";
    const std::string text = scratch_.Read("REPLACE.JNL");
    if (damage == "cut END") {
      scratch_.Write("REPLACE.JNL", text.substr(0, text.find("END")));
    } else if (damage == "random bytes") {
      scratch_.Write("REPLACE.JNL", std::string("\x13\xf0 REPLACE\r\n\x01\x02", 14));
    } else {
      fs::remove(journal);
      fs::create_directory(journal);
    }
    for (const auto& pair : kPairs) {
      int16_t h = 0, st = -1;
      std::string message;
      dbase::OpenDBF(h, st, pair[0], 3, 0);
      dbase::ErrorMSG(st, message);
      EXPECT_EQ(st, dbase::kJournalUnusable) << pair[0];
      EXPECT_NE(message.find("REPLACE.JNL"), std::string::npos) << message;
    }
    console::SetCommandLine("");
    EXPECT_EQ(Run(ReorgMain), "waiting");  // at the notice of the journal, set aside by now
    EXPECT_NE(ScreenText().find(damage == "a folder" ? "REPLACE.JNL: not a regular file: EVERY FILE IS REORGANIZED."
                                                     : "REPLACE.JNL: damaged"),
              std::string::npos)
        << ScreenText();
    CloseAllFiles();
    EXPECT_TRUE(fs::exists(fs::symlink_status(dir_ / "REPLACE.BAD")));
    int16_t h = 0, st = -1;
    dbase::OpenDBF(h, st, "HISTFILE.DBF", 3, 0);
    EXPECT_EQ(st, dbase::kJournalUnusable) << "still no program writes here";
    // Started again (killed at the notice, or the user came back): it tells the journal set
    // aside and does the work.
    host::HeadlessPc pc;
    pc.host().Enter();  // the notice of the journal
    for (int i = 0; i < 12; ++i) pc.host().Enter();
    EXPECT_EQ(Run(ReorgMain), "VELMMENU");
    const size_t unanswered = pc.host().Pending();
    pc::SetMachine(&pc_.machine());
    EXPECT_EQ(unanswered, 12u) << "one notice, then no question and no failure";
    ExpectAllPacked();
    ExpectOtherReadersSeeThemPacked();
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "REPLACE.BAD")));
  }
}

}  // namespace

namespace {

// A data directory an office shares: what the reorganiser makes cannot be sent elsewhere by
// links put in its place, follows the umask where it replaces nothing, and keeps the mode
// and group of what it replaces.
class SharedDirectoryTest : public ReorganiserTest {
 protected:
  void TearDown() override {
    ::umask(savedUmask_);
    ReorganiserTest::TearDown();
  }
  static mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
  }
  static gid_t GroupOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_gid : 0;
  }
  mode_t savedUmask_ = ::umask(022);
};

// Every work file of every pair planted as a link to a file outside, and a missing data
// file and its index as links to a file outside that is not there: neither outside file is
// written or made, and every name is a plain file afterwards (or gone, for the work files).
TEST_F(SharedDirectoryTest, LinksPutWhereTheReorganiserMakesFilesAreNeverWrittenThrough) {
  MakeAllFiles();
  PurgeHandOver();
  testsupport::ScratchDir outside("velm-victim");
  const fs::path victim = outside.path() / "victim";
  outside.Write("victim", "precious");
  fs::current_path(dir_);
  fs::remove(dir_ / "CATEGMST.DBF");
  fs::remove(dir_ / "CATEGNDX.NDX");
  const std::vector<std::string> planted = {"VEHICMST.RWK", "VEHICNDX.RWX", "CATEGMST.RWK", "CATEGNDX.RWX",
                                            "VHCATMST.RWK", "VHCATNDX.RWX", "HISTFILE.RWK", "HISTINDX.RWX"};
  for (const std::string& name : planted) fs::create_symlink(victim, dir_ / name);
  for (const char* name : {"CATEGMST.DBF", "CATEGNDX.NDX"}) fs::create_symlink(outside.path() / "made", dir_ / name);
  EXPECT_EQ(Run(ReorgMain), "VELMMENU") << ScreenText();
  EXPECT_EQ(outside.Read("victim"), "precious");
  EXPECT_FALSE(outside.Exists("made"));
  for (const char* name : {"CATEGMST.DBF", "CATEGNDX.NDX"}) {
    EXPECT_EQ(fs::symlink_status(dir_ / name).type(), fs::file_type::regular) << name;
  }
  for (const std::string& name : planted) {
    const fs::file_status st = fs::symlink_status(dir_ / name);
    EXPECT_TRUE(st.type() == fs::file_type::regular || st.type() == fs::file_type::not_found) << name;
  }
  for (size_t i = 0; i < 4; ++i) {
    if (i != 1) {
      EXPECT_TRUE(PairPacked(i)) << kPairs[i][0];
    }
  }
  EXPECT_TRUE(Records("CATEGMST.DBF", 2).empty());
}

// Under umask 077 and 027, a data file made from its template and the index built for it
// get 0666 less the umask, whatever the template's mode.
TEST_F(SharedDirectoryTest, FilesMadeWhereNoneWasFollowTheUmask) {
  for (const mode_t mask : {mode_t{077}, mode_t{027}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    MakeAllFiles();
    PurgeHandOver();
    fs::remove(dir_ / "CATEGMST.DBF");
    fs::remove(dir_ / "CATEGNDX.NDX");
    ::chmod((dir_ / "CATEGMST.DDF").c_str(), 0644);
    ::umask(mask);
    EXPECT_EQ(Run(ReorgMain), "VELMMENU") << ScreenText();
    ::umask(022);
    CloseAllFiles();
    EXPECT_EQ(ModeOf(dir_ / "CATEGMST.DBF") & 07777, 0666 & ~mask);
    EXPECT_EQ(ModeOf(dir_ / "CATEGNDX.NDX") & 07777, 0666 & ~mask);
  }
}

// A pair of mode 0660 in another group than the user's own comes back with both, under a
// umask that would give neither; the index and data file alike.
TEST_F(SharedDirectoryTest, APairSharedByAGroupKeepsItsModeAndGroup) {
  MakeAllFiles();
  PurgeHandOver();
  gid_t shared = ::getegid();
  if (::geteuid() == 0) {
    shared = ::getegid() == 100 ? 65534 : 100;  // root may give any group
  } else {
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i) {
      if (groups[i] != ::getegid()) shared = groups[i];
    }
  }
  if (shared == ::getegid()) GTEST_SKIP() << "the user is in no second group";
  for (const auto& pair : kPairs) {
    for (const char* f : pair) {
      ASSERT_EQ(::chown((dir_ / f).c_str(), static_cast<uid_t>(-1), shared), 0) << f;
      ASSERT_EQ(::chmod((dir_ / f).c_str(), 0660), 0) << f;
    }
  }
  ::umask(077);
  EXPECT_EQ(Run(ReorgMain), "VELMMENU") << ScreenText();
  ::umask(022);
  ExpectAllPacked();
  for (const auto& pair : kPairs) {
    for (const char* f : pair) {
      EXPECT_EQ(ModeOf(dir_ / f) & 07777, 0660u) << f;
      EXPECT_EQ(GroupOf(dir_ / f), shared) << f;
    }
  }
}

}  // namespace

namespace {

int StopAtFaultPoint(dbase::BlockFile::FileOp, const std::string&) {
  if (++gPlan.count == gPlan.at) ::raise(SIGSTOP);
  return 0;
}

// Two reorganisers in one directory: the first (`VELMREOR ALL`, in a child) stopped at each
// of its file operations of the vehicle pair (the journal's rename, its two moves, the
// journal's delete); the second runs through meanwhile, finds the vehicle pair held and
// every replacement of its own waiting for the first, tells each and leaves those pairs as
// they were. The first, let go (or killed there), ends; a third run packs what is left.
// No pair is ever mixed, and every record is where its key says.
TEST_F(ReorganiserTest, TwoReorganisersAtOnceReplaceOnePairAfterTheOther) {
  int interleavings = 0;
  for (const bool kill : {false, true}) {
    for (int at = 1; at <= 4; ++at) {
      SCOPED_TRACE(std::string(kill ? "killed" : "stopped") + " at its file operation " + std::to_string(at));
      MakeAllFiles();
      const std::vector<std::string> before = Snapshot();
      dbase::BlockFile::DropKeptMarks();
      const pid_t first = ::fork();
      ASSERT_GE(first, 0);
      if (first == 0) {
        ::alarm(30);
        gPlan = {0, at, 0, false};
        dbase::BlockFile::SetFileOpHook(&StopAtFaultPoint);
        console::SetCommandLine("ALL");
        _exit(Run(ReorgMain) == "VELMMENU" ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(first, &status, WUNTRACED), first);
      ASSERT_TRUE(WIFSTOPPED(status));
      dbase::SetJoinWait(50);
      {
        host::HeadlessPc pc;
        for (int i = 0; i < 12; ++i) pc.host().Enter();
        console::SetCommandLine("ALL");
        EXPECT_EQ(Run(ReorgMain), "VELMMENU");
      }
      pc::SetMachine(&pc_.machine());
      dbase::SetJoinWait(30'000);
      for (size_t i = 1; i < 4; ++i) {  // the vehicle pair is the first's, still held
        EXPECT_TRUE(Bytes(kPairs[i][0]) == before[2 * i] && Bytes(kPairs[i][1]) == before[2 * i + 1])
            << kPairs[i][0] << ": the second replaced nothing while the first was at work";
      }
      ::kill(first, kill ? SIGKILL : SIGCONT);
      ASSERT_EQ(::waitpid(first, &status, 0), first);
      if (!kill) {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
      }
      ExpectEachPairOldOrPacked(before);
      EXPECT_TRUE(PairPacked(0) || (kill && at == 1)) << "the first's committed replacement is finished";
      console::SetCommandLine("ALL");
      EXPECT_EQ(Run(ReorgMain), "VELMMENU");
      ExpectAllPacked();
      ExpectOtherReadersSeeThemPacked();
      ++interleavings;
    }
  }
  RecordProperty("interleavings", interleavings);
}

}  // namespace
