// The vehicles master program on the headless PC, in a fresh working directory with the
// shipped templates and form: the menu, adding, the duplicate-name test, numbers, changing
// under a record lock, deleting, the refusals, and the ends on a missing or damaged form.
#include "programs/masters/velmvehc.h"

#include <errno.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "platform/dbase/dbf_table.h"
#include "platform/dos/chain.h"
#include "platform/dos/files.h"
#include "platform/host/headless_host.h"
#include "primitives/video.h"
#include "tests/support/append_records.h"
#include "tests/support/fault_hook.h"
#include "tests/support/form_damage.h"
#include "tests/programs/masters/master_fixture.h"
#include "tests/support/dbview.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

using mastertest::Fit;
using mastertest::kDown;
using mastertest::kF4;
using mastertest::kPgDn;
using mastertest::kVehicles;
using mastertest::Record;

// Drives the vehicles master program by queued keystrokes and checks what it leaves on the screen,
// in the data file and in the index. A test usually builds the files from the templates, queues
// its keys on the headless host, calls Run, and then reads the records and keys back through the
// shared fixture. Keys have to be queued before Run, because Run returns "waiting" once the script
// is used up. Such a return can leave the program's files open, so a test that runs the program
// again after it calls CloseAllFiles first. Some tests put a second program or a failure in the
// middle of a run through a hook on a data-file operation.
constexpr const char* kFormFiles[] = {"VEHICMST.DDF", "VEHICNDX.DNX", "VELMVEHC.Frm", "VELMVEHC.SCR"};

// Ties the shared fixture to the vehicles files and program. Records, Run and MenuShown hide the
// base versions of the same names, so inside these tests the short forms mean vehicles.
class VehicleProgramTest : public mastertest::MasterFixture {
 protected:
  VehicleProgramTest() : MasterFixture({std::begin(kFormFiles), std::end(kFormFiles)}) {}

  // Makes the data file and index from the templates with these vehicles (name, first
  // description, odometer text, unit), keyed as the program keys them.
  void MakeVehicles(const std::vector<std::vector<std::string>>& vehicles, bool deleteLast = false) {
    // Without an overwrite option copy_file throws when the target exists, so a test that calls
    // this in a loop must remove the data file and the index beforehand.
    fs::copy_file(dir_ / "VEHICMST.DDF", dir_ / "VEHICMST.DBF");
    fs::copy_file(dir_ / "VEHICNDX.DNX", dir_ / "VEHICNDX.NDX");
    const auto appended = testsupport::AppendRecords(Files(kVehicles), vehicles.size(), [&](size_t i) {
      // Short rows are filled up with defaults: {"Alpha"} is stored with blank descriptions, "0.0"
      // and "M". The second description is empty whatever the row holds.
      const auto& v = vehicles[i];
      // With deleteLast and three rows, the row at i = 2 gets "*" and an empty key, so it stands
      // in the data file but has no index entry, as after a finished delete.
      const bool deleted = deleteLast && i + 1 == vehicles.size();
      return testsupport::NewRecord{{Fit(v[0], 15), deleted ? "*" : " ", Fit(v.size() > 1 ? v[1] : "", 50), "",
                                     v.size() > 2 ? v[2] : "0.0", v.size() > 3 ? v[3] : "M"},
                                    deleted ? "" : Fit(v[0], 15)};
    });
    // A failed ASSERT returns from this helper alone; the test that called it is marked failed but
    // runs on.
    ASSERT_EQ(appended.failure, "");
  }
  // The caller owns both handles and has to close them.
  static void OpenFiles(int16_t& dbf, int16_t& ndx) { Open(kVehicles, dbf, ndx); }

  static std::vector<Record> Records() { return MasterFixture::Records(kVehicles); }
  // The index in key order: key without trailing blanks -> record number.
  static mastertest::Keys Keys() { return KeysOf(kVehicles); }

  // Runs the program until it ends, or until it waits for keys after the script ran out.
  // Returns the program it chained to, "" for an end, or "waiting".
  std::string Run() { return MasterFixture::Run(masters::VehicleMasterMain); }

