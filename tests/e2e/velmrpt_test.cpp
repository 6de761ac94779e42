// The report programs end to end: the real executables in a pseudo-terminal, in a working
// directory the main menu would leave. With nothing set up, a report says so, takes a key
// and hands over to the main menu, leaving no report index behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/keys.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/scratch_dir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

class ReportsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = VELM_BIN_DIR;
    const fs::path data = bin_.parent_path() / "data";
    for (const char* p : {"VELMMENU", "VELMRPT1", "VELMRPT2", "VELMRPT5"})
      if (!fs::exists(bin_ / p)) GTEST_SKIP() << "the programs are not built";
    for (const auto& e : fs::directory_iterator(data))
      if (e.is_regular_file()) fs::copy_file(e.path(), work_.path() / e.path().filename());
    work_.Write("VELMCONF.CNF", "MOTORVELLUM 2.1\r\n\r\n500\r\n");
  }
  std::unique_ptr<PtySession> Start(const char* program) {
    PtySession::Options o;
    o.workingDirectory = work_.path().string();
    return std::make_unique<PtySession>((bin_ / program).string(), std::vector<std::string>{}, o);
  }
  fs::path bin_;
  testsupport::ScratchDir work_{"velmrpt-e2e"};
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
