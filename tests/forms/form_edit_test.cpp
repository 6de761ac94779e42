// The form editor on the headless PC: a loaded fixture form, a start field and a script of
// keys and mouse presses in; the current field, the last key, the field texts, the
// PackedRecord and FormChanged out. Then the pieces a table cannot show well: pages,
// re-entry, the message box's size, lists that do not fit, notes fields and the hooks.
#include "forms/form_edit.h"

#include <gtest/gtest.h>

#include <functional>

#include "forms/field_values.h"
#include "forms/form_boxes.h"
#include "forms/form_hooks.h"
#include "platform/console/console.h"
#include "primitives/dates.h"
#include "tests/forms/form_fixture.h"

namespace {

using form_test::Bytes;
using form_test::Field;
using form_test::FormBytes;
using host::HeadlessHost;

// Row 3: name (help) and a second text; row 5: count 1..99 and a date; row 7: phone and a
// Y/N letter; row 9: a list field; row 11: a protected text.
std::vector<uint8_t> EditForm() {
  // The fields are numbered in this order from 1: name 1, second text 2, count 3, date 4, phone 5,
  // letter 6, list 7 and protected text 8. The cases below name them by these numbers.
  return FormBytes(
      {Field(forms::TextField, 3, 10, 19, 10), Field(forms::TextField, 3, 30, 39, 10),
       Field(forms::IntegerField, 5, 10, 15, 2).Limits(1, 99),
       Field(forms::DateField, 5, 30, 39, 2).Limits(prim::kFirstDay, prim::kLastTextDay),
       Field(forms::PhoneField, 7, 10, 23, 10), Field(forms::LetterChoiceField, 7, 30, 30, 1).Param("Y N"),
       Field(forms::ListChoiceField, 9, 10, 19, 10), Field(forms::TextField, 11, 10, 19, 10).Protect(-1)},
      {{'H', {"Name of the vehicle", "", "", "", "", "", "", ""}}});
}
// Entry 0 is a filler: Open copies from entry 1, because row 0 of the texts holds the
// PackedRecord.
const std::vector<std::string> kEditTexts = {"",      "ALPHA", "", "5", "12-25-1989", "(123) 456-7890",
                                             "N",     "",      "FIXED"};

// Fields for the row search: row 3 at column 40; row 5 at 10, 30 and 50; row 7 at 60;
// row 9 reachable only by the search (Protected 1); row 11 protected.
std::vector<uint8_t> GridForm() {
  // In order: field 1 on row 3, fields 2 to 4 on row 5, field 5 on row 7, field 6 on row 9 and
  // field 7 on row 11.
  return FormBytes({Field(forms::TextField, 3, 40, 45, 6), Field(forms::TextField, 5, 10, 15, 6),
                    Field(forms::TextField, 5, 30, 35, 6), Field(forms::TextField, 5, 50, 55, 6),
                    Field(forms::TextField, 7, 60, 65, 6), Field(forms::TextField, 9, 10, 15, 6).Protect(1),
                    Field(forms::TextField, 11, 10, 15, 6).Protect(-1)});
}

// Neither field can be edited, one by each kind of protection, so the editor has no field to enter
// but must still report keys.
std::vector<uint8_t> LockedForm() {
  return FormBytes({Field(forms::TextField, 3, 10, 19, 10).Protect(-1),
                    Field(forms::TextField, 5, 10, 19, 10).Protect(1)});
}

// A test opens a form, queues its keys and mouse events on in_, and calls the editor until the
// queue is empty. The state, the call mode and the texts live here between calls, as they would in
// a calling program.
class FormEditTest : public ::testing::Test {
 protected:
  FormEditTest() {
    int16_t status = 0;
    prim::MouseReset(status);
    // Gives the screen a known text and attribute, against which colours and restored cells can be
    // checked.
    form_test::FillScreen(25);
    // The choice lists are shared by the whole program, so they are emptied here and again in the
    // destructor to keep one test's lists out of the next.
    forms::ProgramChoiceLists() = forms::ChoiceListTable(0, 0);
  }
  ~FormEditTest() override { forms::ProgramChoiceLists() = forms::ChoiceListTable(0, 0); }

