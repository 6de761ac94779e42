// The console's files in a scratch directory: CR LF lines, items, end of file, append,
// block reads, delete, and the program's end on a missing input file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/console/console.h"
#include "platform/dos/chain.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty current directory of its own, since the console files are named
// relative to it. The process id in the name keeps test programs running side by side apart.
class ConsoleFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the change of directory, or TearDown would have no way back.
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("console_files_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The scratch directory is left before it is removed, so the process never stands in a deleted
    // one.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // Reads past the console layer in binary mode, so line ends are compared as they stand on the
  // disk. A file that cannot be opened gives an empty string.
  static std::string Bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The stream is a temporary: it is closed at the end of the statement, and the bytes are in the
  // file before the test goes on.
  static void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  fs::path old_, dir_;
};

TEST_F(ConsoleFiles, LinesAreWrittenWithCrLfAndReadBack) {
  console::TextFile out;
  out.Open("REPORT.WRK", console::FileMode::kOutput);
  out.WriteLine("first");
  // Write adds no line end, so this and the next WriteLine make the single line "second".
  out.Write("sec");
  out.WriteLine("ond");
  out.WriteLine("");
  out.Close();
  EXPECT_EQ(Bytes("REPORT.WRK"), "first\r\nsecond\r\n\r\n");

  out.Open("report.wrk", console::FileMode::kAppend);  // the same DOS name
  out.WriteLine("more");
  out.Close();

  console::TextFile in;
  in.Open("Report.Wrk", console::FileMode::kInput);
  std::vector<std::string> lines;
  while (!in.Eof()) lines.push_back(in.ReadLine());
  // The empty third line must come back as a line, and the final CR LF must not yield a fifth one.
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "", "more"}));
  // Reading on at the end of the file gives an empty line and does not end the program.
  EXPECT_EQ(in.ReadLine(), "");

  out.Open("REPORT.WRK", console::FileMode::kOutput);  // output empties the file
  out.Close();
  EXPECT_EQ(Bytes("REPORT.WRK"), "");
}

TEST_F(ConsoleFiles, LoneLineFeedsAndTheEndOfFileMark) {
  // Mixes a bare LF with a CR LF, then puts the byte 1A hex before more text: reading must stop
  // there, with Eof true although bytes remain.
  Put("LF.TXT", "a\nb\r\nc\x1A" "garbage");
  console::TextFile in;
  in.Open("LF.TXT", console::FileMode::kInput);
  EXPECT_EQ(in.ReadLine(), "a");
  EXPECT_EQ(in.ReadLine(), "b");
  EXPECT_EQ(in.ReadLine(), "c");
  EXPECT_TRUE(in.Eof());
}

TEST_F(ConsoleFiles, ItemsSplitAtCommasAndLineEndsAndKeepQuotedText) {
  // Covers blanks around an item, which are dropped, a blank inside one, which is kept, and a
  // comma within quotes, which does not split. The line end separates "x y" from "last" just as a
  // comma would.
  Put("ITEMS.TXT", "  12, \"a, b\" ,x y  \r\nlast\r\n");
  console::TextFile in;
  in.Open("ITEMS.TXT", console::FileMode::kInput);
  EXPECT_EQ(in.ReadItem(), "12");
  EXPECT_EQ(in.ReadItem(), "a, b");
  EXPECT_EQ(in.ReadItem(), "x y");
  EXPECT_EQ(in.ReadItem(), "last");
  EXPECT_TRUE(in.Eof());
}

TEST_F(ConsoleFiles, MissingInputFileEndsTheProgramWithTheMessage) {
  console::TextFile in;
  try {
    in.Open("NOSUCH.DAT", console::FileMode::kInput);
    FAIL() << "no program end";
  } catch (const dos::ProgramEnd& end) {
    EXPECT_EQ(end.message, "File not found");
    EXPECT_NE(end.exitCode, 0);
    // An empty chainTo tells a plain end from a change to another program.
    EXPECT_TRUE(end.chainTo.empty());
  }
  console::BlockFile block;
  EXPECT_THROW(block.Open("NOSUCH.DAT"), dos::ProgramEnd);
  // A name that leads out of the current directory is refused for output too, where a missing file
  // would be no obstacle.
  EXPECT_THROW(in.Open("../ESCAPE.TXT", console::FileMode::kOutput), dos::ProgramEnd);
  // Lines written to no file are not lost silently.
  EXPECT_THROW(in.WriteLine("lost"), dos::ProgramEnd);
  Put("IN.TXT", "x\r\n");
  in.Open("IN.TXT", console::FileMode::kInput);
  // A file open for input takes no lines either.
  EXPECT_THROW(in.WriteLine("lost"), dos::ProgramEnd);
}

