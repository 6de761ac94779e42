// Entering a history record as a new user does, end to end: a new record's date starts in
// this century, so six typed digits make a date of it; a blank date sends the cursor back to
// the date without a word; a date outside what the program keeps shows the range message with
// the limits it keeps; an odometer past 100,000 is taken, one past the file's field is not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/system_workdir.h"
#include "tests/e2e/velmhist_walk.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kDateRow = 9, kDateColumn = 20, kMileageRow = 11;

class HistoryEntryE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SystemWorkDir::Built({"VELMHIST"})) GTEST_SKIP() << "VELMHIST is not built";
    const fs::path dir = system_.dir().path();
    for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{
             {"VEHICMST.DDF", "VEHICMST.DBF"}, {"VEHICNDX.DNX", "VEHICNDX.NDX"}, {"CATEGMST.DDF", "CATEGMST.DBF"},
             {"CATEGNDX.DNX", "CATEGNDX.NDX"}})
      fs::copy_file(dir / from, dir / to);
    const std::string van = Fit("VAN", 15), oil = Fit("OIL", 15);
    SystemWorkDir::Append("VEHICMST.DBF", "VEHICNDX.NDX", "VEHICLE", 15, {van, " ", "", "", "", "M"}, van);
    SystemWorkDir::Append("CATEGMST.DBF", "CATEGNDX.NDX", "CATEGORY", 15, {oil, " ", "", "", "", ""}, oil);
  }
  static std::string Fit(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }
  int RowWith(const std::string& text) const {
    for (int r = 1; r <= 25; ++r)
      if (s_->RowText(r).find(text) != std::string::npos) return r;
    return 0;
  }
  // The vehicle, the category, every date, then ADD: the new record's form.
  void ToNewRecord() {
    s_ = system_.Start("VELMHIST");
    PtySession& s = *s_;
    ASSERT_TRUE(s.WaitForText(4, 9, "Select the vehicle", 10000)) << s.ScreenText();
    ASSERT_NO_FATAL_FAILURE(WalkToNewHistoryRecord(s));
  }
  bool CursorAt(int row, int column) {
    return s_->WaitUntil([&] { return s_->CursorRow() == row && s_->CursorColumn() == column; });
  }
  SystemWorkDir system_{"velmhist-entry-e2e"};
  std::unique_ptr<PtySession> s_;
};

TEST_F(HistoryEntryE2e, SixDigitsMakeADateOfThisCenturyAndABlankDateGoesBackToIt) {
  const std::string century = console::Date().substr(6, 2);
  ToNewRecord();
  PtySession& s = *s_;
  ASSERT_TRUE(s.WaitForText(kDateRow, kDateColumn, "  -  -" + century + "  ")) << s.ScreenText();
  ASSERT_TRUE(CursorAt(kDateRow, kDateColumn));

  // PgDn on the blank date: back in the date, no message, still adding
  s.Type(keys::kPgDn);
  s.Drain(300);
  EXPECT_TRUE(CursorAt(kDateRow, kDateColumn)) << s.ScreenText();
  EXPECT_EQ(RowWith("Value out of range!"), 0) << s.ScreenText();
  EXPECT_NE(RowWith("* * * ADDING * * *"), 0);

  // typed and then erased again: the same
  s.Type(std::string("0") + keys::kBackspace + keys::kPgDn);
  s.Drain(300);
  EXPECT_TRUE(CursorAt(kDateRow, kDateColumn)) << s.ScreenText();
  EXPECT_EQ(RowWith("Value out of range!"), 0) << s.ScreenText();

  // six digits: a date of this century, and the cursor passes on to the odometer
  s.Type("063024");
  ASSERT_TRUE(s.WaitForText(kDateRow, kDateColumn, "06-30-" + century + "24")) << s.ScreenText();
  EXPECT_TRUE(CursorAt(kMileageRow, kDateColumn)) << s.ScreenText();

  // an odometer past 100,000 is taken
  s.Type(std::string("123456") + keys::kEnter + "JAX GARAGE" + keys::kEnter + "49.95" + keys::kPgDn);
  ASSERT_TRUE(s.WaitUntil([&] { return RowWith("06-30-" + century + "24 JAX GARAGE") != 0; })) << s.ScreenText();
  s.Type(keys::kDown + std::string(keys::kEnter));
  ASSERT_TRUE(s.WaitForText(4, 27, "MAINTENANCE HISTORY RECORD")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForText(kMileageRow, kDateColumn, "123,456.0")) << s.ScreenText();
}

TEST_F(HistoryEntryE2e, OutOfRangeValuesShowTheLimitsTheProgramKeeps) {
  struct Case {
    std::string typed;  // from the date field on
    const char* value;
    const char* limits;
  } cases[] = {
      // the century digits are reached by moving left onto them
      {std::string("0101") + keys::kLeft + keys::kLeft + "1969", "(01-01-1969)", "01-01-1970 .. 11-17-2065"},
      {std::string("063024") + "1000000" + keys::kEnter, "(1000000  )", "0 ..  999999.9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ToNewRecord();
    PtySession& s = *s_;
    s.Type(c.typed);
    // the box is drawn row by row: both its lines, with the value and the limits
    EXPECT_TRUE(s.WaitUntil([&] {
      const int row = RowWith("Value out of range!");
      return row != 0 && s.RowText(row).find(c.value) != std::string::npos &&
             s.RowText(row + 1).find(c.limits) != std::string::npos;
    })) << s.ScreenText();
  }
}

}  // namespace
}  // namespace e2e
