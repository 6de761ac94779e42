// The screen handed across a chain: what one machine writes, the next one takes back, and
// a variable that names anything else is refused.
#include "platform/host/screen_handover.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/pc/bios_data.h"

namespace host {
namespace {

// The two machines share nothing but the descriptor named in the environment variable, so what
// next shows must have come through it. Taking consumes both, so the size has to be checked first.
TEST(ScreenHandOver, NextMachineGetsScreenRowsCursorAndMouse) {
  pc::Machine first(pc::ProfileForAdapter(7));
  ASSERT_TRUE(first.SetRows(43));
  // The cell at row 42, column 79 is byte (3360 + 79) * 2 = 6878, the last one of a 43-row screen.
  // It is lost if only 25 rows are carried over.
  first.memory().write16(pc::bda::kColorSegment, (42 * 80 + 79) * 2, pc::KeyWord(0xDB, 0x1E));
  first.video().SetCursorPosition(0, 40, 70);
  first.video().SetCursorShape(0, 7);
  first.mouse().Show();
  // With 25 rows the pointer stops at y 199, with 43 at 343. So 300 survives only if the rows are
  // applied before the mouse position.
  first.mouse().HostMove(100, 300);
  termios modes{};
  modes.c_lflag = ICANON | ECHO;
  int fd = WriteScreenHandOver(first, &modes);
  ASSERT_GE(fd, 0);
  struct stat st {};
  ASSERT_EQ(fstat(fd, &st), 0);
  EXPECT_LT(st.st_size, 40 * 1024) << "low memory and one adapter's video memory, not the whole megabyte";

  ScreenHandOver got;
  ASSERT_TRUE(TakeScreenHandOver(got));
  EXPECT_EQ(std::getenv(kScreenFdVariable), nullptr) << "taken once";
  EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "and closed";
  pc::Machine next(pc::ProfileForAdapter(got.adapterCode));
  ApplyScreenHandOver(got, next);
  EXPECT_EQ(next.video().Rows(), 43);
  EXPECT_EQ(next.Shown(42, 79).character, 0xDB);
  EXPECT_EQ(next.Shown(42, 79).attribute, 0x1E);
  uint8_t row, column, start, end;
  next.video().GetCursorPosition(0, row, column);
  next.video().GetCursorShape(start, end);
  EXPECT_EQ(row, 40);
  EXPECT_EQ(column, 70);
  EXPECT_EQ(start, 0);
  EXPECT_TRUE(next.mouse().PointerVisible());
  int16_t x, y, b;
  next.mouse().GetPosition(x, y, b);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 300);
  EXPECT_TRUE(got.hasShellModes);
  EXPECT_EQ(got.shellModes.c_lflag, static_cast<tcflag_t>(ICANON | ECHO));
}

TEST(ScreenHandOver, VariableNamingSomethingElseIsRefused) {
  // This descriptor is open and readable, so the refusal has to come from what it holds.
  int small = memfd_create("not-a-screen", 0);
  ASSERT_GE(small, 0);
  ASSERT_EQ(write(small, "hello", 5), 5);
  // The write left the offset at 5. Rewinding lets a reader find "hello" instead of an empty rest.
  lseek(small, 0, SEEK_SET);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // Standard streams, a wrong file, a pipe, a number not open, a negative one, trailing text and
  // no number at all.
  const std::string names[] = {"0", "1", "2", std::to_string(small), std::to_string(pipeFds[0]), "99999",
                               "-4", "7x", ""};
  for (const auto& n : names) {
    setenv(kScreenFdVariable, n.c_str(), 1);
    ScreenHandOver got;
    EXPECT_FALSE(TakeScreenHandOver(got)) << n;
    // A refused variable is removed as well, which is why the loop sets it anew for each name.
    EXPECT_EQ(std::getenv(kScreenFdVariable), nullptr);
  }
  EXPECT_GE(fcntl(pipeFds[0], F_GETFD), 0) << "a descriptor that is not ours stays open";
  close(pipeFds[0]);
  close(pipeFds[1]);
  close(small);
}

}  // namespace
}  // namespace host
