// The terminal host end to end: stand-in programs in a pseudo-terminal, their screens read
// back through a terminal emulator.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <array>
#include <vector>

#include "platform/pc/cp437.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/terminal_restored.h"
#include "tests/support/scratch_dir.h"

namespace e2e {
namespace {

std::string Program(const char* name = "VTESTA") { return ProgramDir() + "/" + name; }

// The terminal's colour number for each DOS colour.
constexpr std::array<int, 16> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
// The attribute the glyph program gives each row of its grid.
constexpr std::array<uint8_t, 16> kRowAttr = {0x07, 0x1F, 0x4E, 0x70, 0x0A, 0x2C, 0x3B, 0x5D,
                                              0x6F, 0x17, 0x0F, 0x09, 0x74, 0x47, 0x8E, 0x1B};

// A cell without a glyph counts as a space, so blanks compare equal whether or not the program
// wrote them.
char32_t Shown(const CellLook& l) { return l.glyph == 0 ? U' ' : l.glyph; }

// Bytes below 32 (and 127) outside escape sequences, other than the cursor motions
// CR, LF, BS and TAB: what a data byte sent raw would look like.
std::string StrayControls(const std::string& out) {
  // Each escape branch leaves i on the last byte of its sequence, and the loop's own ++i steps
  // past it. For ESC [ 2 J, i goes from the ESC to the 2, stops at J as the first byte from 0x40
  // to 0x7E, and the scan resumes after it.
  std::string stray;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(out[i]);
    if (b == 0x1B && i + 1 < out.size()) {
      char k = out[i + 1];
      if (k == '[') {
        i += 2;
        while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E)) ++i;
      } else if (k == ']') {
        while (i < out.size() && out[i] != '\a' && !(out[i] == '\\' && out[i - 1] == 0x1B)) ++i;
      } else if (k == '(' || k == ')') {
        // A character set choice is three bytes long, such as ESC ( B, so one byte more is skipped
        // than for the two-byte sequences below.
        i += 2;
      } else {
        i += 1;
      }
      continue;
    }
    // An ESC that is the very last byte has no sequence to open, so it gets here and counts as
    // stray.
    if ((b < 0x20 && b != '\r' && b != '\n' && b != '\b' && b != '\t') || b == 0x7F) stray += static_cast<char>(b);
  }
  return stray;
}

TEST(Terminal, EveryByteShowsItsGlyphInItsColours) {
  PtySession s(Program(), {"glyphs"});
  ASSERT_TRUE(s.WaitForText(25, 1, "glyphs ready"));
  for (int b = 0; b < 256; ++b) {
    // Byte 0x41 is in row 4, column 1 of the grid, so cell (5, 2) is read. Its row's attribute
    // 0x0A gives foreground kAnsi[10] = 10 on background 0, without blink.
    int row = b / 16, column = b % 16;
    CellLook l = s.Cell(row + 1, column + 1);
    uint8_t attr = kRowAttr[row];
    SCOPED_TRACE("byte " + std::to_string(b));
    EXPECT_EQ(Shown(l), pc::Cp437ToUnicode(static_cast<uint8_t>(b)));
    EXPECT_EQ(l.fg, kAnsi[attr & 15]);
    // Only three bits make the background, because the top bit means blink: 0x8E is foreground 14,
    // shown as colour 11, on background 0, blinking.
    EXPECT_EQ(l.bg, kAnsi[(attr >> 4) & 7]);
    EXPECT_EQ(l.blink, (attr & 0x80) != 0);
  }
  EXPECT_EQ(Shown(s.Cell(18, 1)), U' ') << "black on black shows nothing";
  // Foreground 0 was checked by its blank cell above, so the colours start at 1.
  for (int i = 1; i < 16; ++i) EXPECT_EQ(s.Cell(18, i + 1).fg, kAnsi[i]) << "foreground " << i;
  // Columns 1 to 8 hold the plain backgrounds. Columns 9 to 16 have the top attribute bit set,
  // which must come out as blink.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(s.Cell(19, i + 1).bg, kAnsi[i]) << "background " << i;
    EXPECT_FALSE(s.Cell(19, i + 1).blink);
    EXPECT_TRUE(s.Cell(19, i + 9).blink);
    EXPECT_EQ(s.Cell(19, i + 9).fg, 15);
  }
  // The grid holds the byte values 0 to 31 and 127 as glyphs. Sent raw they would act as controls,
  // and byte 7 would ring the bell, so both checks show that they went out translated.
  EXPECT_EQ(StrayControls(s.Output()), "");
  EXPECT_EQ(s.Bells(), 0);
  s.Type("q");
  // This is a wait status, not a bare exit code: 0 means a normal exit with code 0, and a death by
  // signal would not be 0.
  EXPECT_EQ(s.WaitExit(), 0);
  ExpectTerminalRestored(s);
}