  // The menu lines shown in the box, top to bottom.
  std::vector<std::string> MenuShown() const {
    std::vector<std::string> lines;
    // The menu is located by its first entry, not by a fixed corner as in the base version. An
    // empty result therefore means that no menu is on the screen.
    const int first = RowWith("-- ADD A VEHICLE --");
    if (first == 0) return lines;
    const size_t column = pc_.RowText(first).find("-- ADD");
    for (int r = first; r <= 21; ++r) {
      // Twenty columns hold the 19 characters of the ADD entry and any name, which is at most 15
      // wide.
      std::string line = pc_.RowText(r).substr(column, 20);
      // On a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line is
      // erased and the loop below ends.
      line.erase(line.find_last_not_of(' ') + 1);
      // Bytes from 0xB0 up include the line-drawing characters of the box, so the bottom border
      // ends the list. The cast is needed because a plain char may be negative there.
      if (line.empty() || static_cast<unsigned char>(line[0]) >= 0xB0) break;
      lines.push_back(line);
    }
    return lines;
  }
  // Types a new vehicle into the add form: name, then PgDn.
  void AddVehicle(const std::string& name) { pc_.host().Enter().Text(name).Extended(kPgDn); }
};

TEST_F(VehicleProgramTest, FreshDirectoryGetsTheTemplatesAndAMenuOfTheAddEntryOnly) {
  // No keys are queued, so the run stops at the first menu.
  EXPECT_EQ(Run(), "waiting");
  EXPECT_TRUE(fs::exists(dir_ / "VEHICMST.DBF"));
  EXPECT_TRUE(fs::exists(dir_ / "VEHICNDX.NDX"));
  EXPECT_EQ(pc_.RowText(1, 30, 44), "MOTORVELLUM 2.1");
  EXPECT_EQ(pc_.RowText(2, 28, 44), "   VEHICLE UPDATE");
  EXPECT_EQ(pc_.RowText(24, 22, 56), "There are  0  vehicles in the file.");
  EXPECT_EQ(MenuShown(), std::vector<std::string>{"-- ADD A VEHICLE --"});
}

// A search that fails is not the same as a file that is missing. Taken as missing, it would lead
// to the templates being copied, as in a fresh directory, although a data file might be there.
TEST_F(VehicleProgramTest, ALookForTheDataFileThatFailsIsAnErrorAndCopiesNothing) {
  // injected: the disk fails every directory search
  dos::Files().injectErrno = [](dos::HostCall call) { return call == dos::HostCall::kFind ? EIO : 0; };
  EXPECT_EQ(Run(), "waiting");
  // The injection is taken out as soon as the run is over, so that it cannot reach later file
  // work.
  dos::Files().injectErrno = nullptr;
  EXPECT_EQ(pc_.RowText(10, 17, 44), "A PROGRAM ERROR HAS OCCURRED");
  EXPECT_NE(pc_.RowText(11).find("looking for VEHICMST.DBF"), std::string::npos) << pc_.RowText(11);
  EXPECT_FALSE(fs::exists(dir_ / "VEHICMST.DBF"));
  EXPECT_FALSE(fs::exists(dir_ / "VEHICNDX.NDX"));
}

TEST_F(VehicleProgramTest, EscChainsBackToTheMainMenuAndAnExistingFileIsKept) {
  MakeVehicles({{"truck"}});
  pc_.host().Esc();
  EXPECT_EQ(Run(), "VELMMENU");
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(Records()[0][0], Fit("truck", 15));
}

TEST_F(VehicleProgramTest, AddedVehiclesAreListedInOrderWithoutRegardToCaseAndCounted) {
  // AddVehicle begins with Enter on the menu, so three calls in a row count on the ADD entry being
  // selected again after a save.
  AddVehicle("bravo");
  AddVehicle("Alpha");
  AddVehicle("charlie");
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(MenuShown(), (std::vector<std::string>{"-- ADD A VEHICLE --", "Alpha", "bravo", "charlie"}));
  EXPECT_EQ(pc_.RowText(24, 22, 56), "There are  3  vehicles in the file.");
  // The numbers are record numbers in order of entry: Alpha was typed second and is record 2,
  // though it comes first in the index.
  EXPECT_EQ(Keys(), (std::vector<std::pair<std::string, double>>{{"Alpha", 2}, {"bravo", 1}, {"charlie", 3}}));
  const auto records = Records();
  ASSERT_EQ(records.size(), 3u);
  // Typing nothing but the name still stores the defaults: the odometer as "0.0" right-aligned in
  // nine columns, and the unit "M".
  EXPECT_EQ(records[0], (Record{Fit("bravo", 15), " ", Fit("", 50), Fit("", 50), "      0.0", "M"}));
}

