// The file routines by handle: IoErrorNumber for every outcome, line reads, the error trap.
#include "primitives/dosfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/chain.h"
#include "platform/dos/files.h"
#include "primitives/io_error_tables.h"

#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace prim;

class DosFileTest : public ::testing::Test {
 protected:
  // The fault hook is cleared first so that CloseAll runs without injected errors. Both hook and
  // handles sit in dos::Files(), not in the fixture, so a test that stops early at an ASSERT still
  // leaves nothing for the next one.
  void TearDown() override {
    dos::Files().injectErrno = nullptr;
    dos::Files().CloseAll();
  }
  void Make(const std::string& name, const std::string& bytes) { scratch_.Write(name, bytes); }
  // Opens a file made with these bytes; the handle is checked.
  int16_t OpenWith(const std::string& bytes, const std::string& name = "FILE.TXT") {
    Make(name, bytes);
    int16_t h = -1;
    OpenHandle(name, h);
    // Handles 0 to 4 are the DOS standard ones, so the first handle a program can get for a file
    // of its own is 5.
    EXPECT_GE(h, 5);
    EXPECT_EQ(GetIoErrorNumber(), 0);
    return h;
  }
  // Asks for the position by seeking zero bytes from the current place, which moves nothing. It
  // goes to dos::Files() directly, below the routines under test.
  static int32_t Position(int16_t h) {
    uint32_t pos = 0;
    dos::Files().Seek(h, 0, dos::Origin::kCurrent, pos);
    return static_cast<int32_t>(pos);
  }
  // The tests open, chmod and create by bare names, so they rely on this object keeping its
  // directory the current one.
  testsupport::ScratchDir scratch_;
};

TEST(IoErrorTables, EveryDosAndInternalCodeIncludingOutOfRange) {
  // The index is the code and the value the error number: code 2 gives 53, the number a missing
  // file gets below, and code 23 gives 62, the one for reading past the end. Codes without a
  // number of their own give 127.
  const std::array<int16_t, 34> expected = {0,  127, 53, 76, 78, 75, 52, 127, 127, 127, 127, 127,
                                            127, 127, 127, 77, 75, 74, 53, 64,  58,  61,  67,  62,
                                            80, 81, 82, 83, 84, 73, 85, 86, 87, 127};
  for (int code = 0; code < 34; ++code) EXPECT_EQ(DosErrorNumber(code), expected[code]) << code;
  // Codes past the table and negative ones must fall back to 127 and never be used as an index.
  for (int code : {34, 35, 100, 255, 32767, -1}) EXPECT_EQ(DosErrorNumber(code), 127) << code;
}

TEST(IoErrorTables, EveryCriticalCodeIncludingOutOfRange) {
  // Indexed by critical error code: code 2 gives 71, drive not ready, and several others share 57,
  // the general device error. The fault tests further down expect these two numbers for ENXIO and
  // EIO.
  const std::array<int16_t, 14> expected = {70, 68, 71, 57, 57, 57, 57, 72, 57, 27, 25, 57, 57, 127};
  for (int code = 0; code < 14; ++code) EXPECT_EQ(MapCriticalErrorCode(code), expected[code]) << code;
  for (int code : {14, 15, 0xFF, -3}) EXPECT_EQ(MapCriticalErrorCode(code), 127) << code;
}

TEST_F(DosFileTest, OpenHandleFailuresGiveMinusOneAndTheirNumber) {
  Make("RO.DAT", "r");
  ::chmod("RO.DAT", 0444);
  fs::create_directory("SUB");
  // A directory opened as a file gives 75, like a read-only file. A name with a path gives 76,
  // even though SUB exists and ../RO.DAT ends in a known name.
  struct Row {
    std::string name;
    int16_t error;
  } rows[] = {
      {"MISSING.DAT", 53},
      {std::string(65, 'A'), 64},  // refused before DOS is asked
      {"", 64},
      {"RO.DAT", 75},
      {"SUB", 75},
      {"SUB/X.DAT", 76},
      {"..", 76},
      {"../RO.DAT", 76},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The handle starts as a plausible 5 and the error as 1, so the checks pass only if OpenHandle
    // writes both on each failure.
    int16_t h = 5;
    SetIoErrorNumber(1);
    OpenHandle(r.name, h);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(GetIoErrorNumber(), r.error);
    EXPECT_EQ(IsIoError(), -1);
  }
  int16_t h = -1;
  OpenHandle("ro.dat", h);  // the name is found without regard to case; still read-only
  EXPECT_EQ(GetIoErrorNumber(), 75);
}

