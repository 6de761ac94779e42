// The vehicle-category link program end to end: a vehicle added by the vehicles program and a
// category by the categories program, each the real executable in a pseudo-terminal; then the
// link program links them, and an independent dBASE reader (dbview) reads the link file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/e2e/pty_session.h"
#include "tests/support/dbview.h"
#include "tests/support/scratch_dir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEnter = "\r";
constexpr const char* kPgDn = "\x1b[6~";
constexpr const char* kDown = "\x1b[B";
constexpr const char* kMarkUtf8 = "\u221A";  // character 251 as the terminal shows it

class LinkProgramE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path bin = VELM_BIN_DIR;
    const fs::path data = bin.parent_path() / "data";
    for (const char* p : {"VELMVEHC", "VELMCATG", "VELMVHCT"}) {
      if (!fs::exists(bin / p) || !fs::exists(data / (std::string(p) + ".Frm"))) GTEST_SKIP() << p << " is not built";
      fs::copy_file(bin / p, dir_ / p);
      fs::copy_file(data / (std::string(p) + ".Frm"), dir_ / (std::string(p) + ".Frm"));
      fs::copy_file(data / (std::string(p) + ".SCR"), dir_ / (std::string(p) + ".SCR"));
    }
    for (const char* f : {"VEHICMST.DDF", "VEHICNDX.DNX", "CATEGMST.DDF", "CATEGNDX.DNX", "VHCATMST.DDF", "VHCATNDX.DNX"})
      fs::copy_file(data / f, dir_ / f);
    std::ofstream(dir_ / "VELMCONF.CNF", std::ios::binary) << "MOTORVELLUM 2.1\r\n\r\n500\r\n";
  }

  PtySession& Start(const char* program) {
    PtySession::Options o;
    o.workingDirectory = dir_.string();
    session_ = std::make_unique<PtySession>((dir_ / program).string(), std::vector<std::string>{}, o);
    return *session_;
  }
  void Esc() {
    session_->Type("\x1b");
    session_->Drain(150);  // a lone Esc is told from a key sequence by the pause after it
  }
  // One record added through a master program's ADD entry, then the program left.
  void AddThrough(const char* program, const std::string& countLine, const std::string& typed) {
    PtySession& s = Start(program);
    ASSERT_TRUE(s.WaitForText(24, 22, "There are  0  " + countLine)) << s.ScreenText();
    s.Type(kEnter);
    ASSERT_TRUE(s.WaitForText(19, 26, "     * * * ADDING * * *")) << s.ScreenText();
    s.Type(typed + kPgDn);
    ASSERT_TRUE(s.WaitForText(24, 22, "There are  1  " + countLine)) << s.ScreenText();
    Esc();
    ASSERT_NE(s.WaitExit(), -1);
  }

  testsupport::ScratchDir scratch_{"velmvhct-e2e"};
  const fs::path dir_ = scratch_.path();
  std::unique_ptr<PtySession> session_;
};

TEST_F(LinkProgramE2e, LinksAVehicleToACategoryWithTheCategorysValues) {
  AddThrough("VELMVEHC", "vehicles in the file.", "truck");
  AddThrough("VELMCATG", "categories in the file.",
             std::string("OIL") + kEnter + "Oil and filter" + kEnter + "90" + kEnter + "3000" + kEnter + "QUARTS");

  PtySession& s = Start("VELMVHCT");
  ASSERT_TRUE(s.WaitForText(2, 25, "VEHICLE/CATEGORY UPDATE")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText(24, 22, "There are  1  vehicles in the file."));
  s.Type(kEnter);
  ASSERT_TRUE(s.WaitForText(3, 30, "truck")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText(24, 22, "There are  1  categories in the file."));
  EXPECT_EQ(s.ScreenText().find(kMarkUtf8), std::string::npos) << "nothing linked yet";

  // OIL, line 2: the add form with the category's values
  s.Type(std::string(kDown) + kEnter);
  ASSERT_TRUE(s.WaitForText(19, 26, "     * * * ADDING * * *")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForText(9, 28, "OIL"));
  EXPECT_TRUE(s.WaitForText(11, 28, "Oil and filter"));
  s.Type(kPgDn);
  ASSERT_TRUE(s.WaitUntil([&] { return s.ScreenText().find(std::string("OIL            ") + kMarkUtf8) != std::string::npos; }))
      << s.ScreenText();

  Esc();  // to the vehicles
  ASSERT_TRUE(s.WaitForText(2, 25, "VEHICLE/CATEGORY UPDATE")) << s.ScreenText();
  Esc();
  EXPECT_NE(s.WaitExit(), -1);
  termios t = s.Modes();
  EXPECT_TRUE(t.c_lflag & ICANON);
  EXPECT_TRUE(s.CursorVisible());
  if (testsupport::HaveDbview()) {
    EXPECT_EQ(testsupport::DbviewRecords((dir_ / "VHCATMST.DBF").string()), "truck|OIL||Oil and filter|90|3000.0|QUARTS|\n");
  }
}

}  // namespace
}  // namespace e2e