// A data file and index the user links on purpose (kept in another folder) are followed:
// the vehicles added land in the linked files, and the links stay links.
TEST_F(VehicleProgramTest, ADataFileAndIndexLinkedOnPurposeAreWrittenWhereTheyLead) {
  MakeVehicles({{"bravo"}});
  testsupport::ScratchDir elsewhere("velm-linked");
  // The files are opened by bare name, so the working directory has to be dir_ whatever the making
  // of the second scratch directory did to it.
  fs::current_path(dir_);
  for (const char* f : {"VEHICMST.DBF", "VEHICNDX.NDX"}) {
    fs::rename(dir_ / f, elsewhere.path() / f);
    fs::create_symlink(elsewhere.path() / f, dir_ / f);
  }
  AddVehicle("alpha");
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(MenuShown(), (std::vector<std::string>{"-- ADD A VEHICLE --", "alpha", "bravo"}));
  CloseAllFiles();
  // is_symlink looks at the link itself. A program that saved by replacing the file would leave a
  // regular file here and fail the test.
  for (const char* f : {"VEHICMST.DBF", "VEHICNDX.NDX"}) EXPECT_TRUE(fs::is_symlink(dir_ / f)) << f;
  EXPECT_EQ(Keys(), (std::vector<std::pair<std::string, double>>{{"alpha", 2}, {"bravo", 1}}));
  // Read by its real path, so the new name is shown to have reached the linked file.
  EXPECT_NE(elsewhere.Read("VEHICMST.DBF").find("alpha"), std::string::npos);
}

TEST_F(VehicleProgramTest, OdometerReadingsAreStoredRightAlignedWhateverCommasWereTyped) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  // The stored field is nine wide with one decimal. "12,345.6" loses its comma and gets two
  // leading blanks, "12345.65" rounds up to 12345.7, and "7" gains ".0".
  const Case cases[] = {{"12,345.6", "  12345.6"}, {"123,456.7", " 123456.7"}, {"12345.65", "  12345.7"}, {"7", "      7.0"}};
  // The typed number is part of the name so that the four names differ; a repeated name would be
  // refused before the odometer is reached.
  for (const Case& c : cases) {
    // name, Enter to the first description, Enter to the second, Enter to the odometer
    pc_.host().Enter().Text(std::string("car ") + c.typed).Enter().Enter().Enter().Text(c.typed).Extended(kPgDn);
  }
  pc_.host().Esc();
  EXPECT_EQ(Run(), "VELMMENU");
  const auto records = Records();
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(records[i][4], cases[i].stored) << cases[i].typed;
}

TEST_F(VehicleProgramTest, ANumberTooLargeForTheFieldSendsTheUserBackAndIsNotStored) {
  pc_.host().Enter().Text("van").Enter().Enter().Enter().Text("9999999").Extended(kPgDn);
  EXPECT_EQ(Run(), "waiting");
  EXPECT_NE(RowWith("THIS NUMBER DOES NOT FIT"), 0);
  // The BIOS keeps the cursor row at 40:51 and the column at 40:50, both counted from 0, hence the
  // + 1.
  EXPECT_EQ(pc_.machine().memory().read8(0x40, 0x51) + 1, 13) << "cursor in the odometer row";
  // The refusal comes before any record is appended, so the file is still empty.
  EXPECT_TRUE(Records().empty());
}

TEST_F(VehicleProgramTest, AnExistingNameIsRefusedWithTuneSixAndTheCursorBackInTheName) {
  MakeVehicles({{"bravo"}});
  // Enter out of the name field is enough to set off the duplicate test; the form need not be
  // finished with PgDn.
  pc_.host().Enter().Text("bravo").Enter();
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(pc_.RowText(19, 26, 55), " THIS RECORD ALREADY ON FILE !");
  std::vector<uint16_t> notes;
  // Just the pitches are compared, not the lengths. A divisor is taken from the PC timer's clock
  // of about 1,193,182 Hz, so 1805 sounds near 661 Hz and 2275 near 524 Hz.
  for (const auto& n : pc_.machine().speaker().Notes()) notes.push_back(n.divisor);
  EXPECT_EQ(notes, (std::vector<uint16_t>{1805, 2275, 1805, 2275}));
  // Row goes in the high byte and column in the low one: row 7, column 28 is held as 6 and 27, or
  // 0x061B.
  const uint16_t cursor = static_cast<uint16_t>(pc_.machine().memory().read8(0x40, 0x51) << 8 |
                                                pc_.machine().memory().read8(0x40, 0x50));
  EXPECT_EQ((cursor >> 8) + 1, 7) << "cursor row";
  EXPECT_EQ((cursor & 0xFF) + 1, 28) << "cursor column";
}

