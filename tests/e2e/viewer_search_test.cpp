// The viewer's search end to end, in the manual browser: a match is shown in a colour of
// its own, whether the window moves to it or it is already in the window, in colour and in
// monochrome.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/keys.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/system_workdir.h"

namespace e2e {
namespace {

bool SameLook(const CellLook& a, const CellLook& b) {
  return a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.reverse == b.reverse && a.blink == b.blink;
}

class ViewerSearchE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SystemWorkDir::Built({"VELMMANL"})) GTEST_SKIP() << "the manual browser is not built";
  }
  std::unique_ptr<PtySession> Start(bool monochrome) {
    PtySession::Options o;
    o.workingDirectory = system_.dir().path().string();
    if (monochrome) o.env.emplace("NO_COLOR", std::string(1, '1'));
    return std::make_unique<PtySession>((SystemWorkDir::BinDir() / "VELMMANL").string(), std::vector<std::string>{},
                                        o);
  }
  // F3, and `text` typed into the search box (empty: the text offered again), then Enter.
  static void Find(PtySession& s, const std::string& text) {
    s.Type(keys::F(3));
    ASSERT_TRUE(s.WaitForText(6, 11, " Enter Search Text: ")) << s.ScreenText();
    s.Type(text + keys::kEnter);
  }
  // The screen row showing the manual line that holds `text`, 0 when none does.
  static int RowStarting(const PtySession& s, const std::string& text) {
    for (int r = 2; r <= 23; ++r)
      if (s.RowText(r).find(text) != std::string::npos) return r;
    return 0;
  }
  // The 1-based screen column at which `word` starts on `row`, 0 when it is not there.
  static int ColumnOf(const PtySession& s, int row, const std::string& word) {
    for (int c = 1; c + static_cast<int>(word.size()) - 1 <= 80; ++c) {
      bool all = true;
      for (size_t i = 0; i < word.size() && all; ++i)
        all = s.Cell(row, c + static_cast<int>(i)).glyph == static_cast<char32_t>(word[i]);
      if (all) return c;
    }
    return 0;
  }
  // True once the cells of `word` on `row` look unlike the text just before the word.
  static bool Highlighted(PtySession& s, int row, const std::string& word) {
    return s.WaitUntil([&] {
      const int column = ColumnOf(s, row, word);
      if (column <= 1) return false;
      return !SameLook(s.Cell(row, column), s.Cell(row, column - 1)) &&
             !SameLook(s.Cell(row, column + static_cast<int>(word.size()) - 1), s.Cell(row, column - 1));
    }, 3000);
  }
  SystemWorkDir system_{"viewer-search-e2e"};
};

TEST_F(ViewerSearchE2e, AMatchIsShownInAColourOfItsOwnAlsoWhenTheWindowDoesNotMove) {
  for (bool monochrome : {false, true}) {
    SCOPED_TRACE(monochrome ? "monochrome" : "colour");
    auto s = Start(monochrome);
    ASSERT_TRUE(s->WaitForText(25, 17, "USE PgUp, PgDn, ", 10000)) << s->ScreenText();
    // the first match moves the window to it
    Find(*s, "description");
    int row = 0;
    ASSERT_TRUE(s->WaitUntil([&] { return (row = RowStarting(*s, "- the VEHICLES of the fleet")) != 0; }))
        << s->ScreenText();
    EXPECT_TRUE(Highlighted(*s, row, "description")) << s->ScreenText();
    // the next two: the window moves to the second; the third is already in it
    Find(*s, "");
    ASSERT_TRUE(s->WaitUntil([&] { return RowStarting(*s, "description, the odometer reading") != 0; }))
        << s->ScreenText();
    Find(*s, "");
    ASSERT_TRUE(s->WaitUntil([&] { return (row = RowStarting(*s, "characters, its key), a description")) != 0; }))
        << s->ScreenText();
    EXPECT_TRUE(Highlighted(*s, row, "description")) << s->ScreenText();
    s->Type(keys::kDown);  // the next key's repaint takes the mark away
    EXPECT_TRUE(s->WaitUntil([&] {
      const int r = RowStarting(*s, "characters, its key), a description");
      const int c = r == 0 ? 0 : ColumnOf(*s, r, "description");
      return c > 1 && SameLook(s->Cell(r, c), s->Cell(r, c - 1));
    })) << s->ScreenText();
  }
}

}  // namespace
}  // namespace e2e
