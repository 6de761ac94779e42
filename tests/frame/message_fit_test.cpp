// Every message the programs add to their classic texts (the places of damage in a data
// file or index, the safety refusals, the printer's and the shell's own words), at its
// longest, shown as the programs show it: each must read whole where it stands, inside its
// box's frame or, printed at the cursor, within the screen's width.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "frame/notice.h"
#include "frame/printing.h"
#include "frame/record_dialogs.h"
#include "frame/rewrite.h"
#include "frame/startup.h"
#include "frame/wait_notice.h"
#include "platform/console/console.h"
#include "platform/dbase/status.h"
#include "platform/dbase/waits.h"
#include "platform/dos/chain.h"
#include "platform/host/headless_host.h"
#include "tests/support/box_check.h"
#include "tests/support/scratch_dir.h"

namespace {

using testsupport::BoxTrouble;
using testsupport::Words;

// The library's text of a damage found at the longest place the library names: the longest
// file name and block or record number with the check.
std::string DamageText(dbase::Status status, const std::string& file, const char* unit, const std::string& check) {
  // Damage is called for the state it leaves behind, which FailureText then turns into words, so
  // it has to come first. 4294967295 is the largest 32-bit number, ten digits, so no record or
  // block number of that size prints wider.
  dbase::Damage(status, file, unit, 4294967295u, check);
  return dbase::FailureText(status);
}

// Gives 27 texts: 14 of a corrupt index, 2 of a file that is no index, 1 read error, 5 and 1 of a
// damaged data file, 1 of a file that is no data file and 3 of the journal. A new check text in
// the library has to be added here by hand to be measured.
std::vector<std::string> DamageTexts() {
  const std::string big = "4294967295";
  std::vector<std::string> texts;
  // The vector type is spelled out because the list mixes plain literals with joined strings, and
  // a loop over bare braces needs one type for its entries.
  for (const std::string& check : std::vector<std::string>{"next free block beyond the file", "root block out of range", "key count 65535 beyond a block",
        "leaf entry with a child", "leaf entry with record number 0", "child block " + big + " out of range",
        "keys out of order", "last child block " + big + " out of range",
        "block number beyond the next free block " + big, "more blocks visited than the file holds (a cycle)",
        "block cut short by the file's end", "tree deeper than it can be (a cycle)", "leaves at different depths",
        std::string("parent does not name the block it leads to")})
    texts.push_back(DamageText(dbase::kIndexCorrupt, "HISTTNX2.NDX", "block", check));
  for (const char* check : {"shorter than two blocks", "key length, entry size or keys per block"})
    texts.push_back(DamageText(dbase::kNotIndex, "HISTTNX2.NDX", "block", check));
  texts.push_back(DamageText(dbase::kIoError, "HISTTNX2.NDX", "block", "header read failed"));
  for (const std::string& check : std::vector<std::string>{std::string("header: header length not that of the field descriptors"),
        std::string("header: record length not the sum of the field widths"), std::string("header: field 129 descriptor"),
        "header: record count " + big + " beyond the file's end", std::string("no end to the field descriptors")})
    texts.push_back(DamageText(dbase::kDataFileDamaged, "VEHICMST.DBF", "", check));
  texts.push_back(DamageText(dbase::kDataFileDamaged, "VEHICMST.DBF", "record", "cut short by the file's end"));
  texts.push_back(DamageText(dbase::kNotDbase, "VEHICMST.DBF", "", "shorter than a header"));
  // A replacement journal that is not followed, as a planted one may name anything.
  for (const char* why : {"moves /home/office/shared/fleet/data/HISTFILE.RWK onto HISTFILE.DBF, not a work file onto "
                          "its own file",
                          "damaged: not REPLACE, moves and END", "files still to be rebuilt by Reorganize Files"})
    texts.push_back(DamageText(dbase::kJournalUnusable, "REPLACE.JNL", "", why));
  // The texts are copied into strings by now, so the library's note of the last damage can go.
  // Left in place, it could still be there when a later test in this process asks for a failure
  // text.
  dbase::ForgetDamage();
  return texts;
}

// The error texts of the record programs and the reports that stand above a library text.
const std::vector<std::string> kErrorTexts = {
    "no change possible: VEHICMST.DBF and VEHICNDX.NDX are not both open",
    "no change possible: HISTFILE.DBF and HISTINDX.NDX are not both open",
    "error  7 on .NDX open for HISTINDX.NDX",
    "error  7 on GetKEY for HISTINDX.NDX",
    "error on PutREC for HISTFILE.DBF",
    "Disk full on VELM3PRT.WRK",
};

// Shared out over the error texts by index modulo 3, so errors 0 and 3 stand with the first
// advice, 1 and 4 with the second, 2 and 5 with the third.
const std::vector<std::string> kAdvice = {frame::kReorganizeAdvice, frame::kRecordNotKept, frame::kRecordKept};

// Members are built in the order written and destroyed in reverse, so the directory is there
// before the PC starts and outlives it. Each test gets a new pair, with an empty key queue.
struct MessageFitTest : ::testing::Test {
  testsupport::ScratchDir dir{"velm-fit"};
  host::HeadlessPc pc;