TEST_F(DosFileTest, SharingAndLockViolationsRefineTheirNumbers) {
  Make("SHARED.DAT", "abc");
  // The hook is asked for each host call and returns the errno to fail with; 0 lets the call go
  // through. Here only opening fails, and ETXTBSY comes out as 86, not as the 75 of a plain
  // refusal.
  dos::Files().injectErrno = [](dos::HostCall c) { return c == dos::HostCall::kOpen ? ETXTBSY : 0; };
  int16_t h = 0;
  OpenHandle("SHARED.DAT", h);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(GetIoErrorNumber(), 86);
  // The hook stays in force until it is cleared; without this the second open would fail as well
  // and there would be no handle to read from.
  dos::Files().injectErrno = nullptr;
  OpenHandle("SHARED.DAT", h);
  ASSERT_GE(h, 5);
  dos::Files().injectErrno = [](dos::HostCall c) { return c == dos::HostCall::kRead ? EAGAIN : 0; };
  // The dots show that a failed read leaves the caller's string alone.
  std::string text(3, '.');
  ReadHandleToString(h, text);
  EXPECT_EQ(GetIoErrorNumber(), 85);
  EXPECT_EQ(text, "...");
}

TEST_F(DosFileTest, StandardHandlesAreNotClosedAndHandleZeroIsNotSought) {
  // Handle 2 is standard error. The close is refused with 52, the same number a handle that was
  // never opened gets, and the handle stays usable.
  CloseHandle(2);
  EXPECT_EQ(GetIoErrorNumber(), 52);
  EXPECT_TRUE(dos::Files().IsOpen(2));
  SeekHandle(0, 10);
  EXPECT_EQ(GetIoErrorNumber(), 52);
  CloseHandle(40);
  EXPECT_EQ(GetIoErrorNumber(), 52);
  // The counterpart to the refusals: a handle the program opened itself is really closed and the
  // error number goes back to 0.
  int16_t h = OpenWith("x");
  CloseHandle(h);
  EXPECT_EQ(GetIoErrorNumber(), 0);
  EXPECT_FALSE(dos::Files().IsOpen(h));
}

TEST_F(DosFileTest, ReadHandleLineTwoLettersCrLfAndALastLineWithoutEnd) {
  // The line feed is byte 3, so after the first line the position must be 4, although the 80-byte
  // buffer has room for the whole 5-byte file. The last line has no CR LF and still counts as a
  // full line; only the call after it reports 62.
  int16_t h = OpenWith("ab\r\nc");
  std::string buffer(80, ' ');
  EXPECT_EQ(ReadHandleLine(h, buffer), "ab");
  EXPECT_EQ(GetIoErrorNumber(), 0);
  EXPECT_EQ(Position(h), 4);  // over the line feed
  EXPECT_EQ(ReadHandleLine(h, buffer), "c");
  EXPECT_EQ(GetIoErrorNumber(), 0);
  EXPECT_EQ(ReadHandleLine(h, buffer), "");
  EXPECT_EQ(GetIoErrorNumber(), 62);
}

TEST_F(DosFileTest, ReadHandleLineCutsALineLongerThanTheBuffer) {
  std::string line(100, 'x');
  // Digits that follow the position make a lost or repeated character visible at the cut: the
  // first part ends in 9 and the second starts with 0.
  for (int i = 0; i < 100; ++i) line[i] = static_cast<char>('0' + i % 10);
  int16_t h = OpenWith(line + "\r\nnext\r\n");
  std::string buffer(80, ' ');
  EXPECT_EQ(ReadHandleLine(h, buffer), line.substr(0, 80));
  // No line end within 80 bytes gives 83, but the 80 bytes are still returned. The next call picks
  // up the other 20 and finds the CR LF, so a caller can join the parts by looking for 83.
  EXPECT_EQ(GetIoErrorNumber(), 83);
  EXPECT_EQ(Position(h), 80);  // stays after the bytes read
  EXPECT_EQ(ReadHandleLine(h, buffer), line.substr(80));
  EXPECT_EQ(GetIoErrorNumber(), 0);
  EXPECT_EQ(ReadHandleLine(h, buffer), "next");
}

TEST_F(DosFileTest, ReadHandleLineEmptyLineIsNoErrorUnlikeTheEndOfFile) {
  // An empty line and the end of the file both return an empty string, so callers must look at the
  // error to tell them apart. 0x1A is the DOS end-of-file mark.
  int16_t h = OpenWith("\r\nlast\x1A");
  std::string buffer(80, ' ');
  EXPECT_EQ(ReadHandleLine(h, buffer), "");
  EXPECT_EQ(IsIoError(), 0);
  EXPECT_EQ(ReadHandleLine(h, buffer), "last");  // the end-of-file mark is dropped
  EXPECT_EQ(IsIoError(), 0);
  EXPECT_EQ(ReadHandleLine(h, buffer), "");
  EXPECT_EQ(IsIoError(), -1);
  EXPECT_EQ(GetIoErrorNumber(), 62);
  // The file is already at its end, yet the number is 83 and not 62: an empty buffer is refused
  // before anything is read.
  std::string none;
  EXPECT_EQ(ReadHandleLine(h, none), "");
  EXPECT_EQ(GetIoErrorNumber(), 83);
}

TEST_F(DosFileTest, ReadHandleToStringShortReadKeepsTheBytesRead) {
  int16_t h = OpenWith("0123456789ABCD");
  SeekHandle(h, 10);
  // Ten bytes are asked for at position 10 of 14, so four arrive: they replace the first four
  // dots, the rest stay, and 62 reports the short read.
  std::string text(10, '.');
  ReadHandleToString(h, text);
  EXPECT_EQ(GetIoErrorNumber(), 62);
  EXPECT_EQ(text, "ABCD......");
  std::string empty;
  ReadHandleToString(h, empty);
  EXPECT_EQ(GetIoErrorNumber(), 83);
}

TEST_F(DosFileTest, ReadHandleToBufferRefusesACountBeyondTheDestination) {
  int16_t h = OpenWith("0123456789");
  std::array<uint8_t, 4> small{};
  // Five bytes do not fit into four. The request is refused as a whole instead of being cut to
  // size, so neither the array nor the position changes.
  ReadHandleToBuffer(h, small, 5);
  EXPECT_EQ(GetIoErrorNumber(), 83);
  EXPECT_EQ(small, (std::array<uint8_t, 4>{}));
  EXPECT_EQ(Position(h), 0);  // nothing read
  ReadHandleToBuffer(h, small, 0);
  EXPECT_EQ(GetIoErrorNumber(), 83);
  ReadHandleToBuffer(h, small, -1);
  EXPECT_EQ(GetIoErrorNumber(), 83);
  // A valid count after the refusals starts at byte 0, and the fourth array element keeps its
  // zero.
  ReadHandleToBuffer(h, small, 3);
  EXPECT_EQ(GetIoErrorNumber(), 0);
  EXPECT_EQ(small, (std::array<uint8_t, 4>{'0', '1', '2', 0}));
  int16_t word = 0;
  ReadHandleToVariable(h, word, 2);
  // The read goes on at byte 3, and the first byte read becomes the low one: '3' and '4' give
  // 0x3433. Three bytes would overrun the two of an int16_t and are refused.
  EXPECT_EQ(word, '3' | ('4' << 8));
  ReadHandleToVariable(h, word, 3);
  EXPECT_EQ(GetIoErrorNumber(), 83);
}

TEST_F(DosFileTest, EndTestAndLengthLeaveThePositionAlone) {
  int16_t h = OpenWith("abc");
  SeekHandle(h, 2);
  EXPECT_EQ(IsHandleAtEnd(h), 0);
  EXPECT_EQ(Position(h), 2);
  EXPECT_EQ(GetHandleLength(h), 3);
  EXPECT_EQ(Position(h), 2);
  SeekHandle(h, 3);
  EXPECT_EQ(IsHandleAtEnd(h), -1);
  EXPECT_EQ(GetIoErrorNumber(), 0);
  // Handle 33 is not open. The end test answers -1, the same as at a real end, so a loop that
  // reads until the end stops; only the error number tells the two apart.
  EXPECT_EQ(IsHandleAtEnd(33), -1);
  EXPECT_EQ(GetIoErrorNumber(), 52);
  EXPECT_EQ(GetHandleLength(33), -1);
  EXPECT_EQ(GetIoErrorNumber(), 52);
}

