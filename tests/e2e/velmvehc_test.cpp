// The vehicles master program end to end: the real executable in a pseudo-terminal, in a
// fresh working directory set up as the main menu leaves it, its screens read back through
// the terminal emulator and its files read by an independent dBASE reader (dbview).
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/pty_session.h"
#include "tests/e2e/terminal_restored.h"
#include "tests/support/dbview.h"
#include "tests/support/scratch_dir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEnter = "\r";
constexpr const char* kPgDn = "\x1b[6~";
constexpr const char* kDown = "\x1b[B";
constexpr const char* kF4 = "\x1bOS";
constexpr const char* kCountRowStart = "There are ";

class VehicleProgramE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path bin = VELM_BIN_DIR;
    const fs::path data = bin.parent_path() / "data";
    if (!fs::exists(bin / "VELMVEHC") || !fs::exists(data / "VELMVEHC.Frm")) GTEST_SKIP() << "VELMVEHC is not built";
    // The program directory is the executable's: a copy here chains to a main menu that
    // is not here, so Esc ends with the run-time's message.
    fs::copy_file(bin / "VELMVEHC", dir_ / "VELMVEHC");
    for (const char* f : {"VEHICMST.DDF", "VEHICNDX.DNX", "VELMVEHC.Frm", "VELMVEHC.SCR"})
      fs::copy_file(data / f, dir_ / f);
    std::ofstream(dir_ / "VELMCONF.CNF", std::ios::binary) << "MOTORVELLUM 2.1\r\n\r\n500\r\n";
  }
  void TearDown() override {
    session_.reset();
  }

  PtySession& Start() {
    PtySession::Options o;
    o.workingDirectory = dir_.string();
    session_ = std::make_unique<PtySession>((dir_ / "VELMVEHC").string(), std::vector<std::string>{}, o);
    return *session_;
  }
  bool WaitForCount(int n) {
    return session_->WaitForText(24, 22, std::string(kCountRowStart) + " " + std::to_string(n) + "  vehicles in the file.");
  }
  bool WaitForForm() { return session_->WaitForText(4, 32, "VEHICLE DETAILS"); }
  // The first row from `from` on whose text holds `text`, 0 when none.
  int RowWith(const std::string& text, int from = 1) const {
    for (int r = from; r <= 25; ++r)
      if (session_->RowText(r).find(text) != std::string::npos) return r;
    return 0;
  }
  void Esc() {
    session_->Type("\x1b");
    session_->Drain(150);  // a lone Esc is told from a key sequence by the pause after it
  }
  void AddVehicle(const std::string& name, int countAfter) {
    PtySession& s = *session_;
    s.Type(kEnter);
    ASSERT_TRUE(WaitForForm());
    s.Type(name);
    s.Type(kPgDn);
    ASSERT_TRUE(WaitForCount(countAfter)) << name;
  }
  std::string Records() { return testsupport::DbviewRecords((dir_ / "VEHICMST.DBF").string()); }

  testsupport::ScratchDir scratch_{"velmvehc-e2e"};
  const fs::path dir_ = scratch_.path();
  std::unique_ptr<PtySession> session_;
};

TEST_F(VehicleProgramE2e, AddsVehiclesAndListsThemSorted) {
  PtySession& s = Start();
  ASSERT_TRUE(WaitForCount(0));
  EXPECT_TRUE(fs::exists(dir_ / "VEHICMST.DBF"));
  EXPECT_TRUE(fs::exists(dir_ / "VEHICNDX.NDX"));
  const int addRow = RowWith("-- ADD A VEHICLE --");
  ASSERT_NE(addRow, 0);
  EXPECT_EQ(RowWith("Alpha"), 0);
  AddVehicle("bravo", 1);
  AddVehicle("Alpha", 2);
  AddVehicle("charlie", 3);
  EXPECT_EQ(RowWith("Alpha"), addRow + 1);
  EXPECT_EQ(RowWith("bravo"), addRow + 2);
  EXPECT_EQ(RowWith("charlie"), addRow + 3);

  // An odometer typed with its thousands comma.
  s.Type(kEnter);
  ASSERT_TRUE(WaitForForm());
  s.Type(std::string("truck") + kEnter + "Blue box van" + kEnter + kEnter + "12,345.6" + kEnter + "K" + kPgDn);
  ASSERT_TRUE(WaitForCount(4));
  Esc();
  EXPECT_NE(s.WaitExit(), -1);
  ExpectTerminalRestored(s);
  if (testsupport::HaveDbview()) {
    EXPECT_EQ(Records(), "bravo||||0.0|M|\nAlpha||||0.0|M|\ncharlie||||0.0|M|\ntruck||Blue box van||12345.6|K|\n");
  }
}

