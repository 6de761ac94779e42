// Frames of the terminal and the tracking of what it shows, against a sink that records
// what it is sent: only the changed cells, the cursor when it or the cells changed, and
// everything again once the shown screen is forgotten.
#include "platform/host/screen_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/bios_data.h"

namespace host {
namespace {

// Keeps the calls in the order they came, so an index into cells also tells the order of sending.
struct RecordingSink : ScreenSink {
  struct Sent {
    int row, column;
    uint8_t character, attribute;
  };
  std::vector<Sent> cells;
  std::vector<std::string> cursors;
  void Cell(int row, int column, uint8_t character, uint8_t attribute) override {
    cells.push_back({row, column, character, attribute});
  }
  void Cursor(int row, int column, bool visible, bool block) override {
    cursors.push_back(std::to_string(row) + "," + std::to_string(column) + (visible ? " shown" : " hidden") +
                      (block ? " block" : " line"));
  }
  void Clear() {
    cells.clear();
    cursors.clear();
  }
};

class ScreenFrameTest : public ::testing::Test {
 protected:
  // Writes straight into colour text memory, at two bytes a cell and 80 cells a row, with the
  // character in the low byte. Row 24, column 79 lies at offset (24 * 80 + 79) * 2 = 3998. The
  // tracker is not told, so it must find the change by comparing frames.
  void Put(int row, int column, uint8_t character, uint8_t attribute) {
    machine_.memory().write16(pc::bda::kColorSegment, static_cast<uint16_t>((row * 80 + column) * 2),
                              static_cast<uint16_t>(character | (attribute << 8)));
  }
  // The result tells whether anything had to be sent, be it cells or only the cursor.
  bool Update() {
    CaptureFrame(machine_, frame_);
    return tracker_.Update(frame_, sink_);
  }
  pc::Machine machine_{pc::ProfileForAdapter(7)};  // a colour VGA
  Frame frame_;
  ScreenTracker tracker_;
  RecordingSink sink_;
};

TEST_F(ScreenFrameTest, OnlyChangedCellsAndTheCursorAreSent) {
  ASSERT_TRUE(Update());
  EXPECT_EQ(sink_.cells.size(), 25u * 80) << "the first frame: every cell";
  EXPECT_EQ(sink_.cursors, std::vector<std::string>{"0,0 shown line"});
  sink_.Clear();

  EXPECT_FALSE(Update()) << "nothing changed";
  EXPECT_TRUE(sink_.cells.empty());
  EXPECT_TRUE(sink_.cursors.empty());

  // Put in the reverse of screen order on purpose: the cell in row 3 must still be sent first,
  // which makes the X the second one.
  Put(24, 79, 'X', 0x1E);
  Put(3, 5, 'Y', 0x07);
  ASSERT_TRUE(Update());
  ASSERT_EQ(sink_.cells.size(), 2u);
  EXPECT_EQ(sink_.cells[0].row, 3);
  EXPECT_EQ(sink_.cells[0].column, 5);
  EXPECT_EQ(sink_.cells[1].character, 'X');
  EXPECT_EQ(sink_.cells[1].attribute, 0x1E);
  EXPECT_EQ(sink_.cursors.size(), 1u) << "the cells moved the terminal's cursor: it is put back";
  sink_.Clear();

  Put(3, 5, 'Y', 0x07);  // written again, the same
  machine_.video().SetCursorPosition(0, 10, 20);
  ASSERT_TRUE(Update());
  EXPECT_TRUE(sink_.cells.empty());
  EXPECT_EQ(sink_.cursors, std::vector<std::string>{"10,20 shown line"});
  sink_.Clear();

  // Neither the cells nor the cursor have changed since the last update, so only the forgetting
  // can cause the full frame.
  tracker_.Forget();
  ASSERT_TRUE(Update());
  EXPECT_EQ(sink_.cells.size(), 25u * 80) << "forgotten: everything again";
}

TEST_F(ScreenFrameTest, TheCursorAsTheTerminalShowsIt) {
  struct Case {
    const char* name;
    uint8_t row, column, start, end;
    const char* expected;
  } cases[] = {
      {"two scan lines: the line cursor", 4, 9, 6, 7, "4,9 shown line"},
      {"the insert block", 4, 9, 3, 7, "4,9 shown block"},
      {"a split cursor is a block", 4, 9, 7, 2, "4,9 shown block"},
      {"start line bit 5 hides it", 4, 9, 0x26, 7, "4,9 hidden line"},
      {"below the screen: hidden, kept on it", 30, 90, 6, 7, "24,79 hidden line"},
  };
  for (const Case& c : cases) {
    machine_.video().SetCursorPosition(0, c.row, c.column);
    machine_.video().SetCursorShape(c.start, c.end);
    sink_.Clear();
    // Two cases in a row expect the same block cursor. Without this the second would send nothing
    // and the check for an empty list would fail.
    tracker_.Forget();
    Update();
    ASSERT_FALSE(sink_.cursors.empty()) << c.name;
    EXPECT_EQ(sink_.cursors.back(), c.expected) << c.name;
  }
}

TEST_F(ScreenFrameTest, AFrameHasThePointerTheRowsAndCountsNoVideoQuery) {
  Put(12, 40, 'A', 0x07);
  machine_.mouse().Show();
  // The mouse driver counts in pixels, 8 to a cell each way, so this is column 40, row 12.
  machine_.mouse().HostMove(40 * 8, 12 * 8);
  const uint32_t queries = machine_.video().QueryCount();
  CaptureFrame(machine_, frame_);
  const pc::PointerLook pointer{true, 12, 40, 0x77FF, 0x7700};  // the driver's default masks
  // The first mask is ANDed with the cell and the second XORed: 0x0741 stays as it is under
  // 0x77FF, then 0x7700 turns it into 0x7041, the A with its colours swapped.
  EXPECT_EQ(frame_.Cell(12, 40), pointer.Cell(0x0741)) << "the pointer's cell";
  EXPECT_EQ(frame_.Cell(12, 41), 0x0720);
  // Capturing a frame must not look like the program asking about the video state, so the count
  // stays as it was before.
  EXPECT_EQ(machine_.video().QueryCount(), queries);

  ASSERT_TRUE(machine_.SetRows(50));
  ASSERT_TRUE(Update());
  EXPECT_EQ(sink_.cells.size(), 50u * 80) << "a new row count: every cell of it";
  EXPECT_EQ(frame_.rows, 50);
}

}  // namespace
}  // namespace host
