// The printer test against a print system of the test's own (a private cupsd): lp to a
// stopped or rejecting queue, or to one that is not there, is not ready and says so in the
// queue's own words; lp to the ready queue is ready and prints the bytes as they are; with
// no print system answering, lp is left to try as before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/dos/print_queue.h"
#include "platform/dos/printer.h"
#include "platform/dos/shell.h"
#include "tests/support/private_cupsd.h"
#include "tests/support/saved_env.h"

namespace dos {
namespace {

class PrintQueueTest : public ::testing::Test {
 protected:
  testsupport::SavedEnv printer_{"VELM_PRINTER"}, server_{"CUPS_SERVER"};
};

TEST_F(PrintQueueTest, AQueueThatIsNotReadyIsToldInItsOwnWordsAndTheReadyOneGetsTheBytes) {
  if (!testsupport::PrivateCupsd::Installed()) GTEST_SKIP() << "cupsd and lp are not installed";
  testsupport::PrivateCupsd cups;
  ASSERT_TRUE(cups.running()) << "the private cupsd did not start";
  struct Case {
    const char* printer;
    bool ready;
    std::string trouble;
  } cases[] = {
      {"lp -d stopped", false, std::string("print queue stopped: stopped - ") + testsupport::PrivateCupsd::kStoppedMessage},
      {"lp -drejecting", false,
       std::string("print queue rejecting: not accepting jobs - ") + testsupport::PrivateCupsd::kRejectingMessage},
      {"lp -d nosuchqueue", false, "print queue nosuchqueue: no such queue"},
      {"lp", false, "no default print queue"},
      {"lp -d ready", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    setenv("VELM_PRINTER", c.printer, 1);
    EXPECT_EQ(PrinterReady(), c.ready);
    EXPECT_EQ(PrinterTrouble(), c.trouble);
  }
  const char raw[] = "LINE 1\r\n\x0c\x1b\x00\xff" " end";
  const std::string bytes(raw, sizeof raw - 1);
  std::string message;
  ASSERT_EQ(PrintBytes(bytes, message), 0) << message;
  EXPECT_EQ(cups.AwaitPrinted(bytes.size()), bytes);
}

TEST_F(PrintQueueTest, WithNoPrintSystemLpIsLeftToTry) {
  setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
  EXPECT_EQ(AskPrintQueue({"lp", "-d", "any"}).kind, PrintQueueState::kNoPrintSystem);
}

}  // namespace
}  // namespace dos
