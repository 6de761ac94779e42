// The manual browser: the manual in the viewer with its hint, the print question after Esc,
// printing only to a ready printer, and the hand-over file it reads.
#include "programs/utilities/velmmanl.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/shell.h"

#include "tests/programs/utilities/utilities_fixture.h"

namespace {

using namespace utiltest;
using utilities::ManualMain;

// Gives each test its own copy of the manual and a print destination inside the working directory,
// and lets it choose between a fixed printer state and the real readiness test.
class ManualBrowserTest : public UtilityTest {
 protected:
  void SetUp() override {
    UtilityTest::SetUp();
    fs::copy_file(fs::path(VELM_DATA_DIR) / "VELMMAN.DOC", dir_ / "VELMMAN.DOC");
    // The value is copied into a string because the pointer from getenv may no longer hold after
    // the setenv below. The flag tells a variable that was unset from one that was set but empty.
    if (const char* p = getenv("VELM_PRINTER")) savedPrinter_ = p, hadPrinter_ = true;
    setenv("VELM_PRINTER", "./printed.prn", 1);
  }
  void TearDown() override {
    // The environment belongs to the whole process, so the earlier value goes back, or the
    // variable is removed if there was none; otherwise later tests would print to this test's
    // file.
    if (hadPrinter_) setenv("VELM_PRINTER", savedPrinter_.c_str(), 1); else unsetenv("VELM_PRINTER");
    UtilityTest::TearDown();
  }
  // Replaces the readiness test with a fixed answer, so a case can claim a ready printer even when
  // its destination cannot be written.
  void PrinterReady(bool ready) { pc_.machine().printer().ready = [ready] { return ready; }; }
  // The readiness test as the programs run it: the destination asked.
  void RealPrinter() { pc_.machine().printer().ready = [] { return dos::PrinterReady(); }; }
  std::string FirstManualLine() const {
    const std::string manual = scratch_.Read("VELMMAN.DOC");
    return manual.substr(0, manual.find("\r\n"));
  }

  std::string savedPrinter_;
  bool hadPrinter_ = false;
};

TEST(ManualFile, IsPlainTextWithCrLfLinesThatFitTheViewer) {
  // Binary mode keeps the CR LF pairs as they are in the file.
  std::ifstream in(fs::path(VELM_DATA_DIR) / "VELMMAN.DOC", std::ios::binary);
  ASSERT_TRUE(in) << "the manual is delivered";
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty or cut-off file would pass the loop below without a single failed check, so a minimum
  // size is required first.
  ASSERT_GT(text.size(), 1000u);
  size_t start = 0, lines = 0;
  // The loop ends only when a CR LF closes the text exactly at its end; a last line without one
  // stops the test at the ASSERT.
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends in CR LF, line " << lines + 1;
    const std::string line = text.substr(start, end - start);
    EXPECT_LE(line.size(), 74u) << "line " << lines + 1 << ": " << line;
    // Printable ASCII only: tabs and stray CR or LF fail the lower bound, and bytes of 128 and up
    // fail one bound or the other, whether char is signed or not.
    for (char c : line) EXPECT_TRUE(c >= 32 && c < 127) << "line " << lines + 1;
    start = end + 2;
    ++lines;
  }
  for (const char* program : {"VELMHIST", "VELMVEHC", "VELMCATG", "VELMVHCT", "VELMRPT1", "VELMRPT5", "VELMREOR",
                              "VELMPRGE", "VELMMANL", "VELM_PRINTER", "HISTFILE.DBF"}) {
    EXPECT_NE(text.find(program), std::string::npos) << program << " is explained";
  }
}

TEST_F(ManualBrowserTest, ShowsTheManualUnderTheHintAndAsksToPrintAfterEsc) {
  // No key is queued, so the program stops at the viewer and Run reports "waiting" instead of a
  // next program.
  EXPECT_EQ(Run(ManualMain), "waiting");
  EXPECT_EQ(pc_.RowText(25, 17, 62),
            std::string("USE PgUp, PgDn, ") + "\x18\x19\x1A\x1B" + " TO MOVE, OR <ESC> TO QUIT");
  EXPECT_EQ(pc_.RowText(2, 3, 2 + static_cast<int>(FirstManualLine().size())), FirstManualLine());
  EXPECT_EQ(pc_.Attr(2, 40), prim::AttrFromColors(0, 7));
  // That run was left in the middle with its files open; they are closed before the program starts
  // anew.
  CloseAllFiles();

  // The first Esc leaves the viewer, and only the second one reaches the question.
  pc_.host().Esc().Esc().Text("x");  // at the question Esc and other keys are ignored
  EXPECT_EQ(Run(ManualMain), "waiting");
  EXPECT_EQ(pc_.RowText(11, 18, 59), " DO YOU WANT TO PRINT THE MANUAL ?  (Y,N) ");
  EXPECT_EQ(pc_.Attr(11, 20), 31);
}