TEST(Terminal, BrightForegroundIsBoldOnAnEightColourTerminal) {
  PtySession::Options o;
  o.term = "xterm";
  PtySession s(Program(), {"glyphs"}, o);
  ASSERT_TRUE(s.WaitForText(25, 1, "glyphs ready"));
  // With eight colours the brightness moves into bold: colour 12 is expected as kAnsi[4] = 1 with
  // bold set, and colour 4 as the same 1 without bold.
  for (int i = 1; i < 16; ++i) {
    CellLook l = s.Cell(18, i + 1);
    EXPECT_EQ(l.fg, kAnsi[i & 7]) << i;
    EXPECT_EQ(l.bold, i >= 8) << i;
  }
  EXPECT_EQ(Shown(s.Cell(2, 1)), pc::Cp437ToUnicode(16));
  s.Type("q");
  EXPECT_EQ(s.WaitExit(), 0);
}

TEST(Terminal, MonochromeAdapterShowsMonochromeAttributes) {
  PtySession::Options o;
  o.env["NO_COLOR"] = "1";
  PtySession s(Program(), {"glyphs"}, o);
  ASSERT_TRUE(s.WaitForText(25, 1, "glyphs ready"));
  // Each column is a sample inside one of the words in row 20, one word for each monochrome look:
  // underlined, bold, reversed and hidden.
  CellLook under = s.Cell(20, 3), bold = s.Cell(20, 9), reverse = s.Cell(20, 17), hidden = s.Cell(20, 25);
  EXPECT_EQ(Shown(under), U'm');
  EXPECT_TRUE(under.underline);
  EXPECT_FALSE(under.reverse);
  EXPECT_EQ(Shown(bold), U'b');
  EXPECT_TRUE(bold.bold);
  EXPECT_FALSE(bold.underline);
  EXPECT_EQ(Shown(reverse), U'r');
  EXPECT_TRUE(reverse.reverse);
  EXPECT_EQ(Shown(hidden), U' ');
  // Doing without colours must not cost the glyphs: a character outside ASCII still arrives as
  // itself.
  EXPECT_EQ(s.Cell(20, 1).glyph, U'\u263A');
  EXPECT_EQ(reverse.fg, -1);  // no colours at all
  s.Type("q");
  EXPECT_EQ(s.WaitExit(), 0);
}

struct Snapshot {
  std::vector<CellLook> cells;
  // Both snapshots must hold the same number of cells, as the loop runs over this one's count;
  // Take gives 25 x 80 = 2000 each time. Underline and reverse are not compared.
  bool operator==(const Snapshot& o) const {
    for (size_t i = 0; i < cells.size(); ++i) {
      const CellLook &a = cells[i], &b = o.cells[i];
      if (Shown(a) != Shown(b) || a.fg != b.fg || a.bg != b.bg || a.bold != b.bold || a.blink != b.blink)
        return false;
    }
    return true;
  }
};

// The skipped row is filled with default cells instead of being left out, so the other cells keep
// their index and two snapshots that skip the same row agree on it. Rows start at 1, so 0 skips
// none.
Snapshot Take(const PtySession& s, int skipRow = 0) {
  Snapshot snap;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) snap.cells.push_back(r == skipRow ? CellLook{} : s.Cell(r, c));
  return snap;
}

