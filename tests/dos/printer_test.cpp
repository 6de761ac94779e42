// The printer destination: VELM_PRINTER split into words as a command line is, without a
// shell; the words reaching the command as written; and what a failed command said, named
// once, as the message of the print.
#include "platform/dos/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/shell.h"
#include "tests/support/scratch_dir.h"

namespace dos {
namespace {

using Words = std::vector<std::string>;

// The tests name ./record and read args.out through dir_, so they count on the scratch directory
// being the current one. VELM_PRINTER belongs to the whole test process and has to be put back.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The comma keeps both assignments under the one if. had_ tells an unset variable from one set
    // to nothing, which saved_ alone cannot.
    if (const char* p = std::getenv("VELM_PRINTER")) saved_ = p, had_ = true;
  }
  void TearDown() override {
    if (had_) setenv("VELM_PRINTER", saved_.c_str(), 1); else unsetenv("VELM_PRINTER");
  }
  // An executable shell script of the scratch directory.
  void Script(const std::string& name, const std::string& body) {
    dir_.Write(name, "#!/bin/sh\n" + body + "\n");
    // The mode is set after the write because a new file has no execute bit, and chmod is not cut
    // down by the umask.
    chmod((dir_.path() / name).c_str(), 0755);
  }
  testsupport::ScratchDir dir_{"velm-printer"};
  std::string saved_;
  bool had_ = false;
};

TEST(SplitCommandLine, QuotesGroupWordsAndNothingIsExpanded) {
  struct Case {
    const char* name;
    const char* text;
    Words words;
  } cases[] = {
      {"blanks and tabs separate", "  lp   -d\tQUEUE  ", {"lp", "-d", "QUEUE"}},
      {"double quotes group", "lp -t \"Fleet report\"", {"lp", "-t", "Fleet report"}},
      {"single quotes group", "lp -t 'Fleet  report'", {"lp", "-t", "Fleet  report"}},
      {"empty quotes are an empty word", "lp -t '' -o \"\"", {"lp", "-t", "", "-o", ""}},
      {"a quote inside a word joins its parts", "lp -ttitle\" of \"it x'y'z", {"lp", "-ttitle of it", "xyz"}},
      {"one kind of quote inside the other is kept", "lp -t \"it's\" 'say \"hi\"'", {"lp", "-t", "it's", "say \"hi\""}},
      {"$ ; * \\ and backquotes stay as typed", "lp -t $HOME;rm * a\\ b `x` $(y)",
       {"lp", "-t", "$HOME;rm", "*", "a\\", "b", "`x`", "$(y)"}},
      {"nothing at all", "   ", {}},
  };
  for (const Case& c : cases) {
    // Starting with a word in it shows that the result is replaced, not added to: blanks alone
    // must leave an empty list.
    Words words{"left over"};
    EXPECT_TRUE(SplitCommandLine(c.text, words)) << c.name;
    EXPECT_EQ(words, c.words) << c.name;
  }
  // Each text ends inside a quote. The words must come back empty even where lp and -t were
  // already complete before the quote was left open.
  for (const char* open : {"lp -t \"Fleet report", "lp -t 'x", "'"}) {
    Words words;
    EXPECT_FALSE(SplitCommandLine(open, words)) << open;
    EXPECT_TRUE(words.empty()) << open;
  }
}

TEST_F(PrinterTest, TheWordsReachTheCommandAsWrittenAndTheBytesItsInput) {
  // The brackets make an empty argument visible as [] and tell one argument with a blank from two
  // arguments.
  Script("record", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > args.out; cat > data.out");
  // A shell would turn * into file names and run `id`; here both arrive as typed. x"y z"w has no
  // blank outside its quotes, so it is the one word xy zw.
  setenv("VELM_PRINTER", "./record -t \"Fleet report\" '' 'a $HOME;b' x\"y z\"w * `id`", 1);
  std::string message;
  ASSERT_EQ(PrintBytes("page 1\r\n\f", message), 0) << message;
  EXPECT_EQ(dir_.Read("args.out"), "[-t]\n[Fleet report]\n[]\n[a $HOME;b]\n[xy zw]\n[*]\n[`id`]\n");
  EXPECT_EQ(dir_.Read("data.out"), "page 1\r\n\f");
}

TEST_F(PrinterTest, AQuoteLeftOpenIsNoPrinter) {
  Script("record", "cat > data.out");
  setenv("VELM_PRINTER", "./record -t \"Fleet report", 1);
  EXPECT_EQ(CurrentPrinter().kind, PrinterDestination::kNone);
  EXPECT_FALSE(PrinterReady());
  std::string message;
  EXPECT_NE(PrintBytes("x", message), 0);
  EXPECT_FALSE(dir_.Exists("data.out"));
}

TEST_F(PrinterTest, AQuotedPathIsAFileDestination) {
  // The quotes make one word with a blank in it. ./grumble in the next test has the same form yet
  // runs as a command: there an executable stands at the path, here none does.
  setenv("VELM_PRINTER", "'./printed file.prn'", 1);
  std::string message;
  ASSERT_EQ(PrintBytes("one\r\n", message), 0) << message;
  ASSERT_EQ(PrintBytes("two\r\n", message), 0) << message;
  EXPECT_EQ(dir_.Read("printed file.prn"), "one\r\ntwo\r\n") << "appended to";
}

TEST_F(PrinterTest, AFailedCommandIsTheMessageWithItsNameOnce) {
  // This script reads all its input before it fails; the three below exit without reading, so the
  // print may meet a closed pipe and must still give their message.
  Script("lp", "cat > /dev/null; echo 'lp: Error - No default destination.' >&2; exit 1");
  // Of the two lines on standard error, the first alone is expected in the message.
  Script("grumble", "echo 'the queue is paused' >&2; echo 'second line' >&2; exit 3");
  Script("quiet", "exit 2");
  Script("killed", "kill -9 $$");
  struct Case {
    std::string printer;
    const char* message;
  } cases[] = {
      {(dir_.path() / "lp").string() + " -d QUEUE", "Printer error: lp: Error - No default destination."},
      {"./grumble", "Printer error: grumble: the queue is paused"},
      {"./quiet", "Printer error: quiet failed with exit status 2"},
      {"./killed", "Printer error: killed was stopped by signal 9"},
  };
  for (const Case& c : cases) {
    setenv("VELM_PRINTER", c.printer.c_str(), 1);
    std::string message;
    EXPECT_NE(PrintBytes("report\r\n", message), 0) << c.printer;
    EXPECT_EQ(message, c.message) << c.printer;
  }
}

}  // namespace
}  // namespace dos