TEST_F(VehicleProgramTest, EscAfterTheDuplicateNameWritesNothing) {
  MakeVehicles({{"bravo", "blue van"}});
  // PgDn while the refused name still stands must not save it. The first Esc then leaves the form
  // and the second the menu.
  pc_.host().Enter().Text("bravo").Enter().Extended(kPgDn).Esc().Esc();
  EXPECT_EQ(Run(), "VELMMENU");
  EXPECT_EQ(Records().size(), 1u);
  EXPECT_EQ(Keys().size(), 1u);
}

TEST_F(VehicleProgramTest, ARecordFoundByTheDuplicateTestLeavesNothingInTheNewRecord) {
  // A data file with a field the form does not show: the duplicate test reads "bravo"
  // with its note; the vehicle then added under another name must not take the note.
  std::vector<dbase::FieldSpec> fields = {{"VEHICLE", 'C', 15, 0}, {"DELETE", 'C', 1, 0},  {"VEHINFO1", 'C', 50, 0},
                                          {"VEHINFO2", 'C', 50, 0}, {"INITODOM", 'N', 9, 1}, {"DISTUNIT", 'C', 1, 0},
                                          {"NOTE", 'C', 10, 0}};
  // The file is created here instead of copied, because the template lacks the seventh field.
  ASSERT_EQ(dbase::CreateDBF("VEHICMST.DBF", fields), 0);
  fs::copy_file(dir_ / "VEHICNDX.DNX", dir_ / "VEHICNDX.NDX");
  ASSERT_EQ(testsupport::AppendRecord(Files(kVehicles), {{Fit("bravo", 15), "", "", "", "", "", "secret    "}, Fit("bravo", 15)})
                .failure,
            "");

  // After the refusal the cursor is back at the start of the name, and "brave" is as long as
  // "bravo", so it covers the old name completely.
  pc_.host().Enter().Text("bravo").Enter().Text("brave").Extended(kPgDn).Esc();
  EXPECT_EQ(Run(), "VELMMENU");
  int16_t dbf = 0, ndx = 0, st = -1;
  std::string buffer;
  // Records reads the six fields that kVehicles names and would miss the note, so record 2 is
  // fetched directly and field 7 taken from its buffer.
  OpenFiles(dbf, ndx);
  dbase::GetREC(dbf, st, 2, buffer);
  ASSERT_EQ(st, 0);
  std::string value;
  dbase::GetFLD(dbf, st, 1, "", value, buffer);
  EXPECT_EQ(value, Fit("brave", 15));
  dbase::GetFLD(dbf, st, 7, "", value, buffer);
  EXPECT_EQ(value, Fit("", 10));
  dbase::CloseDBF(dbf, st, 0);
  dbase::CloseNDX(ndx, st);
}

TEST_F(VehicleProgramTest, AChangeRewritesTheRecordInPlaceUnderALockOfThatRecord) {
  MakeVehicles({{"Alpha", "old", "100.0", "M"}, {"bravo", "old", "2500.5", "K"}});
  // line 3 of the menu is bravo; the name is protected, so the cursor starts in row 3
  const auto changeBravo = [this] { pc_.host().Extended(kDown).Extended(kDown).Enter().Text("Red van").Extended(kPgDn); };
  {
    // Another user holds the lock on bravo's record: the program's lock of record 2 waits
    // for it and reports it (the program then waits for Enter).
    dbase::SetRecordLockWait(50);
    int16_t dbf = 0, st = -1;
    dbase::OpenDBF(dbf, st, "VEHICMST.DBF", 3, 0);
    // The lock is taken through a handle of the test's own, which the program's handle then runs
    // into as it would with another user's.
    dbase::LockREC(dbf, st, 2, 1);
    ASSERT_EQ(st, 0);
    changeBravo();
    EXPECT_EQ(Run(), "waiting");
    EXPECT_NE(RowWith("attempted record lock status  18"), 0);
    // The lock has to be gone before the second run below, which repeats the same keys and must
    // succeed.
    dbase::UnlockREC(dbf, st, 2, 1);
    CloseAllFiles();
    EXPECT_EQ(Records()[1][2], Fit("old", 50)) << "nothing written without the lock";
  }
  changeBravo();
  pc_.host().Esc();
  EXPECT_EQ(Run(), "VELMMENU");
  const auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  // Fields the user passed over keep their values: the odometer is still 2500.5 and the unit K,
  // although the whole record was rewritten.
  EXPECT_EQ(records[1], (Record{Fit("bravo", 15), " ", Fit("Red van", 50), Fit("", 50), "   2500.5", "K"}));
  EXPECT_EQ(records[0][2], Fit("old", 50));
  EXPECT_EQ(Keys(), (std::vector<std::pair<std::string, double>>{{"Alpha", 1}, {"bravo", 2}}));
}

