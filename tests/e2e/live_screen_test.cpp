// What a program draws while it works reaches the terminal as it is drawn: the pass boxes
// and the progress bar of a report and of the reorganiser over a large history file, and
// the WORKING banner of a slow list load, each seen in order before the screen that follows.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "frame/records.h"
#include "platform/dbase/dbase.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/system_workdir.h"
#include "tests/support/append_records.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFilled = "\xC2\xBB";  // the bar's filled cell, as the terminal shows it

// History records enough for passes long enough to watch; a build with the address checker
// runs the programs several times slower, and needs fewer.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kHistoryRecords = 40000;
#else
constexpr int kHistoryRecords = 300000;
#endif

// Appends `count` records to a data file made from its template, each keyed in its index.
void AppendRecords(const SystemWorkDir& work, const frame::DataFileSpec& spec, int count,
                   const std::function<std::vector<std::string>(int)>& values,
                   const std::function<std::string(int)>& key) {
  const fs::path dir = work.dir().path();
  if (!fs::exists(dir / spec.dbfName)) fs::copy_file(dir / spec.dbfTemplate, dir / spec.dbfName);
  if (!fs::exists(dir / spec.ndxName)) fs::copy_file(dir / spec.ndxTemplate, dir / spec.ndxName);
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  const auto appended = testsupport::AppendRecords(spec, static_cast<size_t>(count), [&](size_t i) {
    const int n = static_cast<int>(i);
    return testsupport::NewRecord{values(n), key(n)};
  });
  fs::current_path(here);
  ASSERT_EQ(appended.failure, "");
}

// Runs `make` in a child process: the data-file library counts a program that used a file
// as its user for as long as it runs, and the programs under test must find the files free.
void InChild(const std::function<void()>& make) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    make();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "making the files failed";
}

std::string Date(int i) {
  return std::to_string(19800101 + (i / 336) * 10000 + (i / 28 % 12) * 100 + i % 28);
}

// One vehicle, one category, and `count` services of that vehicle in that category.
void FleetFiles(const SystemWorkDir& work, int count) {
  AppendRecords(work, frame::kVehicleFile, 1, [](int) { return std::vector<std::string>{"VAN", " "}; },
                [](int) { return frame::VehicleKey("VAN"); });
  AppendRecords(work, frame::kCategoryFile, 1,
                [](int) { return std::vector<std::string>{"OIL", " ", "OIL CHANGE", "90", "3000.0", "QTS"}; },
                [](int) { return frame::CategoryKey("OIL"); });
  AppendRecords(
      work, frame::kHistoryFile, count,
      [](int i) {
        return std::vector<std::string>{"VAN", "OIL", Date(i), " ", std::to_string(1000 + i) + ".0", "20.00", "4.0", "JIFFY"};
      },
      [](int i) { return frame::HistoryKey("VAN", "OIL", Date(i)); });
}

void Fleet(const SystemWorkDir& work, int count) {
  InChild([&] { FleetFiles(work, count); });
}

// Follows a program through its work: every screen it sends is looked at once.
struct Watch {
  std::vector<std::string> seen;  // the stages in the order they were first seen
  std::set<int> fillLevels;       // filled cells of the progress bar seen
  void Stage(const std::string& name) {
    if (seen.empty() || seen.back() != name) seen.push_back(name);
  }
  static int Filled(const std::string& row) {
    int n = 0;
    for (size_t at = row.find(kFilled); at != std::string::npos; at = row.find(kFilled, at + 1)) ++n;
    return n;
  }
  void Bar(const PtySession& s) {
    int n = Filled(s.RowText(20));
    if (n > 0 && n < 60) fillLevels.insert(n);
  }
  bool Saw(const std::vector<std::string>& order) const {
    size_t k = 0;
    for (const std::string& stage : seen)
      if (k < order.size() && stage == order[k]) ++k;
    return k == order.size();
  }
  std::string Seen() const {
    std::string all;
    for (const std::string& stage : seen) all += stage + " | ";
    return all;
  }
};

class LiveScreenE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SystemWorkDir::Built({"VELMRPT2", "VELMREOR", "VELMPRGE", "VELMMENU"})) GTEST_SKIP() << "the programs are not built";
  }
  void Esc(PtySession& s) {
    s.Type(keys::kEsc);
    s.Drain(150);  // a lone Esc is told from a key sequence by the pause after it
  }
  SystemWorkDir system_{"live-e2e"};
};