TEST(Terminal, ChainToAnotherProgramAndBackKeepsTheScreen) {
  PtySession s(Program(), {"chain"});
  ASSERT_TRUE(s.WaitForText(1, 1, "first program \u2665\u2591\u2588"));
  // The awaited text can arrive before the rest of the frame, so the output is left to settle
  // before the snapshot.
  s.Drain(100);
  // Row 2 is left out because the second program writes its text there; everything else must
  // survive the change of program.
  const Snapshot first = Take(s, 2);
  const CellLook pointer = s.Cell(16, 31);
  EXPECT_EQ(pointer.bg, kAnsi[7]);  // the pointer drawn through its masks
  // The search below starts at this offset, since the first program's own start may rightly clear
  // the screen and switch screens.
  size_t before = s.OutputSize();
  s.Type("x");
  ASSERT_TRUE(s.WaitForText(2, 1, "second program"));
  s.Drain(100);
  EXPECT_EQ(Take(s, 2), first) << "the second program sees and shows the first one's screen";
  EXPECT_EQ(s.CursorRow(), 8);
  EXPECT_EQ(s.CursorColumn(), 4);
  std::string during = s.Output().substr(before);
  EXPECT_EQ(during.find("\x1b[2J"), std::string::npos) << "no clear between the programs";
  EXPECT_EQ(during.find("\x1b[?1049"), std::string::npos) << "nor a switch of screens";
  // This snapshot includes the second program's row 2 and leaves out row 3, where the first
  // program reports its return. So the returning program has to keep what the other one drew.
  const Snapshot second = Take(s, 3);
  s.Type("x");
  ASSERT_TRUE(s.WaitForText(3, 1, "back in the first"));
  s.Drain(100);
  EXPECT_EQ(Take(s, 3), second);
  EXPECT_EQ(s.CursorRow(), 13);
  s.Type("x");
  EXPECT_EQ(s.WaitExit(), 0);
  ExpectTerminalRestored(s);
}

TEST(Terminal, TerminalIsRestoredOnEveryWayOut) {
  struct Way {
    const char* mode;
    int signal;       // sent once the program is ready; 0 for none
    int endSignal;    // the signal it dies of; 0 for an exit
    int exitCode;
    const char* message;
  };
  const Way ways[] = {
      {"idle", SIGTERM, SIGTERM, 0, nullptr},
      {"idle", SIGHUP, SIGHUP, 0, nullptr},
      {"crash", 0, SIGSEGV, 0, nullptr},
      {"fatal", 0, 0, 1, "File not found: NOFILE.DAT"},
      {"badchain", 0, 0, 1, "Program not found: NOSUCH"},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(std::string(w.mode) + " " + std::to_string(w.signal));
    PtySession s(Program(), {w.mode});
    // Only the idle mode is waited for and signalled; the other modes end by themselves.
    if (w.signal) {
      ASSERT_TRUE(s.WaitForText(1, 1, "idle ready"));
      s.Signal(w.signal);
    }
    int status = s.WaitExit();
    if (w.endSignal) {
      // The parent must see the signal itself, not an exit code that stands for it, so the host
      // has to put the terminal back and still die of that signal.
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), w.endSignal);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), w.exitCode);
    }
    ExpectTerminalRestored(s);
    if (w.message) {
      EXPECT_NE(s.Output().find(w.message), std::string::npos);
    }
  }
}

