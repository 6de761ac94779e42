// A data file with its index: each failing open or measure step told in the program's
// wording while the next step still runs, closing only what opened, the field-by-field read
// and write of a record and an index walk.
#include "frame/file_pair.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/records.h"
#include "platform/dbase/dbase.h"
#include "platform/host/headless_host.h"
#include "tests/frame/slots_fixture.h"
#include "tests/support/fault_hook.h"
#include "tests/support/scratch_dir.h"

namespace {

using dbase::Operation;
using frame::PairStep;

// One message as the callback received it. The status is kept apart from the text, so a test can
// check the number without parsing the wording.
struct Told {
  PairStep step;
  std::string text;
  int16_t status;
};

struct FilePairTest : ::testing::Test {
  testsupport::ScratchDir dir{"velm-file-pair"};
  host::HeadlessPc pc;
  std::vector<Told> told;
  // The callback captures this and appends to told, so told must be declared before it and the
  // fixture must not be copied. A test that expects silence checks that told is still empty.
  frame::PairMessages messages{frame::RecordProgramText, [this](PairStep step, const std::string& text,
                                                                 int16_t status) {
                                 told.push_back({step, text, status});
                               }};
  frame::FilePair pair{frame::kCategoryFile};

  void SetUp() override { slotfiles::MakeFiles(frame::kCategoryFile, slotfiles::kCategoryFields); }
  void TearDown() override { frame::ReleasePair(pair); }

  // Returns the new record's number, which a test can put straight into pair.RecordNumber. The
  // index key is built from the same name as the CATEGORY field, so the two agree.
  double AddCategory(const std::string& name, const std::string& days) {
    return slotfiles::AddRecord(frame::kCategoryFile, {name, " ", "OIL", days, "3000.0", "QUARTS"},
                                frame::CategoryKey(name));
  }
};

// One pair goes through all the rounds, each with a different operation failing, so state left
// over from one round would show up in the next.
TEST_F(FilePairTest, EachFailedOpenStepIsToldAndTheNextStillRunsButTheIndexNeedsItsDataFile) {
  struct Case {
    Operation fails;
    std::vector<std::string> texts;  // every step told, in order
    bool dbfOpen, ndxOpen;
  };
  const Case cases[] = {
      // Without the data file its index is not tried (it would be no file's pair); the
      // measure fails too, and is told as well.
      {Operation::kOpenDBF,
       {"error  2 on .DBF open for CATEGMST.DBF", "error  3 in StatusDBF for CATEGMST.DBF"},
       false,
       false},
      {Operation::kOpenNDX, {"error  2 on .NDX open for CATEGNDX.NDX"}, true, false},
      {Operation::kStatusDBF, {"error  2 in StatusDBF for CATEGMST.DBF"}, true, true},
  };
  AddCategory("OIL CHANGE", "90");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts[0]);
    told.clear();
    {
      // The hook lives only inside these braces. The ClosePair further down therefore runs without
      // injected failures, and anything it told would be its own doing.
      testsupport::ScopedFaultHook hook(testsupport::AtCall(c.fails, 1, 2));
      frame::OpenPair(pair, messages);
    }
    std::vector<std::string> texts;
    for (const Told& t : told) texts.push_back(t.text);
    EXPECT_EQ(texts, c.texts);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told[0].status, 2);
    EXPECT_FALSE(pair.usable);
    // The first failure is the one kept: when the data file fails to open, the measure then
    // reports 3, yet openStatus stays 2.
    EXPECT_EQ(pair.openStatus, 2);
    EXPECT_EQ(pair.dbfOpen, c.dbfOpen);
    EXPECT_EQ(pair.ndxOpen, c.ndxOpen);
    // Measured only when the data file opened and its status could be read.
    EXPECT_EQ(pair.RecordCount, c.fails == Operation::kOpenNDX ? 1 : 0);
    // Closing leaves alone what did not open: nothing to tell.
    frame::ClosePair(pair, messages);
    EXPECT_EQ(told.size(), c.texts.size());
    EXPECT_FALSE(pair.dbfOpen || pair.ndxOpen);
  }
  told.clear();
  // With no hook in place, the same pair opens normally after three failed rounds.
  frame::OpenPair(pair, messages);
  EXPECT_TRUE(told.empty());
  EXPECT_TRUE(pair.usable);
  EXPECT_EQ(pair.FieldCount, 6);
}