TEST_F(VehicleProgramTest, AChangeWritesNothingOverARecordAnotherProgramDeletedOrChangedMeanwhile) {
  struct Case {
    const char* other;
    bool deletes;
    bool goOn;  // Enter after the message: the program goes on with the menu built anew
  };
  for (const Case& c : {Case{"deletes TRUCK1", true, false}, Case{"deletes TRUCK1", true, true},
                        Case{"changes TRUCK1", false, false}, Case{"changes TRUCK1", false, true}}) {
    SCOPED_TRACE(std::string(c.other) + (c.goOn ? ", then Enter" : ""));
    // MakeVehicles cannot copy over existing files, and each case must start from two untouched
    // records.
    fs::remove(dir_ / "VEHICMST.DBF");
    fs::remove(dir_ / "VEHICNDX.NDX");
    MakeVehicles({{"TRUCK1", "old"}, {"VAN2", "old"}});
    // A opens TRUCK1 for change; B's write comes just before A's PgDn locks the record.
    const auto other = [&c] {
      if (c.deletes)
        testsupport::WriteAsAnotherProgram("VEHICMST.DBF", 1, "DELETE", "*", "VEHICNDX.NDX", "VEHICLE", 15,
                                           Fit("TRUCK1", 15));
      else
        testsupport::WriteAsAnotherProgram("VEHICMST.DBF", 1, "VEHINFO1", Fit("B's change", 50));
    };
    // The other write happens at the program's first lock call, after the form was filled from the
    // old record. Just a look at the record once the lock is held can reveal it.
    testsupport::ScopedFaultHook hook(testsupport::AtCall(dbase::Operation::kLockREC, 1, 0, other));
    const auto before = Records();
    pc_.host().Extended(kDown).Enter().Text("Red van").Extended(kPgDn);
    if (c.goOn) pc_.host().Enter();
    EXPECT_EQ(Run(), "waiting");
    if (c.goOn) {
      EXPECT_EQ(MenuShown(), c.deletes ? (std::vector<std::string>{"-- ADD A VEHICLE --", "VAN2"})
                                       : (std::vector<std::string>{"-- ADD A VEHICLE --", "TRUCK1", "VAN2"}));
    } else {
      EXPECT_NE(RowWith("record  1  was changed or deleted by another program"), 0) << "in a notice over the form";
    }
    CloseAllFiles();
    const auto after = Records();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0][1], c.deletes ? "*" : " ");
    EXPECT_EQ(after[0][2], Fit(c.deletes ? "old" : "B's change", 50)) << "as the other program left it";
    EXPECT_EQ(after[1], before[1]);
    // Deleting takes out TRUCK1's key but does not renumber, so VAN2 is still record 2. A changed
    // description leaves both keys alone.
    const mastertest::Keys keys = c.deletes ? mastertest::Keys{{"VAN2", 2}} : mastertest::Keys{{"TRUCK1", 1}, {"VAN2", 2}};
    EXPECT_EQ(Keys(), keys);
  }
}

