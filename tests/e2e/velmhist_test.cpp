// The history update program end to end: the real executable in a pseudo-terminal, in a
// fresh working directory with a vehicle and a linked category put in through the data-file
// library, its screens read back through the terminal emulator and its history file read
// by an independent dBASE reader (dbview).
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dbase/dbase.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/system_workdir.h"
#include "tests/support/dbview.h"
#include "tests/support/scratch_dir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAddEntry = "------- ADD A RECORD ------";

std::string Fit(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

class HistoryProgramE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path bin = VELM_BIN_DIR;
    const fs::path data = bin.parent_path() / "data";
    if (!fs::exists(bin / "VELMHIST") || !fs::exists(data / "VELMHIST.Frm")) GTEST_SKIP() << "VELMHIST is not built";
    // The program directory is the executable's: a copy here chains to a main menu that
    // is not here, so Esc in the vehicle menu ends with the run-time's message.
    fs::copy_file(bin / "VELMHIST", dir_ / "VELMHIST");
    for (const char* f : {"VEHICMST.DDF", "VEHICNDX.DNX", "CATEGMST.DDF", "CATEGNDX.DNX", "VHCATMST.DDF",
                          "VHCATNDX.DNX", "HISTFILE.DDF", "HISTINDX.DNX", "VELMHIST.Frm", "VELMHIST.SCR"})
      fs::copy_file(data / f, dir_ / f);
    std::ofstream(dir_ / "VELMCONF.CNF", std::ios::binary) << "MOTORVELLUM 2.1\r\n\r\n500\r\n";
    // A vehicle in kilometres and one category, linked to it with its own unit.
    for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{
             {"VEHICMST.DDF", "VEHICMST.DBF"}, {"VEHICNDX.DNX", "VEHICNDX.NDX"}, {"CATEGMST.DDF", "CATEGMST.DBF"},
             {"CATEGNDX.DNX", "CATEGNDX.NDX"}, {"VHCATMST.DDF", "VHCATMST.DBF"}, {"VHCATNDX.DNX", "VHCATNDX.NDX"}})
      fs::copy_file(dir_ / from, dir_ / to);
    const std::string truck = Fit("truck", 15), oil = Fit("oil", 15);
    SystemWorkDir::Append("VEHICMST.DBF", "VEHICNDX.NDX", "VEHICLE", 15, {truck, " ", "", "", "", "K"}, truck);
    SystemWorkDir::Append("CATEGMST.DBF", "CATEGNDX.NDX", "CATEGORY", 15, {oil, " ", "", "", "", "QUARTS"}, oil);
    SystemWorkDir::Append("VHCATMST.DBF", "VHCATNDX.NDX", "VEHICLE + CATEGORY", 30, {truck, oil, " ", "", "", "", "LITRES"},
           truck + oil);
  }
  void TearDown() override { session_.reset(); }

  PtySession& Start() {
    PtySession::Options o;
    o.workingDirectory = dir_.string();
    session_ = std::make_unique<PtySession>((dir_ / "VELMHIST").string(), std::vector<std::string>{}, o);
    return *session_;
  }
  int RowWith(const std::string& text) const {
    for (int r = 1; r <= 25; ++r)
      if (session_->RowText(r).find(text) != std::string::npos) return r;
    return 0;
  }
  bool WaitForRow(const std::string& text) {
    return session_->WaitUntil([&] { return RowWith(text) != 0; });
  }
  void Esc() {
    session_->Type(keys::kEsc);
    session_->Drain(150);  // a lone Esc is told from a key sequence by the pause after it
  }
  // Blank dates, confirmed: every record of the vehicle and category.
  void AllDates() {
    PtySession& s = *session_;
    ASSERT_TRUE(s.WaitForText(10, 18, "ENTER THE BEGINNING DATE - "));
    s.Type(keys::kEnter);
    s.Type(keys::kEnter);
    ASSERT_TRUE(s.WaitForText(15, 25, "ARE THESE DATES CORRECT ?  Y,N"));
    s.Type("Y");
    ASSERT_TRUE(WaitForRow(kAddEntry));
  }
  bool WaitForForm() { return session_->WaitForText(4, 27, "MAINTENANCE HISTORY RECORD"); }

  testsupport::ScratchDir scratch_{"velmhist-e2e"};
  const fs::path dir_ = scratch_.path();
  std::unique_ptr<PtySession> session_;
};

