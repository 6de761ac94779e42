// The number and date fields of the shipped forms take what the programs keep: a number
// field's limits are what its data-file field holds (or less, where a report prints the value
// in a narrower picture), and the field is wide enough to show its upper limit with its
// separators; the history date takes the years the history program accepts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "forms/field_values.h"
#include "forms/form_boxes.h"
#include "forms/form_file.h"
#include "frame/form_numbers.h"
#include "frame/notice.h"
#include "primitives/dates.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A shipped form's two files copied into the scratch directory, where the form is read
// from: the count of its fields.
int16_t CopyShippedForm(const char* form, const testsupport::ScratchDir& dir) {
  for (const char* ext : {".Frm", ".SCR"})
    fs::copy_file(fs::path(VELM_DATA_DIR) / (std::string(form) + ext), dir.path() / (std::string(form) + ext),
                  fs::copy_options::overwrite_existing);
  return forms::CountFormFields(form);
}

// The form's `fields` fields and their texts, as the programs load them.
struct LoadedForm {
  LoadedForm(const char* form, int16_t fields) : table(static_cast<size_t>(fields) + 1), text(fields, 2) {
    forms::LoadFormFile(form, 0, table, text);
  }
  forms::FieldTable table;
  forms::FormText text;
};

TEST(ShippedFormsTest, NumberAndDateLimitsMatchWhatTheProgramsKeep) {
  struct Case {
    const char* form;
    int16_t field;
    const char* what;
    double lower, upper;
  } cases[] = {
      {"VELMHIST", 4, "DATE, the years 1970 to 2065 that can be shown", static_cast<double>(prim::DateToDayNumber("01-01-1970")),
       static_cast<double>(prim::DateToDayNumber("11-17-2065"))},
      {"VELMHIST", 6, "MILEAGE, \"######.#\"", 0, 999999.9},
      {"VELMHIST", 8, "COST, printed \"###,###.##\"", 0, 999999.99},
      {"VELMHIST", 10, "VOLUME, printed \"#####.#\"", 0, 99999.9},
      {"VELMVEHC", 5, "INITODOM, printed \"######.#\"", 0, 999999.9},
      {"VELMCATG", 4, "DAYS, printed \"####\"", 0, 9999},
      {"VELMCATG", 5, "MILES, due miles printed \"######.#\"", 0, 999999.9},
      {"VELMVHCT", 5, "DAYS of the link, printed \"####\"", 0, 9999},
      {"VELMVHCT", 6, "MILES of the link, due miles printed \"######.#\"", 0, 999999.9},
  };
  testsupport::ScratchDir dir("shipped-forms");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " field " + std::to_string(c.field) + ": " + c.what);
    const int16_t n = CopyShippedForm(c.form, dir);
    ASSERT_GE(n, c.field);
    const LoadedForm loaded(c.form, n);
    const forms::FieldRecord& f = loaded.table[static_cast<size_t>(c.field)];
    EXPECT_DOUBLE_EQ(f.LowerLimit, c.lower);
    EXPECT_DOUBLE_EQ(f.UpperLimit, c.upper);
    if (!forms::IsNumberType(forms::EffectiveType(f))) continue;
    std::string shown(static_cast<size_t>(f.LastColumn - f.FirstColumn + 1), ' ');
    forms::FormatNumberField(c.upper, f, shown);
    EXPECT_EQ(shown.find('%'), std::string::npos) << "the upper limit is shown as " << shown;
  }
}

// The status line each record program writes its notices into holds the added notice of a
// refused number whole.
TEST(ShippedFormsTest, TheStatusLineHoldsTheRefusedNumbersNotice) {
  const struct {
    const char* form;
    int16_t field;
  } cases[] = {{"VELMHIST", 14}, {"VELMVEHC", 7}, {"VELMCATG", 7}, {"VELMVHCT", 8}};
  testsupport::ScratchDir dir("shipped-forms");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    const int16_t n = CopyShippedForm(c.form, dir);
    ASSERT_GE(n, c.field);
    const LoadedForm loaded(c.form, n);
    const forms::FieldRecord& f = loaded.table[static_cast<size_t>(c.field)];
    EXPECT_LE(std::string(frame::kNumberDoesNotFit).size(), static_cast<size_t>(f.LastColumn - f.FirstColumn + 1));
  }
}

// The help of every field shows whole in the form's message box, which takes four lines of
// 64 characters broken between words.
TEST(ShippedFormsTest, EveryHelpTextFitsTheMessageBox) {
  testsupport::ScratchDir dir("shipped-forms");
  for (const char* form : {"VELMHIST", "VELMVEHC", "VELMCATG", "VELMVHCT"}) {
    SCOPED_TRACE(form);
    const int16_t n = CopyShippedForm(form, dir);
    ASSERT_GT(n, 0);
    const LoadedForm loaded(form, n);
    for (int16_t k = 1; k <= n; ++k) {
      const std::string help = loaded.text(k, forms::kHelpColumn);
      EXPECT_LE(frame::BreakBetweenWords(help, forms::kMessageBoxMaxWidth).size(),
                static_cast<size_t>(forms::kMessageBoxMaxLines))
          << "field " << k << ": " << help;
    }
  }
}

}  // namespace
