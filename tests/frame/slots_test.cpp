// The file-slot table: set-up from the templates, open and close with their failures, key
// search and record reads, and the write-back in place.
#include "frame/slots.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "frame/records.h"
#include "frame/startup.h"
#include "platform/dbase/dbase.h"
#include "platform/dbase/status.h"
#include "platform/dos/chain.h"
#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "platform/host/headless_host.h"
#include "tests/frame/slots_fixture.h"
#include "tests/support/fault_hook.h"
#include "tests/support/scratch_dir.h"

namespace {

using frame::SlotTable;
using slotfiles::AddRecord;
using slotfiles::MakeFiles;

// As a search key this sorts before every real key, so a walk that starts from it meets the first
// entry.
std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// Slot 1 holds the vehicle file and slot 4 the history file, each with its index; slots 2 and 3
// are given no file.
struct SlotTest : ::testing::Test {
  testsupport::ScratchDir dir{"velm-slots"};
  host::HeadlessPc pc;
  SlotTable table{4};

  void SetUp() override {
    MakeFiles(frame::kVehicleFile, slotfiles::kVehicleFields);
    MakeFiles(frame::kHistoryFile, slotfiles::kHistoryFields);
    for (int16_t slot : {1, 4}) {
      frame::SetSlot(table, slot, slot == 1 ? frame::kVehicleFile : frame::kHistoryFile);
    }
  }
  // Closes what a test left open, before the scratch directory goes.
  void TearDown() override { frame::ReleaseSlots(table); }

