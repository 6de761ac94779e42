// The report programs end to end: the real executables in a pseudo-terminal, in a working
// directory the main menu would leave. With nothing set up, a report says so, takes a key
// and hands over to the main menu, leaving no report index behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/keys.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/system_workdir.h"
#include "tests/support/scratch_dir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

class ReportsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SystemWorkDir::Built({"VELMMENU", "VELMRPT1", "VELMRPT2", "VELMRPT5"})) GTEST_SKIP() << "the programs are not built";
  }
  std::unique_ptr<PtySession> Start(const char* program) { return system_.Start(program); }
  SystemWorkDir system_{"velmrpt-e2e"};
  const testsupport::ScratchDir& work_ = system_.dir();
};

TEST_F(ReportsE2e, AnEmptyListIsReportedAndTheMainMenuFollows) {
  struct Case {
    const char* program;
    const char* message;
  } cases[] = {
      {"VELMRPT1", "       YOU MUST SET UP VEHICLES BEFORE REQUESTING REPORTS !"},
      {"VELMRPT2", "      YOU MUST SET UP CATEGORIES BEFORE REQUESTING REPORTS !"},
  };
  for (const Case& c : cases) {
    auto s = Start(c.program);
    ASSERT_TRUE(s->WaitForText(10, 7, c.message, 10000)) << c.program << "\n" << s->ScreenText();
    ASSERT_TRUE(s->WaitForText(11, 7, "                   PRESS A KEY TO CONTINUE."));
    EXPECT_TRUE(work_.Exists("HISTFILE.DBF")) << "made from its template";
    s->Type("x");
    ASSERT_TRUE(s->WaitForText(17, 31, "MOTORVELLUM 2.1")) << c.program << "\n" << s->ScreenText();
    EXPECT_FALSE(work_.Exists("HISTTNX2.NDX")) << c.program;
  }
}

}  // namespace
}  // namespace e2e
