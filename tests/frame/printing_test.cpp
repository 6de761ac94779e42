// The printer notice: its box and lines, and the shell's message laid out under the box.
#include "frame/printing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/headless_host.h"

namespace {

// A line holds at most 78 characters and is centred in 80: 50 characters start after (80 - 50) / 2
// = 15 blanks. The long message breaks after 73, because "another" would bring the line to 81. A
// word of 90 has no blank to break at, so it is cut into 78 and 12.
TEST(PrinterNotice, TheMessageIsCentredUnderTheBoxAndBrokenAtBlanks) {
  const std::string longWord(90, 'x');
  struct Case {
    const char* name;
    std::string detail;
    std::vector<std::string> rows;  // rows 15 on, trailing blanks cut
  } cases[] = {
      {"none", "", {"", ""}},
      {"short, centred", "Printer error: lp: Error - No default destination.",
       {std::string(15, ' ') + "Printer error: lp: Error - No default destination.", ""}},
      {"long, broken at a blank",
       "Printer error: lp: Error - the scheduler is not running; start it or name another queue with -d",
       {"   Printer error: lp: Error - the scheduler is not running; start it or name",
        std::string(29, ' ') + "another queue with -d"}},
      {"one long word, cut", longWord, {" " + std::string(78, 'x'), std::string(34, ' ') + std::string(12, 'x')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new screen for each case, so no row of a longer message is left under a shorter one.
    host::HeadlessPc pc;
    pc.host().Text("q");
    frame::ShowPrinterNotice(frame::kPrinterNotOnLine, c.detail);
    EXPECT_EQ(pc.host().Pending(), 0u) << "one key";
    EXPECT_EQ(pc.RowText(10, 18, 50), "     THE PRINTER IS NOT ON-LINE !");
    EXPECT_EQ(pc.RowText(12, 18, 48), "       PRESS A KEY TO CONTINUE.");
    EXPECT_EQ(pc.Attr(9, 15), 31);
    EXPECT_EQ(pc.Attr(13, 60), 31);
    // Two rows are compared in each case, so a message of one line must also leave row 16 empty.
    for (size_t i = 0; i < c.rows.size(); ++i) {
      std::string row = pc.RowText(15 + static_cast<int>(i));
      // On a blank row nothing is found and npos + 1 wraps to 0, so the whole row is erased.
      row.erase(row.find_last_not_of(' ') + 1);
      EXPECT_EQ(row, c.rows[i]) << "row " << 15 + i;
    }
  }
}

}  // namespace