  // The values follow kHistoryFields up to VENDOR, with the volume empty and the remarks not
  // given. The key is vehicle, category and date, so two calls with the same three make a
  // duplicate key.
  double AddHistory(const std::string& vehicle, const std::string& category, const std::string& date,
                    const std::string& mileage = "1234.5") {
    return AddRecord(frame::kHistoryFile, {vehicle, category, date, " ", mileage, "12.50", "", "SHOP"},
                     frame::HistoryKey(vehicle, category, date));
  }
  // GETBYKEY takes its input from the table: the current slot, its key and its mode. In these
  // tests mode 3 starts a walk, mode 1 takes the next entry and mode 0 looks for a key or its
  // leading part. The answer is in HitFlag, "H" for a hit.
  void Search(int16_t slot, const std::string& key, int16_t mode) {
    table.CurrentSlot = slot;
    table.Current().SearchKey = key;
    table.Current().SearchMode = mode;
    frame::GETBYKEY(table);
  }
  // Runs `body`, which must end in the fatal error screen, and gives the message it showed.
  template <class Body>
  std::string FatalMessage(Body body) {
    // The error screen waits for a key; it must be in the queue before `body` runs.
    pc.host().Enter();
    try {
      body();
    } catch (const dos::ProgramEnd& end) {
      // A fatal error leaves by this exception, which names the menu as the next program.
      EXPECT_EQ(end.chainTo, "VELMMENU");
      // The message starts at column 17, so its last character is at 16 plus its length.
      return pc.RowText(11, 17, 16 + static_cast<int>(table.ErrorText.size()));
    }
    ADD_FAILURE() << "no fatal error";
    return "";
  }
};

// --- Set-up ---------------------------------------------------------------------------------

TEST(SlotSetUp, MissingDataFilesComeFromTemplatesAndReportIndexesAreCopiedEveryRun) {
  // The missing pairs must come from the templates, the existing files must be kept, and the
  // report index alone must be replaced. Each kind of file is prepared below in the state that
  // would show a mistake.
  testsupport::ScratchDir dir{"velm-slots"};
  host::HeadlessPc pc;
  // Templates of every file; the vehicle file exists without its index, the history file
  // has a report index left over from an earlier run with a key in it.
  const frame::DataFileSpec* specs[] = {&frame::kVehicleFile, &frame::kCategoryFile, &frame::kVehicleCategoryFile,
                                        &frame::kHistoryFile};
  const std::vector<dbase::FieldSpec>* fields[] = {&slotfiles::kVehicleFields, &slotfiles::kCategoryFields,
                                                   &slotfiles::kLinkFields, &slotfiles::kHistoryFields};
  for (int i = 0; i < 4; ++i) {
    slotfiles::MakeFiles(specs[i]->dbfTemplate, specs[i]->ndxTemplate, *fields[i], specs[i]->keyExpression,
                         specs[i]->keyLength);
  }
  // The report index has its own template, keyed by category first; the key is 15 + 15 + 8 = 38
  // long.
  ASSERT_EQ(dbase::CreateNDX("HISTTNX2.DNX", "CATEGORY + VEHICLE + DATE", 38), 0);
  ASSERT_EQ(dbase::CreateDBF("VEHICMST.DBF", slotfiles::kVehicleFields), 0);
  slotfiles::MakeFiles("HISTFILE.DBF", "HISTTNX2.NDX", slotfiles::kHistoryFields, "CATEGORY + VEHICLE + DATE", 38);
  // Puts a key into the old report index, so that it differs from the empty template until it is
  // copied over.
  slotfiles::AddRecord(frame::kHistoryByCategory, {"TRUCK", "OIL", "20240101"}, "OIL            TRUCK");
  // The history data file exists, so set-up would not supply this index; without it slot 4 could
  // not be opened below.
  ASSERT_EQ(dbase::CreateNDX("HISTINDX.NDX", "VEHICLE + CATEGORY + DATE", 38), 0);

  SlotTable table(5);
  frame::SetUpSlots(table, frame::kHistoryByCategory);

  EXPECT_FALSE(dir.Exists("VEHICNDX.NDX")) << "an existing data file gets no new index";
  for (const char* made : {"CATEGMST.DBF", "CATEGNDX.NDX", "VHCATMST.DBF", "VHCATNDX.NDX"}) {
    EXPECT_TRUE(dir.Exists(made)) << made;
  }
  EXPECT_EQ(slotfiles::RecordCount("HISTFILE.DBF"), 1) << "the existing history is kept";
  // Byte for byte the template, so the key put in above is gone.
  EXPECT_EQ(dir.Read("HISTTNX2.NDX"), dir.Read("HISTTNX2.DNX")) << "the report index starts empty";

  EXPECT_STREQ(table.Slots[5].spec.ndxName, "HISTTNX2.NDX");
  EXPECT_STREQ(table.Slots[5].spec.keyExpression, "CATEGORY + VEHICLE + DATE");
  EXPECT_EQ(table.Slots[3].spec.keyLength, 30);
  // Opens the slots from 2 to the last. Slot 1 is passed over because its index was left missing
  // on purpose.
  frame::OpenSlots(table, 2);
  EXPECT_EQ(table.CurrentSlot, 5);
  // Counted from the data file, not from the index, which has no keys after the copy.
  EXPECT_EQ(table.Slots[5].RecordCount, 1);
  EXPECT_EQ(table.Slots[2].FieldCount, 6);
  frame::CloseSlots(table, 2);
  for (int16_t slot = 2; slot <= 5; ++slot) EXPECT_FALSE(table.Slots[slot].dbfOpen || table.Slots[slot].ndxOpen);
}

TEST(SlotSetUp, ALookForTheDataFileThatFailsIsAnErrorNotAbsence) {
  testsupport::ScratchDir dir{"velm-slots"};
  host::HeadlessPc pc;
  // The templates are there, so taking the failed look for a missing file would lead to a copy
  // that works, and the last two checks would find the new files.
  slotfiles::MakeFiles("VEHICMST.DDF", "VEHICNDX.DNX", slotfiles::kVehicleFields, "VEHICLE", 15);
  dos::Files().injectErrno = [](dos::HostCall call) { return call == dos::HostCall::kFind ? EIO : 0; };
  SlotTable table(1);
  frame::SetSlot(table, 1, frame::kVehicleFile);
  pc.host().Enter();
  EXPECT_THROW(frame::CreateMissingFiles(table, frame::kVehicleFile), dos::ProgramEnd);
  // Taken out before the checks, so that nothing later meets the injected error.
  dos::Files().injectErrno = nullptr;
  EXPECT_NE(table.ErrorText.find("looking for VEHICMST.DBF"), std::string::npos) << table.ErrorText;
  EXPECT_FALSE(dir.Exists("VEHICMST.DBF"));
  EXPECT_FALSE(dir.Exists("VEHICNDX.NDX"));
}

// The scratch directory has no templates, so the first copy, the one of the data file, fails and
// its command is what the message quotes.
TEST(SlotSetUp, AFailedTemplateCopyIsFatal) {
  testsupport::ScratchDir dir{"velm-slots"};
  host::HeadlessPc pc;
  SlotTable table(1);
  frame::SetSlot(table, 1, frame::kVehicleFile);
  pc.host().Enter();
  EXPECT_THROW(frame::CreateMissingFiles(table, frame::kVehicleFile), dos::ProgramEnd);
  EXPECT_EQ(table.ErrorText, "error on COPY VEHICMST.DDF VEHICMST.DBF");
}

// --- Open and close -------------------------------------------------------------------------

TEST_F(SlotTest, OpenFailuresAreWordedAsTheProgramAsksAndLeaveTheSlotClosed) {
  std::string libraryText;
  // The wording is asked of the library and not written out here, so the test checks only how the
  // slot table builds its message around it.
  dbase::ErrorMSG(dbase::kFileNotFound, libraryText);
  struct Case {
    const char* name;
    frame::SlotMessages form;
    const char* missing;
    std::string message;
  } cases[] = {
      {"data file, numbered", frame::SlotMessages::kErrorNumber, "VEHICMST.DBF", "error  10 on VEHICMST.DBF open."},
      {"index, numbered", frame::SlotMessages::kErrorNumber, "VEHICNDX.NDX", "error  10 on VEHICNDX.NDX open."},
      {"data file, library text", frame::SlotMessages::kLibraryText, "VEHICMST.DBF",
       libraryText + "-VEHICMST.DBF OPEN"},
      {"index, library text", frame::SlotMessages::kLibraryText, "VEHICNDX.NDX",
       libraryText + "-VEHICNDX.NDX OPEN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Makes both files again, because the round before removed one of them. The open then fails
    // for real, without a hook.
    MakeFiles(frame::kVehicleFile, slotfiles::kVehicleFields);
    std::filesystem::remove(dir.path() / c.missing);
    table.messages = c.form;
    table.CurrentSlot = 1;
    // In the index cases the data file has already opened when the failure comes, and it must be
    // closed again on the way out.
    EXPECT_EQ(FatalMessage([&] { frame::OpenSlot(table); }), c.message);
    EXPECT_FALSE(table.Slots[1].dbfOpen);
    EXPECT_FALSE(table.Slots[1].ndxOpen);
  }
  // The data file of the failed index open was closed again: its handle is free.
  int16_t status = 0;
  dbase::CloseDBF(table.Slots[1].DbfHandle, status, 0);
  EXPECT_NE(status, 0);
}

TEST_F(SlotTest, ClosingASlotThatIsNotOpenLeavesTheFileThatNowHasItsHandleAlone) {
  AddHistory("TRUCK", "OIL", "20240101");
  // Slot 1 is opened and closed only to give its handles back, so that slot 4 may be handed the
  // same ones.
  table.CurrentSlot = 1;
  frame::OpenSlot(table);
  frame::CloseSlot(table);
  table.CurrentSlot = 4;
  frame::OpenSlot(table);  // may be given the handles slot 1 had
  table.CurrentSlot = 1;
  // The slot must go by its own open state and not by the old handle number, or this second close
  // could shut the file of slot 4.
  frame::CloseSlot(table);
  Search(4, Blanks(38), 3);
  EXPECT_EQ(table.HitFlag, "H") << "slot 4 still open";
}

// --- Search and reads -----------------------------------------------------------------------

TEST_F(SlotTest, KeySearchesFillTheFieldsAndANoHitLeavesThemAsTheyWere) {
  AddHistory("TRUCK", "OIL", "20240301", "99.5");
  AddHistory("TRUCK", "OIL", "20240301", "120");  // the same key twice
  AddHistory("VAN", "TYRES", "20230101");
  table.CurrentSlot = 4;
  frame::OpenSlot(table);
  EXPECT_EQ(table.Slots[4].RecordCount, 3);
  EXPECT_EQ(table.Slots[4].RecordBuffer, Blanks(table.Slots[4].RecordLength));

  // The walk feeds each found key back in with mode 1. Both records under the doubled key must
  // appear, so the step goes from entry to entry and not from key to key; otherwise 120 would be
  // skipped or 99.5 found without end.
  std::vector<std::string> seen;
  Search(4, Blanks(38), 3);
  while (table.HitFlag == "H") {
    seen.push_back(table.Fields(4, frame::HistoryRecord::kVEHICLE) + "|" + table.Fields(4, frame::HistoryRecord::kMILEAGE));
    Search(4, table.Slots[4].SearchKey, 1);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"TRUCK          |    99.5", "TRUCK          |     120",
                                            "VAN            |  1234.5"}));

