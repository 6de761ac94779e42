// Replacing files through a journal: what a journal may make the library do, one
// replacement at a time in a directory, and the marks kept on files since replaced.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/dbase/block_file.h"
#include "tests/dbase/dbase_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Every entry of a folder and below with its contents, to tell that nothing in it changed.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const auto status = fs::symlink_status(e.path());
    if (!fs::is_regular_file(status)) {
      tree[e.path().string()] = "(not a file)";
    } else if (fs::file_size(e.path()) > 65536) {
      tree[e.path().string()] = "(" + std::to_string(fs::file_size(e.path())) + " bytes)";
    } else {
      tree[e.path().string()] = ReadAll(e.path().string());
    }
  }
  return tree;
}

class ReplacementTest : public DbaseTest {
 protected:
  void SetUp() override {
    DbaseTest::SetUp();
    // The data directory, and beside it a folder of someone else's that no journal may reach.
    data_ = dir_ + "/data";
    outside_ = dir_ + "/outside";
    fs::create_directories(data_);
    fs::create_directories(outside_);
    WriteAll(outside_ + "/file", "someone else's file");
    WriteAll(outside_ + "/other", "someone else's other file");
    WriteAll(dir_ + "/x", "a file beside the data directory");
    root_ = dir_;
    dir_ = data_;
    MakeHistory();
    int16_t dbf = 0, ndx = 0;
    OpenHistory(dbf, ndx);
    AddHistory(dbf, ndx, "TRUCK1", "OIL", "20240101");
    CloseHistory(dbf, ndx);
  }
  void TearDown() override {
    dbase::BlockFile::SetFileOpHook(nullptr);
    dbase::SetJoinWait(30'000);
    dbase::BlockFile::DropKeptMarks();
    dir_ = root_;
    DbaseTest::TearDown();
  }
  std::string Data(const std::string& name) const { return data_ + "/" + name; }
  // The status of an ordinary open of the history file, and the text ErrorMSG gives for it.
  int16_t OpenStatus(std::string& text) const {
    int16_t dbf = 0, st = -1;
    dbase::OpenDBF(dbf, st, Data("HISTFILE.DBF"), 3, 0);
    dbase::ErrorMSG(st, text);
    int16_t ignored = 0;
    if (st == 0) dbase::CloseDBF(dbf, ignored, 0);
    return st;
  }
  std::string root_, data_, outside_;
};

// Journals that name files outside the data directory, move one data file onto another, or
// are damaged, too large, not a regular file or not readable: not one of them moves,
// opens or deletes anything. Every ordinary open in the directory is refused with the
// journal's name until the reorganiser sets it aside; once it is retired, opens go on.
TEST_F(ReplacementTest, AJournalThatMayNotBeFollowedIsToldAndNothingIsMoved) {
  const std::string journal = Data("REPLACE.JNL");
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const std::string out = outside_;
  const Case cases[] = {
      {"absolute names", [&] { WriteAll(journal, "REPLACE\r\n" + out + "/file " + out + "/moved\r\nEND\r\n"); }},
      {"names up the tree", [&] { WriteAll(journal, "REPLACE\r\n../x ../y\r\nEND\r\n"); }},
      {"a work name with a folder", [&] { WriteAll(journal, "REPLACE\r\n../outside/HISTFILE.RWK HISTFILE.DBF\r\nEND\r\n"); }},
      {"one data file onto another", [&] { WriteAll(journal, "REPLACE\r\nHISTFILE.DBF VEHICMST.DBF\r\nEND\r\n"); }},
      {"an index's work file onto a data file", [&] { WriteAll(journal, "REPLACE\r\nHISTFILE.RWX HISTFILE.DBF\r\nEND\r\n"); }},
      {"a work file onto another's file", [&] { WriteAll(journal, "REPLACE\r\nVEHICMST.RWK HISTFILE.DBF\r\nEND\r\n"); }},
      {"three moves", [&] { WriteAll(journal, "REPLACE\r\nA.RWK A.DBF\r\nA.RWX A.NDX\r\nB.RWK B.DBF\r\nEND\r\n"); }},
      {"no END line", [&] { WriteAll(journal, "REPLACE\r\nHISTFILE.RWK HISTFILE.DBF\r\n"); }},
      {"cut in a line", [&] { WriteAll(journal, "REPLACE\r\nHISTFILE.RWK HIST"); }},
      {"random bytes", [&] { WriteAll(journal, std::string("\x8f\x02REPLACE\x00\xff\r\n\x13", 14)); }},
      {"empty", [&] { WriteAll(journal, ""); }},
      {"6 GB, sparse", [&] {
         WriteAll(journal, "REPLACE\r\n");
         fs::resize_file(journal, uint64_t{6} << 30);
       }},
      {"a folder", [&] { fs::create_directory(journal); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(journal.c_str(), 0644), 0); }},
      {"a link to a journal outside",
       [&] {
         WriteAll(out + "/journal", "REPLACE\r\nHISTFILE.RWK HISTFILE.DBF\r\nEND\r\n");
         fs::create_symlink(out + "/journal", journal);
       }},
  };
  const std::string history = ReadAll(Data("HISTFILE.DBF"));
  int tried = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAll(Data("HISTFILE.RWK"), "a work file");
    const auto before = Tree(root_);
    c.make();
    const auto planted = Tree(root_);
    std::string text;
    EXPECT_EQ(OpenStatus(text), dbase::kJournalUnusable);
    EXPECT_NE(text.find("REPLACE.JNL"), std::string::npos) << text;
    int16_t h = 0, st = -1;
    dbase::OpenNDX(h, st, Data("HISTINDX.NDX"), 3, 0, kHistExpr, 38, 0, 0);
    EXPECT_EQ(st, dbase::kJournalUnusable) << "the index too";
    EXPECT_EQ(Tree(root_), planted) << "nothing moved, made or deleted";