TEST_F(FilePairTest, FailedClosesAreToldInTheProgramsWording) {
  frame::OpenPair(pair, messages);
  {
    testsupport::ScopedFaultHook hook([](Operation op) -> int16_t {
      return op == Operation::kCloseDBF || op == Operation::kCloseNDX ? 6 : 0;
    });
    frame::ClosePair(pair, messages);
  }
  // Two messages, data file first: a failed close of the data file does not keep the index from
  // being closed.
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].text, "error  6 on CloseDNF for CATEGMST.DBF");
  EXPECT_EQ(told[1].text, "error  6 on CloseNDX for CATEGNDX.NDX");
  EXPECT_FALSE(pair.usable);
}

TEST_F(FilePairTest, ARecordReadAndWrittenBackKeepsItsFieldsFittedToTheirWidths) {
  const double record = AddCategory("OIL CHANGE", "90");
  frame::OpenPair(pair, messages);
  // One slot more than the six fields of the file; the CategoryRecord constants are the
  // subscripts.
  std::vector<std::string> fields(7);
  pair.RecordNumber = record;
  ASSERT_TRUE(frame::ReadPairRecord(pair, fields, "AREADDATA", messages));
  EXPECT_EQ(fields[frame::CategoryRecord::kDAYS], "90");  // a number without its blanks
  EXPECT_EQ(fields[frame::CategoryRecord::kCATEGORY], frame::FitToWidth("OIL CHANGE", 15, false));

  fields[frame::CategoryRecord::kDAYS] = "120";
  fields[frame::CategoryRecord::kCATDESC] = "A DESCRIPTION LONGER THAN ITS FIELD";
  ASSERT_TRUE(frame::WritePairRecord(pair, fields));
  // Writing also changes the caller's strings to what was stored: 120 is right-aligned in five
  // places, and the description is cut to 20 characters. Reading strips the number's blanks again,
  // hence 120 below.
  EXPECT_EQ(fields[frame::CategoryRecord::kDAYS], "  120");
  EXPECT_EQ(fields[frame::CategoryRecord::kCATDESC], "A DESCRIPTION LONGER");
  std::vector<std::string> again(7);
  ASSERT_TRUE(frame::ReadPairRecord(pair, again, "AREADDATA", messages));
  EXPECT_EQ(again[frame::CategoryRecord::kDAYS], "120");
  EXPECT_EQ(again[frame::CategoryRecord::kCATDESC], "A DESCRIPTION LONGER");
  EXPECT_TRUE(told.empty());

  // The file holds a single record, so this asks for record 2.
  pair.RecordNumber = record + 1;
  EXPECT_FALSE(frame::ReadPairRecord(pair, again, "AREADDATA", messages));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].text, "record  2 not found by GetREC in AREADDATA routine ");
}

TEST_F(FilePairTest, AnIndexWalkGoesInKeyOrderAndEndsWithoutAWord) {
  for (const char* name : {"TIRES", "BRAKES", "OIL CHANGE"}) AddCategory(name, "30");
  frame::OpenPair(pair, messages);
  std::vector<std::string> names;
  // A blank key sorts ahead of every name, so the walk starts at BRAKES although TIRES was added
  // first.
  pair.SearchKey = std::string(frame::kNameWidth, ' ');
  // Mode 3 is used for the first call only, and mode 1 for each one after it. The false that ends
  // the loop must come without a message.
  for (int16_t mode = 3; frame::NextPairRecord(pair, mode, messages); mode = 1) {
    names.push_back(frame::PairFieldByName(pair, "CATEGORY", pair.RecordBuffer, messages));
  }
  EXPECT_EQ(names, (std::vector<std::string>{frame::FitToWidth("BRAKES", 15, false),
                                             frame::FitToWidth("OIL CHANGE", 15, false),
                                             frame::FitToWidth("TIRES", 15, false)}));
  EXPECT_TRUE(told.empty());
}

}  // namespace

namespace {

// Too long a number keeps its leading digits, so 12345678 in width 5 gives 12345. Type D is
// handled as text: its own leading blank stays and the padding goes on the right. Width 0 gives an
// empty string for either kind.
TEST(FitToFieldTest, NumbersLoseTheirBlanksAndGoRightTextGoesLeftEitherCutToTheWidth) {
  struct Case {
    std::string text, type;
    int16_t width;
    std::string fitted;
  };
  const Case cases[] = {
      {"  42 ", "N", 5, "   42"}, {"12345678", "N", 5, "12345"}, {"   ", "N", 3, "   "},
      {"ab", "C", 4, "ab  "},     {"abcdef", "C", 3, "abc"},     {" x ", "D", 4, " x  "},
      {"42", "N", 0, ""},         {"ab", "C", 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(frame::FitToField(c.text, c.type, c.width), c.fitted) << c.type << " '" << c.text << "' " << c.width;
}

}  // namespace
