// The emulated PC: bounds-checked memory, the keyboard buffer's wrap and full state, the
// row switch's BIOS data, the status ports and the mouse driver's limits and state.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/pc/bios_data.h"
#include "platform/pc/per_machine.h"

namespace {

using host::HeadlessPc;

TEST(Memory, AccessOutsideIsDroppedAndReadsZero) {
  pc::Memory mem;
  mem.writeLinear8(pc::Memory::kSize, 0xAA);
  mem.writeLinear16(pc::Memory::kSize - 1, 0xBBCC);  // half inside: the inside byte only
  EXPECT_EQ(mem.readLinear8(pc::Memory::kSize - 1), 0xCC);
  EXPECT_EQ(mem.readLinear8(pc::Memory::kSize), 0);
  EXPECT_EQ(mem.readLinear16(0xFFFFFFFFu), 0);
  mem.write16(0xFFFF, 0xFFFF, 0x1234);  // the highest seg:off still lies inside
  EXPECT_EQ(mem.read16(0xFFFF, 0xFFFF), 0x1234);
}

TEST(KeyboardBios, BufferHoldsFifteenKeysAndWrapsInOrder) {
  pc::Memory mem;
  pc::KeyboardBios kb(mem);
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(kb.Push(static_cast<uint16_t>(0x100 + i)));
  EXPECT_FALSE(kb.Push(0x1FF));  // full
  EXPECT_EQ(kb.Count(), 15);
  uint16_t key = 0;
  // Keep the buffer busy across its end several times: order is kept.
  uint16_t expected = 0x100, next = 0x10F;
  for (int round = 0; round < 40; ++round) {
    ASSERT_TRUE(kb.Pop(key));
    EXPECT_EQ(key, expected++);
    ASSERT_TRUE(kb.Push(next++));
    EXPECT_EQ(kb.Count(), 15);
  }
  while (kb.Pop(key)) EXPECT_EQ(key, expected++);
  EXPECT_EQ(expected, next);
  EXPECT_TRUE(kb.Empty());
  EXPECT_EQ(mem.read16(pc::bda::kSegment, pc::bda::kKeyboardHead),
            mem.read16(pc::bda::kSegment, pc::bda::kKeyboardTail));
}

TEST(KeyboardBios, DamagedHeadAndTailWordsStayInsideTheBuffer) {
  pc::Memory mem;
  pc::KeyboardBios kb(mem);
  mem.write16(pc::bda::kSegment, pc::bda::kKeyboardTail, 0x0301);
  EXPECT_TRUE(kb.Push(0x1C0D));
  uint16_t key = 0;
  EXPECT_TRUE(kb.Pop(key));
  EXPECT_EQ(key, 0x1C0D);
  EXPECT_EQ(mem.read16(pc::bda::kSegment, 0x0301), 0);  // nothing stored outside
}

TEST(VideoBios, RowSwitchKeepsTheBiosDataTrue) {
  struct Case {
    int adapter, rows;
    bool ok;
    int shownRows;
    uint16_t pageSize;
  } cases[] = {
      {7, 43, true, 43, 6912}, {7, 50, true, 50, 8192}, {7, 25, true, 25, 4096},
      {5, 43, true, 43, 6912}, {5, 50, false, 25, 4096}, {1, 43, false, 25, 4096},
      {3, 25, true, 25, 4096}, {7, 30, false, 25, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.adapter << " " << c.rows);
    HeadlessPc pc(c.adapter);
    EXPECT_EQ(pc.machine().SetRows(c.rows), c.ok);
    EXPECT_EQ(pc.machine().video().Rows(), c.shownRows);
    pc::Memory& mem = pc.machine().memory();
    EXPECT_EQ(mem.read16(pc::bda::kSegment, pc::bda::kPageSize), c.pageSize);
    if (pc.machine().profile().egaInformation) {
      EXPECT_EQ(mem.read8(pc::bda::kSegment, pc::bda::kRowsMinus1), c.shownRows - 1);
    }
    int16_t x, y, buttons;
    pc.machine().mouse().HostMove(0, 10000);
    pc.machine().mouse().GetPosition(x, y, buttons);
    EXPECT_EQ(y, c.shownRows * 8 - 1);  // the mouse limits follow the rows
  }
}

TEST(Ports, ColourStatusBitZeroChangesBetweenReads) {
  HeadlessPc pc(3);
  uint8_t a = pc.machine().In(0x3DA) & 1;
  uint8_t b = pc.machine().In(0x3DA) & 1;
  EXPECT_NE(a, b);
}

TEST(MouseDriver, RestoringABufferThatWasNeverAStateLeavesItConsistent) {
  HeadlessPc pc;
  pc::MouseDriver& driver = pc.machine().mouse();
  int16_t buttons;
  driver.Reset(buttons);
  std::vector<uint8_t> junk(static_cast<size_t>(driver.StateSize()), 0xA5);
  driver.RestoreState(junk.data());
  int16_t x, y;
  driver.HostMove(100, 100);
  driver.GetPosition(x, y, buttons);
  EXPECT_GE(buttons, 0);
  EXPECT_LE(buttons, 7);
  EXPECT_LE(driver.Visibility(), 0);
}

TEST(Timer, TicksFollowTheVirtualClockAndNeverWrap) {
  HeadlessPc pc;
  uint32_t start = pc.machine().Ticks();
  pc.host().Advance(24 * 3600.0);  // a whole day later
  uint32_t later = pc.machine().Ticks();
  EXPECT_GT(later, start + 1573000u);
}

}  // namespace

namespace per_machine {

struct Kept {
  int value = 1;
  int adapter = 0;
};

void Fresh(Kept& k) { k.adapter = pc::M().profile().expectedAdapterCode; }

}  // namespace per_machine

TEST(PerMachine, StateStartsAfreshOnlyWhenAnotherMachineTakesOver) {
  static pc::PerMachine<per_machine::Kept> kept(per_machine::Fresh);
  {
    HeadlessPc first(7);
    kept.Get().value = 5;
    EXPECT_EQ(kept.Get().value, 5);  // the same machine keeps it
    EXPECT_EQ(kept.Get().adapter, 7);
  }
  HeadlessPc second(3);
  EXPECT_EQ(kept.Get().value, 1);  // defaults again, finished from the new machine
  EXPECT_EQ(kept.Get().adapter, 3);
}

namespace {

// A host that only records the waits for input it is asked for.
struct WaitRecorder : pc::HostLink {
  double now = 100;
  std::vector<double> untils;
  double Now() override { return now; }
  void Present(pc::Machine&) override {}
  void Pump(pc::Machine&, int) override {}
  void AwaitInput(pc::Machine&, int, double untilSeconds) override { untils.push_back(untilSeconds); }
};

TEST(Machine, AKeyWaitSleepsUntilInputOrTheNextTickOfAWatchedClock) {
  pc::Machine machine(pc::ProfileForAdapter(7));
  WaitRecorder host;
  machine.AttachHost(&host);
  machine.AwaitInput(20);
  host.now = 100.01;
  const uint32_t ticks = machine.Ticks();  // the program watches the clock
  machine.AwaitInput(20);
  machine.AwaitInput(20);  // and then no longer
  ASSERT_EQ(host.untils.size(), 3u);
  EXPECT_TRUE(std::isinf(host.untils[0])) << "nothing but input can end the wait";
  EXPECT_DOUBLE_EQ(host.untils[1], machine.timer().SecondsAt(ticks + 1)) << "the next tick at the latest";
  EXPECT_TRUE(std::isinf(host.untils[2]));
}

}  // namespace
