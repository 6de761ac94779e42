// Index look-ups, walks, adds and deletes through the library operations.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <set>

#include "platform/dbase/block_cache.h"
#include "platform/dbase/status.h"
#include "tests/dbase/dbase_fixture.h"
#include "tests/dbase/ndx_check.h"

namespace {

// The parts are fitted to 15, 15 and 8 characters, 38 in all, which is the key length the history
// indexes here are created and opened with. A wrong width would shift the later parts and change
// the sort order.
std::string HistKey(const std::string& v, const std::string& c, const std::string& d) {
  return DbaseTest::Fit(v, 15) + DbaseTest::Fit(c, 15) + DbaseTest::Fit(d, 8);
}

// Gives a test an open index of five entries that walk in the order CAR 5, TRUCK1 OIL 1, TRUCK1
// OIL 2, TRUCK1 TIRES 3, VAN 4. The record numbers expected in the tests below follow from that
// order, so a changed or added entry here changes them too.
class IndexTest : public DbaseTest {
 protected:
  void SetUp() override {
    DbaseTest::SetUp();
    ASSERT_EQ(dbase::CreateNDX(Path("HISTINDX.NDX"), kHistExpr, 38), 0);
    Open(ndx_);
    // Record 2 is added before record 1 under the same key: equal keys still come back by
    // record number.
    Add(ndx_, HistKey("TRUCK1", "OIL", "20240101"), 2);
    Add(ndx_, HistKey("TRUCK1", "OIL", "20240101"), 1);
    Add(ndx_, HistKey("TRUCK1", "TIRES", "20230505"), 3);
    Add(ndx_, HistKey("VAN", "OIL", "20220202"), 4);
    // Added last but sorted first, so a walk that followed the order of adding would show up at
    // its first entry.
    Add(ndx_, HistKey("CAR", "BRAKES", "20210101"), 5);
  }
  // Each call gives a separate handle on the same file, which the tests use to check that handles
  // keep positions of their own. A failed assertion leaves only this helper; the calling test runs
  // on.
  void Open(int16_t& h) {
    int16_t st = -1;
    dbase::OpenNDX(h, st, Path("HISTINDX.NDX"), 3, 0, kHistExpr, 38, 0, 0);
    ASSERT_EQ(st, 0);
  }
  static void Add(int16_t h, const std::string& key, double rec) {
    int16_t st = -1;
    dbase::AddKEY(h, st, key, rec);
    ASSERT_EQ(st, 0) << key;
  }
  int16_t ndx_ = 0;
};

// One look-up and what it must leave behind. For a miss the rec value is not used: the loop then
// expects the caller's record number to be unchanged.
struct KeyStep {
  const char* name;
  int16_t mode;
  std::string key;
  bool hit;
  double rec;          // record number of the hit
  std::string keyOut;  // key argument afterwards
};

// The steps share one handle and build on each other: a mode 1 step goes on from the last hit
// above it, so rows can't be reordered or dropped on their own. For example the miss on TRUCK2
// leaves the position at record 3, and the mode 1 step after it gives record 4.
TEST_F(IndexTest, GetKeyModesInSequence) {
  const std::string blanks38(38, ' ');
  const std::string truckTires30 = Fit("TRUCK1", 15) + Fit("TIRES", 15);
  const KeyStep steps[] = {
      {"mode 0 full key finds the first of two equal keys", 0, HistKey("TRUCK1", "OIL", "20240101"), true, 1,
       HistKey("TRUCK1", "OIL", "20240101")},
      {"mode 1 steps to the equal key of the higher record", 1, "", true, 2, HistKey("TRUCK1", "OIL", "20240101")},
      {"mode 1 leaves the duplicates", 1, "", true, 3, HistKey("TRUCK1", "TIRES", "20230505")},
      {"mode 0 with 30 of 38 characters gives the full key", 0, truckTires30, true, 3,
       HistKey("TRUCK1", "TIRES", "20230505")},
      {"mode 0 miss leaves the key alone", 0, Fit("TRUCK2", 15), false, 0, Fit("TRUCK2", 15)},
      {"mode 1 after a miss goes on from the last hit", 1, "", true, 4, HistKey("VAN", "OIL", "20220202")},
      {"mode 3 from blanks starts at the beginning", 3, blanks38, true, 5, HistKey("CAR", "BRAKES", "20210101")},
      {"mode 3 between keys finds the next", 3, Fit("TRUCK1", 15) + "P", true, 3,
       HistKey("TRUCK1", "TIRES", "20230505")},
      {"mode 3 past the end", 3, "ZZZ", false, 0, "ZZZ"},
      {"mode 0 of the last key", 0, Fit("VAN", 15), true, 4, HistKey("VAN", "OIL", "20220202")},
      {"mode 1 at the end", 1, "", false, 0, ""},
      {"mode 1 stays at the end", 1, "", false, 0, ""},
      {"a key longer than the key length is refused", 0, blanks38 + "X", false, 0, blanks38 + "X"},
  };
  for (const KeyStep& s : steps) {
    // A copy, because a hit writes the full stored key back into the argument: 30 characters go in
    // and 38 come out.
    std::string key = s.key;
    // A value no entry has, so that a miss that wrote to the record number would be noticed.
    double rec = -1;
    int16_t st = -1;
    dbase::GetKEY(ndx_, st, key, rec, s.mode);
    EXPECT_EQ(st == 0, s.hit) << s.name;
    EXPECT_EQ(key, s.keyOut) << s.name;
    EXPECT_EQ(rec, s.hit ? s.rec : -1) << s.name;
  }
  // One character over the key length. The table tells only zero from nonzero status, so the exact
  // code is checked here.
  std::string key(39, 'A');
  double rec = 0;
  int16_t st = 0;
  dbase::GetKEY(ndx_, st, key, rec, 3);
  EXPECT_EQ(st, dbase::kKeyTooLong);
}

// The bytes 0x00 and 0x1b sort below the blank, 0x20. Sought literally, a blank key would land
// behind both entries and give record 5; a blank start has to mean the front of the index, so 7, 6
// and 5 are expected.
TEST_F(IndexTest, BlanksStartBeforeKeysOfControlBytes) {
  // The zero byte is built by count because a string made from a literal would end at it.
  const std::string escape = "\x1b" "VENDOR", nul = std::string(1, '\0') + "X";
  Add(ndx_, HistKey(escape, "OIL", "20240101"), 6);
  Add(ndx_, HistKey(nul, "OIL", "20240101"), 7);
  // Full length, one blank and no characters at all must act alike. Each round starts with mode 3,
  // which sets the position afresh for the two mode 1 steps.
  for (const std::string& blanks : {std::string(38, ' '), std::string(1, ' '), std::string()}) {
    std::string key = blanks;
    double rec = 0;
    int16_t st = -1;
    dbase::GetKEY(ndx_, st, key, rec, 3);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(rec, 7) << "from " << blanks.size() << " blanks";
    dbase::GetKEY(ndx_, st, key, rec, 1);
    EXPECT_EQ(rec, 6);
    dbase::GetKEY(ndx_, st, key, rec, 1);
    EXPECT_EQ(rec, 5) << "then the keys above the blank";
  }
  // Blank then A sorts above both control-byte keys and below CAR, so the literal search gives
  // record 5; taken as blanks it would give record 7.
  std::string key = " A";
  double rec = 0;
  int16_t st = -1;
  dbase::GetKEY(ndx_, st, key, rec, 3);
  EXPECT_EQ(rec, 5) << "a key that is not all blanks is sought as it is";
}

// Two things must not disturb a handle's place: a look-up through another handle, and adds through
// the handle itself, even where they shift entries around it.
TEST_F(IndexTest, PositionSurvivesOtherHandlesAndOwnAdds) {
  int16_t other = 0;
  Open(other);
  std::string key(38, ' ');
  double rec = 0;
  int16_t st = -1;
  dbase::GetKEY(ndx_, st, key, rec, 3);
  ASSERT_EQ(rec, 5);  // CAR
  std::string otherKey = Fit("VAN", 15);
  dbase::GetKEY(other, st, otherKey, rec, 0);
  ASSERT_EQ(rec, 4);
  dbase::GetKEY(ndx_, st, key, rec, 1);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(rec, 1) << "a look-up on another handle moved this one";

  // The handle stands on record 1. Record 7 goes in ahead of it, behind its equal key of record 2,
  // and must be met; AAA goes in behind it and must not be. The rest of the walk is therefore 2,
  // 7, 3, 4, without 8.
  Add(ndx_, HistKey("TRUCK1", "OIL", "20240101"), 7);
  Add(ndx_, HistKey("AAA", "OIL", "20240101"), 8);
  std::vector<double> seen;
  for (dbase::GetKEY(ndx_, st, key, rec, 1); st == 0; dbase::GetKEY(ndx_, st, key, rec, 1)) seen.push_back(rec);
  EXPECT_EQ(seen, (std::vector<double>{2, 7, 3, 4}));
  int16_t closed = -1;
  dbase::CloseNDX(other, closed);
  EXPECT_EQ(closed, 0);
}

// An entry is identified by key and record number together, so a delete must match both. Record 1
// under the same key has to survive all three calls.
TEST_F(IndexTest, DeleteKeyRemovesOneOfTwoEqualKeys) {
  int16_t st = -1;
  dbase::DeleteKEY(ndx_, st, HistKey("TRUCK1", "OIL", "20240101"), 2);
  ASSERT_EQ(st, 0);
  dbase::DeleteKEY(ndx_, st, HistKey("TRUCK1", "OIL", "20240101"), 2);
  EXPECT_NE(st, 0) << "deleted twice";
  dbase::DeleteKEY(ndx_, st, HistKey("TRUCK1", "OIL", "20240101"), 9);
  EXPECT_NE(st, 0) << "the key under another record";
  auto entries = Walk(ndx_);
  std::vector<double> recs;
  for (auto& e : entries) recs.push_back(e.second);
  EXPECT_EQ(recs, (std::vector<double>{5, 1, 3, 4}));
}

// The stored key is the padded one: BUS goes in with 3 characters and is found by its 38-character
// form.
TEST_F(IndexTest, AddKeyPadsShortKeysAndRefusesBadRecordNumbers) {
  int16_t st = -1;
  dbase::AddKEY(ndx_, st, "BUS", 9);
  ASSERT_EQ(st, 0);
  std::string key = Fit("BUS", 38);
  double rec = 0;
  dbase::GetKEY(ndx_, st, key, rec, 0);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(rec, 9);
  // The record number is passed as a double, so zero, negative and fractional values can arrive
  // and must be refused.
  for (double bad : {0.0, -1.0, 1.5}) {
    dbase::AddKEY(ndx_, st, "BUS", bad);
    EXPECT_NE(st, 0) << bad;
  }
  dbase::AddKEY(ndx_, st, std::string(39, 'B'), 10);
  EXPECT_EQ(st, dbase::kKeyTooLong);
  dbase::AddKEY(ndx_, st, "BUS", 9);
  EXPECT_NE(st, 0) << "the same key for the same record twice";
}

// The expression and the length given at opening must fit those the index was created with. The
// field order counts as well: swapping CATEGORY and VEHICLE keeps the length of 38 but is a
// mismatch.
TEST_F(IndexTest, OpenChecksKeyExpressionAndLength) {
  int16_t h = 0, st = -1;
  dbase::OpenNDX(h, st, Path("HISTINDX.NDX"), 3, 0, "VEHICLE+CATEGORY+DATE", 38, 0, 0);
  EXPECT_EQ(st, 0) << "blanks in the expression do not count";
  dbase::CloseNDX(h, st);
  dbase::OpenNDX(h, st, Path("HISTINDX.NDX"), 3, 0, kHistExpr, 30, 0, 0);
  EXPECT_EQ(st, dbase::kKeyMismatch);
  dbase::OpenNDX(h, st, Path("HISTINDX.NDX"), 3, 0, "CATEGORY + VEHICLE + DATE", 38, 0, 0);
  EXPECT_EQ(st, dbase::kKeyMismatch);
}

TEST_F(IndexTest, StartEmptyFormCreatesOrEmptiesTheIndex) {
  int16_t h = 0, st = -1;
  // The last argument is 6 here and 0 in the ordinary opens. The index holds the five entries of
  // SetUp at this point, so an empty walk shows that they were dropped.
  dbase::OpenNDX(h, st, Path("HISTINDX.NDX"), 3, 0, kHistExpr, 38, 0, 6);
  ASSERT_EQ(st, 0);
  EXPECT_TRUE(Walk(h).empty());
  EXPECT_TRUE(Walk(ndx_).empty()) << "a handle open before saw the old keys";
  dbase::CloseNDX(h, st);
  dbase::OpenNDX(h, st, Path("NEWINDEX.NDX"), 3, 0, "VEHICLE", 15, 0, 6);
  ASSERT_EQ(st, 0) << "missing file";
  dbase::AddKEY(h, st, "A", 1);
  EXPECT_EQ(st, 0);
  dbase::CloseNDX(h, st);
}

// Reads the file through the checker's own reader instead of an index handle, so an error shared
// by the library's adds and walks still shows. A bad tree is reported but does not stop the
// caller, which gets the entries that were read.
std::vector<std::pair<std::string, uint32_t>> DecodeIndexFile(const std::string& path) {
  ndxcheck::RawTree raw = ndxcheck::ReadRaw(path);
  EXPECT_EQ(raw.problem, "") << path;
  return raw.entries;
}

// Many keys with duplicates, added and deleted at random against a model; the tree walk,
// the look-ups, a reopen with a full check and the raw file must all agree with it.
void ModelRun(DbaseTest& t, const std::string& name, const std::string& expr, int keyLength, int count,
              unsigned seed) {
  int16_t h = 0, st = -1;
  ASSERT_EQ(dbase::CreateNDX(t.Path(name), expr, keyLength), 0);
  dbase::OpenNDX(h, st, t.Path(name), 3, 0, expr, static_cast<int16_t>(keyLength), 0, 0);
  ASSERT_EQ(st, 0);
  // A fixed seed repeats the same keys and deletes on each run, so a failure can be reproduced.
  std::mt19937 rng(seed);
  // The set sorts by key and then by record number, the order the index must keep, so the two can
  // be compared entry by entry.
  std::set<std::pair<std::string, uint32_t>> model;
  auto randomKey = [&] {
    // Drawing from about a third as many names as there are adds makes duplicates common: 6000
    // adds share 2001 possible keys.
    std::string k = "K" + std::to_string(rng() % (count / 3 + 1));
    return DbaseTest::Fit(k, static_cast<size_t>(keyLength));
  };
  for (int i = 1; i <= count; ++i) {
    std::string k = randomKey();
    dbase::AddKEY(h, st, k, i);
    ASSERT_EQ(st, 0);
    model.insert({k, static_cast<uint32_t>(i)});
    // The first delete comes after three adds, so the model is not empty and the modulo is
    // defined. 6000 adds and 2000 deletes leave 4000 entries.
    if (i % 3 == 0) {  // delete a random entry present
      auto it = model.begin();
      std::advance(it, static_cast<long>(rng() % model.size()));
      dbase::DeleteKEY(h, st, it->first, it->second);
      ASSERT_EQ(st, 0);
      // Erased only after the delete, which still reads the key and record through the iterator.
      model.erase(it);
    }
  }
  // Captures by reference, so it compares with the model as it is at the call. An assertion that
  // fails inside ends only the lambda, not the run.
  auto check = [&](int16_t handle) {
    auto walked = DbaseTest::Walk(handle);
    ASSERT_EQ(walked.size(), model.size());
    size_t i = 0;
    for (const auto& m : model) {
      ASSERT_EQ(walked[i].first, m.first);
      ASSERT_EQ(walked[i].second, m.second);
      ++i;
    }
    for (int j = 0; j < 200; ++j) {
      std::string k = randomKey();
      std::string probe = k;
      double rec = 0;
      dbase::GetKEY(handle, st, probe, rec, 0);
      // Record numbers start at 1, so searching from record 0 gives the lowest record of the key,
      // the one mode 0 must return. Keys no longer or never present take the other branch and must
      // miss.
      auto it = model.lower_bound({k, 0});
      if (it != model.end() && it->first == k) {
        ASSERT_EQ(st, 0) << k;
        ASSERT_EQ(rec, it->second) << k;
      } else {
        ASSERT_NE(st, 0) << k;
      }
    }
  };
  check(h);
  dbase::CloseNDX(h, st);
  dbase::OpenNDX(h, st, t.Path(name), 0, 1, expr, static_cast<int16_t>(keyLength), 0, 0);
  ASSERT_EQ(st, 0) << "reopen with a full check";
  check(h);
  auto raw = DecodeIndexFile(t.Path(name));
  // With both end iterators given, a difference in length counts as unequal too.
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), model.begin(), model.end())) << "file as the format reads it";
  dbase::CloseNDX(h, st);
  // Emptied completely, the index still works.
  dbase::OpenNDX(h, st, t.Path(name), 3, 0, expr, static_cast<int16_t>(keyLength), 0, 0);
  // Deletes in ascending order, so each one takes the first entry left in the tree until none
  // remains.
  for (const auto& m : model) {
    dbase::DeleteKEY(h, st, m.first, m.second);
    ASSERT_EQ(st, 0);
  }
  EXPECT_TRUE(DbaseTest::Walk(h).empty());
  dbase::AddKEY(h, st, "AGAIN", 1);
  EXPECT_EQ(DbaseTest::Walk(h).size(), 1u);
  dbase::CloseNDX(h, st);
}

TEST_F(DbaseTest, TreeMatchesModelWithShortKeys) { ModelRun(*this, "SHORT.NDX", "VEHICLE", 15, 6000, 1); }
// Longer keys leave room for fewer entries in a block, so the same number of adds spreads over
// more blocks and splits them more often than the short keys do.
TEST_F(DbaseTest, TreeMatchesModelWithLongKeys) {
  ModelRun(*this, "LONG.NDX", "VENDOR + CATEGORY + VEHICLE + DATE", 53, 6000, 2);
}
TEST_F(DbaseTest, TreeMatchesModelThroughASmallCache) {
  auto& cache = dbase::BlockCache::Instance();
  // The cache is shared by the whole test program, so its capacity is put back at the end. A
  // failed assertion inside ModelRun returns only from there, and the restore still runs.
  const size_t capacity = cache.Capacity();
  cache.SetCapacity(8);  // every operation evicts
  ModelRun(*this, "SMALL.NDX", "VENDOR + CATEGORY + VEHICLE + DATE", 53, 3000, 3);
  EXPECT_LE(cache.Resident(), 8u);
  cache.SetCapacity(capacity);
}

// Ascending adds must leave full blocks behind. The limit of 110 blocks leaves 10 beyond the 100
// leaves; splitting down the middle would leave leaves about half full, near 200 of them, and
// break it.
TEST_F(DbaseTest, KeysAddedInOrderFillBlocks) {
  int16_t h = 0, st = -1;
  ASSERT_EQ(dbase::CreateNDX(Path("ORDER.NDX"), "VEHICLE", 15), 0);
  dbase::OpenNDX(h, st, Path("ORDER.NDX"), 3, 0, "VEHICLE", 15, 0, 0);
  char key[16];
  for (int i = 1; i <= 2100; ++i) {
    // Zero-filled to six digits so that text order is number order; without it V10 would sort
    // before V9.
    std::snprintf(key, sizeof key, "V%06d", i);
    dbase::AddKEY(h, st, key, i);
    ASSERT_EQ(st, 0);
  }
  dbase::CloseNDX(h, st);
  // 21 keys a block: 100 full leaves and a handful of inner blocks.
  EXPECT_LE(std::filesystem::file_size(Path("ORDER.NDX")), 512u * 110);
  EXPECT_EQ(DecodeIndexFile(Path("ORDER.NDX")).size(), 2100u);
}