TEST_F(VehicleProgramE2e, AnExistingNameIsRefusedAndEscWritesNothing) {
  PtySession& s = Start();
  ASSERT_TRUE(WaitForCount(0));
  AddVehicle("bravo", 1);
  const int bells = s.Bells();
  s.Type(kEnter);
  ASSERT_TRUE(WaitForForm());
  s.Type(std::string("bravo") + kEnter);
  ASSERT_TRUE(s.WaitForText(19, 26, " THIS RECORD ALREADY ON FILE !"));
  s.Drain(300);
  EXPECT_GT(s.Bells(), bells) << "the tune sounds";
  EXPECT_EQ(s.CursorRow(), 7);
  EXPECT_EQ(s.CursorColumn(), 28);
  Esc();
  ASSERT_TRUE(WaitForCount(1));
  Esc();
  s.WaitExit();
  if (testsupport::HaveDbview()) {
    EXPECT_EQ(Records(), "bravo||||0.0|M|\n");
  }
}

TEST_F(VehicleProgramE2e, ChangeAndDelete) {
  PtySession& s = Start();
  ASSERT_TRUE(WaitForCount(0));
  AddVehicle("Alpha", 1);
  AddVehicle("bravo", 2);
  // bravo is menu line 3; the name cannot be changed, the cursor starts in the description
  s.Type(std::string(kDown) + kDown + kEnter);
  ASSERT_TRUE(WaitForForm());
  ASSERT_TRUE(s.WaitForText(19, 26, "     * * * UPDATING * * *     "));
  s.Type(std::string("Red van") + kPgDn);
  ASSERT_TRUE(WaitForCount(2));
  // F4 and N keeps it; F4 and Y deletes it
  s.Type(kF4);
  ASSERT_TRUE(s.WaitForText(22, 7, "DO YOU REALLY WANT TO DELETE bravo          ? Y,N"));
  s.Type("n");
  ASSERT_TRUE(WaitForCount(2));
  s.Type(kF4);
  ASSERT_TRUE(s.WaitForText(22, 7, "DO YOU REALLY WANT TO DELETE bravo"));
  s.Type("Y");
  ASSERT_TRUE(WaitForCount(1));
  EXPECT_EQ(RowWith("bravo"), 0);
  Esc();
  s.WaitExit();
  if (testsupport::HaveDbview()) {
    EXPECT_EQ(Records(), "Alpha||||0.0|M|\nbravo|*|Red van||0.0|M|\n");
  }
}

// A replacement journal someone planted that would move a file from outside the data
// directory onto the vehicle file: the program tells it in its error box, with the
// journal's name, and nothing moves; the vehicle file reads as before.
TEST_F(VehicleProgramE2e, APlantedJournalIsToldAndNotFollowed) {
  fs::copy_file(dir_ / "VEHICMST.DDF", dir_ / "VEHICMST.DBF");
  fs::copy_file(dir_ / "VEHICNDX.DNX", dir_ / "VEHICNDX.NDX");
  const fs::path outside = dir_.parent_path() / (dir_.filename().string() + "-outside");
  fs::create_directories(outside);
  std::ofstream(outside / "mine", std::ios::binary) << "someone else's file";
  std::ofstream(dir_ / "REPLACE.JNL", std::ios::binary)
      << "REPLACE\r\n../" << outside.filename().string() << "/mine VEHICMST.DBF\r\nEND\r\n";
  const std::string before = Records();
  PtySession& s = Start();
  EXPECT_TRUE(s.WaitUntil([&] { return RowWith("REPLACE.JNL") != 0; })) << s.ScreenText();
  EXPECT_NE(RowWith("Reorganize Files"), 0) << s.ScreenText();
  session_.reset();
  std::ifstream in(outside / "mine", std::ios::binary);
  std::string mine((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(mine, "someone else's file");
  EXPECT_TRUE(fs::exists(dir_ / "REPLACE.JNL"));
  EXPECT_EQ(Records(), before);
  fs::remove_all(outside);
}

TEST_F(VehicleProgramE2e, AMissingFormEndsWithItsMessageAndATerminalInOrder) {
  fs::remove(dir_ / "VELMVEHC.Frm");
  PtySession& s = Start();
  ASSERT_TRUE(WaitForCount(0));
  s.Type(kEnter);
  EXPECT_EQ(s.WaitExit(), 1 << 8) << "exit status 1";
  EXPECT_NE(s.Output().find("Can't find VELMVEHC.FRM"), std::string::npos);
  ExpectTerminalRestored(s);
}

TEST_F(VehicleProgramE2e, ADamagedScreenEndsWithItsMessageAndATerminalInOrder) {
  std::ofstream(dir_ / "VELMVEHC.SCR", std::ios::binary | std::ios::trunc) << "no screen here";
  PtySession& s = Start();
  ASSERT_TRUE(WaitForCount(0));
  s.Type(kEnter);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Output().find("is not a compatible screen.") != std::string::npos; }));
  s.Type(kEnter);
  EXPECT_EQ(s.WaitExit(), 1 << 8);
  EXPECT_NE(s.Output().rfind("VELMVEHC is not a compatible screen."), std::string::npos);
  ExpectTerminalRestored(s);
}

}  // namespace
}  // namespace e2e