// A FIFO in an input file's place (the hand-over file, a form, the manual) ends the program
// with the run-time's message at once: it is never waited for, with or without a writer.
TEST_F(ConsoleFiles, AFifoIsNoInputFileAndIsNeverWaitedFor) {
  ASSERT_EQ(::mkfifo("VELMCONF.CNF", 0666), 0);
  ::alarm(20);
  // Without a writer, a plain open for reading would block; with one that sends nothing, the first
  // read would. Both cases are tried, and the alarm kills the test program after twenty seconds
  // should either wait occur.
  for (bool held : {false, true}) {
    // Opening for reading and writing succeeds at once on a FIFO, where write-only with O_NONBLOCK
    // would fail for want of a reader.
    const int writer = held ? ::open("VELMCONF.CNF", O_RDWR | O_NONBLOCK) : -1;
    for (console::FileMode mode : {console::FileMode::kInput, console::FileMode::kAppend}) {
      SCOPED_TRACE(std::string(held ? "held open, " : "") + (mode == console::FileMode::kInput ? "input" : "append"));
      console::TextFile file;
      try {
        file.Open("VELMCONF.CNF", mode);
        FAIL() << "opened";
      } catch (const dos::ProgramEnd& end) {
        EXPECT_EQ(end.message, "Permission denied");
      }
    }
    console::BlockFile block;
    EXPECT_THROW(block.Open("VELMCONF.CNF"), dos::ProgramEnd);
    if (writer >= 0) ::close(writer);
  }
  ::alarm(0);
}

// Output makes the file anew: a link put in its place is replaced, never written through, a
// file of another mode is replaced by one of 0666 less the umask, and a file nobody may
// write (DOS's read-only) is refused as before.
TEST_F(ConsoleFiles, OutputMakesTheFileAnewAndRefusesAReadOnlyOne) {
  Put("outside.txt", "precious");
  fs::create_symlink(dir_ / "outside.txt", "LINKED.WRK");
  Put("OTHER.WRK", "someone's");
  // Mode 0640 differs from the 0664 expected later, so a file merely emptied and written again
  // would be noticed.
  fs::permissions("OTHER.WRK", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // With this umask a new file gets 0666 less 002, which is 0664. The umask belongs to the whole
  // process and is put back after the loop.
  const mode_t saved = ::umask(002);
  for (const char* name : {"LINKED.WRK", "OTHER.WRK"}) {
    console::TextFile out;
    out.Open(name, console::FileMode::kOutput);
    out.WriteLine(name);
    out.Close();
    // symlink_status does not follow a link, so a link still in place would show here even if its
    // target were a regular file.
    EXPECT_EQ(fs::symlink_status(name).type(), fs::file_type::regular) << name;
    EXPECT_EQ(fs::status(name).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write |
                  fs::perms::others_read) << name;
    EXPECT_EQ(Bytes(name), std::string(name) + "\r\n");
  }
  ::umask(saved);
  // The link's former target keeps its text, so nothing was written through it.
  EXPECT_EQ(Bytes("outside.txt"), "precious");
  Put("READONLY.WRK", "kept");
  fs::permissions("READONLY.WRK", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  console::TextFile out;
  try {
    out.Open("READONLY.WRK", console::FileMode::kOutput);
    FAIL() << "no program end";
  } catch (const dos::ProgramEnd& end) {
    EXPECT_EQ(end.message, "Permission denied");
  }
  // The refusal must come before the file is emptied.
  EXPECT_EQ(Bytes("READONLY.WRK"), "kept");
}

TEST_F(ConsoleFiles, BlockReadsDeleteAndExistence) {
  std::string data(1300, '\0');
  // The values wrap at 256 and take in every byte value. At i = 150 the product is 1050, which
  // leaves 26, the end mark of text files: block reads must pass over it.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  Put("IMAGE.BIN", data);
  console::BlockFile f;
  f.Open("image.bin");
  EXPECT_EQ(f.Length(), 1300);
  std::string back;
  while (!f.Eof()) back += f.Read(512);
  // The 1300 bytes arrive as 512, 512 and 276, so the last read is a short one.
  EXPECT_EQ(back, data);
  f.Seek(1299);
  // Offsets count from 0: 1299 is the last byte, and a read of 512 there returns just that one.
  EXPECT_EQ(f.Read(512), data.substr(1299));
  f.Close();

  EXPECT_TRUE(console::FileExists("IMAGE.BIN"));
  EXPECT_EQ(console::DeleteFile("Image.Bin"), 0);
  EXPECT_FALSE(fs::exists("IMAGE.BIN"));
  // Failures come back as DOS error codes and do not end the program: 2 for a file not found, 3
  // for a path outside the directory.
  EXPECT_EQ(console::DeleteFile("IMAGE.BIN"), 2);
  EXPECT_EQ(console::DeleteFile("../X"), 3);
}

// Chain and End both leave by throwing ProgramEnd: Chain carries the name of the next program, End
// the exit code and no name.
TEST(ConsoleProgramEnd, ChainAndEndTravelToTheWayOut) {
  try {
    console::Chain("VELMMENU");
  } catch (const dos::ProgramEnd& end) {
    EXPECT_EQ(end.chainTo, "VELMMENU");
  }
  try {
    console::End(3);
  } catch (const dos::ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 3);
    EXPECT_TRUE(end.chainTo.empty());
  }
}

}  // namespace
