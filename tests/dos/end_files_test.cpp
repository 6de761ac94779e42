// The files to delete if the program ends here: what is listed is deleted, what is taken off
// the list again or never fits on it stays.
#include "platform/dos/end_files.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace {

class EndFilesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"A.WRK", "B.NDX", "C.WRK", "D.WRK", "E.WRK"}) dos::KeepIfEndedHere(name);
  }
  testsupport::ScratchDir scratch_;
};

TEST_F(EndFilesTest, DeletesWhatIsListedAndNothingTakenOffTheListAgain) {
  scratch_.Write("a.wrk", "made before the listing, in another case");
  EXPECT_TRUE(dos::DeleteIfEndedHere("A.WRK"));
  EXPECT_TRUE(dos::DeleteIfEndedHere("B.NDX"));  // made after the listing
  EXPECT_TRUE(dos::DeleteIfEndedHere("C.WRK"));
  dos::KeepIfEndedHere("c.wrk ");  // DOS case and trailing blanks
  for (const char* name : {"B.NDX", "C.WRK", "KEPT.DAT"}) scratch_.Write(name, "x");
  dos::DeleteEndFiles();
  EXPECT_FALSE(scratch_.Exists("a.wrk"));
  EXPECT_FALSE(scratch_.Exists("B.NDX"));
  EXPECT_TRUE(scratch_.Exists("C.WRK"));
  EXPECT_TRUE(scratch_.Exists("KEPT.DAT"));
  scratch_.Write("B.NDX", "made again after the end files were deleted");
  dos::DeleteEndFiles();  // the list was emptied
  EXPECT_TRUE(scratch_.Exists("B.NDX"));
}

TEST_F(EndFilesTest, RefusesANameOutsideTheDirectoryAndAFullList) {
  EXPECT_FALSE(dos::DeleteIfEndedHere("../A.WRK"));
  EXPECT_FALSE(dos::DeleteIfEndedHere(""));
  for (const char* name : {"A.WRK", "B.NDX", "C.WRK", "D.WRK"}) EXPECT_TRUE(dos::DeleteIfEndedHere(name)) << name;
  EXPECT_TRUE(dos::DeleteIfEndedHere("a.wrk"));  // listed once
  EXPECT_FALSE(dos::DeleteIfEndedHere("E.WRK"));
  dos::KeepIfEndedHere("D.WRK");
  EXPECT_TRUE(dos::DeleteIfEndedHere("E.WRK"));
}

}  // namespace
