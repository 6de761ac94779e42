// The reorganiser against other programs running at the same time on the same files: a
// history program in its record menu and a category report between its index rebuild and
// its pass, each stopped at a known open in a child process while the reorganiser runs.
// Neither loses or misreads a record: the pairs they use are told in use and left.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dbase/block_file.h"
#include "platform/pc/machine.h"
#include "programs/history/velmhist.h"
#include "programs/reports/velmrpt2.h"
#include "programs/utilities/velmreor.h"
#include "tests/programs/utilities/utilities_fixture.h"

namespace {

using namespace utiltest;

constexpr uint8_t kLeft = 75, kPgDn = 81;

// The stop of the other program: at the `nth` open of `name` once its script has run out,
// it tells the test through one pipe and waits for the go through the other.
struct Stop {
  const host::HeadlessHost* host = nullptr;
  std::string name;
  int nth = 0;
  int seen = 0;
  int told = -1, go = -1;
};
Stop gStop;

void StopAtOpen(const std::string& name) {
  if (gStop.host->Pending() != 0 || name != gStop.name || ++gStop.seen != gStop.nth) return;
  char c = 1;
  if (::write(gStop.told, &c, 1) != 1 || ::read(gStop.go, &c, 1) != 1) _exit(90);
}

class ReorganiserSharingTest : public UtilityTest {
 protected:
  ReorganiserSharingTest() {
    for (const char* f : {"VELMHIST.Frm", "VELMHIST.SCR", "HISTTNX2.DNX"}) shipped_.push_back(f);
  }
  void TearDown() override {
    dbase::BlockFile::SetOpenHook(nullptr);
    UtilityTest::TearDown();
  }

  // A small fleet with a purge's marks, so a reorganise would move the history records.
  void MakeFleet() {
    MakeFile(frame::kVehicleFile, {{"van", " "}, {"truck", "*"}}, {false, true});
    MakeFile(frame::kCategoryFile, {{"oil", " "}});
    MakeFile(frame::kVehicleCategoryFile, {{"van", "oil", " "}});
    MakeFile(frame::kHistoryFile, {{"van", "oil", "20190101", "*", "100", "10.00", "1", "OLDGARAGE"},
                                   {"van", "oil", "20200101", " ", "200", "20.00", "1", "GARAGE"},
                                   {"van", "oil", "20210101", "*", "300", "30.00", "1", "OLDGARAGE"},
                                   {"van", "oil", "20220101", " ", "400", "40.00", "1", "GARAGE"}});
    scratch_.Write("VELMPRGE.DAT", "VELMPRGE\r\n");
  }

  // Runs `other` in a child with its own keys, stopped at the `nth` open of `name` after
  // them; there runs the reorganiser (every message answered), lets the child go on and
  // returns its exit status. `screen` gets the reorganiser's last screen.
  int RunReorganiserWhileStopped(void (*other)(), const std::string& keys, const std::string& name, int nth,
                                 bool (*childCheck)(const host::HeadlessPc&), std::string& screen) {
    int told[2], go[2];
    if (::pipe(told) != 0 || ::pipe(go) != 0) return -1;
    dbase::BlockFile::DropKeptMarks();  // the files were made by another program
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
      ::alarm(30);
      host::HeadlessPc pc;
      pc.host().idleLimitSeconds = 5;
      for (char c : keys) {
        if (c == '\x01') pc.host().Extended(kLeft);
        else if (c == '\x02') pc.host().Extended(kPgDn);
        else if (c == '\r') pc.host().Enter();
        else if (c == '\x1b') pc.host().Esc();
        else pc.host().Text(std::string(1, c));
      }
      gStop = {&pc.host(), name, nth, 0, told[1], go[0]};
      dbase::BlockFile::SetOpenHook(&StopAtOpen);
      const std::string end = Run(other);
      _exit(end == "waiting" && childCheck(pc) ? 0 : 1);
    }
    char c = 0;
    const bool stopped = ::read(told[0], &c, 1) == 1;
    EXPECT_TRUE(stopped) << "the other program never came to its stop";
    if (stopped) {
      host::HeadlessPc pc;
      for (int i = 0; i < 12; ++i) pc.host().Enter();
      EXPECT_EQ(Run(utilities::ReorgMain), "VELMMENU");
      for (int r = 1; r <= 25; ++r) screen += pc.RowText(r);
    }
    pc::SetMachine(&pc_.machine());
    c = 1;
    EXPECT_EQ(::write(go[1], &c, 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {told[0], told[1], go[0], go[1]}) ::close(fd);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  }