TEST_F(LiveScreenE2e, TheCategoryReportShowsItsPassesAndTheBarFillingBeforeTheViewer) {
  Fleet(system_, kHistoryRecords);
  auto s = system_.Start("VELMRPT2");
  ASSERT_TRUE(s->WaitForText(3, 9, "Select the", 10000)) << s->ScreenText();
  s->Type(" ");
  Esc(*s);
  ASSERT_TRUE(s->WaitForText(3, 9, "Select the vehicle(s)")) << s->ScreenText();
  s->Type(" ");
  Esc(*s);
  ASSERT_TRUE(s->WaitUntil([&] { return s->ScreenText().find("SUMMARIZED") != std::string::npos; })) << s->ScreenText();
  s->Type("N\r\r");
  s->Drain(100);
  s->Type("Y");
  Watch w;
  bool viewer = s->WaitUntil(
      [&] {
        const std::string screen = s->ScreenText();
        if (screen.find("INDEX IS BEING BUILT") != std::string::npos && screen.find("PASS 1 OF 2") != std::string::npos)
          w.Stage("index"), w.Bar(*s);
        if (screen.find("BUILDING PRINT FILE") != std::string::npos && screen.find("PASS 2 OF 2") != std::string::npos)
          w.Stage("print file"), w.Bar(*s);
        if (screen.find("CATEGORY REPORT") != std::string::npos) w.Stage("viewer");
        return !w.seen.empty() && w.seen.back() == "viewer";
      },
      60000);
  ASSERT_TRUE(viewer) << w.Seen() << "\n" << s->ScreenText();
  EXPECT_TRUE(w.Saw({"index", "print file", "viewer"})) << w.Seen();
  EXPECT_GE(w.fillLevels.size(), 3u) << "fill levels of the bar seen";
  Esc(*s);
  s->Type("N");
  EXPECT_TRUE(s->WaitForText(17, 31, "MOTORVELLUM 2.1", 10000)) << s->ScreenText();
}

TEST_F(LiveScreenE2e, TheReorganiserShowsEachFileAndItsBarsBeforeTheMenu) {
  Fleet(system_, kHistoryRecords);
  auto s = system_.Start("VELMREOR", {"ALL"});
  Watch w;
  bool menu = s->WaitUntil(
      [&] {
        const std::string screen = s->ScreenText();
        if (screen.find("IS BEING REORGANIZED") != std::string::npos && screen.find("History File") != std::string::npos) {
          w.Stage(screen.find("PASS 1 OF 2") != std::string::npos ? "history pass 1" : "history pass 2");
          w.Bar(*s);
        }
        if (s->RowText(17).find("MOTORVELLUM 2.1") != std::string::npos) w.Stage("menu");
        return !w.seen.empty() && w.seen.back() == "menu";
      },
      60000);
  ASSERT_TRUE(menu) << w.Seen() << "\n" << s->ScreenText();
  EXPECT_TRUE(w.Saw({"history pass 1", "history pass 2", "menu"})) << w.Seen();
  EXPECT_GE(w.fillLevels.size(), 3u) << "fill levels of the bar seen";
}

TEST_F(LiveScreenE2e, ASlowListLoadShowsTheWorkingBanner) {
  // Deleted vehicles are walked past one by one: a long load before the list.
  InChild([&] {
    AppendRecords(
        system_, frame::kVehicleFile, 40000,
        [](int i) { return std::vector<std::string>{"GONE" + std::to_string(100000 + i), "*"}; },
        [](int i) { return frame::VehicleKey("GONE" + std::to_string(100000 + i)); });
    AppendRecords(system_, frame::kVehicleFile, 1, [](int) { return std::vector<std::string>{"VAN", " "}; },
                  [](int) { return frame::VehicleKey("VAN"); });
  });
  auto s = system_.Start("VELMPRGE");
  Watch w;
  bool list = s->WaitUntil(
      [&] {
        if (s->RowText(23).find("* * * WORKING * * *") != std::string::npos) w.Stage("working");
        if (s->ScreenText().find("Select the vehicle(s)") != std::string::npos) w.Stage("list");
        return !w.seen.empty() && w.seen.back() == "list";
      },
      30000);
  ASSERT_TRUE(list) << w.Seen() << "\n" << s->ScreenText();
  EXPECT_TRUE(w.Saw({"working", "list"})) << w.Seen();
}

}  // namespace
}  // namespace e2e