    // The reorganiser may open the pair for replacing, and sets the journal aside; other
    // programs stay out until it is retired.
    dbase::OpenDBF(h, st, Data("HISTFILE.DBF"), 3, dbase::kPackOption);
    EXPECT_EQ(st, 0);
    int16_t ignored = 0;
    dbase::CloseDBF(h, ignored, 0);
    std::string why;
    bool setAside = false;
    EXPECT_EQ(dbase::SetAsideJournal(data_, why, setAside), 0);
    EXPECT_TRUE(setAside);
    EXPECT_EQ(why.rfind("REPLACE.JNL: ", 0), 0u) << why;
    EXPECT_FALSE(fs::exists(fs::symlink_status(journal)));
    EXPECT_EQ(OpenStatus(text), dbase::kJournalUnusable);
    EXPECT_NE(text.find("REPLACE.BAD"), std::string::npos) << text;
    EXPECT_EQ(dbase::RetireJournal(data_), 0);
    EXPECT_EQ(OpenStatus(text), 0);
    EXPECT_EQ(ReadAll(Data("HISTFILE.DBF")), history);
    fs::remove(out + "/journal");
    EXPECT_EQ(Tree(root_), before) << "only the journal came and went";
    ++tried;
  }
  RecordProperty("journals tried", tried);
}

// A journal of the reorganiser's is followed: each work file onto its own file.
TEST_F(ReplacementTest, ASoundJournalIsCarriedOutAtTheNextOpen) {
  WriteAll(Data("HISTFILE.RWK"), ReadAll(Data("HISTFILE.DBF")));
  WriteAll(Data("HISTINDX.RWX"), ReadAll(Data("HISTINDX.NDX")));
  WriteAll(Data("REPLACE.JNL"), "REPLACE\r\nHISTFILE.RWK HISTFILE.DBF\r\nHISTINDX.RWX HISTINDX.NDX\r\nEND\r\n");
  std::string text;
  EXPECT_EQ(OpenStatus(text), 0) << text;
  for (const char* gone : {"HISTFILE.RWK", "HISTINDX.RWX", "REPLACE.JNL"}) EXPECT_FALSE(fs::exists(Data(gone))) << gone;
}

// A program that sees its files replaced again and again keeps no descriptor of a file
// that is gone: its kept marks, and its open descriptors, stay as many as its files.
TEST_F(ReplacementTest, KeptMarksOfReplacedFilesGo) {
  auto descriptors = [] {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
  };
  size_t first = 0;
  for (int round = 0; round < 50; ++round) {
    int16_t dbf = 0, ndx = 0;
    OpenHistory(dbf, ndx);
    CloseHistory(dbf, ndx);
    if (round == 0) first = descriptors();
    fs::copy_file(Data("HISTFILE.DBF"), Data("HISTFILE.RWK"));
    fs::copy_file(Data("HISTINDX.NDX"), Data("HISTINDX.RWX"));
    std::string step;
    bool committed = false;
    ASSERT_EQ(dbase::ReplaceFiles({{Data("HISTFILE.RWK"), Data("HISTFILE.DBF")},
                                   {Data("HISTINDX.RWX"), Data("HISTINDX.NDX")}},
                                  step, committed),
              0)
        << step;
  }
  int16_t dbf = 0, ndx = 0;
  OpenHistory(dbf, ndx);
  CloseHistory(dbf, ndx);
  EXPECT_EQ(dbase::BlockFile::KeptMarkCount(), 2u);
  EXPECT_LE(descriptors(), first);
}

