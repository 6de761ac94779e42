// Damaged form definition files for the record programs' tests: each case spoils a sound
// form file one way and names the reason the program gives for it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

struct FormDamage {
  const char* name;
  void (*spoil)(std::vector<uint8_t>& bytes);
  const char* reason;  // in "NAME.FRM is damaged (reason)"
};

namespace formdamage {
inline void Put16(std::vector<uint8_t>& b, size_t at, int16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF);
}
constexpr size_t kField1 = 64;  // the first field's record
}  // namespace formdamage

inline const std::vector<FormDamage>& FormDamages() {
  using namespace formdamage;
  static const std::vector<FormDamage> cases = {
      {"field count 30000", [](std::vector<uint8_t>& b) { Put16(b, 0, 30000); }, "cut short"},
      {"a cut record block", [](std::vector<uint8_t>& b) { b.resize(3 * 64 + 10); }, "cut short"},
      {"row 200", [](std::vector<uint8_t>& b) { Put16(b, kField1 + 2, 200); }, "not a form definition"},
      {"a negative width", [](std::vector<uint8_t>& b) { Put16(b, kField1 + 6, -3); }, "not a form definition"},
      {"type 99", [](std::vector<uint8_t>& b) { Put16(b, kField1 + 10, 99); }, "not a form definition"},
      {"garbage text",
       [](std::vector<uint8_t>& b) {
         const std::string text = "this is no form at all, only some words\r\n";
         b.assign(text.begin(), text.end());
       },
       "cut short"},
      {"garbage with a negative count",
       [](std::vector<uint8_t>& b) { b.assign(300, 0xFF); }, "not a form definition"},
      {"one byte", [](std::vector<uint8_t>& b) { b.assign(1, 7); }, "not a form definition"},
  };
  return cases;
}

// Writes `to` as the sound form file `from` spoilt by `damage`.
inline void WriteDamagedForm(const std::filesystem::path& from, const std::filesystem::path& to,
                             const FormDamage& damage) {
  std::ifstream in(from, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  damage.spoil(bytes);
  std::ofstream(to, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsupport
