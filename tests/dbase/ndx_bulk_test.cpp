// The index written whole against the same keys added one by one: the same entries in the
// same order through the library's walk and through another reader, a tree that the
// library checks, looks up in and goes on changing.
#include "platform/dbase/ndx_bulk.h"

#include <random>

#include "tests/dbase/dbase_fixture.h"
#include "tests/support/dbview.h"

namespace {

constexpr const char* kVendorExpr = "VENDOR + CATEGORY + VEHICLE + DATE";
constexpr int kVendorKey = 53;

class NdxBulkTest : public DbaseTest {
 protected:
  // `count` keys in record order from a few distinct values, so that runs of equal keys
  // cross block boundaries.
  static std::vector<std::string> Keys(size_t count, unsigned distinct) {
    std::mt19937 rng(static_cast<unsigned>(count));
    std::vector<std::string> keys;
    for (size_t i = 0; i < count; ++i) {
      const unsigned v = static_cast<unsigned>(rng() % distinct);
      keys.push_back(Fit("VENDOR " + std::to_string(v % 7), 15) + Fit("CAT " + std::to_string(v), 15) +
                     Fit("VAN", 15) + "2024010" + std::to_string(v % 10));
    }
    return keys;
  }
  std::vector<std::pair<std::string, double>> WalkFile(const std::string& name, bool check = false) {
    int16_t ndx = 0, st = -1;
    dbase::OpenNDX(ndx, st, Path(name), 3, check ? 1 : 0, kVendorExpr, kVendorKey, 0, 0);
    EXPECT_EQ(st, 0) << name;
    auto entries = Walk(ndx);
    dbase::CloseNDX(ndx, st);
    return entries;
  }
  void KeyByKey(const std::string& name, const std::vector<std::string>& keys) {
    ASSERT_EQ(dbase::CreateNDX(Path(name), kVendorExpr, kVendorKey), 0);
    int16_t ndx = 0, st = -1;
    dbase::OpenNDX(ndx, st, Path(name), 3, 0, kVendorExpr, kVendorKey, 0, 0);
    ASSERT_EQ(st, 0);
    for (size_t i = 0; i < keys.size(); ++i) {
      dbase::AddKEY(ndx, st, keys[i], static_cast<double>(i + 1));
      ASSERT_EQ(st, 0);
    }
    dbase::CloseNDX(ndx, st);
  }
  void Bulk(const std::string& name, const std::vector<std::string>& keys) {
    dbase::NdxBulk bulk(kVendorKey);
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(bulk.Add(keys[i], static_cast<uint32_t>(i + 1)), dbase::kOk);
    ASSERT_EQ(bulk.Write(Path(name), kVendorExpr), dbase::kOk);
  }
  // The entries as Perl's XBase::Index reads them, one "key|record" a line.
  std::string PerlEntries(const std::string& name) { return testsupport::XbaseIndexEntries(Path(name)); }
};

TEST_F(NdxBulkTest, HoldsWhatKeyByKeyAddsInTheSameOrderForEveryShapeOfTree) {
  const bool havePerl = testsupport::HaveXbaseIndex();
  struct Case {
    size_t count;
    unsigned distinct;
    bool scattered = false;  // keys differing in most of their places, bytes above 127 too
  } cases[] = {{0, 1}, {1, 1}, {7, 3}, {8, 3}, {56, 2}, {57, 40}, {64, 1}, {3000, 9}, {6000, 5000}, {3000, 40, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    auto keys = Keys(c.count, c.distinct);
    if (c.scattered) {
      std::mt19937 rng(7);
      std::vector<std::string> values(c.distinct);
      for (std::string& v : values) {
        v = std::string(kVendorKey, ' ');
        for (char& b : v) b = rng() % 3 == 0 ? ' ' : static_cast<char>(0x21 + rng() % 0xD0);
      }
      for (std::string& k : keys) k = values[rng() % c.distinct];
    }
    KeyByKey("ONEBYONE.NDX", keys);
    Bulk("BULK.NDX", keys);
    const auto expected = WalkFile("ONEBYONE.NDX");
    ASSERT_EQ(expected.size(), c.count);
    EXPECT_EQ(WalkFile("BULK.NDX", true), expected);
    if (havePerl) {
      const std::string perl = PerlEntries("BULK.NDX");
      EXPECT_EQ(perl, PerlEntries("ONEBYONE.NDX"));
      EXPECT_EQ(static_cast<size_t>(std::count(perl.begin(), perl.end(), '\n')), c.count);
    }
  }
}

TEST_F(NdxBulkTest, LooksUpTheFirstOfEqualKeysAndTakesChangesAfterwards) {
  auto keys = Keys(2000, 1500);
  Bulk("BULK.NDX", keys);
  int16_t ndx = 0, st = -1;
  dbase::OpenNDX(ndx, st, Path("BULK.NDX"), 3, 1, kVendorExpr, kVendorKey, 0, 0);
  ASSERT_EQ(st, 0);
  // Mode 0 finds the lowest record of a run of equal keys.
  size_t last = keys.size() - 1;
  while (std::count(keys.begin(), keys.end(), keys[last]) < 2) --last;
  std::string probe = keys[last];
  double rec = 0;
  dbase::GetKEY(ndx, st, probe, rec, 0);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(rec, static_cast<double>(std::find(keys.begin(), keys.end(), keys[last]) - keys.begin() + 1));
  // Adds and removes keep the tree whole and ordered.
  for (int i = 0; i < 300; ++i) {
    dbase::AddKEY(ndx, st, keys[static_cast<size_t>(i)], 5000.0 + i);
    ASSERT_EQ(st, 0);
    dbase::DeleteKEY(ndx, st, keys[static_cast<size_t>(i * 3)], static_cast<double>(i * 3 + 1));
    ASSERT_EQ(st, 0);
  }
  dbase::CloseNDX(ndx, st);
  const auto entries = WalkFile("BULK.NDX", true);
  EXPECT_EQ(entries.size(), 2000u);
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
}

TEST_F(NdxBulkTest, ReplacesAnIndexAHandleHasOpenAndRefusesWhatAddKeyRefuses) {
  Bulk("BULK.NDX", Keys(3000, 50));
  int16_t ndx = 0, st = -1;
  dbase::OpenNDX(ndx, st, Path("BULK.NDX"), 3, 0, kVendorExpr, kVendorKey, 0, 0);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Walk(ndx).size(), 3000u);
  dbase::NdxBulk bulk(kVendorKey);
  EXPECT_EQ(bulk.Add(std::string(54, 'A'), 1), dbase::kKeyTooLong);
  EXPECT_EQ(bulk.Add("SHORT", 0), dbase::kBadRecordNumber);
  ASSERT_EQ(bulk.Add("SHORT", 2), dbase::kOk);
  ASSERT_EQ(bulk.Add("SHORT", 2), dbase::kOk);  // kept once
  ASSERT_EQ(bulk.Add("EARLIER", 9), dbase::kOk);
  ASSERT_EQ(bulk.Write(Path("BULK.NDX"), kVendorExpr), dbase::kOk);
  const std::vector<std::pair<std::string, double>> expected = {{Fit("EARLIER", kVendorKey), 9},
                                                                {Fit("SHORT", kVendorKey), 2}};
  EXPECT_EQ(Walk(ndx), expected);  // the open handle sees the new file, not its cached blocks
  dbase::CloseNDX(ndx, st);
  EXPECT_EQ(std::filesystem::file_size(Path("BULK.NDX")), 2u * 512u);
}

}  // namespace