// Two replacements in one directory, the first stopped at each of its file operations (the
// draft's rename, each move, the journal's delete) in a child: the second, asked for then,
// is refused without touching anything, and an ordinary open waits and is refused too;
// the first, let go, finishes. With the first killed there instead, the next replacement
// finishes it first and then makes its own. Each pair ends as one whole: both new.
struct StopPlan {
  int at = 0;
  int count = 0;
};
StopPlan gStop;

int StopAtFileOp(dbase::BlockFile::FileOp, const std::string&) {
  if (++gStop.count == gStop.at) ::raise(SIGSTOP);
  return 0;
}

TEST_F(ReplacementTest, OneReplacementAtATimeInADirectory) {
  auto makeWork = [&](const std::string& data, const std::string& index, const std::string& tag) {
    WriteAll(Data(data + ".DBF"), "old " + data);
    WriteAll(Data(index + ".NDX"), "old " + index);
    WriteAll(Data(data + ".RWK"), tag + " " + data);
    WriteAll(Data(index + ".RWX"), tag + " " + index);
  };
  auto replace = [&](const std::string& data, const std::string& index, bool& committed) {
    std::string step;
    return dbase::ReplaceFiles({{Data(data + ".RWK"), Data(data + ".DBF")}, {Data(index + ".RWX"), Data(index + ".NDX")}},
                               step, committed);
  };
  int interleavings = 0;
  for (const bool kill : {false, true}) {
    for (int at = 1; at <= 4; ++at) {
      SCOPED_TRACE(std::string(kill ? "killed" : "stopped") + " at file operation " + std::to_string(at));
      makeWork("VEHICMST", "VEHICNDX", "new");
      makeWork("HISTFILE", "HISTINDX", "new");
      fs::remove(Data("REPLACE.JNL"));
      const pid_t first = ::fork();
      ASSERT_GE(first, 0);
      if (first == 0) {
        ::alarm(30);
        gStop = {at, 0};
        dbase::BlockFile::SetFileOpHook(&StopAtFileOp);
        bool committed = false;
        _exit(replace("HISTFILE", "HISTINDX", committed) == 0 ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(first, &status, WUNTRACED), first);
      ASSERT_TRUE(WIFSTOPPED(status));
      const auto stopped = Tree(root_);
      dbase::SetJoinWait(50);
      bool committed = true;
      EXPECT_EQ(replace("VEHICMST", "VEHICNDX", committed), dbase::kFileInUse);
      EXPECT_FALSE(committed);
      std::string text;
      if (at > 1) {
        EXPECT_EQ(OpenStatus(text), dbase::kFileInUse) << "an open waits for the replacement at work";
      }
      EXPECT_EQ(Tree(root_), stopped) << "the second touched nothing";
      dbase::SetJoinWait(30'000);
      if (kill) {
        ::kill(first, SIGKILL);
        ASSERT_EQ(::waitpid(first, &status, 0), first);
        EXPECT_EQ(replace("VEHICMST", "VEHICNDX", committed), 0);
        EXPECT_EQ(OpenStatus(text), dbase::kNotDbase) << "the open reached the file (these hold text): " << text;
      } else {
        ::kill(first, SIGCONT);
        ASSERT_EQ(::waitpid(first, &status, 0), first);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(replace("VEHICMST", "VEHICNDX", committed), 0);
      }
      const bool historyDone = ReadAll(Data("HISTFILE.DBF")) == "new HISTFILE";
      EXPECT_EQ(ReadAll(Data("HISTINDX.NDX")), historyDone ? "new HISTINDX" : "old HISTINDX") << "a pair of one kind";
      EXPECT_TRUE(historyDone || (kill && at == 1)) << "committed journals are finished";
      EXPECT_EQ(ReadAll(Data("VEHICMST.DBF")), "new VEHICMST");
      EXPECT_EQ(ReadAll(Data("VEHICNDX.NDX")), "new VEHICNDX");
      for (const char* gone : {"REPLACE.JNL", "REPLACE.JN$", "VEHICMST.RWK", "VEHICNDX.RWX"}) {
        EXPECT_FALSE(fs::exists(Data(gone))) << gone;
      }
      ++interleavings;
    }
  }
  RecordProperty("interleavings", interleavings);
}

}  // namespace