  // Writes the form file, loads it and fills column 0 of the texts. With columns 0 the texts have
  // no further columns, which the recalculation test needs. A failed assertion here leaves just
  // this function, not the calling test.
  void Open(const std::vector<uint8_t>& bytes, const std::vector<std::string>& texts = {},
            int columns = 2) {
    dir_.Write("T.Frm", bytes);
    form_ = form_test::Load("T", columns);
    ASSERT_EQ(form_.ioError, 0);
    for (size_t i = 1; i < texts.size(); ++i) form_.text(static_cast<int>(i), 0) = texts[i];
  }
  // One poll of the editor. Call mode 1 sets the form up first, 2 enters the current field anew
  // without a set-up, and 3 is what a set-up leaves behind for the polls that follow.
  void Call() { forms::FormEdit(form_.text, form_.table, state_, settings_, callMode_); }
  // Starts the dialogue as the programs do, then polls until the script has run out; the
  // last key is the one of the poll that took the script's last event. `extra` idle polls
  // follow (the entry steps of a field the last key moved to run at the next call).
  int16_t Run(int16_t start, int extra = 1) {
    state_.CurrentField = start;
    callMode_ = 1;
    Call();
    return Drain(extra);
  }
  // Polls on without a set-up until the script has run out, then `extra` idle polls.
  int16_t Drain(int extra = 0) {
    // Starts from the call already made, because a set-up call can take the first event too; with
    // a one-key script the loop may then not run at all.
    int16_t lastKey = state_.LastKey;
    // The guard ends the loop after 200 polls, so an event that is not taken fails the test
    // instead of hanging it.
    for (int guard = 0; in_.Pending() > 0 && guard < 200; ++guard) {
      Call();
      lastKey = state_.LastKey;
    }
    // These run after the key was noted, so they cannot change what is returned.
    for (int i = 0; i < extra; ++i) Call();
    return lastKey;
  }
  std::string Stored(int i) const {
    const auto& f = form_.table[static_cast<size_t>(i)];
    return form_.text(0, 0).substr(static_cast<size_t>(f.BufferPosition - 1),
                                   static_cast<size_t>(f.StorageLength));
  }
  // Looks row by row, so a text that runs over a row's end is not found.
  bool ScreenHas(const std::string& text) const {
    for (int r = 1; r <= 25; ++r)
      if (pc_.RowText(r).find(text) != std::string::npos) return true;
    return false;
  }