TEST_F(HistoryProgramE2e, AddsARecordRefusesABadDateAndDeletesIt) {
  PtySession& s = Start();
  ASSERT_TRUE(s.WaitForText(4, 9, "Select the vehicle that you want to work with, or <ESC> to exit."));
  ASSERT_TRUE(WaitForRow("truck"));
  s.Type(keys::kEnter);
  ASSERT_TRUE(s.WaitForText(4, 9, "Select the category that you want to work with, or <ESC> to exit."));
  ASSERT_TRUE(WaitForRow("oil            \u221A")) << s.ScreenText();  // the link mark, character 251
  s.Type(keys::kEnter);
  AllDates();
  EXPECT_TRUE(s.WaitForText(6, 25, "Use F4 to delete a record"));
  EXPECT_TRUE(fs::exists(dir_ / "HISTFILE.DBF"));

  // A new record: the date with its century, the odometer with a comma, vendor, cost, amount.
  s.Type(keys::kEnter);
  ASSERT_TRUE(WaitForForm());
  ASSERT_TRUE(s.WaitForText(11, 6, "KILOMETERS"));
  ASSERT_TRUE(s.WaitForText(15, 20, "LITRES"));
  ASSERT_TRUE(s.WaitForText(21, 26, "     * * * ADDING * * *       "));
  s.Type(std::string("0630") + keys::kLeft + keys::kLeft + "2024" + "1,234.5" + keys::kEnter + "Quick Lube" +
         keys::kEnter + "49.95" + keys::kEnter + "4.5" + keys::kPgDn);
  ASSERT_TRUE(WaitForRow("06-30-2024 Quick Lube")) << s.ScreenText();

  // A year before 1970 is refused: the cursor goes back to the date and nothing is written.
  s.Type(keys::kEnter);
  ASSERT_TRUE(WaitForForm());
  s.Type(std::string("1231") + keys::kLeft + keys::kLeft + "1969" + keys::kPgDn);
  s.Drain(300);
  EXPECT_TRUE(s.WaitUntil([&] { return s.CursorRow() == 9; })) << s.ScreenText();
  EXPECT_NE(RowWith("* * * ADDING * * *"), 0);
  Esc();
  ASSERT_TRUE(WaitForRow(kAddEntry));
  EXPECT_EQ(RowWith("12-31-1969"), 0);

  // F4 on the record and Y: marked deleted, gone from the menu.
  s.Type(std::string(keys::kDown) + keys::F(4));
  ASSERT_TRUE(s.WaitForText(22, 7, "DO YOU REALLY WANT TO DELETE 06-30-2024 Quick Lube     ? Y,N"));
  s.Type("Y");
  ASSERT_TRUE(s.WaitUntil([&] { return RowWith(kAddEntry) != 0 && RowWith("Quick Lube") == 0; })) << s.ScreenText();

  // Esc back through the category and vehicle menus to the main menu, which is not here.
  Esc();
  ASSERT_TRUE(s.WaitForText(4, 9, "Select the category"));
  Esc();
  ASSERT_TRUE(s.WaitForText(4, 9, "Select the vehicle"));
  Esc();
  EXPECT_NE(s.WaitExit(), -1);
  termios t = s.Modes();
  EXPECT_TRUE(t.c_lflag & ICANON);
  EXPECT_TRUE(t.c_lflag & ECHO);
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_FALSE(s.AltScreen());
  if (testsupport::HaveDbview()) {
    EXPECT_EQ(testsupport::DbviewRecords((dir_ / "HISTFILE.DBF").string()),
              "truck|oil|20240630|*|1234.5|49.95|4.5|Quick Lube||||\n");
  }
}

// The code points of a row as the terminal shows it.
std::u32string Cells(const std::string& utf8) {
  std::u32string cells;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + static_cast<size_t>(k) < utf8.size(); ++k)
      c = c << 6 | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
    cells += c;
    i += static_cast<size_t>(n);
  }
  return cells;
}

TEST_F(HistoryProgramE2e, ADamagedHistoryFileIsToldInsideTheErrorBoxsFrame) {
  // A history file whose header counts 60000 records that are not there.
  fs::copy_file(dir_ / "HISTFILE.DDF", dir_ / "HISTFILE.DBF");
  fs::copy_file(dir_ / "HISTINDX.DNX", dir_ / "HISTINDX.NDX");
  {
    std::fstream f(dir_ / "HISTFILE.DBF", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(4);
    f.write("\x60\xEA\0\0", 4);
  }
  PtySession& s = Start();
  ASSERT_TRUE(WaitForRow("truck"));
  s.Type(keys::kEnter);
  ASSERT_TRUE(WaitForRow("oil"));
  s.Type(keys::kEnter);
  ASSERT_TRUE(s.WaitForText(10, 18, "ENTER THE BEGINNING DATE - "));
  s.Type(std::string(keys::kEnter) + keys::kEnter);
  ASSERT_TRUE(s.WaitForText(15, 25, "ARE THESE DATES CORRECT ?  Y,N"));
  s.Type("Y");
  ASSERT_TRUE(s.WaitForText(10, 17, "A PROGRAM ERROR HAS OCCURRED")) << s.ScreenText();
  ASSERT_TRUE(WaitForRow("PRESS A KEY TO CONTINUE."));
  int bottom = 0;
  for (int r = 10; r <= 25 && !bottom; ++r) {
    const std::u32string row = Cells(s.RowText(r));
    ASSERT_GE(row.size(), 75u) << s.ScreenText();
    if (row[4] == U'\u255A') {
      bottom = r;
      break;
    }
    EXPECT_EQ(row[4], U'\u2551') << "row " << r << "\n" << s.ScreenText();
    EXPECT_EQ(row[74], U'\u2551') << "row " << r << "\n" << s.ScreenText();
    EXPECT_EQ(row.find_first_not_of(U' ', 75), std::u32string::npos) << "row " << r << "\n" << s.ScreenText();
  }
  EXPECT_GT(bottom, 15) << "the box grew for the library's text:\n" << s.ScreenText();
  std::string inside;
  for (int r = 10; r < bottom; ++r) inside += s.RowText(r) + " ";
  for (const char* word : {"HISTFILE.DBF:", "record", "count", "60000", "beyond", "end"})
    EXPECT_NE(inside.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace e2e
