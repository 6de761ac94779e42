// The console on the headless host: output at the cursor with wrap and scroll, colours,
// cursor, the row switch, key reads from the BIOS buffer, and the sounds.
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include <cctype>

#include "platform/host/headless_host.h"

namespace {

using host::HeadlessPc;

// All tests but the last build a HeadlessPc, drive it through the console functions and then
// inspect its text cells, attributes, cursor, key buffer or speaker notes. The console calls name
// no machine, so the HeadlessPc has to exist before the first of them. Keys are queued before the
// reads that consume them, since no one types during a test. Rows and columns count from 1, and
// the cursor position carries over from one print to the next.
TEST(ConsoleOutput, PrintMovesTheCursorAndWrapsAtColumn80) {
  HeadlessPc pc;
  console::Locate(3, 78);
  console::Print("ABCDE");
  EXPECT_EQ(pc.RowText(3, 78, 80), "ABC");
  EXPECT_EQ(pc.RowText(4, 1, 2), "DE");
  EXPECT_EQ(console::CursorRow(), 4);
  EXPECT_EQ(console::CursorColumn(), 3);
  // The "!" goes to column 3 of row 4, and the line end then moves to column 1 of row 5.
  console::PrintLine("!");
  EXPECT_EQ(console::CursorRow(), 5);
  EXPECT_EQ(console::CursorColumn(), 1);
}

TEST(ConsoleOutput, ScrollsAtTheLastRowInTheCurrentColours) {
  HeadlessPc pc;
  console::Locate(1, 1);
  console::Print("top");
  console::Locate(2, 1);
  console::Print("second");
  console::Color(14, 1);
  console::Locate(25, 1);
  console::Print(std::string(80, 'x'));
  EXPECT_EQ(pc.RowText(1, 1, 6), "top   ");  // the bottom-right cell does not scroll yet
  // Filling row 25 leaves the wrap pending; this 81st character triggers it. Everything moves up
  // one row, so "second" goes from row 2 to row 1 and the x's from row 25 to row 24, before "y" is
  // written in column 1.
  console::Print("y");
  EXPECT_EQ(pc.RowText(1, 1, 6), "second");
  EXPECT_EQ(pc.RowText(24, 1, 80), std::string(80, 'x'));
  EXPECT_EQ(pc.RowText(25, 1, 2), "y ");
  // Color(14, 1) gives 1 * 16 + 14 = 0x1E. Nothing was printed in column 80 after the scroll, so
  // this cell shows the fill and not a character's colour.
  EXPECT_EQ(pc.Attr(25, 80), 0x1E);  // the new row is blank in the current colours
  EXPECT_EQ(console::CursorRow(), 25);
  EXPECT_EQ(console::CursorColumn(), 2);
}

// A full row already leaves a wrap pending, and the line end must use that one instead of adding a
// second: 80 dashes on row 10 lead to row 11, not row 12.
TEST(ConsoleOutput, LineEndAfterAFullRowAdvancesOnce) {
  HeadlessPc pc;
  console::Locate(10, 1);
  console::PrintLine(std::string(80, '-'));
  EXPECT_EQ(console::CursorRow(), 11);
  EXPECT_EQ(console::CursorColumn(), 1);
  console::Locate(25, 1);
  console::PrintLine("last");
  EXPECT_EQ(pc.RowText(24, 1, 4), "last");
  // The line end on the last row scrolls, which is why the text is found on row 24 while the
  // cursor stays on row 25.
  EXPECT_EQ(console::CursorRow(), 25);
}

TEST(ConsoleOutput, ColoursClearAndCellAttribute) {
  HeadlessPc pc;
  console::Color(20, 1);  // blinking red on blue
  // Colour 20 is 16 + 4: the 16 becomes the blink bit 128, the 4 stays as foreground, and
  // background 1 adds 16, so 128 + 16 + 4 = 148.
  EXPECT_EQ(console::CurrentAttribute(), 148);
  console::Cls();
  EXPECT_EQ(pc.Attr(25, 80), 148);
  EXPECT_EQ(console::CursorRow(), 1);
  EXPECT_EQ(console::CursorColumn(), 1);
  console::Color(15, 0);
  console::Locate(12, 40);
  console::Print("Z");
  EXPECT_EQ(console::ScreenAttribute(12, 40), 0x0F);
  EXPECT_EQ(console::ScreenChar(12, 40), 'Z');
  // A colour change touches only cells written later, so the neighbour of "Z" keeps the attribute
  // Cls gave it.
  EXPECT_EQ(console::ScreenAttribute(12, 41), 148);
}

TEST(ConsoleCursor, LocateShowHideShapeAndRows) {
  HeadlessPc pc;
  console::Locate(99, 0);  // kept on the screen
  EXPECT_EQ(console::CursorRow(), 25);
  EXPECT_EQ(console::CursorColumn(), 1);
  console::SetCursorShape(0, 7);
  console::ShowCursor(false);
  EXPECT_FALSE(pc.machine().video().CursorVisible());
  console::ShowCursor(true);
  uint8_t first, last;
  pc.machine().video().GetCursorShape(first, last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 7);

  ASSERT_TRUE(console::SetRows(50));
  EXPECT_EQ(console::Rows(), 50);
  console::Locate(50, 1);
  console::PrintLine("bottom");
  EXPECT_EQ(pc.RowText(49, 1, 6), "bottom");

  // The second machine takes over the console calls while the first still exists: Rows() gives 25
  // here, not the 50 set above. The refused SetRows leaves the row count unchanged.
  HeadlessPc cga(3);
  EXPECT_FALSE(console::SetRows(43));
  EXPECT_EQ(console::Rows(), 25);
}

TEST(ConsoleKeys, InkeyGivesNothingOneCharacterOrZeroAndScan) {
  HeadlessPc pc;
  double before = pc.host().Now();
  EXPECT_EQ(console::Inkey(), "");
  EXPECT_GT(pc.host().Now(), before);  // an empty read idles instead of spinning
  // The last two keys share character 0xE0 and differ in scan code: with 0x48 it is an extended
  // key and reads like Extended(72), with 0 it is an ordinary character.
  pc.host().Key('a').Extended(72).Enter().Key(0xE0, 0x48).Key(0xE0, 0);
  EXPECT_EQ(console::Inkey(), "a");
  // The length 2 is needed because the text begins with a zero byte, at which a plain C string
  // would end.
  EXPECT_EQ(console::Inkey(), std::string("\0\x48", 2));
  EXPECT_EQ(console::Inkey(), "\r");
  EXPECT_EQ(console::Inkey(), std::string("\0\x48", 2));  // grey Up of the enhanced keyboard
  EXPECT_EQ(console::Inkey(), "\xE0");                    // character 224 typed as such
  EXPECT_EQ(console::Inkey(), "");
}

TEST(ConsoleKeys, ReadsTheSameBiosBufferAsTheKeyboardRoutines) {
  HeadlessPc pc;
  // The key goes straight into the machine's buffer, past the host's queue, so Inkey can only find
  // it there; the Empty check shows that reading also removes it.
  pc.machine().keyboard().Push(pc::KeyWord('q', 0x10));
  EXPECT_EQ(console::Inkey(), "q");
  EXPECT_TRUE(pc.machine().keyboard().Empty());
}

TEST(ConsoleKeys, WaitKeyAndLineInputWithEditing) {
  HeadlessPc pc;
  pc.host().Text("x");
  EXPECT_EQ(console::WaitKey(), "x");
  console::Locate(5, 1);
  // Backspace turns "abd" into "ab", extended key 75 leaves that unchanged, and "c" completes
  // "abc".
  pc.host().Text("abd").Key(8).Extended(75).Text("c").Enter();
  EXPECT_EQ(console::LineInput("Name? "), "abc");
  EXPECT_EQ(pc.RowText(5, 1, 10), "Name? abc ");
  EXPECT_EQ(console::CursorRow(), 6);
}

TEST(ConsoleSound, ErrorTunePlaysEThenCAsSixteenths) {
  HeadlessPc pc;
  console::ErrorTune();
  const auto& notes = pc.machine().speaker().Notes();
  ASSERT_EQ(notes.size(), 2u);
  // The PC timer runs at 1193182 Hz and is divided down to the pitch: 1193182 / 659 gives 1810 for
  // E, 1193182 / 523 gives 2281 for C, both cut to whole numbers.
  EXPECT_EQ(notes[0].divisor, 1193182 / 659);
  EXPECT_EQ(notes[1].divisor, 1193182 / 523);
  for (const pc::SpeakerNote& n : notes) {
    EXPECT_NE(n.endTick, 0u);
    EXPECT_LE(n.endTick - n.startTick, 3u);  // about an eighth of a second: 2 ticks
  }
  EXPECT_FALSE(pc.machine().speaker().Sounding());
  EXPECT_EQ(pc.host().bells(), 2);
}

TEST(ConsoleSound, BeepAndTheBellCharacter) {
  HeadlessPc pc;
  console::Beep();
  console::Print("\a");
  // One bell comes from Beep and one from the printed character, so both routes reach the host.
  EXPECT_EQ(pc.host().bells(), 2);
  EXPECT_EQ(pc.Char(1, 1), ' ');  // the bell is not written
  EXPECT_FALSE(pc.machine().speaker().Sounding());
}

TEST(ConsoleSystem, CommandLineDateAndStringSpace) {
  console::SetCommandLine("/B");
  EXPECT_EQ(console::CommandLine(), "/B");
  std::string date = console::Date();
  // The length is asserted because the checks below index up to position 9. The layout is month,
  // day, year: digits with dashes at positions 2 and 5.
  ASSERT_EQ(date.size(), 10u);
  for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(date[i]))) << date;
  EXPECT_EQ(date[2], '-');
  EXPECT_EQ(date[5], '-');
  int month = std::stoi(date.substr(0, 2)), day = std::stoi(date.substr(3, 2));
  EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31) << date;
  EXPECT_GE(console::FreeStringSpace(), 2048);
}

}  // namespace
