// The notice of a wait for another program on the headless PC: nothing for a short wait,
// then the box with what is waited for, why and how to stop it, all inside its frame at the
// longest; Esc stops the wait, other keys typed meanwhile stay for the program, and the
// screen and cursor under the box come back.
#include "frame/wait_notice.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/notice.h"
#include "platform/console/console.h"
#include "platform/host/headless_host.h"

namespace {

constexpr uint8_t kDoubleTopLeft = 0xC9, kDoubleVertical = 0xBA;

struct WaitNoticeTest : ::testing::Test {
  WaitNoticeTest() { frame::TellWaits(); }
  ~WaitNoticeTest() override { dbase::SetWaitObserver(nullptr); }
  dbase::WaitObserver& observer() { return *dbase::CurrentWaitObserver(); }
  host::HeadlessPc pc;
};

TEST_F(WaitNoticeTest, AShortWaitShowsNothingALongerOneTheBoxAndItsEndTheScreenAgain) {
  for (int r = 1; r <= 25; ++r) frame::PrintAt(r, 1, std::string(80, static_cast<char>('A' + r % 26)));
  console::Locate(7, 9);
  const std::string before = pc.RowText(21);
  const dbase::Wait wait{dbase::WaitFor::kRecordLock, "vehicmst.dbf", 4294967295u, 30'000};
  EXPECT_TRUE(observer().Waiting(wait, 0));
  EXPECT_TRUE(observer().Waiting(wait, frame::kWaitNoticeAfterMs - 1));
  EXPECT_EQ(pc.RowText(21), before) << "nothing yet";
  EXPECT_TRUE(observer().Waiting(wait, frame::kWaitNoticeAfterMs));
  EXPECT_EQ(pc.Char(19, 4), kDoubleTopLeft);
  for (int row = 20; row <= 22; ++row) {
    EXPECT_EQ(pc.Char(row, 4), kDoubleVertical);
    EXPECT_EQ(pc.Char(row, 77), kDoubleVertical) << pc.RowText(row);
  }
  EXPECT_NE(pc.RowText(20).find("WAITING FOR RECORD 4294967295 OF VEHICMST.DBF"), std::string::npos);
  EXPECT_NE(pc.RowText(21).find("ANOTHER PROGRAM HAS IT LOCKED."), std::string::npos);
  EXPECT_NE(pc.RowText(22).find("PRESS ESC TO STOP WAITING (IT STOPS BY ITSELF IN 30 SECONDS)."), std::string::npos);
  EXPECT_TRUE(observer().Waiting(wait, 29'100));
  EXPECT_NE(pc.RowText(22).find("IN 1 SECOND)."), std::string::npos) << pc.RowText(22);
  EXPECT_EQ(console::CursorRow(), 7);
  EXPECT_EQ(console::CursorColumn(), 9);
  observer().WaitOver(wait);
  EXPECT_EQ(pc.RowText(21), before);
}

TEST_F(WaitNoticeTest, EscStopsTheWaitAndTheOtherKeysStayForTheProgram) {
  const dbase::Wait wait{dbase::WaitFor::kOpen, "VEHICMST.DBF", 0, 30'000};
  EXPECT_TRUE(observer().Waiting(wait, 300));
  pc.host().Text("ab");
  EXPECT_TRUE(observer().Waiting(wait, 320)) << "keys other than Esc go on waiting";
  pc.host().Esc();
  pc.host().Text("c");
  EXPECT_FALSE(observer().Waiting(wait, 340));
  observer().WaitOver(wait);
  EXPECT_EQ(console::KeyWithin(0), "a");
  EXPECT_EQ(console::KeyWithin(0), "b");
  EXPECT_EQ(console::KeyWithin(0), "c");
  EXPECT_EQ(console::KeyWithin(0), "");
}

}  // namespace