TEST_F(DosFileTest, FileExistsTellsAbsenceFromFailure) {
  Make("VELMVEH.DAT", "12345");
  fs::create_directory("ONLYDIR.DAT");
  struct Row {
    std::string name;
    int16_t answer;
    int16_t error;
  } rows[] = {
      {"VELMVEH.DAT", -1, 0}, {"velm*.d?t", -1, 0},   {"NOPE.DAT", 0, 0},
      {"ONLYDIR.DAT", 0, 0},  {"SUB/VELMVEH.DAT", 0, 76}, {"", 0, 64},
      {std::string(65, 'V'), 0, 64},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Starting from 9 shows that FileExists sets the number itself: an absent file is an answer,
    // with error 0, while a missing directory or a bad name gives the same 0 with an error.
    SetIoErrorNumber(9);
    EXPECT_EQ(FileExists(r.name), r.answer);
    EXPECT_EQ(GetIoErrorNumber(), r.error);
  }
  EXPECT_EQ(FindFileSize("VELMVEH.*"), 5);
  // Unlike FileExists, asking for the size of an absent file is an error, because -1 has to be
  // explained.
  EXPECT_EQ(FindFileSize("NOPE.DAT"), -1);
  EXPECT_EQ(GetIoErrorNumber(), 53);
}

TEST_F(DosFileTest, ExeNamesAreLookedForAmongThePrograms) {
  // The program directory is kept outside the fixture and TearDown does not reset it, so the old
  // value is put back at the end.
  std::string saved = dos::ProgramDirectory();
  fs::create_directory("bin");
  Make("bin/VELMVEH", "#!/bin/true\n");
  fs::permissions("bin/VELMVEH", fs::perms::owner_all);
  Make("bin/NOTEXEC", "data");
  fs::permissions("bin/NOTEXEC", fs::perms::owner_read);
  dos::SetProgramDirectory((scratch_.path() / "bin").string());
  // The name ending in .EXE is matched, in either case, by a program file without extension.
  // NOTEXEC fails for want of the execute permission, and wildcards do not reach the programs.
  EXPECT_EQ(FileExists("VELMVEH.EXE"), -1);
  EXPECT_EQ(FileExists("velmveh.exe"), -1);
  EXPECT_EQ(FileExists("VELMVEH"), 0);  // no such file here
  EXPECT_EQ(FileExists("NOTEXEC.EXE"), 0);
  EXPECT_EQ(FileExists("VELM*.EXE"), 0);
  EXPECT_EQ(GetIoErrorNumber(), 0);
  dos::SetProgramDirectory(saved);
}

TEST_F(DosFileTest, DiskFaultsDuringASearchAreErrorsNotAbsence) {
  Make("VELMVEH.DAT", "12345");
  dos::Files().injectErrno = [](dos::HostCall c) { return c == dos::HostCall::kFind ? ENXIO : 0; };
  EXPECT_EQ(FindFileSize("VELMVEH.DAT"), -1);
  EXPECT_EQ(GetIoErrorNumber(), 71);  // drive not ready
  // The 0 is the same as for an absent file; here only the 71 shows that the search itself failed.
  EXPECT_EQ(FileExists("VELMVEH.DAT"), 0);
  EXPECT_EQ(GetIoErrorNumber(), 71);
  dos::Files().injectErrno = [](dos::HostCall c) { return c == dos::HostCall::kFind ? EIO : 0; };
  EXPECT_EQ(FileExists("VELMVEH.DAT"), 0);
  EXPECT_EQ(GetIoErrorNumber(), 57);
}

TEST_F(DosFileTest, CriticalReadFaultAbandonsTheRoutine) {
  int16_t h = OpenWith("one\r\ntwo\r\n");
  dos::Files().injectErrno = [](dos::HostCall c) { return c == dos::HostCall::kRead ? EIO : 0; };
  std::string buffer(80, '.');
  EXPECT_EQ(ReadHandleLine(h, buffer), "");
  EXPECT_EQ(GetIoErrorNumber(), 57);
  EXPECT_EQ(IsHandleAtEnd(h), -1);
  EXPECT_EQ(GetIoErrorNumber(), 57);
  // Reads work again and only seeking fails. This also breaks GetHandleLength, which then answers
  // -1.
  dos::Files().injectErrno = [](dos::HostCall c) { return c == dos::HostCall::kSeek ? EIO : 0; };
  EXPECT_EQ(ReadHandleLine(h, buffer), "");  // the line was read, the step over CR LF failed
  EXPECT_EQ(GetIoErrorNumber(), 57);
  EXPECT_EQ(GetHandleLength(h), -1);
  dos::Files().injectErrno = nullptr;
  // A routine that succeeds clears the number left by the failures before it.
  EXPECT_EQ(GetDosVersion(), 500);
  EXPECT_EQ(GetIoErrorNumber(), 0);
}

}  // namespace