  host::HeadlessPc pc_;
  // Bound to a part of pc_, so pc_ has to be declared before it: members are built in the order of
  // declaration.
  HeadlessHost& in_ = pc_.host();
  form_test::ScratchDir dir_;
  form_test::LoadedForm form_;
  forms::FormState state_;
  widgets::ScreenSettings settings_;
  // Passed by reference: the editor changes it, to 3 after a set-up and back to 1 when it wants
  // the next page set up.
  int16_t callMode_ = 1;
};

template <class T>
std::string Image(T v) {
  std::string s(sizeof v, '\0');
  std::memcpy(s.data(), &v, sizeof v);
  return s;
}

// One dialogue and what it must leave behind. A case gives just what matters to it: texts, stored
// bytes and screen text left empty are not checked.
struct EditCase {
  const char* name;
  std::vector<uint8_t> (*form)();
  int16_t start;
  // Queues the events before the first call; the editor then takes them poll by poll.
  std::function<void(HeadlessHost&)> script;
  int16_t currentField;
  // Plain keys are given by their character code and extended keys by their negated scan code, so
  // Tab is 9 and Shift-Tab is -15.
  int16_t lastKey;
  // -1 once a changed value was stored, 0 while it was only typed or nothing changed.
  int16_t formChanged;
  std::vector<std::pair<int, std::string>> texts = {};
  std::vector<std::pair<int, std::string>> packed = {};
  std::string screen = {};
  int16_t insertMode = 0;
  bool withList = false;
};

TEST_F(FormEditTest, Table) {
  const int16_t newYear = prim::DateToDayNumber("01-02-1990");
  // Some edits worth following: in (123) 456-7890, Right and an inserted 9 give (192), the 3
  // dropping out at the bracket so that the other groups stay put. In 12-25-1989, four times Right
  // passes over the dashes and the century to the 8; Left then reaches the 9 before it, and typing
  // 2 gives 1289. In the count field a first digit clears the 5, but after Right it overtypes in
  // place.
  const EditCase cases[] = {
      {"Tab moves on", EditForm, 1, [](HeadlessHost& h) { h.Key(9); }, 2, 9, 0},
      {"Enter moves on", EditForm, 2, [](HeadlessHost& h) { h.Enter(); }, 3, 13, 0},
      {"Shift-Tab on the first field stays", EditForm, 1, [](HeadlessHost& h) { h.Extended(15); }, 1, -15, 0},
      {"Tab on the last editable field stays", EditForm, 7, [](HeadlessHost& h) { h.Key(9); }, 7, 9, 0},
      {"Ctrl-End then Ctrl-Home", EditForm, 3, [](HeadlessHost& h) { h.Extended(117).Extended(119); }, 1, -119, 0},
      {"Ctrl-End steps back over the protected last field", EditForm, 3,
       [](HeadlessHost& h) { h.Extended(117); }, 7, -117, 0},
      {"start field 0 begins in field 1", EditForm, 0, [](HeadlessHost&) {}, 1, 0, 0},
      {"Up on the top row", EditForm, 2, [](HeadlessHost& h) { h.Extended(72); }, 1, -72, 0},
      {"Down below the lowest editable row", EditForm, 7, [](HeadlessHost& h) { h.Extended(80); }, 7, -80, 0},
      {"PgDn stores and stays on the last editable field", EditForm, 1,
       [](HeadlessHost& h) { h.Text("Z").Extended(81); }, 7, -81, -1, {{1, "ZLPHA     "}}, {{1, "ZLPHA     "}}},
      {"Esc stores and reformats", EditForm, 3, [](HeadlessHost& h) { h.Text("42").Esc(); }, 3, 27, -1,
       {{3, "    42"}}, {{3, Bytes({42, 0})}}},
      {"range error keeps the field with the message box", EditForm, 3,
       [](HeadlessHost& h) { h.Text("150").Key(9); }, 3, 9, -1, {{3, "150   "}}, {{3, Bytes({5, 0})}},
       "Value out of range!  \xC4\xC4\xC4\x10(150   )"},
      {"range message gives the limits", EditForm, 3, [](HeadlessHost& h) { h.Text("0").Key(9); }, 3, 9, -1,
       {{3, "0     "}}, {}, " 1 ..  99"},
      {"insert at position 3 of a phone field", EditForm, 5,
       [](HeadlessHost& h) { h.Extended(77).Text("9").Esc(); }, 5, 27, -1, {{5, "(192) 456-7890"}},
       {{5, "1924567890"}}, {}, -1},
      {"Del in a phone field closes up to the punctuation", EditForm, 5,
       [](HeadlessHost& h) { h.Extended(83).Esc(); }, 5, 27, -1, {{5, "(23 ) 456-7890"}}, {{5, "23 4567890"}}},
      {"Home in a phone field passes on to the field before", EditForm, 5,
       [](HeadlessHost& h) { h.Extended(77).Extended(71); }, 4, -71, 0},
      {"Backspace at the start goes to the field before", EditForm, 2, [](HeadlessHost& h) { h.Key(8); }, 1, 8, 0},
      {"Backspace in overtype blanks the character before", EditForm, 1,
       [](HeadlessHost& h) { h.Extended(79).Key(8); }, 1, 8, 0, {{1, "ALPH      "}}},
      {"Backspace in insert mode closes up", EditForm, 1,
       [](HeadlessHost& h) { h.Extended(77).Extended(77).Key(8); }, 1, 8, 0, {{1, "APHA      "}}, {}, {}, -1},
      {"End, then typing appends", EditForm, 1, [](HeadlessHost& h) { h.Extended(79).Text("X"); }, 1, 'X', 0,
       {{1, "ALPHAX    "}}},
      {"Left from the year reaches the century digits", EditForm, 4,
       [](HeadlessHost& h) { h.Extended(77).Extended(77).Extended(77).Extended(77).Extended(75).Text("2"); }, 4,
       '2', 0, {{4, "12-25-1289"}}},
      {"typing a date across its template", EditForm, 4, [](HeadlessHost& h) { h.Text("010290"); }, 5, '0', -1,
       {{4, "01-02-1990"}}, {{4, Image<int16_t>(newYear)}}},
      {"letter choice: a blank toggles, a letter moves on", EditForm, 6, [](HeadlessHost& h) { h.Text(" "); },
       6, ' ', 0, {{6, "Y"}}},
      {"letter choice: a typed letter is upper-cased and moves on", EditForm, 6,
       [](HeadlessHost& h) { h.Text(" n"); }, 7, 'n', -1, {{6, "N"}}, {{6, "N"}}},
      {"letter choice refuses other letters", EditForm, 6, [](HeadlessHost& h) { h.Text("x"); }, 6, 'x', 0,
       {{6, "N"}}},
      {"refused character", EditForm, 3, [](HeadlessHost& h) { h.Text("A"); }, 3, 'A', 0, {{3, "     5"}}},
      {"first digit clears a number field", EditForm, 3, [](HeadlessHost& h) { h.Text("7"); }, 3, '7', 0,
       {{3, "7     "}}},
      {"Right, then a digit overtypes", EditForm, 3, [](HeadlessHost& h) { h.Extended(77).Text("7"); }, 3, '7', 0,
       {{3, " 7   5"}}},
      {"F1 shows the help text", EditForm, 1, [](HeadlessHost& h) { h.Extended(59); }, 1, -59, 0, {}, {},
       "Name of the vehicle"},
      {"F1 without a help text", EditForm, 2, [](HeadlessHost& h) { h.Extended(59); }, 2, -59, 0, {}, {},
       "No help for this field."},
      {"F2 is reported and stores the edited field", EditForm, 1, [](HeadlessHost& h) { h.Text("Q").Extended(60); },
       1, -60, -1, {}, {{1, "QLPHA     "}}},
      {"list field opened by a typed letter", EditForm, 7, [](HeadlessHost& h) { h.Text("G").Enter(); }, 7, 13, -1,
       {{7, "GREEN     "}}, {{7, "GREEN     "}}, {}, 0, true},
      {"Esc in an open list keeps the field", EditForm, 7, [](HeadlessHost& h) { h.Enter().Esc(); }, 7, 0, 0,
       {{7, "          "}}, {}, {}, 0, true},
      {"list field without a list moves on", EditForm, 7, [](HeadlessHost& h) { h.Enter(); }, 7, 13, 0},
      {"press on another field", EditForm, 1, [](HeadlessHost& h) { h.Mouse(5, 12, 1).Mouse(5, 12, 0); }, 3, 0, 0},
      {"press on a protected field stores and stays", EditForm, 1,
       [](HeadlessHost& h) { h.Text("Q").Mouse(11, 12, 1).Mouse(11, 12, 0); }, 1, 0, -1, {}, {{1, "QLPHA     "}}},
      {"press inside the field moves the cursor", EditForm, 1,
       [](HeadlessHost& h) { h.Mouse(3, 14, 1).Mouse(3, 14, 0).Text("X"); }, 1, 'X', 0, {{1, "ALPHX     "}}},
      {"press on the entered letter field toggles it", EditForm, 6,
       [](HeadlessHost& h) { h.Mouse(7, 30, 1).Mouse(7, 30, 0); }, 6, 0, 0, {{6, "Y"}}},
      {"Down to the row below, nearest column", GridForm, 1, [](HeadlessHost& h) { h.Extended(80); }, 3, -80, 0},
      {"Down to a row whose field starts further right", GridForm, 3, [](HeadlessHost& h) { h.Extended(80); },
       5, -80, 0},
      {"Up from column 60", GridForm, 5, [](HeadlessHost& h) { h.Extended(72); }, 4, -72, 0},
      {"Up to a row whose field starts further right", GridForm, 2, [](HeadlessHost& h) { h.Extended(72); },
       1, -72, 0},
      {"Down onto a stepped-over field goes back to the last editable", GridForm, 5,
       [](HeadlessHost& h) { h.Extended(80); }, 5, -80, 0},
      {"page of protected fields: keys reported, no field entered", LockedForm, 1,
       [](HeadlessHost& h) { h.Text("A").Key(9).Extended(81); }, 2, -81, 0},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes out keys that the case before may have left, which would otherwise run ahead of this
    // script.
    while (!console::Inkey().empty()) {
    }
    form_test::FillScreen(25);
    if (c.withList) {
      // Row 0 names the fields that use a column, so column 1 serves fields 3 and 7; its entries
      // follow from row 1. Column 0 stays empty.
      forms::ChoiceListTable lists(4, 1);
      lists(0, 1) = "3,7";
      lists(1, 1) = "RED";
      lists(2, 1) = "GREEN";
      lists(3, 1) = "BLUE";
      forms::ProgramChoiceLists() = lists;
    } else {
      // Without this the list of an earlier case would remain, and the case of a list field
      // without a list would open it.
      forms::ProgramChoiceLists() = forms::ChoiceListTable(0, 0);
    }
    // The edit form gets its texts; the grid and locked forms start blank, since their cases look
    // at movement and keys.
    Open(c.form(), c.form == EditForm ? kEditTexts : std::vector<std::string>{});
    // A fresh state drops the current field, last key and change mark of the case before.
    state_ = forms::FormState{};
    state_.InsertMode = c.insertMode;
    c.script(in_);
    // The host counts bells from its start, so the cases compare differences.
    const int bellsBefore = in_.bells();
    const int16_t lastKey = Run(c.start);
    EXPECT_EQ(state_.CurrentField, c.currentField);
    EXPECT_EQ(lastKey, c.lastKey);
    EXPECT_EQ(state_.FormChanged, c.formChanged);
    for (const auto& [field, text] : c.texts) EXPECT_EQ(form_.text(field, 0), text) << "field " << field;
    for (const auto& [field, bytes] : c.packed) EXPECT_EQ(Stored(field), bytes) << "field " << field;
    if (!c.screen.empty()) {
      EXPECT_TRUE(ScreenHas(c.screen)) << c.screen;
    }
    // Both cases whose names start with range are refused once and must sound exactly one bell.
    if (std::string(c.name).starts_with("range")) {
      EXPECT_EQ(in_.bells() - bellsBefore, 1);
    }
    // Close whatever box the case left open, so the next case starts clean.
    in_.Esc();
    // Takes the Esc just queued. This runs after the checks, so it does not disturb the results of
    // the case.
    Call();
  }
}

}  // namespace

