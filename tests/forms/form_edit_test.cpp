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
  return FormBytes(
      {Field(forms::TextField, 3, 10, 19, 10), Field(forms::TextField, 3, 30, 39, 10),
       Field(forms::IntegerField, 5, 10, 15, 2).Limits(1, 99),
       Field(forms::DateField, 5, 30, 39, 2).Limits(prim::kFirstDay, prim::kLastTextDay),
       Field(forms::PhoneField, 7, 10, 23, 10), Field(forms::LetterChoiceField, 7, 30, 30, 1).Param("Y N"),
       Field(forms::ListChoiceField, 9, 10, 19, 10), Field(forms::TextField, 11, 10, 19, 10).Protect(-1)},
      {{'H', {"Name of the vehicle", "", "", "", "", "", "", ""}}});
}
const std::vector<std::string> kEditTexts = {"",      "ALPHA", "", "5", "12-25-1989", "(123) 456-7890",
                                             "N",     "",      "FIXED"};

// Fields for the row search: row 3 at column 40; row 5 at 10, 30 and 50; row 7 at 60;
// row 9 reachable only by the search (Protected 1); row 11 protected.
std::vector<uint8_t> GridForm() {
  return FormBytes({Field(forms::TextField, 3, 40, 45, 6), Field(forms::TextField, 5, 10, 15, 6),
                    Field(forms::TextField, 5, 30, 35, 6), Field(forms::TextField, 5, 50, 55, 6),
                    Field(forms::TextField, 7, 60, 65, 6), Field(forms::TextField, 9, 10, 15, 6).Protect(1),
                    Field(forms::TextField, 11, 10, 15, 6).Protect(-1)});
}

std::vector<uint8_t> LockedForm() {
  return FormBytes({Field(forms::TextField, 3, 10, 19, 10).Protect(-1),
                    Field(forms::TextField, 5, 10, 19, 10).Protect(1)});
}

class FormEditTest : public ::testing::Test {
 protected:
  FormEditTest() {
    int16_t status = 0;
    prim::MouseReset(status);
    form_test::FillScreen(25);
    forms::ProgramChoiceLists() = forms::ChoiceListTable(0, 0);
  }
  ~FormEditTest() override { forms::ProgramChoiceLists() = forms::ChoiceListTable(0, 0); }

  void Open(const std::vector<uint8_t>& bytes, const std::vector<std::string>& texts = {},
            int columns = 2) {
    dir_.Write("T.Frm", bytes);
    form_ = form_test::Load("T", columns);
    ASSERT_EQ(form_.ioError, 0);
    for (size_t i = 1; i < texts.size(); ++i) form_.text(static_cast<int>(i), 0) = texts[i];
  }
  void Call() { forms::FormEdit(form_.text, form_.table, state_, settings_, callMode_); }
  // Starts the dialogue as the programs do, then polls until the script has run out; the
  // last key is the one of the poll that took the script's last event. `extra` idle polls
  // follow (the entry steps of a field the last key moved to run at the next call).
  int16_t Run(int16_t start, int extra = 1) {
    state_.CurrentField = start;
    callMode_ = 1;
    Call();
    int16_t lastKey = state_.LastKey;
    for (int guard = 0; in_.Pending() > 0 && guard < 200; ++guard) {
      Call();
      lastKey = state_.LastKey;
    }
    for (int i = 0; i < extra; ++i) Call();
    return lastKey;
  }
  std::string Stored(int i) const {
    const auto& f = form_.table[static_cast<size_t>(i)];
    return form_.text(0, 0).substr(static_cast<size_t>(f.BufferPosition - 1),
                                   static_cast<size_t>(f.StorageLength));
  }
  bool ScreenHas(const std::string& text) const {
    for (int r = 1; r <= 25; ++r)
      if (pc_.RowText(r).find(text) != std::string::npos) return true;
    return false;
  }

  host::HeadlessPc pc_;
  HeadlessHost& in_ = pc_.host();
  form_test::ScratchDir dir_;
  form_test::LoadedForm form_;
  forms::FormState state_;
  widgets::ScreenSettings settings_;
  int16_t callMode_ = 1;
};

template <class T>
std::string Image(T v) {
  std::string s(sizeof v, '\0');
  std::memcpy(s.data(), &v, sizeof v);
  return s;
}

struct EditCase {
  const char* name;
  std::vector<uint8_t> (*form)();
  int16_t start;
  std::function<void(HeadlessHost&)> script;
  int16_t currentField;
  int16_t lastKey;
  int16_t formChanged;
  std::vector<std::pair<int, std::string>> texts = {};
  std::vector<std::pair<int, std::string>> packed = {};
  std::string screen = {};
  int16_t insertMode = 0;
  bool withList = false;
};

TEST_F(FormEditTest, Table) {
  const int16_t newYear = prim::DateToDayNumber("01-02-1990");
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
    while (!console::Inkey().empty()) {
    }
    form_test::FillScreen(25);
    if (c.withList) {
      forms::ChoiceListTable lists(4, 1);
      lists(0, 1) = "3,7";
      lists(1, 1) = "RED";
      lists(2, 1) = "GREEN";
      lists(3, 1) = "BLUE";
      forms::ProgramChoiceLists() = lists;
    } else {
      forms::ProgramChoiceLists() = forms::ChoiceListTable(0, 0);
    }
    Open(c.form(), c.form == EditForm ? kEditTexts : std::vector<std::string>{});
    state_ = forms::FormState{};
    state_.InsertMode = c.insertMode;
    c.script(in_);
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
    if (std::string(c.name).starts_with("range")) {
      EXPECT_EQ(in_.bells() - bellsBefore, 1);
    }
    // Close whatever box the case left open, so the next case starts clean.
    in_.Esc();
    Call();
  }
}

}  // namespace