TEST(Terminal, AnEndFromOutsideDeletesTheListedFilesWhenEverTheyWereListed) {
  testsupport::ScratchDir dir("velm-endfiles-e2e");
  for (const char* mode : {"endfiles-early", "endfiles"}) {
    for (int sig : {SIGHUP, SIGTERM}) {
      SCOPED_TRACE(std::string(mode) + " " + std::to_string(sig));
      PtySession s(Program(), {mode});
      ASSERT_TRUE(s.WaitForText(1, 1, "files ready")) << s.ScreenText();
      // Without this check the two absence checks below would also pass for files that were never
      // made.
      ASSERT_TRUE(dir.Exists("RUN.WRK") && dir.Exists("RUN.NDX"));
      s.Signal(sig);
      const int status = s.WaitExit();
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), sig);
      EXPECT_FALSE(dir.Exists("RUN.WRK"));
      EXPECT_FALSE(dir.Exists("RUN.NDX"));
      ExpectTerminalRestored(s);
    }
  }
  // A program ended in its own way deletes its own files: the host deletes nothing then.
  PtySession s(Program(), {"endfiles"});
  ASSERT_TRUE(s.WaitForText(1, 1, "files ready"));
  s.Type("x");
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_TRUE(dir.Exists("RUN.WRK"));
}

TEST(Terminal, StoppedProgramGivesTheTerminalBackAndTakesItAgain) {
  PtySession s(Program(), {"idle"});
  ASSERT_TRUE(s.WaitForText(1, 1, "idle ready"));
  s.Signal(SIGTSTP);
  ASSERT_TRUE(s.WaitStopped());
  // Reads what the program sent just before it stopped, so that the emulator has seen the
  // restoring sequences when it is checked.
  s.Drain(50);
  ExpectTerminalRestored(s);
  s.Signal(SIGCONT);
  EXPECT_TRUE(s.WaitUntil([&] { return s.AltScreen() && s.MouseReporting(); }));
  EXPECT_TRUE(s.WaitForText(1, 1, "idle ready")) << "repainted";
  s.Type("q");
  EXPECT_EQ(s.WaitExit(), 0);
  ExpectTerminalRestored(s);
}

TEST(Terminal, KeysAndMouseReachTheBiosAsTyped) {
  PtySession s(Program(), {"keys"});
  ASSERT_TRUE(s.WaitForText(1, 1, "keys ready"));
  struct Typed {
    std::string bytes;
    const char* shown;
  };
  // The four hex digits are the scan code and the character: a gives 1E and 61, and é arrives as
  // two UTF-8 bytes but is read as the single code page byte 82. The trailing blanks cover the
  // place of the alt mark, so they also show that Alt was not seen.
  const Typed typed[] = {
      {"a", "1E61    "}, {keys::kUp, "4800    "}, {keys::kCtrlLeft, "7300    "}, {keys::kShiftTab, "0F00    "},
      {keys::F(1), "3B00    "}, {keys::kBackspace, "0E08    "}, {keys::Ctrl('c'), "2E03    "},
      {"\xc3\xa9", "0082    "}, {keys::Alt('c'), "2E00 alt"},
  };
  int line = 2;
  for (const Typed& t : typed) {
    s.Type(t.bytes);
    EXPECT_TRUE(s.WaitForText(line, 1, t.shown, 2000)) << t.shown << " on\n" << s.ScreenText();
    ++line;
  }
  EXPECT_TRUE(s.WaitForText(24, 1, "alt up")) << "Alt goes up once its key was read";
  s.Type("\x1b");  // a lone Esc, then nothing: Esc after the short wait
  EXPECT_TRUE(s.WaitForText(line++, 1, "011B    ", 2000));
  s.Type(keys::kDown);  // (split reads are the decoder's own tests: here timing would decide)
  EXPECT_TRUE(s.WaitForText(line++, 1, "5000    ", 2000)) << s.ScreenText();
  s.Type("\x1b[2~");
  EXPECT_TRUE(s.WaitForText(24, 11, "insert")) << "Ins toggles the Insert state";
  s.Type("\x1b[2~");
  EXPECT_TRUE(s.WaitForText(24, 11, "      "));
  // The mouse is reported in pixels of 8 x 8 cells counted from 0: column 11 gives (11 - 1) * 8 =
  // 80 and row 5 gives (5 - 1) * 8 = 32. The last number is the button.
  s.Type(keys::Mouse(5, 11, true));
  EXPECT_TRUE(s.WaitForText(23, 1, "mouse 80 32 1"));
  s.Type(keys::Mouse(5, 11, false));
  EXPECT_TRUE(s.WaitForText(23, 1, "mouse 80 32 0"));
  // Ctrl-Q ends this mode, where a plain q would be one more key to show.
  s.Type("\x11");
  EXPECT_EQ(s.WaitExit(), 0);
}