  // A screen under a box shown over it: a form's frame with its fields.
  void FormScreen() {
    // 74 dots and two bars fill columns 3 to 78. With hardly a blank cell in these rows, a cell
    // that a box fails to paint or to put back shows up as a dot too many or too few.
    for (int r = 2; r <= 24; ++r) frame::PrintAt(r, 3, "|" + std::string(74, '.') + "|");
  }
  // The screen's rows read one after the other, as words.
  std::string ScreenWords() const {
    // The blank after each row keeps the last word of one row from joining the first of the next.
    // The blank at either end lets a caller search for " text " and match whole words, even at the
    // very start or end of the screen.
    std::string all;
    for (int r = 1; r <= 25; ++r) all += pc.RowText(r) + " ";
    return " " + Words(all) + " ";
  }
};

// Each box waits for a key, so an Enter is queued before each call; without it the box would find
// no key to take. That the queue is empty at the end shows that no box left its key unread.
TEST_F(MessageFitTest, EveryErrorBoxTextFitsInsideTheFrame) {
  std::vector<std::string> library = DamageTexts();
  library.push_back("too many files open");
  size_t shown = 0;
  for (const std::string& lib : library) {
    for (size_t e = 0; e < kErrorTexts.size(); ++e) {
      const std::string& error = kErrorTexts[e];
      const std::string& advice = kAdvice[e % kAdvice.size()];
      SCOPED_TRACE(error + " / " + lib);
      // The record programs' box: error, library text, advice.
      pc.host().Enter();
      frame::ShowRecordErrorBox(error, lib, advice);
      EXPECT_EQ(BoxTrouble(pc, {"A PROGRAM ERROR HAS OCCURRED", error, lib, advice, "PRESS A KEY TO CONTINUE."}), "");
      // The reports' box: the text with the library's first, or the number with the library's under it.
      pc.host().Enter();
      // The text handed over ends in a blank, as the reports build it, while the check looks for
      // it without that blank.
      frame::ShowProgramError(lib + "-GetREC in REORG ");
      EXPECT_EQ(BoxTrouble(pc, {lib + "-GetREC in REORG", "PRESS A KEY TO CONTINUE."}), "");
      pc.host().Enter();
      // This one never returns to its caller: it ends the program by throwing. The box stays on
      // the headless screen after the throw, which is why it can still be checked on the next
      // line.
      EXPECT_THROW(frame::ShowFatalError(error, {lib, frame::kReorganizeAdvice}), dos::ProgramEnd);
      EXPECT_EQ(BoxTrouble(pc, {error, lib, frame::kReorganizeAdvice, "PRESS A KEY TO CONTINUE."}), "");
      shown += 3;
    }
  }
  EXPECT_EQ(pc.host().Pending(), 0u);
  // Guards against loops that ran over an empty list and so checked nothing. At present 28 library
  // texts, 6 errors and 3 boxes make 504.
  EXPECT_GT(shown, 100u);
}

TEST_F(MessageFitTest, TheTemplateCopyAndTheShellsWordsFitTheErrorBox) {
  const struct {
    std::string error, detail;
  } cases[] = {
      {"error on COPY VEHICMST.DDF VEHICMST.DBF", "File not found - VEHICMST.DDF"},
      {"error on COPY HISTFILE.DDF HISTFILE.DBF", "Cannot create a copy of HISTFILE.DDF: HISTFILE.DBF was not made"},
      {"error on COPY HISTTNX2.DNX HISTTNX2.NDX", "COPY takes one source and one target: HISTTNX2.DNX HISTTNX2.NDX extra"},
      {"error  5 looking for VEHICMST.DBF", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    pc.host().Enter();
    // The last case has an empty detail, which goes to the box and to the check alike.
    frame::ShowTemplateError(c.error, c.detail);
    EXPECT_EQ(BoxTrouble(pc, {c.error, c.detail}), "");
  }
}

TEST_F(MessageFitTest, ThePrinterNoticeKeepsItsBoxAndShowsTheCommandsWordsWholeUnderIt) {
  // Over 270 characters, so it needs at least four rows of 80 columns under the box.
  const std::string longDetail =
      "Printer error: lp -d OFFICE_LASER_ON_THE_SECOND_FLOOR -o cpi=17 -o lpi=8 failed with exit status 1: "
      "lp: The printer or class does not exist. lp: Error - The printer or class does not exist, or is not "
      "accepting jobs at this time, as its queue is stopped by the administrator.";
  const struct {
    std::string line, detail;
  } cases[] = {
      {frame::kPrinterNotOnLine, "Printer not ready: no printer (set VELM_PRINTER)"},
      {"   THE MANUAL COULD NOT BE PRINTED !", longDetail},
      {frame::kPrinterNotOnLine, "Printer not ready: /dev/usb/lp0: Permission denied"},
      {frame::kPrinterNotOnLine,
       "print queue office_laser_on_the_second_floor: not accepting jobs - Rejecting jobs while the toner is "
       "changed; use the printer in the depot office until noon, or ask the office manager at extension 214"},
      {frame::kPrinterNotOnLine, "print queue nosuchqueue: no such queue"},
      {frame::kPrinterNotOnLine, "no default print queue"},
      {frame::kPrinterNotOnLine,
       "/home/office/shared/fleet/maintenance/printouts/of/the/depot/on/the/north/side/printout.txt: no such folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.detail);
    pc.host().Enter();
    frame::ShowPrinterNotice(c.line, c.detail);
    EXPECT_EQ(BoxTrouble(pc, {c.line, "PRESS A KEY TO CONTINUE."}, false), "");
    // The box is looked for on the screen rather than assumed at fixed rows, so the reading below
    // starts right under the frame wherever that stands.
    const testsupport::FoundBox box = testsupport::FindDoubleBox(pc);
    std::string under;
    for (int r = box.bottom + 1; r <= 25; ++r) under += pc.RowText(r) + " ";
    // Every character, in order (a path longer than a row is split across rows).
    std::erase(under, ' ');
    // Blanks are taken out on both sides because row padding and line breaks change them. The last
    // case's path is 92 characters with its colon and must be cut at column 80, yet compares
    // equal. Equality also shows that nothing of an earlier case is left under the box.
    std::string detail = c.detail;
    std::erase(detail, ' ');
    EXPECT_EQ(under, detail) << "under the box";
  }
}

TEST_F(MessageFitTest, TheRewriteRefusalStandsInANoticeOverTheForm) {
  FormScreen();
  pc.host().Enter();
  // The expected text below comes from the same call, so this test holds the fit of the words and
  // not their wording.
  frame::ShowNotice(frame::ChangedElsewhereText(16382));
  EXPECT_EQ(pc.host().Pending(), 0u);
  EXPECT_EQ(BoxTrouble(pc, {frame::ChangedElsewhereText(16382), "PRESS A KEY TO CONTINUE."}, false), "");
}

TEST_F(MessageFitTest, MessagesAtTheCursorStartARowOfTheirOwnAndReadWholeWithinTheScreen) {
  const std::vector<std::string> texts = {
      " HISTFILE.DEL AND HISTINDX.DEX ARE REPLACED AT THEIR NEXT OPEN.",
      " HISTFILE.DEL AND HISTINDX.DEX ARE LEFT AS THEY WERE.",
      "error  5 on COPY VEHICMST.DDF VEHICMST.DBF in reorg: Cannot create a copy of VEHICMST.DDF: VEHICMST.DBF was "
      "not made",
      "error  5 on RENAME HISTINDX.RWX HISTINDX.NDX in reorg",
      "error  5 on SYNC /home/office/shared/fleet/maintenance/data/of/the/depot/on/the/north/side in reorg",
      "error  5 on RENAME REPLACE.JN$ REPLACE.JNL in reorg",
      "error  5 on RENAME REPLACE.JNL REPLACE.BAD in reorg",
      "error  2 on DELETE VELMPRGE.DAT in reorg",
      "error  5 looking for VEHICMST.DBF",
      " REPLACE.JNL: moves HISTFILE.RWK onto HISTINDX.NDX, not a work file onto its own file: EVERY FILE IS "
      "REORGANIZED.",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // Without clearing, the words of an earlier text could still be on the screen when the next is
    // checked.
    console::Cls();
    frame::PrintAt(20, 68, ".");  // where the progress bar leaves the cursor
    frame::PrintMessageLine(text);
    EXPECT_NE(ScreenWords().find(" " + Words(text) + " "), std::string::npos) << "whole, no word broken at the edge";
    // The dot at column 68 leaves the cursor at 69, so columns 69 to 80, twelve cells, stay blank
    // if the message moved to a new row first.
    EXPECT_EQ(pc.RowText(20, 69, 80), std::string(12, ' ')) << "not behind the cursor";
  }
}

TEST_F(MessageFitTest, AFormFileThatCannotBeUsedIsToldWithinTheScreen) {
  // A form file that is there but is no form definition, for the longest program name.
  { std::ofstream("VELMVHCT.FRM", std::ios::binary) << std::string(100, '\x01'); }
  forms::FieldTable fields;
  forms::FormText text;
  std::string trouble;
  console::Cls();
  EXPECT_EQ(frame::LoadRecordForm("VELMVHCT", 99, fields, text, trouble), -1);
  // An empty text would pass the length check that follows, so the test stops here instead of
  // going on.
  ASSERT_NE(trouble, "");
  EXPECT_LE(trouble.size(), 80u);
  EXPECT_NE(ScreenWords().find(" " + Words(trouble) + " "), std::string::npos);
}

TEST_F(MessageFitTest, TheWaitNoticeHoldsWhatItWaitsForWholeAndPutsTheScreenBack) {
  using dbase::WaitFor;
  const dbase::Wait waits[] = {
      {WaitFor::kOpen, "HISTFILE.DBF", 0, 30000},
      {WaitFor::kAppend, "HISTINDX.NDX", 0, 30000},
      {WaitFor::kOperation, "HISTTNX2.NDX", 0, 30000},
      {WaitFor::kReplacement, "maintenance-data-of-the-depot", 0, 30000},
      {WaitFor::kRecordLock, "HISTFILE.DBF", 4294967295u, 5000},
  };
  // Puts the notice in as the library's wait observer. The test then calls that observer itself
  // with made-up times, so no file is locked and no time passes.
  frame::TellWaits();
  dbase::WaitObserver* notice = dbase::CurrentWaitObserver();
  ASSERT_NE(notice, nullptr);
  for (const dbase::Wait& wait : waits) {
    const auto lines = frame::WaitLines(wait);
    SCOPED_TRACE(lines[0]);
    FormScreen();
    // Taken before the notice is told of the wait, as the comparison after WaitOver needs the form
    // without the box.
    const std::string before = ScreenWords();
    EXPECT_TRUE(notice->Waiting(wait, frame::kWaitNoticeAfterMs + 1));
    // Whole-number division rounds the seconds left upward: 30998 / 1000 gives 30 and 5998 / 1000
    // gives 5, so a notice that has just appeared still names the full limit.
    EXPECT_EQ(BoxTrouble(pc, {lines[0], lines[1], frame::WaitStopLine((wait.limitMs + 998) / 1000)}, false), "");
    notice->WaitOver(wait);
    EXPECT_EQ(ScreenWords(), before) << "the screen under the notice is back";
  }
}

}  // namespace