TEST_F(ManualBrowserTest, PrintQuestionAnswers) {
  struct Case {
    const char* name;
    // In "yq" the q is the key that dismisses the notice box; cases without a notice need no
    // second key.
    const char* keys;  // after the Esc that leaves the viewer
    bool ready;
    const char* notice;  // row 10 from column 18, "" for none
    bool printed;
    const char* printer = "./printed.prn";
    const char* detail = "";  // the shell's message under the box
  } cases[] = {
      {"N returns without printing", "n", true, "", false},
      {"Y prints on a ready printer", "Y", true, "", true},
      {"y on a printer not ready tells so", "yq", false, "     THE PRINTER IS NOT ON-LINE !", false},
      {"a print that fails is told, not taken for done", "yq", true, "   THE MANUAL COULD NOT BE PRINTED !", false,
       "./no-such-directory/printed.prn", "./no-such-directory: no such folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the output of the case before, so the existence check below speaks for this case
    // alone.
    fs::remove(dir_ / "printed.prn");
    PrinterReady(c.ready);
    setenv("VELM_PRINTER", c.printer, 1);
    pc_.host().Esc().Text(c.keys);
    EXPECT_EQ(Run(ManualMain), "VELMMENU");
    if (*c.notice) {
      // Columns 18 to 17 + length cover exactly the notice text.
      EXPECT_EQ(pc_.RowText(10, 18, 17 + static_cast<int>(std::string(c.notice).size())), c.notice);
      EXPECT_EQ(pc_.RowText(12, 18, 48), "       PRESS A KEY TO CONTINUE.");
      // An empty detail is found at position 0, so the check also holds for the case that expects
      // none.
      EXPECT_NE(pc_.RowText(15).find(c.detail), std::string::npos) << pc_.RowText(15);
    }
    EXPECT_EQ(scratch_.Exists("printed.prn"), c.printed);
    if (c.printed) {
      // A search, not an equality test: the output must contain the manual unbroken but may have
      // more around it.
      EXPECT_NE(scratch_.Read("printed.prn").find(scratch_.Read("VELMMAN.DOC")), std::string::npos);
    }
  }
}

// Destinations that cannot take the bytes now, through the real readiness test: the
// not-on-line box says why, and nothing waits for a reader that is not there.
TEST_F(ManualBrowserTest, AFifoNobodyReadsAndAFolderThatIsNotThereAreNotOnLine) {
  ASSERT_EQ(::mkfifo((dir_ / "printer.fifo").c_str(), 0600), 0);
  struct Case {
    const char* printer;
    const char* detail;
  } cases[] = {
      {"./printer.fifo", "./printer.fifo: no program reads from it"},
      {"./no-such-directory/printed.prn", "./no-such-directory: no such folder"},
  };
  // The fixed answer would hide what is tested here, so the destination itself is examined.
  RealPrinter();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    setenv("VELM_PRINTER", c.printer, 1);
    pc_.host().Esc().Text("yq");
    EXPECT_EQ(Run(ManualMain), "VELMMENU");
    EXPECT_EQ(pc_.RowText(10, 18, 50), "     THE PRINTER IS NOT ON-LINE !");
    EXPECT_NE(pc_.RowText(15).find(c.detail), std::string::npos) << pc_.RowText(15);
  }
}

// A FIFO with a reader takes the manual whole, through the one open the readiness test made.
TEST_F(ManualBrowserTest, AFifoWithAReaderGetsTheManual) {
  ASSERT_EQ(::mkfifo((dir_ / "printer.fifo").c_str(), 0600), 0);
  // Opening a FIFO for reading normally waits for a writer. O_NONBLOCK returns at once, which is
  // needed because the writer starts only later in this test.
  const int reader = ::open((dir_ / "printer.fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  RealPrinter();
  setenv("VELM_PRINTER", "./printer.fifo", 1);
  pc_.host().Esc().Text("y");
  EXPECT_EQ(Run(ManualMain), "VELMMENU");
  std::string got;
  char buffer[65536];
  // Reading begins after the program has ended, so the whole output has to fit in the FIFO's
  // buffer. The loop stops at 0, when no writer is left, or at -1, when nothing is waiting.
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
  ::close(reader);
  EXPECT_NE(got.find(scratch_.Read("VELMMAN.DOC")), std::string::npos) << got.size();
}

TEST_F(ManualBrowserTest, AnEmptyHandOverFileIsAcceptedAndAMissingOneEndsTheProgram) {
  // The file must exist but may have no content; the program still runs through to the menu.
  scratch_.Write("VELMCONF.CNF", "");
  pc_.host().Esc().Text("n");
  EXPECT_EQ(Run(ManualMain), "VELMMENU");

  fs::remove(dir_ / "VELMCONF.CNF");
  // Here "" means that the program ended without chaining to another one, and the reason is in the
  // end message.
  EXPECT_EQ(Run(ManualMain), "");
  EXPECT_NE(end_.message.find("File not found"), std::string::npos) << end_.message;
}

}  // namespace