TEST_F(VehicleProgramTest, TwoProgramsAChangeAfterTheOtherProgramsDeleteWritesNothing) {
  MakeVehicles({{"TRUCK1", "old"}, {"VAN2", "old"}});
  // A opens TRUCK1 for change; just before its PgDn locks the record, program B, a second
  // process, deletes TRUCK1 (F4, Y) and goes back to the main menu.
  int childStatus = -1;
  // The child starts as a copy of this process in the middle of A's lock call, queues its own keys
  // and runs the program from its start.
  const auto otherProgram = [this, &childStatus] {
    const pid_t child = fork();
    if (child == 0) {
      pc_.host().Extended(kDown).Extended(kF4).Text("Y").Esc();
      dos::ProgramEnd end;
      const std::string to = testsupport::RunEntry(masters::VehicleMasterMain, end);
      // _exit skips destructors and exit handlers, so the child does not clean up the test's
      // directory or go on with the parent's tests. Its code tells the parent whether B got back
      // to the main menu.
      _exit(to == "VELMMENU" ? 0 : 1);
    }
    // Waiting here makes the order certain: B's delete is finished before A's lock call goes on.
    waitpid(child, &childStatus, 0);
  };
  testsupport::ScopedFaultHook hook(testsupport::AtCall(dbase::Operation::kLockREC, 1, 0, otherProgram));
  pc_.host().Extended(kDown).Enter().Text("Red van").Extended(kPgDn);
  EXPECT_EQ(Run(), "waiting");
  // childStatus starts as -1, which does not count as a normal exit, so this also fails if the
  // hook never ran.
  ASSERT_TRUE(WIFEXITED(childStatus));
  EXPECT_EQ(WEXITSTATUS(childStatus), 0) << "B deleted TRUCK1 and ended";
  EXPECT_NE(RowWith("record  1  was changed or deleted by another program"), 0);
  CloseAllFiles();
  const auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0][1], "*") << "TRUCK1 stays deleted";
  EXPECT_EQ(records[0][2], Fit("old", 50));
  EXPECT_EQ(Keys(), (mastertest::Keys{{"VAN2", 2}}));
  // The files serve the next run as they are: a new vehicle is saved with its key.
  pc_.host().Enter().Text("NEW3").Extended(kPgDn).Esc();
  EXPECT_EQ(Run(), "VELMMENU");
  // The new vehicle is record 3: the deleted record 1 is not used again.
  EXPECT_EQ(Keys(), (mastertest::Keys{{"NEW3", 3}, {"VAN2", 2}}));
}

TEST_F(VehicleProgramTest, EscInTheChangeFormWritesNothing) {
  MakeVehicles({{"Alpha", "old"}});
  pc_.host().Extended(kDown).Enter().Text("new").Esc().Esc();
  EXPECT_EQ(Run(), "VELMMENU");
  EXPECT_EQ(Records()[0][2], Fit("old", 50));
}

TEST_F(VehicleProgramTest, OnlyYesToTheDeleteQuestionDeletes) {
  struct Case {
    const char* answer;
    bool deletes;
  };
  // "\x1B" is Esc. With "N" and a key that means nothing, it stands for the answers that must keep
  // the vehicle; Y counts in either case.
  for (const Case& c : {Case{"N", false}, Case{"\x1B", false}, Case{"x", false}, Case{"Y", true}, Case{"y", true}}) {
    SCOPED_TRACE(c.answer);
    fs::remove(dir_ / "VEHICMST.DBF");
    fs::remove(dir_ / "VEHICNDX.NDX");
    MakeVehicles({{"Alpha"}, {"bravo", "van", "2500.5", "K"}});
    pc_.host().Extended(kDown).Extended(kDown).Extended(kF4).Text(c.answer);
    // No Esc follows the answer, so the run stops at the rebuilt menu and its count and lines can
    // be read.
    EXPECT_EQ(Run(), "waiting");
    EXPECT_EQ(pc_.RowText(24, 22, 56), c.deletes ? "There are  1  vehicles in the file."
                                                 : "There are  2  vehicles in the file.");
    EXPECT_EQ(MenuShown(), c.deletes ? (std::vector<std::string>{"-- ADD A VEHICLE --", "Alpha"})
                                     : (std::vector<std::string>{"-- ADD A VEHICLE --", "Alpha", "bravo"}));
    CloseAllFiles();
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1], (Record{Fit("bravo", 15), c.deletes ? "*" : " ", Fit("van", 50), Fit("", 50), "   2500.5", "K"}))
        << "the mark is the only change, the number kept in its stored form";
    // A delete marks the record and removes its key, so the file still has two records while the
    // index drops to one entry.
    EXPECT_EQ(Keys().size(), c.deletes ? 1u : 2u);
  }
}

