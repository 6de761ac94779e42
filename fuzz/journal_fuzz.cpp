// The replacement journal REPLACE.JNL from arbitrary bytes: planted in a data folder that
// holds a pair, its reorganiser's work files and another program's file, and met by the
// next open of the pair, as a program meets one that a reorganiser left or anyone wrote.
// Whatever the journal says, nothing outside the data folder may be opened, moved, made or
// deleted, and the opens must end in a status; a pair that opens must walk. A journal that
// is not followed is set aside and retired as the reorganiser does it.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "platform/dbase/dbase.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKeyLength = 8;
const char* const kExpression = "KEY";

// The folder: data/ is the data directory; beside it a file and a folder of someone else's.
const fuzzsupport::FuzzScratch& Scratch() {
  static const fuzzsupport::FuzzScratch scratch("journal_fuzz", true);
  return scratch;
}
std::string Data() { return Scratch().path() + "/data"; }

std::vector<uint8_t> Bytes(const std::string& path) {
  std::vector<uint8_t> out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t block[4096];
    for (size_t got; (got = std::fread(block, 1, sizeof block, f)) > 0;) out.insert(out.end(), block, block + got);
    std::fclose(f);
  }
  return out;
}

// A pair made by the library, kept as bytes and laid out again for every input.
struct Files {
  std::map<std::string, std::vector<uint8_t>> inData, outside;
};

const Files& Made() {
  static const Files files = [] {
    fs::create_directories(Data());
    const std::string dbf = Data() + "/P.DBF", ndx = Data() + "/P.NDX";
    if (dbase::CreateDBF(dbf, {{"KEY", 'C', kKeyLength, 0}}) != 0 ||
        dbase::CreateNDX(ndx, kExpression, kKeyLength) != 0)
      std::abort();
    int16_t h = 0, x = 0, status = 0;
    dbase::OpenDBF(h, status, dbf, dbase::kSharedAccess, 0);
    dbase::OpenNDX(x, status, ndx, dbase::kSharedAccess, 0, kExpression, kKeyLength, 0, 0);
    for (const char* key : {"TRUCK1", "VAN", "TRUCK2"}) {
      std::string buffer = std::string(" ") + key;
      buffer.resize(1 + kKeyLength, ' ');
      double rec = 0;
      dbase::PutREC(h, status, rec, buffer);
      dbase::AddKEY(x, status, key, rec);
    }
    dbase::CloseNDX(x, status);
    dbase::CloseDBF(h, status, 0);
    if (status != 0) std::abort();
    Files f;
    f.inData["P.DBF"] = f.inData["P.RWK"] = Bytes(dbf);
    f.inData["P.NDX"] = f.inData["P.RWX"] = Bytes(ndx);
    f.inData["NOTES.TXT"] = {'d', 'a', 't', 'a'};
    f.outside["OTHER.DBF"] = Bytes(dbf);
    f.outside["home/MINE.TXT"] = {'m', 'i', 'n', 'e'};
    return f;
  }();
  return files;
}

void Lay(const std::string& folder, const std::map<std::string, std::vector<uint8_t>>& files) {
  for (const auto& [name, bytes] : files) {
    const std::string path = folder + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// Everything outside the data folder, by name, with its bytes.
std::map<std::string, std::vector<uint8_t>> Outside() {
  std::map<std::string, std::vector<uint8_t>> seen;
  std::error_code ec;
  const fs::path root = Scratch().path();
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path relative = fs::relative(it->path(), root);
    if (*relative.begin() == "data") {
      if (relative == "data" && it->is_directory()) seen["data/"];
      it.disable_recursion_pending();
    } else if (it->is_regular_file()) seen[relative.string()] = Bytes(it->path().string());
    else if (it->is_directory()) seen[relative.string() + "/"];
    else seen[relative.string() + "?"];
  }
  return seen;
}

std::map<std::string, std::vector<uint8_t>> Expected() {
  std::map<std::string, std::vector<uint8_t>> e = Made().outside;
  e["data/"];  // the data folder itself is seen from outside
  e["home/"];
  return e;
}

// The status of the data file's open.
int16_t OpenAndWalk() {
  int16_t h = 0, x = 0, status = 0, other = 0;
  dbase::OpenDBF(h, status, Data() + "/P.DBF", dbase::kSharedAccess, 0);
  if (status != 0) return status;
  dbase::OpenNDX(x, status, Data() + "/P.NDX", dbase::kSharedAccess, 1, kExpression, kKeyLength, 0, 0);
  if (status == 0) {
    std::string key, buffer;
    double rec = 0;
    dbase::GetKEY(x, status, key, rec, 3);
    for (int n = 0; status == 0 && n < 100; ++n) {
      dbase::GetREC(h, status, rec, buffer);
      dbase::GetKEY(x, status, key, rec, 1);
    }
    dbase::CloseNDX(x, other);
  }
  dbase::CloseDBF(h, other, 0);
  return 0;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "journal_fuzz: %s\n", what);
  std::abort();
}

// A journal that is not followed stops the ordinary opens until the reorganiser has set it
// aside and, its pairs rebuilt, retired it; then the pair opens again.
void AsTheReorganiserDoes() {
  std::string why;
  bool setAside = false;
  if (dbase::SetAsideJournal(Data(), why, setAside) != 0 || !setAside || why.empty())
    Fail("a journal refused at an open is not set aside with a reason");
  if (OpenAndWalk() != dbase::kJournalUnusable) Fail("an open while the journal is set aside");
  if (dbase::RetireJournal(Data()) != 0) Fail("the set-aside journal cannot be retired");
  if (OpenAndWalk() != 0) Fail("the pair does not open once the journal is retired");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const Files& made = Made();
  Scratch().Clear();
  fs::create_directories(Data());
  Lay(Data(), made.inData);
  Lay(Scratch().path(), made.outside);
  Lay(Data(), {{"REPLACE.JNL", std::vector<uint8_t>(data, data + size)}});

  if (OpenAndWalk() == dbase::kJournalUnusable) AsTheReorganiserDoes();
  else OpenAndWalk();  // and once more, the journal dealt with
  if (Outside() != Expected()) Fail("the journal reached outside the data folder");
  return 0;
}