  std::vector<std::string> Snapshot(const std::vector<const char*>& names) const {
    std::vector<std::string> bytes;
    for (const char* n : names) bytes.push_back(scratch_.Read(n));
    return bytes;
  }
};

const char* const kPairFiles[] = {"VEHICMST.DBF", "VEHICNDX.NDX", "CATEGMST.DBF", "CATEGNDX.NDX",
                                  "VHCATMST.DBF", "VHCATNDX.NDX", "HISTFILE.DBF", "HISTINDX.NDX"};

// The history program lists the van's oil records, closes the files, and is stopped at the
// open that saves a new record; the reorganiser runs meanwhile. It finds every pair in use
// (the program read record numbers from them), leaves them as they were and keeps the
// hand-over; the save then lands, listed and keyed, and a later reorganise packs it all.
TEST_F(ReorganiserSharingTest, AHistoryProgramInItsRecordMenuKeepsItsFilesAndItsSave) {
  MakeFleet();
  const auto before = Snapshot({std::begin(kPairFiles), std::end(kPairFiles)});
  std::string screen;
  // to the record menu, ADD, a date, mileage, vendor, cost, quantity, a remark, PgDn
  const std::string keys = std::string("\r\r\r\rY\r") + "0505\x01\x01" "2024" "7.7\rAFTERREORG\r\r5\rnote\x02";
  const int child = RunReorganiserWhileStopped(
      history::HistoryMain, keys, "HISTFILE.DBF", 1,
      [](const host::HeadlessPc& pc) { return testsupport::RowWith(pc, "05-05-2024 AFTERREORG") != 0; }, screen);
  EXPECT_EQ(child, 0) << "the save was listed";
  EXPECT_NE(screen.find("error  26  on .DBF open.-reorg HISTFILE.DBF"), std::string::npos) << screen;
  EXPECT_NE(screen.find("HISTFILE.DBF AND HISTINDX.NDX ARE LEFT AS THEY WERE."), std::string::npos) << screen;
  for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(scratch_.Read(kPairFiles[i]) == before[i]) << kPairFiles[i];
  EXPECT_TRUE(scratch_.Exists("VELMPRGE.DAT"));
  const auto saved = Records("HISTFILE.DBF", 8);
  ASSERT_EQ(saved.size(), 5u) << "the old file, with the save behind it";
  EXPECT_EQ(saved[4][7], Fit("AFTERREORG", 15));
  EXPECT_EQ(IndexKeys(frame::kHistoryFile).size(), 5u);

  EXPECT_EQ(Run(utilities::ReorgMain), "VELMMENU");  // the program has ended
  const auto packed = Records("HISTFILE.DBF", 8);
  ASSERT_EQ(packed.size(), 3u);
  EXPECT_EQ(packed[2][7], Fit("AFTERREORG", 15));
  EXPECT_EQ(IndexKeys(frame::kHistoryFile), (Keys{{Fit("van", 15) + Fit("oil", 15) + "20200101", 1},
                                                  {Fit("van", 15) + Fit("oil", 15) + "20220101", 2},
                                                  {Fit("van", 15) + Fit("oil", 15) + "20240505", 3}}));
  EXPECT_FALSE(scratch_.Exists("VELMPRGE.DAT"));
}

// The category report has rebuilt its report index over the history file and is stopped
// at the open of its pass; the reorganiser runs meanwhile and leaves the history pair, so
// the pass reads the records its index names, with no record-number box.
TEST_F(ReorganiserSharingTest, ACategoryReportBetweenItsIndexAndItsPassReadsTheRecordsItIndexed) {
  MakeFleet();
  const auto before = Snapshot({"HISTFILE.DBF", "HISTINDX.NDX"});
  std::string screen;
  // a category, a vehicle, no summary, all dates; the rebuild opens the history file first
  const int child = RunReorganiserWhileStopped(
      reports::CategoryReportMain, " \x1b \x1bN\r\rY", "HISTFILE.DBF", 2,
      [](const host::HeadlessPc& pc) {
        return testsupport::RowWith(pc, "out of range") == 0 && testsupport::RowWith(pc, "OLDGARAGE") != 0 &&
               testsupport::RowWith(pc, "GARAGE ") != 0;
      },
      screen);
  EXPECT_EQ(child, 0) << "the report shows its records and no error";
  EXPECT_NE(screen.find("error  26  on .DBF open.-reorg"), std::string::npos) << screen;
  EXPECT_TRUE(scratch_.Read("HISTFILE.DBF") == before[0]);
  EXPECT_TRUE(scratch_.Read("HISTINDX.NDX") == before[1]);
}

}  // namespace