namespace {

TEST_F(FormEditTest, SetUpShowsFieldsInTheScreensColoursAndPadsThePackedRecord) {
  Open(EditForm(), kEditTexts);
  // A record shorter than the form needs; the set-up has to lengthen it before it can store the
  // fields.
  form_.text(0, 0) = "XY";
  Run(1, 0);
  // The sum of the eight storage lengths: 10 + 10 + 2 + 2 + 10 + 1 + 10 + 10.
  EXPECT_EQ(form_.text(0, 0).size(), 55u);
  EXPECT_EQ(pc_.RowText(3, 10, 19), "ALPHA     ");
  EXPECT_EQ(pc_.Attr(3, 10), form_test::kScreenAttribute);
  EXPECT_EQ(pc_.RowText(7, 10, 23), "(123) 456-7890");
  EXPECT_EQ(pc_.RowText(5, 10, 15), "     5");
  // No key was pressed, so it is the set-up itself that stored the texts in the record.
  EXPECT_EQ(Stored(3), Bytes({5, 0}));
  EXPECT_EQ(Stored(4), Image<int16_t>(prim::DateToDayNumber("12-25-1989")));
  EXPECT_EQ(callMode_, 3);
  uint8_t start = 0, end = 0;
  pc_.machine().video().GetCursorShape(start, end);
  EXPECT_EQ(start, 6) << "overtype: the two bottom lines of an 8-line cell";
  EXPECT_EQ(end, 7);
  in_.Extended(82);  // Ins
  Call();
  EXPECT_EQ(state_.InsertMode, -1);
  pc_.machine().video().GetCursorShape(start, end);
  // Insert mode starts the cursor higher in the cell, which makes it taller than the overtype
  // cursor.
  EXPECT_EQ(start, 3);
}

TEST_F(FormEditTest, ReEntryWithoutSetUpAndSetUpAgain) {
  Open(EditForm(), kEditTexts);
  in_.Text("Q").Esc();
  Run(1, 0);
  ASSERT_EQ(state_.FormChanged, -1);
  // Changed behind the editor's back, as a calling program may do between two calls.
  form_.text(1, 0) = "NEWTEXT   ";
  // Mode 2 must pick up the new text and put the cursor at its start, so the Z replaces the N, but
  // must keep the change mark.
  callMode_ = 2;
  in_.Text("Z");
  Call();
  EXPECT_EQ(form_.text(1, 0), "ZEWTEXT   ") << "entered anew: the cursor back at the start";
  EXPECT_EQ(state_.FormChanged, -1) << "no set-up";
  callMode_ = 1;
  Call();
  // Only the set-up clears the mark, so a caller that wants to know about changes has to read it
  // before asking for one.
  EXPECT_EQ(state_.FormChanged, 0);
}

TEST_F(FormEditTest, SetUpAfterARefusedValueClosesTheBoxBeforeShowingTheFields) {
  Open(EditForm(), kEditTexts);
  in_.Text("150").Extended(81);
  // PgDn is reported although 150 lies outside 1 to 99, so a caller cannot take the key alone as
  // proof that the value was stored.
  ASSERT_EQ(Run(3, 0), -81);
  ASSERT_TRUE(forms::FormMessageBoxOpen()) << "the caller's loop ends with the box shown";
  // The caller sends the user back (its own check failed), then Tab; field 6 lies under the box.
  form_.text(1, 0) = "CHANGED";
  form_.text(6, 0) = "Y";
  // Back to the refused field with a full set-up, while the box is still open.
  state_.CurrentField = 3;
  callMode_ = 1;
  in_.Key(9);
  // This one call has to close the box, show the fields and take the Tab. The order matters: the
  // box puts back the cells it saved, so closing it after the fields were drawn would bring old
  // text back.
  Call();
  Drain(1);
  EXPECT_FALSE(forms::FormMessageBoxOpen());
  EXPECT_FALSE(ScreenHas("out of range"));
  EXPECT_EQ(pc_.RowText(3, 10, 19), "CHANGED   ") << "no saved cells put back over the fields";
  EXPECT_EQ(pc_.RowText(5, 10, 15), "150   ");
  EXPECT_EQ(pc_.RowText(5, 30, 39), "12-25-1989");
  // Row 7, column 30 was covered by the box. The saved cell held the old N, so a Y here shows that
  // the field was drawn after the box had gone.
  EXPECT_EQ(pc_.Char(7, 30), 'Y');
}

TEST_F(FormEditTest, ChainedPagesChangeWithPgDnAndPgUp) {
  dir_.Write("P1.Frm", FormBytes({Field(forms::TextField, 3, 10, 19, 10), Field(forms::TextField, 5, 10, 19, 10),
                                  Field(forms::TextField, 7, 10, 19, 10)}));
  dir_.Write("P2.Frm", FormBytes({Field(forms::TextField, 3, 10, 19, 10), Field(forms::TextField, 5, 10, 19, 10)}));
  // Seven entries for two pages: header 0 with fields 1 to 3, then header 4 with fields 5 and 6.
  form_.table.assign(7, forms::FieldRecord{});
  form_.text = forms::FormText(6, 2);
  forms::LoadFormFile("P1", 0, form_.table, form_.text);
  // The second argument is the table index at which the page's header goes, right behind the last
  // field of page 1.
  forms::LoadFormFile("P2", 4, form_.table, form_.text);
  for (int i = 1; i <= 6; ++i) form_.text(i, 0) = "TEXT " + std::to_string(i);
  in_.Extended(81);
  Run(1, 0);
  // The state names the page by the index of its header, not by a page number.
  EXPECT_EQ(state_.PageHeaderIndex, 4);
  EXPECT_EQ(state_.CurrentField, 5);
  EXPECT_EQ(callMode_, 1) << "the caller shows the next page's screen, then calls again";
  in_.Text("Q");
  // Mode 1 is still set, so this call sets up page 2 and takes the Q as well.
  Call();
  EXPECT_EQ(pc_.RowText(3, 10, 19), "QEXT 5    ");
  // Both pages share one record: five fields of ten characters.
  EXPECT_EQ(form_.text(0, 0).size(), 50u);
  in_.Extended(73);
  Call();
  EXPECT_EQ(state_.PageHeaderIndex, 0);
  EXPECT_EQ(state_.CurrentField, 3) << "the previous page's last field";
  EXPECT_EQ(callMode_, 1);
  // Page 2's first value lies behind the three ten-character fields of page 1, at offset 30.
  EXPECT_EQ(form_.text(0, 0).substr(30, 10), "QEXT 5    ") << "page 2's value stored on leaving";
}

TEST_F(FormEditTest, MessageBoxOfManyWordsHoldsFourLinesInsideItsRectangle) {
  form_test::FillScreen(25);
  std::vector<std::string> before;
  // A copy of the screen, to prove later that nothing outside the box was touched and that closing
  // it restores the rest.
  for (int r = 1; r <= 25; ++r) before.push_back(pc_.RowText(r));
  std::string words;
  // A hundred words at 21 to a line would need five lines, so the box has to drop the text after
  // the fourth.
  for (int i = 0; i < 100; ++i) words += "ab ";
  // The box opens on the row below the cursor, so row 5 puts its top on row 6.
  console::Locate(5, 1);
  forms::FormMessageBox(words);
  ASSERT_TRUE(forms::FormMessageBoxOpen());
  // Lines of 64 break at the blank after the 21st "ab": 62 characters, W = 64, left = 8.
  const int top = 6, left = 8, right = left + 63, bottom = top + 5;
  EXPECT_EQ(pc_.Char(top, left), 218);
  EXPECT_EQ(pc_.Char(bottom, right), 217);
  EXPECT_EQ(pc_.Attr(top, left), 0x31);
  EXPECT_EQ(pc_.RowText(top + 1, left + 1, left + 5), "ab ab");
  EXPECT_EQ(pc_.Attr(top + 1, left + 1), 0x30);
  EXPECT_EQ(pc_.RowText(top + 4, left + 1, left + 62).substr(0, 5), "ab ab") << "the fourth line";
  EXPECT_EQ(pc_.Attr(bottom + 1, right + 2) & 0x0F, 8) << "shadow";
  for (int r = 1; r <= 25; ++r) {
    for (int col = 1; col <= 80; ++col) {
      // The shadow reaches one row below the frame and two columns to the right of it, so it
      // belongs to the area that may change.
      const bool inside = r >= top && r <= bottom + 1 && col >= left && col <= right + 2;
      if (inside) continue;
      const char was = before[static_cast<size_t>(r - 1)][static_cast<size_t>(col - 1)];
      ASSERT_EQ(pc_.Char(r, col), static_cast<uint8_t>(was)) << r << "," << col;
    }
  }
  // An empty message closes the box and puts the covered cells back.
  forms::FormMessageBox("");
  EXPECT_FALSE(forms::FormMessageBoxOpen());
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(pc_.RowText(r), before[static_cast<size_t>(r - 1)]);
  // Characters were compared above; the attribute shows that the colours come back too.
  EXPECT_EQ(pc_.Attr(top, left), form_test::kScreenAttribute);
}

TEST_F(FormEditTest, MessageBoxBreaksAtBlanksAndMovesAboveNearTheBottom) {
  // A hundred characters with a single blank at position 61, so the first line ends there, short
  // of the limit of 64.
  const std::string text = std::string(60, 'x') + " " + std::string(39, 'y');
  console::Locate(22, 1);
  forms::FormMessageBox(text);
  // Two lines: bottom would be 22 + 1 + 3 = 26, so the box moves up: top 17, bottom 20.
  const int W = 62, left = 40 - W / 2;
  // The widest line of 60 and the two borders make W 62 and the left edge 9. The box, four rows
  // high, ends on row 20 and leaves the cursor's row 22 free.
  EXPECT_EQ(pc_.Char(17, left), 218);
  EXPECT_EQ(pc_.RowText(18, left + 1, left + 60), std::string(60, 'x'));
  // The shorter line is filled up with blanks, so no screen text shows through inside the frame.
  EXPECT_EQ(pc_.RowText(19, left + 1, left + 40), std::string(39, 'y') + " ");
  EXPECT_EQ(pc_.Char(20, left), 192);
  // Closes the box so that it does not stay open after the test.
  forms::FormMessageBox("");
}

TEST_F(FormEditTest, ListBesideOrBelowTheField) {
  Open(FormBytes({Field(forms::TextField, 3, 10, 19, 10), Field(forms::ListChoiceField, 5, 60, 69, 10)}));
  forms::ChoiceListTable lists(3, 0);
  // Field 2 uses this list, and column 0 is a valid column.
  lists(0, 0) = "2";
  lists(1, 0) = "RED";
  lists(2, 0) = "GREEN";
  forms::ProgramChoiceLists() = lists;
  settings_.HighlightColor = 0x4E;
  settings_.ItemColor = 0x30;
  form_.text(2, 0) = "GREEN";
  in_.Enter();
  Run(2, 1);
  // The frame's corner is on row 6, the row under the field; the entries start on row 7, two
  // columns inside the frame, so GREEN is on row 8.
  EXPECT_EQ(pc_.Char(6, 65), 201) << "70 > 65: the list opens at column 65 below the field";
  EXPECT_EQ(pc_.RowText(8, 67, 71), "GREEN");
  EXPECT_EQ(pc_.Attr(8, 67), 0x4E) << "the field's own text is the highlighted line";
  EXPECT_NE(pc_.Attr(7, 67), 0x4E);
  // Up moves from GREEN, where the list opened, to RED, and Enter takes it.
  in_.Extended(72).Enter();
  Drain();
  // The choice is padded to the field's ten columns.
  EXPECT_EQ(form_.text(2, 0), "RED       ");
  EXPECT_NE(pc_.Char(6, 65), 201) << "the screen under the list is back";
}

TEST_F(FormEditTest, ListTooWideForTheScreenClosesAgain) {
  // The field covers ten columns but its storage length is 78, and a list that wide does not fit
  // on the screen.
  Open(FormBytes({Field(forms::ListChoiceField, 3, 1, 10, 78), Field(forms::TextField, 5, 10, 19, 10)}));
  forms::ChoiceListTable lists(2, 0);
  lists(0, 0) = "1";
  lists(1, 0) = "GREEN";
  forms::ProgramChoiceLists() = lists;
  // The G asks for the list. As the list cannot open, the Tab must reach the form instead of being
  // lost in it.
  in_.Text("G").Key(9);
  const int16_t lastKey = Run(1, 1);
  EXPECT_EQ(lastKey, 9);
  EXPECT_EQ(state_.CurrentField, 2) << "keys go on after the list failed to open";
  // The letter that asked for the list is not left behind as text.
  EXPECT_EQ(form_.text(1, 0), "          ");
}

TEST_F(FormEditTest, NotesFieldReportsKeysOnePollLate) {
  Open(FormBytes({Field(forms::NotesField, 3, 10, 40, 0).Rows(5), Field(forms::TextField, 8, 10, 19, 10)},
                 {{'H', {"Notes help", ""}}}));
  Run(1, 0);  // set-up shows the notes field, which reads (and drops) a pending key
  std::vector<int16_t> seen;
  in_.Text("AB");
  Call();
  seen.push_back(state_.LastKey);
  Call();
  seen.push_back(state_.LastKey);
  Call();
  seen.push_back(state_.LastKey);
  // The first poll after typing still reports 0, then A and B follow one poll behind. A caller
  // that acts on LastKey sees a typed key a poll late here.
  EXPECT_EQ(seen, (std::vector<int16_t>{0, 65, 66}));
  in_.Extended(59);
  Call();
  EXPECT_TRUE(ScreenHas("Notes help"));
  in_.Text("x");
  Call();
  EXPECT_FALSE(ScreenHas("Notes help")) << "any key closes the box";
  in_.Key(9);
  Call();
  // Keys that leave the field are the exception to the delay: the poll that takes the Tab reports
  // it and moves on.
  EXPECT_EQ(state_.LastKey, 9) << "Tab at once";
  EXPECT_EQ(state_.CurrentField, 2);
  // Text typed into a notes field does not set the change mark.
  EXPECT_EQ(state_.FormChanged, 0);
}

TEST_F(FormEditTest, RecalcHookAfterEachStoreOnly) {
  Open(EditForm(), kEditTexts);
  // The counter runs on from earlier calls, so the test looks at differences.
  int calls = forms::RecalcHookCalls();
  // Q changes the text, then F2 twice: the field is stored at both, although the second F2 finds
  // nothing new.
  in_.Text("Q").Extended(60).Extended(60);
  Run(1, 0);
  EXPECT_EQ(forms::RecalcHookCalls() - calls, 2) << "stored again at each unhandled key";
  calls = forms::RecalcHookCalls();
  in_.Text("150").Key(9);
  Run(3, 0);
  EXPECT_EQ(forms::RecalcHookCalls() - calls, 0) << "not after a refused value";
  calls = forms::RecalcHookCalls();
  // The blank toggles the letter, and the new value is stored at that key without waiting for the
  // field to be left.
  in_.Text(" ");
  Run(6, 0);
  EXPECT_EQ(forms::RecalcHookCalls() - calls, 1) << "a letter field's key at once";

  // The same form with no further text columns: the hook is left out, yet the change is stored and
  // marked as usual.
  Open(EditForm(), kEditTexts, 0);
  calls = forms::RecalcHookCalls();
  in_.Text("Q").Key(9);
  Run(1, 0);
  EXPECT_EQ(forms::RecalcHookCalls() - calls, 0) << "texts without more columns";
  EXPECT_EQ(state_.FormChanged, -1);
}

TEST_F(FormEditTest, TypingTheLastCharacterOfAOneLetterFieldMovesOn) {
  // The field is one column wide, so the first character is also its last: it is upper-cased,
  // stored, and the cursor moves to field 2.
  Open(FormBytes({Field(forms::UpperCaseField, 3, 10, 10, 1), Field(forms::TextField, 5, 10, 19, 10)}));
  in_.Text("b");
  Run(1, 1);
  EXPECT_EQ(form_.text(1, 0), "B");
  EXPECT_EQ(state_.CurrentField, 2);
  EXPECT_EQ(Stored(1), "B");
}

}  // namespace