TEST_F(VehicleProgramTest, TheDeleteQuestionNamesTheVehicle) {
  MakeVehicles({{"Alpha"}});
  pc_.host().Extended(kDown).Extended(kF4);
  EXPECT_EQ(Run(), "waiting");
  // The name appears at its full stored width: "Alpha" and ten blanks make 15 before the question
  // mark.
  EXPECT_EQ(pc_.RowText(22, 7, 56), "DO YOU REALLY WANT TO DELETE Alpha          ? Y,N ");
}

TEST_F(VehicleProgramTest, F4OnTheAddEntryAndAddWithAFullMenuOnlyRedisplay) {
  WriteConfig("2");
  // Two live vehicles fill the menu under the setting "2". The third is deleted and must neither
  // be counted nor listed.
  MakeVehicles({{"Alpha"}, {"bravo"}, {"old", "", "0.0", "M"}}, true);
  pc_.host().Extended(kF4).Enter().Esc();
  EXPECT_EQ(Run(), "VELMMENU");
  EXPECT_EQ(RowWith("DO YOU REALLY"), 0);
  EXPECT_EQ(RowWith("VEHICLE DETAILS"), 0) << "no form was shown";
  EXPECT_EQ(pc_.RowText(24, 22, 56), "There are  2  vehicles in the file.") << "the deleted record is not counted";
  // Three records means that nothing was added and that the deleted one is still in the file.
  EXPECT_EQ(Records().size(), 3u);
}

TEST_F(VehicleProgramTest, WithoutItsIndexTheProgramAddsNothing) {
  MakeVehicles({{"Alpha"}});
  fs::remove(dir_ / "VEHICNDX.NDX");
  // the open error, then Enter on ADD: refused with a box, no form
  pc_.host().Enter().Enter();
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(pc_.RowText(10, 17, 44), "A PROGRAM ERROR HAS OCCURRED");
  EXPECT_NE(pc_.RowText(11).find("no change possible"), std::string::npos) << pc_.RowText(11);
  CloseAllFiles();
  // The same start as before, plus an Enter to close the refusal box. The name and PgDn then
  // arrive with no form open and must have no effect.
  pc_.host().Enter().Enter().Enter().Text("ghost").Extended(kPgDn);
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(RowWith("VEHICLE DETAILS"), 0);
  EXPECT_EQ(Records().size(), 1u);
}

TEST_F(VehicleProgramTest, AnIndexThatWillNotOpenIsShownInTheErrorBox) {
  MakeVehicles({{"Alpha"}});
  fs::remove(dir_ / "VEHICNDX.NDX");
  // With no keys queued the first error box is still up when the run stops.
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(pc_.RowText(10, 17, 44), "A PROGRAM ERROR HAS OCCURRED");
  EXPECT_NE(pc_.RowText(11).find("on .NDX open for VEHICNDX.NDX"), std::string::npos) << pc_.RowText(11);
  EXPECT_EQ(pc_.RowText(13, 17, 42), "  PRESS A KEY TO CONTINUE.");
}

TEST_F(VehicleProgramTest, AFormThatCannotBeShownEndsTheProgramWithItsMessage) {
  struct Case {
    const char* damage;
    const char* message;
  };
  for (const Case& c : {Case{"VELMVEHC.Frm", "Can't find VELMVEHC.FRM"},
                        Case{"VELMVEHC.SCR", "VELMVEHC is not a compatible screen."}}) {
    SCOPED_TRACE(c.damage);
    // The previous case left one of these files damaged or gone, so the whole set is put back
    // before the next damage.
    for (const char* f : kFormFiles) fs::copy_file(fs::path(VELM_DATA_DIR) / f, dir_ / f, fs::copy_options::overwrite_existing);
    // One case removes the form file, the other overwrites the screen file. The unnamed stream
    // closes at the end of its statement, so the text is on disk before the run.
    if (std::string(c.damage).ends_with(".Frm"))
      fs::remove(dir_ / c.damage);
    else
      std::ofstream(dir_ / c.damage, std::ios::binary) << "not a screen at all, just some text";
    pc_.host().Enter().Enter();
    // An empty name means that the program ended instead of chaining to the menu.
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(end_.exitCode, 1);
    EXPECT_EQ(end_.message, c.message);
    EXPECT_NE(RowWith(c.message), 0) << "shown on the screen too";
    CloseAllFiles();
  }
}