  // An exact key also sets RecordNumber; VAN was added third. The fields come back at full width,
  // text filled up with blanks and numbers set to the right.
  Search(4, frame::HistoryKey("VAN", "TYRES", "20230101"), 0);
  ASSERT_EQ(table.HitFlag, "H");
  EXPECT_EQ(table.Slots[4].RecordNumber, 3);
  EXPECT_EQ(table.Fields(4, frame::HistoryRecord::kVENDOR), "SHOP           ");
  EXPECT_EQ(table.Fields(4, frame::HistoryRecord::kCOST), "       12.50");

  // After a miss the fields and the record number still belong to the last hit, so a caller has to
  // look at HitFlag before using them.
  Search(4, frame::HistoryKey("BUS", "OIL", "20230101"), 0);
  EXPECT_EQ(table.HitFlag, "N");
  EXPECT_EQ(table.Fields(4, frame::HistoryRecord::kVEHICLE), "VAN            ");
  EXPECT_EQ(table.Slots[4].RecordNumber, 3);

  Search(4, "VAN", 0);  // a leading part finds its first entry and gives the full key back
  EXPECT_EQ(table.HitFlag, "H");
  EXPECT_EQ(table.Slots[4].SearchKey, frame::HistoryKey("VAN", "TYRES", "20230101"));
}