namespace {

// One field of each type, rows 2 to 19.
std::vector<uint8_t> EachTypeForm() {
  // For most types Rows gives the last row of a field, so the notes run from row 15 to 17, but the
  // calculated field uses it for its storage type. The notes have storage length 0 and take no
  // room in the record.
  return FormBytes({
      Field(forms::TextField, 2, 10, 19, 10),
      Field(forms::UpperCaseField, 3, 10, 19, 10),
      Field(forms::IntegerField, 4, 10, 15, 2),
      Field(forms::SingleRealField, 5, 10, 19, 4).Decimals(2),
      Field(forms::DoubleRealField, 6, 10, 19, 8).Decimals(-1),
      Field(forms::DateField, 7, 10, 19, 2).Limits(prim::kFirstDay, prim::kLastTextDay),
      Field(forms::PhoneField, 8, 10, 23, 10),
      Field(forms::SocialSecurityField, 9, 10, 20, 9),
      Field(forms::ZipCodeField, 10, 10, 19, 9),
      Field(forms::CurrencyField, 11, 10, 21, 8).Decimals(2).Currency("DM"),
      Field(forms::CalculatedField, 12, 10, 15, 4).Rows(forms::LongIntegerField),
      Field(forms::LetterChoiceField, 13, 10, 10, 1).Param("M K"),
      Field(forms::DigitTextField, 14, 10, 14, 5),
      Field(forms::NotesField, 15, 40, 60, 0).Rows(17),
      Field(forms::LongIntegerField, 18, 10, 19, 4),
      Field(forms::DayFirstDateField, 19, 10, 19, 2).Limits(prim::kFirstDay, prim::kLastTextDay),
      Field(forms::ListChoiceField, 20, 10, 17, 8),
      Field(forms::CapitalizedField, 21, 10, 29, 20),
  });
}

TEST_F(FormEditTest, EachTypeIsSetUpStoredAndMadeAgain) {
  Open(EachTypeForm(), {"", "plain", "upper", "42", "2.5", "1234.5", "12-25-89", "(555) 123-4567",
                        "123-45-6789", "12345-6789", "1234.5", "-77", "k", "12345", "notes", "100000",
                        "25-12-1989", "RED", "ann de boer"});
  // No key is queued, so what follows is the work of the set-up alone: layouts, completed dates
  // and letter case.
  Run(1, 0);
  const std::vector<std::string> shown = {"",           "plain     ", "UPPER     ", "    42",
                                          "      2.50", "    1234.5", "12-25-1989", "(555) 123-4567",
                                          "123-45-6789", "12345-6789", " DM 1,234.50", "   -77",
                                          "k",          "12345",      "notes",      "   100,000",
                                          "25-12-1989", "RED     ",   "Ann De Boer         "};
  for (int i = 1; i <= 18; ++i) EXPECT_EQ(form_.text(i, 0), shown[static_cast<size_t>(i)]) << "field " << i;
  // The storage lengths add up to 116, the notes adding nothing.
  EXPECT_EQ(form_.text(0, 0).size(), static_cast<size_t>(forms::BufferLength(form_.table)));
  EXPECT_EQ(Stored(11), Image<int32_t>(-77));
  EXPECT_EQ(Stored(12), "k") << "set-up stores the text as it stands";

  std::vector<std::string> before;
  for (int i = 1; i <= 18; ++i) before.push_back(form_.text(i, 0));
  // The notes are spared because they have no bytes in the record and could not be made again from
  // it.
  for (int i = 1; i <= 18; ++i)
    if (i != 14) form_.text(i, 0).clear();
  int16_t first = 1, last = 0;
  forms::UnpackFormBuffer(first, last, form_.text, form_.table);
  for (int i = 1; i <= 18; ++i) {
    if (i == 13 || i == 14) continue;  // the letter's case and the notes are the texts' own
    // Text to record and back must give the same layout, or a form read from its record would look
    // different from the one entered.
    EXPECT_EQ(form_.text(i, 0), before[static_cast<size_t>(i - 1)]) << "field " << i;
  }

  // Tab through every field: the notes field takes the Tab at once too.
  for (int i = 0; i < 20; ++i) in_.Key(9);
  // Twenty Tabs are more than the way from field 1 to 18 needs; the surplus ones must leave the
  // last field current.
  Drain(1);
  EXPECT_EQ(state_.CurrentField, 18);
}

}  // namespace