TEST_F(VehicleProgramTest, ADamagedFormEndsTheProgramWithItsReasonAndWritesNothing) {
  for (const testsupport::FormDamage& d : testsupport::FormDamages()) {
    SCOPED_TRACE(d.name);
    testsupport::WriteDamagedForm(fs::path(VELM_DATA_DIR) / "VELMVEHC.Frm", dir_ / "VELMVEHC.Frm", d);
    pc_.host().Enter();
    EXPECT_EQ(Run(), "");
    // The Enter was taken, so the program got as far as the menu before the form stopped it.
    EXPECT_EQ(pc_.host().Pending(), 0u);
    EXPECT_EQ(end_.exitCode, 1);
    const std::string message = std::string("VELMVEHC.FRM is damaged (") + d.reason + ")";
    EXPECT_EQ(end_.message, message);
    EXPECT_NE(RowWith(message), 0) << "shown on the screen too";
    CloseAllFiles();
    // The data file began as a copy of the template, so an appended record would make it longer.
    // The files are closed first so that the size is final.
    EXPECT_EQ(fs::file_size(dir_ / "VEHICMST.DBF"), fs::file_size(dir_ / "VEHICMST.DDF")) << "nothing written";
  }
}

TEST_F(VehicleProgramTest, AnIndependentReaderSeesTheRecordsAsTyped) {
  if (!testsupport::HaveDbview()) GTEST_SKIP() << "dbview is not installed";
  // After the first description, two Enters pass over the second one to the odometer, and one more
  // leads to the unit.
  pc_.host().Enter().Text("bravo").Enter().Text("Blue van").Enter().Enter().Text("12,345.6").Enter().Text("K").Extended(kPgDn);
  AddVehicle("Alpha");
  pc_.host().Esc();
  EXPECT_EQ(Run(), "VELMMENU");
  // The reader lists records in file order, so bravo comes before Alpha, unlike in the menu.
  EXPECT_EQ(testsupport::DbviewRecords("VEHICMST.DBF"), "bravo||Blue van||12345.6|K|\nAlpha||||0.0|M|\n");
}

}  // namespace

namespace {

// Down to TRUCK1, F4, Y, the program killed as it removes the key (its record marked "*"
// already): the next run lists VAN alone and takes TRUCK1 as a new vehicle, with its key;
// dbview and Perl XBase read the files the same.
TEST_F(VehicleProgramTest, ADeleteKilledBeforeItsKeyIsRemovedLeavesNoStaleKey) {
  MakeVehicles({{"TRUCK1"}, {"VAN"}});
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Set after the fork, the hook exists in the child alone, and the parent's later run is not
    // disturbed. SIGKILL cannot be caught, so the child has no chance to finish or tidy its files.
    testsupport::ScopedFaultHook hook(
        testsupport::AtCall(dbase::Operation::kDeleteKEY, 1, 0, [] { ::kill(::getpid(), SIGKILL); }));
    pc_.host().Extended(kDown).Extended(kF4).Text("Y").Esc();
    dos::ProgramEnd end;
    testsupport::RunEntry(masters::VehicleMasterMain, end);
    // Reached just when the kill did not happen; the check for SIGKILL below then fails.
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // The name is accepted if the program no longer goes by the key left for record 1. Otherwise the
  // duplicate test would refuse it.
  AddVehicle("TRUCK1");
  pc_.host().Esc();
  EXPECT_EQ(Run(), "VELMMENU");
  EXPECT_EQ(RowWith("ALREADY ON FILE"), 0);
  // TRUCK1 now leads to record 3, and no second TRUCK1 entry for the marked record 1 remains.
  EXPECT_EQ(Keys(), (mastertest::Keys{{"TRUCK1", 3}, {"VAN", 2}}));
  const auto records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0][1], "*");
  if (testsupport::HaveXbaseIndex()) {
    EXPECT_EQ(testsupport::XbaseIndexEntries((dir_ / "VEHICNDX.NDX").string(), true), "TRUCK1|3\nVAN|2\n");
  }
  if (testsupport::HaveDbview()) {
    const std::string listed = testsupport::DbviewRecords((dir_ / "VEHICMST.DBF").string());
    // Three lines are expected because the record marked "*" is still listed with the two live
    // ones.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 3);
  }
}

}  // namespace