TEST(Terminal, MenuSeesAltHeldWithItsLetterAndThenReleased) {
  PtySession s(Program(), {"altmenu"});
  ASSERT_TRUE(s.WaitForText(1, 1, "altmenu ready"));
  // An ESC prefix carries no release of Alt, so the host has to hold Alt until the program has
  // read the letter and then let it go by itself.
  s.Type(keys::Alt('v'));
  EXPECT_TRUE(s.WaitForText(2, 1, "V with Alt held")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForText(3, 1, "released after the letter")) << s.ScreenText();
  s.Type("q");
  EXPECT_EQ(s.WaitExit(), 0);
}

TEST(Terminal, KeyReportsDriveTheAltBitWhereTheTerminalOffersThem) {
  PtySession s(Program(), {"keys"});
  ASSERT_TRUE(s.WaitForText(1, 1, "keys ready"));
  EXPECT_NE(s.Output().find("\x1b[?u"), std::string::npos) << "the host asks";
  s.Type("\x1b[?0u");  // the answer of a terminal that can
  // The host may turn the reports on only after the terminal has answered, so the test plays the
  // terminal's part and waits for the request before it sends any key in the new form.
  ASSERT_TRUE(s.WaitUntil([&] { return s.Output().find("\x1b[>27u") != std::string::npos; }));
  // The number after the semicolon is 1 plus the modifier bits: 3 is Alt and 5 is Ctrl. A further
  // :3 marks a release, and 118 and 113 are the codes of v and q.
  s.Type("\x1b[57443;3u");  // Alt down
  EXPECT_TRUE(s.WaitForText(24, 1, "alt down"));
  s.Type("\x1b[118;3u");  // Alt-V
  EXPECT_TRUE(s.WaitForText(2, 1, "2F00 alt"));
  // Without key reports Alt goes up by itself once its key was read; the pause leaves time for
  // that to happen here by mistake.
  s.Drain(200);
  EXPECT_EQ(s.RowText(24).substr(0, 8), "alt down") << "held until the terminal says it is up";
  s.Type("\x1b[57443;3:3u");  // Alt up
  EXPECT_TRUE(s.WaitForText(24, 1, "alt up"));
  s.Type("\x1b[113;5u");  // Ctrl-Q
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_NE(s.Output().rfind("\x1b[<u"), std::string::npos) << "and turns them off at the end";
}

TEST(Terminal, CursorFollowsTheVideoBios) {
  PtySession s(Program(), {"cursor"});
  ASSERT_TRUE(s.WaitForText(1, 1, "cursor block"));
  // The text alone does not prove that the cursor has arrived, so shape and row are awaited
  // together before the single checks.
  EXPECT_TRUE(s.WaitUntil([&] { return s.CursorShape() == 1 && s.CursorRow() == 4; }));
  EXPECT_EQ(s.CursorRow(), 4);
  EXPECT_EQ(s.CursorColumn(), 6);
  EXPECT_TRUE(s.CursorVisible());
  s.Type("x");
  ASSERT_TRUE(s.WaitForText(1, 1, "cursor under"));
  EXPECT_TRUE(s.WaitUntil([&] { return s.CursorShape() == 2 && s.CursorRow() == 5; }));
  EXPECT_EQ(s.CursorRow(), 5);
  s.Type("x");
  ASSERT_TRUE(s.WaitForText(1, 1, "cursor hidden"));
  EXPECT_TRUE(s.WaitUntil([&] { return !s.CursorVisible(); }));
  s.Type("x");
  EXPECT_EQ(s.WaitExit(), 0);
  ExpectTerminalRestored(s);
}