TEST_F(SlotTest, ASearchThatFailsForAnotherReasonThanTheEndIsFatalNotTheEndOfTheIndex) {
  AddHistory("TRUCK", "OIL", "20240301");
  AddHistory("VAN", "TYRES", "20230101");
  std::string corrupt, ioError;
  dbase::ErrorMSG(dbase::kIndexCorrupt, corrupt);
  dbase::ErrorMSG(dbase::kIoError, ioError);
  struct Case {
    int16_t status;
    frame::SlotMessages form;
    // What stands in these rows depends on the wording. The numbered form has the library's text
    // in row 12 and the advice in row 13. The library form shows that text in row 11 already, so
    // advice and key prompt each move up one row. The I/O error gets no advice.
    std::string message, second, third;  // rows 11 to 13 of the error box
  } cases[] = {
      {dbase::kIndexCorrupt, frame::SlotMessages::kErrorNumber, "error  7 on HISTINDX.NDX GetKEY.", corrupt,
       frame::kReorganizeAdvice},
      {dbase::kIndexCorrupt, frame::SlotMessages::kLibraryText, corrupt + "-HISTINDX.NDX GETKEY",
       frame::kReorganizeAdvice, "  PRESS A KEY TO CONTINUE."},
      {dbase::kIoError, frame::SlotMessages::kErrorNumber, "error  9 on HISTINDX.NDX GetKEY.",
       "  PRESS A KEY TO CONTINUE.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    table.messages = c.form;
    table.CurrentSlot = 4;
    // Opened anew in every round, because the fatal error of the last one closed the files.
    frame::OpenSlot(table);
    // The first step runs before the hook is set, so the failure meets a walk that is already
    // under way.
    Search(4, Blanks(38), 3);
    ASSERT_EQ(table.HitFlag, "H");
    // The next step of the walk meets the damage.
    testsupport::ScopedFaultHook hook(testsupport::AtCall(dbase::Operation::kGetKEY, 1, c.status));
    EXPECT_EQ(FatalMessage([&] { Search(4, table.Slots[4].SearchKey, 1); }), c.message);
    EXPECT_EQ(pc.RowText(12, 17, 16 + static_cast<int>(c.second.size())), c.second);
    // An empty `third` means that row 13 is not checked for this case.
    if (!c.third.empty()) {
      EXPECT_EQ(pc.RowText(13, 17, 16 + static_cast<int>(c.third.size())), c.third);
    }
    EXPECT_FALSE(table.Slots[4].ndxOpen) << "the table's files closed";
  }
}

TEST_F(SlotTest, AFileWithMoreFieldsThanTheTableIsLaidOutForIsReadWhole) {
  // Builds a vehicle file of 25 fields, more than a slot has room for at first, with "v1" to "v25"
  // as values so that each field can be told from its neighbours.
  std::vector<dbase::FieldSpec> wide;
  std::vector<std::string> values;
  for (int k = 1; k <= 25; ++k) {
    wide.push_back({"F" + std::to_string(k), 'C', 3, 0});
    values.push_back("v" + std::to_string(k));
  }
  // The first field must stay VEHICLE, 15 wide, because the index is built on it.
  wide[0] = {"VEHICLE", 'C', 15, 0};
  values[0] = "WIDE";
  MakeFiles(frame::kVehicleFile, wide);
  AddRecord(frame::kVehicleFile, values, "WIDE");
  table.CurrentSlot = 1;
  frame::OpenSlot(table);
  Search(1, Blanks(15), 3);
  ASSERT_EQ(table.HitFlag, "H");
  // The room grows for the slot that needs it: slot 1 now reaches 25 while slot 2 keeps the usual
  // bound.
  EXPECT_EQ(table.Fields.FieldBound(1), 25);
  EXPECT_EQ(table.Fields(1, 25), "v25");
  EXPECT_EQ(table.Fields.FieldBound(2), frame::MaxFields);
  table.Fields.Set(2, frame::MaxFields + 1, "outside");  // no room: not written
  // Reading beyond the bound gives an empty text, just as writing there does nothing.
  EXPECT_EQ(table.Fields(2, frame::MaxFields + 1), "");
}

TEST_F(SlotTest, AFailedRecordReadIsShownAndNoRecordIsTakenForIt) {
  AddHistory("TRUCK", "OIL", "20240101");
  {  // a key whose record the data file does not hold
    int16_t ndx = 0, status = 0;
    dbase::OpenNDX(ndx, status, "HISTINDX.NDX", 3, 0, "VEHICLE + CATEGORY + DATE", 38, 0, 0);
    // The data file holds one record, so the number 7 leads nowhere.
    dbase::AddKEY(ndx, status, frame::HistoryKey("VAN", "OIL", "20240101"), 7);
    ASSERT_EQ(status, 0);
    dbase::CloseNDX(ndx, status);
  }
  table.CurrentSlot = 4;
  frame::OpenSlot(table);
  // Fills the fields from a good record first, so that values left over from it would be noticed
  // after the failed read.
  Search(4, frame::HistoryKey("TRUCK", "OIL", "20240101"), 0);
  ASSERT_EQ(table.Fields(4, 1), "TRUCK          ");

  // This failure is shown and waits for a key, but the program goes on.
  pc.host().Enter();
  Search(4, table.Slots[4].SearchKey, 1);
  // HitFlag speaks only of the index. That the record itself could not be read shows in the
  // message and in the emptied fields.
  EXPECT_EQ(table.HitFlag, "H") << "the key was found";
  EXPECT_EQ(table.ErrorText, "No hit in GETBYKEY GetREC for record 7");
  EXPECT_EQ(pc.RowText(11, 17, 54), table.ErrorText);
  EXPECT_EQ(table.Fields(4, 1), "") << "not the last record's vehicle";

  // Written back, the emptied fields would put a blank record over record 7 or append one.
  pc.host().Enter();
  frame::WriteSlotRecord(table);
  // Still one record, and unchanged: the write was refused.
  EXPECT_EQ(slotfiles::RecordCount("HISTFILE.DBF"), 1);
  EXPECT_EQ(slotfiles::RecordValues("HISTFILE.DBF", 1)[0], "TRUCK          ");

  std::string libraryText;
  dbase::ErrorMSG(dbase::kRecordOutOfRange, libraryText);
  table.messages = frame::SlotMessages::kLibraryText;
  pc.host().Enter();
  // RecordNumber is still 7 from the search, so a direct read fails in the same way, now in the
  // library's wording.
  EXPECT_FALSE(frame::ReadSlotRecord(table));
  EXPECT_EQ(table.ErrorText, libraryText + "-GETREC- 7");
}

TEST_F(SlotTest, ReadSlotRecordFitsNumbersRightAndTextLeft) {
  std::vector<dbase::FieldSpec> fields = slotfiles::kHistoryFields;
  // A real date type in place of text, to show that it comes back unpadded when it fills its 8
  // places.
  fields[2] = {"DATE", 'D', 8, 0};
  MakeFiles(frame::kHistoryFile, fields);
  const double number = AddHistory("TRUCK", "OIL", "20240101", "7");
  table.CurrentSlot = 4;
  frame::OpenSlot(table);
  // A record can be read by its number alone, without a search first.
  table.Current().RecordNumber = number;
  ASSERT_TRUE(frame::ReadSlotRecord(table));
  EXPECT_EQ(table.Fields(4, frame::HistoryRecord::kMILEAGE), "       7");
  EXPECT_EQ(table.Fields(4, frame::HistoryRecord::kVEHICLE), "TRUCK          ");
  EXPECT_EQ(table.Fields(4, frame::HistoryRecord::kDATE), "20240101");
  EXPECT_EQ(table.Fields(4, frame::HistoryRecord::kREMARKS3), Blanks(50));
}

// --- Write-back -----------------------------------------------------------------------------

TEST_F(SlotTest, WriteSlotRecordFitsEveryFieldAndRewritesInPlace) {
  // A second record beside the one rewritten, to catch a write that lands in the wrong place.
  AddHistory("TRUCK", "OIL", "20240101", "10");
  AddHistory("VAN", "OIL", "20240202", "20");
  table.CurrentSlot = 4;
  frame::OpenSlot(table);
  // The record must be read before it can be written back; this hit does it and sets the record
  // number.
  Search(4, frame::HistoryKey("VAN", "OIL", "20240202"), 0);
  ASSERT_EQ(table.HitFlag, "H");
  table.Fields.Set(4, frame::HistoryRecord::kDELETE, "*");
  table.Fields.Set(4, frame::HistoryRecord::kVENDOR, "GARAGE");
  table.Fields.Set(4, frame::HistoryRecord::kMILEAGE, "55.5");
  table.Fields.Set(4, frame::HistoryRecord::kREMARKS1, std::string(60, 'R'));  // wider than the field
  frame::WriteSlotRecord(table);
  // The table's own fields are fitted too, so after the write they show what the file holds:
  // "55.5" becomes "    55.5" in 8 places.
  EXPECT_EQ(table.Fields(4, frame::HistoryRecord::kVENDOR), "GARAGE         ") << "fitted in place";
  EXPECT_EQ(table.Fields(4, frame::HistoryRecord::kMILEAGE), "    55.5");
  // Closed first, as the checks below open the data file on their own.
  frame::CloseSlot(table);

  EXPECT_EQ(slotfiles::RecordCount("HISTFILE.DBF"), 2);
  // These values count from 0 while the table's fields count from 1: values[3] is field 4, DELETE,
  // and values[8] is field 9, REMARKS1, cut from 60 to 50.
  const std::vector<std::string> values = slotfiles::RecordValues("HISTFILE.DBF", 2);
  EXPECT_EQ(values[0], "VAN            ");
  EXPECT_EQ(values[3], "*");
  EXPECT_EQ(values[4], "    55.5");
  EXPECT_EQ(values[7], "GARAGE         ");
  EXPECT_EQ(values[8], std::string(50, 'R'));
  EXPECT_EQ(slotfiles::RecordValues("HISTFILE.DBF", 1)[3], " ") << "the other record untouched";
}

TEST_F(SlotTest, AFieldNeitherTextNorNumberIsFittedWithBlanksInFrontOnWrite) {
  std::vector<dbase::FieldSpec> fields = slotfiles::kHistoryFields;
  // Added after the eleven history fields, so DONE is field 12 and CHECKED field 13.
  fields.push_back({"DONE", 'L', 1, 0});
  fields.push_back({"CHECKED", 'D', 8, 0});
  MakeFiles(frame::kHistoryFile, fields);
  AddHistory("TRUCK", "OIL", "20240101");
  table.CurrentSlot = 4;
  frame::OpenSlot(table);
  Search(4, Blanks(38), 3);
  // Four characters in a date field of 8 get four blanks in front. FitToField would put them
  // behind, so the write-back has its own rule for such types.
  table.Fields.Set(4, 13, "1990");
  frame::WriteSlotRecord(table);
  EXPECT_EQ(table.Fields(4, 13), "    1990");
  EXPECT_EQ(slotfiles::RecordValues("HISTFILE.DBF", 1)[12], "    1990");
}

TEST_F(SlotTest, NothingIsWrittenOverARecordThatWasNotRead) {
  AddHistory("TRUCK", "OIL", "20240101");
  struct Case {
    const char* name;
    // A plain function pointer, so the cases capture nothing and work on the table they are given.
    void (*prepare)(SlotTable&);
  } cases[] = {
      {"nothing read: record number 0 would append a record without a key",
       [](SlotTable& t) { t.Current().RecordNumber = 0; }},
      {"another record number than the one read",
       [](SlotTable& t) {
         t.Current().RecordNumber = 1;
         frame::ReadSlotRecord(t);
         t.Current().RecordNumber = 2;
       }},
      {"fields cleared since the read",
       [](SlotTable& t) {
         t.Current().RecordNumber = 1;
         frame::ReadSlotRecord(t);
         frame::ClearSlotFields(t);
       }},
      {"slot closed since the read",
       [](SlotTable& t) {
         // The number is set again after the close, so that the close itself, and not a missing
         // number, is what the write must refuse.
         t.Current().RecordNumber = 1;
         frame::ReadSlotRecord(t);
         frame::CloseSlot(t);
         t.Current().RecordNumber = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table.CurrentSlot = 4;
    frame::OpenSlot(table);
    c.prepare(table);
    // Would be seen in the file if the write went through after all.
    table.Fields.Set(4, 1, "OVERWRITTEN");
    // The refusal waits for this key and then returns; it does not end the program.
    pc.host().Enter();
    frame::WriteSlotRecord(table);
    EXPECT_EQ(pc.host().Pending(), 0u) << "the refusal was shown";
    EXPECT_NE(table.ErrorText.find("error on PutREC for HISTFILE.DBF"), std::string::npos) << table.ErrorText;
    // Closes the files before they are read from outside, and lets the next round open the slot
    // afresh.
    frame::ReleaseSlots(table);
    EXPECT_EQ(slotfiles::RecordCount("HISTFILE.DBF"), 1);
    EXPECT_EQ(slotfiles::RecordValues("HISTFILE.DBF", 1)[0], "TRUCK          ");
  }
}

TEST_F(SlotTest, AFailedFieldPutIsFatalAndClosesTheTablesFiles) {
  AddHistory("TRUCK", "OIL", "20240101");
  table.CurrentSlot = 4;
  frame::OpenSlot(table);
  Search(4, Blanks(38), 3);
  // Shortened after a good read, so the write passes the check that a record was read and fails
  // only when the first field, VEHICLE, is put into the buffer.
  table.Current().RecordBuffer.resize(10);  // a buffer the library refuses to write
  EXPECT_EQ(FatalMessage([&] { frame::WriteSlotRecord(table); }), "error  17 on PutFld for VEHICLE");
  EXPECT_FALSE(table.Slots[4].dbfOpen) << "the table's files are closed on the way out";
  // The failure comes while the record is still being built, so nothing was appended.
  EXPECT_EQ(slotfiles::RecordCount("HISTFILE.DBF"), 1);
}

}  // namespace