std::string DateOf(int year, int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
  return text;
}

// The block fetches of the library so far.
uint64_t Fetches() { return dbase::CurrentIoCounts().blockFetches; }

// With one key throughout, only the record number can tell entries apart, so searches, duplicate
// checks and deletes must all steer by it inside the tree.
TEST_F(DbaseTest, HundredThousandEqualKeysStayInRecordOrder) {
  constexpr uint32_t kCount = 100000;
  int16_t h = 0, st = -1;
  ASSERT_EQ(dbase::CreateNDX(Path("SAME.NDX"), kHistExpr, 38), 0);
  dbase::OpenNDX(h, st, Path("SAME.NDX"), 3, 0, kHistExpr, 38, 0, 0);
  ASSERT_EQ(st, 0);
  const std::string key = HistKey("TRUCK1", "FUEL", "19900101");
  std::vector<uint32_t> order(kCount);
  for (uint32_t i = 0; i < kCount; ++i) order[i] = i + 1;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  uint64_t lastFetches = 0;
  for (uint32_t i = 0; i < kCount; ++i) {
    // Counts only the last 1000 adds, when the tree is close to its full size and a search costs
    // the most.
    if (i == kCount - 1000) lastFetches = Fetches();
    dbase::AddKEY(h, st, key, order[i]);
    ASSERT_EQ(st, 0) << "add " << i + 1;
  }
  // A search within the run reads a few blocks a level, never the run itself.
  const double perAdd = static_cast<double>(Fetches() - lastFetches) / 1000;
  const int height = dbase::IndexHeight(h);
  // The limit grows with the square of the height and not with the run: at height 5 it allows 100
  // fetches, far fewer than reading the blocks of 100,000 entries would take.
  EXPECT_LE(perAdd, 4.0 * height * height) << "height " << height;
  std::cout << "100,000 equal keys: " << perAdd << " block fetches an add at height " << height << "\n";
  // Record 500 is already in the run, so the add must find that exact pair among its equals and
  // refuse it.
  dbase::AddKEY(h, st, key, 500);
  EXPECT_EQ(st, dbase::kDuplicateEntry);
  auto walked = Walk(h);
  ASSERT_EQ(walked.size(), kCount);
  for (uint32_t i = 0; i < kCount; ++i) ASSERT_EQ(walked[i].second, i + 1);
  // Every third record goes; look-ups and the walk go on in record order.
  const uint64_t before = Fetches();
  for (uint32_t r = 3; r <= kCount; r += 3) {
    dbase::DeleteKEY(h, st, key, r);
    ASSERT_EQ(st, 0) << r;
  }
  // 33,333 records are deleted, 3 to 99,999, and each may cost on average no more than an add,
  // using the height measured before the deletes.
  EXPECT_LE(static_cast<double>(Fetches() - before) / (kCount / 3), 4.0 * height * height);
  dbase::DeleteKEY(h, st, key, 3);
  EXPECT_EQ(st, dbase::kNotFound);
  // With record 1 gone too, the run begins 2, 4, 5: the look-up must give 2, and the step after it
  // must pass over the deleted 3.
  dbase::DeleteKEY(h, st, key, 1);
  std::string probe = key;
  double rec = 0;
  dbase::GetKEY(h, st, probe, rec, 0);
  EXPECT_EQ(rec, 2);
  dbase::GetKEY(h, st, probe, rec, 1);
  EXPECT_EQ(rec, 4);
  dbase::CloseNDX(h, st);
  ndxcheck::RawTree raw = ndxcheck::ReadRaw(Path("SAME.NDX"));
  EXPECT_EQ(raw.problem, "");
  // 100,000 less 33,333 less record 1 makes 66,666.
  ASSERT_EQ(raw.entries.size(), kCount - kCount / 3 - 1);
  // The first entry is compared with 0, below any valid record number; after that each must be
  // strictly higher than the one before, which also rules out repeats.
  for (size_t i = 0; i < raw.entries.size(); ++i) ASSERT_LT(i == 0 ? 0 : raw.entries[i - 1].second, raw.entries[i].second);
  std::string error;
  auto read = ndxcheck::ReadWithXbase({Path("SAME.NDX")}, error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_TRUE(read[0] == raw.entries) << "Perl XBase reads the run as the tree holds it";
}

// A run of equal keys starting at every position of a block and as long as part of a block,
// one block, or several: added out of order, then deleted one by one, each in turn.
TEST_F(DbaseTest, EqualKeyRunsAcrossBlockBoundariesAtEveryPosition) {
  const std::string run = HistKey("TRUCK1", "FUEL", "19900115");
  for (int start = 0; start <= 10; ++start) {
    for (int length : {1, 9, 10, 11, 23, 41}) {
      SCOPED_TRACE("run of " + std::to_string(length) + " after " + std::to_string(start) + " keys");
      int16_t h = 0, st = -1;
      ASSERT_EQ(dbase::CreateNDX(Path("RUN.NDX"), kHistExpr, 38), 0);
      dbase::OpenNDX(h, st, Path("RUN.NDX"), 3, 0, kHistExpr, 38, 0, 0);
      std::set<std::pair<std::string, uint32_t>> model;
      std::vector<std::pair<std::string, uint32_t>> adds;
      uint32_t record = 0;
      // These dates fall before the run's 15 January, so exactly start entries precede it. The
      // days repeat after nine: with start at 10 the tenth key equals the first under another
      // record number.
      for (int i = 0; i < start; ++i) adds.push_back({HistKey("TRUCK1", "FUEL", DateOf(1990, 1, 1 + i % 9)), ++record});
      std::vector<uint32_t> runRecords;
      for (int i = 0; i < length; ++i) {
        adds.push_back({run, ++record});
        runRecords.push_back(record);
      }
      // Fifteen later dates, 10 to 24 February, keep entries behind the run, so its end is not the
      // end of the index.
      for (int i = 0; i < 15; ++i) adds.push_back({HistKey("TRUCK1", "FUEL", DateOf(1990, 2, 10 + i)), ++record});
      // Each pair of start and length gets its own seed, and so its own order of adding: start 3
      // with length 41 gives 341.
      std::shuffle(adds.begin(), adds.end(), std::mt19937(static_cast<unsigned>(start * 100 + length)));
      for (const auto& [k, r] : adds) {
        dbase::AddKEY(h, st, k, r);
        ASSERT_EQ(st, 0);
        model.insert({k, r});
      }
      if (start == 3) {  // one row of runs read by Perl XBase too, every write being in the file
        std::string error;
        auto read = ndxcheck::ReadWithXbase({Path("RUN.NDX")}, error);
        EXPECT_EQ(error, "");
        EXPECT_TRUE(read.size() == 1 && std::equal(read[0].begin(), read[0].end(), model.begin(), model.end()));
      }
      std::shuffle(runRecords.begin(), runRecords.end(), std::mt19937(static_cast<unsigned>(length)));
      for (uint32_t r : runRecords) {
        // The whole index is compared before each delete, so a lost or misplaced entry is caught
        // at the delete that caused it.
        auto walked = Walk(h);
        ASSERT_TRUE(std::equal(walked.begin(), walked.end(), model.begin(), model.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; }));
        std::string probe = run;
        double found = 0;
        dbase::GetKEY(h, st, probe, found, 0);
        ASSERT_EQ(st, 0);
        // As the deletes come in shuffled order, the lowest record left changes along the way and
        // is taken from the model.
        EXPECT_EQ(found, model.lower_bound({run, 0})->second) << "the run's first record";
        // The entry is still present here, so the add must be refused. Placed after the delete, it
        // would put the entry back.
        dbase::AddKEY(h, st, run, r);
        EXPECT_EQ(st, dbase::kDuplicateEntry);
        dbase::DeleteKEY(h, st, run, r);
        ASSERT_EQ(st, 0) << "delete of record " << r;
        model.erase({run, r});
        dbase::DeleteKEY(h, st, run, r);
        EXPECT_EQ(st, dbase::kNotFound);
      }
      dbase::CloseNDX(h, st);
      // Read after the close, when the run is gone and only the start entries before it and the 15
      // after it should remain.
      auto raw = DecodeIndexFile(Path("RUN.NDX"));
      EXPECT_TRUE(std::equal(raw.begin(), raw.end(), model.begin(), model.end()));

    }
  }
}

}  // namespace