TEST(Terminal, CursorHiddenBeforeTheFirstFrameIsNeverShown) {
  PtySession s(Program(), {"hidden"});
  ASSERT_TRUE(s.WaitForText(1, 1, "no cursor"));
  EXPECT_TRUE(s.WaitUntil([&] { return !s.CursorVisible(); }, 1000));
  // A resize brings a redraw, which must not turn the cursor on again.
  s.Resize(30, 90);
  EXPECT_TRUE(s.WaitForText(1, 1, "no cursor"));
  EXPECT_FALSE(s.CursorVisible()) << "after a resize";
  s.Type("x");
  EXPECT_EQ(s.WaitExit(), 0);
  ExpectTerminalRestored(s);
}

TEST(Terminal, SmallTerminalGetsANoticeUntilEnlarged) {
  PtySession::Options o;
  o.rows = 40;
  PtySession s(Program(), {"rows50"}, o);
  EXPECT_TRUE(s.WaitUntil([&] { return s.RowText(1).find("80 x 50") != std::string::npos; }));
  // Narrower still: the notice is laid out again, none of it cut off.
  s.Resize(40, 30);
  // The rows are cut at the terminal's 30 columns and joined without a separator, so a sentence
  // that runs on at the right edge reads through, while lost text would break the match.
  auto narrowNotice = [&] {
    std::string text;
    for (int r = 1; r <= 4; ++r) text += s.RowText(r).substr(0, 30);
    return text;
  };
  EXPECT_TRUE(s.WaitUntil([&] { return narrowNotice().find("80 x 50 characters; please enlarge it.") != std::string::npos; }))
      << narrowNotice();
  // Fifty rows are exactly what the program needs, so the notice must already go at the limit
  // itself.
  s.Resize(50, 80);
  EXPECT_TRUE(s.WaitForText(50, 1, "row fifty")) << "the resize redraws";
  EXPECT_EQ(s.RowText(1).find("80 x 50"), std::string::npos);
  s.Type("x");
  EXPECT_EQ(s.WaitExit(), 0);
}

TEST(Terminal, KeysTypedWhileTheNoticeIsUpAreDropped) {
  PtySession::Options o;
  o.rows = 20;
  PtySession s(Program(), {"keys"}, o);
  ASSERT_TRUE(s.WaitUntil([&] { return s.RowText(1).find("80 x 25") != std::string::npos; }));
  s.Type("ab");
  s.Type(keys::Mouse(5, 11, true));
  s.Drain(200);  // read while the screen is hidden
  s.Resize(25, 80);
  ASSERT_TRUE(s.WaitForText(1, 1, "keys ready")) << s.ScreenText();
  s.Type("z");
  EXPECT_TRUE(s.WaitForText(2, 1, "2C7A    ")) << "the first key the program reads is the one typed after\n"
                                                 << s.ScreenText();
  // 320 and 96 are column 41 and row 13, the middle of the screen, with no button down; the click
  // would have given 80 32 1.
  EXPECT_TRUE(s.WaitForText(23, 1, "mouse 320 96 0")) << "the click went nowhere either";
  s.Type("\x11");
  EXPECT_EQ(s.WaitExit(), 0);
}

TEST(Terminal, UnknownTerminalTypeRunsInMonochrome) {
  PtySession::Options o;
  o.term = "no-such-terminal";
  PtySession s(Program(), {"glyphs"}, o);
  ASSERT_TRUE(s.WaitForText(25, 1, "glyphs ready"));
  // This is the reversed sample of the monochrome test, reached here through the terminal type
  // alone, without NO_COLOR.
  EXPECT_TRUE(s.Cell(20, 17).reverse);
  s.Type("q");
  EXPECT_EQ(s.WaitExit(), 0);
  ExpectTerminalRestored(s);
}

TEST(Terminal, ATuneRingsTheBellOnce) {
  PtySession s(Program(), {"tune"});
  ASSERT_TRUE(s.WaitForText(1, 1, "tune played 4"));
  // Leaves time for a second bell to arrive, which the count would otherwise miss.
  s.Drain(100);
  EXPECT_EQ(s.Bells(), 1);
  s.Type("x");
  EXPECT_EQ(s.WaitExit(), 0);
}

}  // namespace
}  // namespace e2e
