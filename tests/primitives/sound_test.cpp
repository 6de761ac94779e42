// Tunes through the speaker ports and the printer readiness probe.
#include "primitives/sound.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/host/headless_host.h"
#include "platform/pc/printer_bios.h"
#include "primitives/dates.h"

namespace {

using namespace prim;

// Plays tunes and probes the printer on an emulated machine, then checks what its devices
// recorded. The speaker keeps a list of notes, each with the timer divisor and its start and end
// tick, and PlayTune moves the tick count on as it plays. ProbePrinter is driven in two ways, by a
// status forced on the printer BIOS and by a callback that tells whether the destination can be
// used.
TEST(PlayTune, TuneSixAlternatesTwoNotesOfOneTickAfterAOneTickWait) {
  host::HeadlessPc pc;
  uint32_t start = TickCount();
  PlayTune(6);
  const auto& notes = pc.machine().speaker().Notes();
  ASSERT_EQ(notes.size(), 4u);
  const uint16_t divisors[] = {1805, 2275, 1805, 2275};  // 1190000 / 659 and / 523
  for (size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(notes[i].divisor, divisors[i]) << i;
    EXPECT_EQ(notes[i].endTick - notes[i].startTick, 1u) << i;
    if (i > 0) {
      EXPECT_EQ(notes[i].startTick, notes[i - 1].endTick) << "no gap before " << i;
    }
  }
  EXPECT_EQ(notes.front().startTick, start + 1);
  EXPECT_EQ(notes.back().endTick - notes.front().startTick, 4u);
  EXPECT_FALSE(pc.machine().speaker().Sounding());
  EXPECT_EQ(pc.host().bells(), 1);
}

// Divisor 11900 is 1190000 / 100. The notes pile up from tune to tune, so the list is cleared
// before tune 10 is compared.
TEST(PlayTune, LongNotesAndTheLongestTune) {
  host::HeadlessPc pc;
  PlayTune(1);
  ASSERT_EQ(pc.machine().speaker().Notes().size(), 1u);
  EXPECT_EQ(pc.machine().speaker().Notes()[0].divisor, 11900);
  EXPECT_EQ(pc.machine().speaker().Notes()[0].endTick - pc.machine().speaker().Notes()[0].startTick, 5u);
  pc.machine().speaker().ClearNotes();
  PlayTune(10);
  std::vector<uint16_t> got;
  for (const auto& n : pc.machine().speaker().Notes()) got.push_back(n.divisor);
  EXPECT_EQ(got, (std::vector<uint16_t>{5409, 3606, 2704, 1803, 1352, 902, 676}));
}

// The values lie just outside 1 to 10 on either side, plus a negative one; even then the wait of
// one tick takes place.
TEST(PlayTune, NumbersOutsideTheTableOnlyWait) {
  host::HeadlessPc pc;
  for (int16_t tune : {0, 11, -1}) {
    uint32_t start = TickCount();
    PlayTune(tune);
    EXPECT_EQ(TickCount(), start + 1) << tune;
  }
  EXPECT_TRUE(pc.machine().speaker().Notes().empty());
}

TEST(ProbePrinter, ReadyOnlyWhenSelectedWithoutError) {
  using B = pc::PrinterBios;
  host::HeadlessPc pc;
  B& bios = pc.machine().printer();
  // Selected must be set, while not-busy and acknowledge make no difference; each other bit tried
  // here makes the printer not ready.
  struct Row {
    int status;
    int16_t ready;
    int characters;  // the backspace goes only after a good first test
  } rows[] = {
      {B::kNotBusy | B::kSelected, -1, 2},
      {B::kSelected, -1, 2},                          // busy but selected counts as ready
      {B::kSelected | B::kAcknowledge, -1, 2},
      {B::kNotBusy | B::kSelected | B::kOutOfPaper, 0, 1},
      {B::kNotBusy, 0, 1},                            // off line
      {B::kNotBusy | B::kSelected | B::kTimeOut, 0, 1},
      {B::kNotBusy | B::kSelected | B::kIoError, 0, 1},
      {B::kNotBusy | B::kSelected | 0x02, 0, 1},      // the unused bits too
  };
  for (const Row& r : rows) {
    bios.forcedStatus = r.status;
    // All rows share one printer, so its count must start again for each probe.
    bios.charactersSent = 0;
    EXPECT_EQ(ProbePrinter(1), r.ready) << r.status;
    EXPECT_EQ(bios.charactersSent, r.characters) << r.status;
  }
}

TEST(ProbePrinter, FollowsWhetherTheDestinationCanBeUsed) {
  host::HeadlessPc pc;
  pc::PrinterBios& bios = pc.machine().printer();
  EXPECT_EQ(ProbePrinter(1), 0);  // no destination at all
  // From here the answer comes from the callback, asked anew at each probe.
  bios.ready = [] { return false; };
  EXPECT_EQ(ProbePrinter(1), 0);
  bios.ready = [] { return true; };
  EXPECT_EQ(ProbePrinter(1), -1);
  // The callback still returns true, so the 0 is due to the port number alone.
  EXPECT_EQ(ProbePrinter(2), 0);  // only the first port has a printer
}

}  // namespace