namespace {

TEST_F(FormEditTest, ArraysThatAreNoFormStillReportKeys) {
  form_.table.assign(3, forms::FieldRecord{});  // headers with no fields
  form_.text = forms::FormText(1, 2);           // and fewer rows than the table
  in_.Esc();
  callMode_ = 1;
  Call();
  // A program that waits for Esc in a loop could not get out if the editor swallowed keys when it
  // has no fields.
  EXPECT_EQ(state_.LastKey, 27);
  EXPECT_EQ(callMode_, 3);
}

}  // namespace

namespace {

// FindChoiceList looks for the field number among the comma-separated numbers in row 0 and returns
// the column. Column 0 is a real answer, which is why a field without a list gives -1.
TEST(ChoiceLists, FieldsFindTheirColumn) {
  forms::ChoiceListTable lists(2, 1);
  lists(0, 0) = "5";
  lists(0, 1) = "3,12,7";
  // 12 stands between two others and 7 at the end, so neither the first number nor a following
  // comma is needed for a match.
  EXPECT_EQ(forms::FindChoiceList(lists, 12), 1);
  EXPECT_EQ(forms::FindChoiceList(lists, 7), 1);
  EXPECT_EQ(forms::FindChoiceList(lists, 5), 0);
  EXPECT_EQ(forms::FindChoiceList(lists, 4), -1);
  EXPECT_EQ(forms::FindChoiceList(lists, 1), -1) << "12 is not 1";
  // An empty table, as the programs have before they set lists, must give the same -1.
  EXPECT_EQ(forms::FindChoiceList(forms::ChoiceListTable(0, 0), 1), -1);
}

}  // namespace
