// A file sent to the printer PRN, as the report programs and the manual browser send theirs:
// the print question, the printer test, the file typed to PRN through the command shell,
// and the boxed notice when the printer does not answer or the print fails. Called by the
// report flow and the manual browser.
#pragma once
#include <string>

namespace frame {

inline constexpr const char* kPrinterNotOnLine = "     THE PRINTER IS NOT ON-LINE !";

// Tests the first printer; when it answers, the shell runs "TYPE name>PRN" and waits for it.
// A printer that does not answer gets the notice kPrinterNotOnLine with why under the box
// (the destination's own words: a folder that is not there, a FIFO nobody reads, a print
// queue's state); a print that fails gets
// `failedLine` with the shell's message under the box. Either notice waits for one key.
// True when the file was printed.
bool PrintFile(const std::string& fileName, const std::string& failedLine = kPrinterNotOnLine);

// The print question: the screen cleared, `question` at row 11, column 18 in the notice box
// over rows 9 to 13, columns 15 to 60, the cursor hidden at row 1, column 1; keys polled
// until Y or N (Esc included, every other key is ignored). Y prints the file as PrintFile
// does. True when the file was printed.
bool OfferToPrint(const std::string& question, const std::string& fileName,
                  const std::string& failedLine = kPrinterNotOnLine);

// The screen cleared; `line` at row 10, column 18 and "       PRESS A KEY TO CONTINUE." at
// row 12, column 18 in a double box over rows 9 to 13, columns 15 to 60 painted white on
// blue; `detail`, when given, centred on the rows under the box; then one key.
void ShowPrinterNotice(const std::string& line, const std::string& detail = "");

}  // namespace frame
