// The form designer's source text and its dump, from arbitrary bytes. Byte 0 picks what the
// rest is:
//   even  a source text: one that the designer takes must make files that read back, and
//         the dump of those files must be a source that makes the very same files again
//   odd   a form definition file and a screen file (bytes 1 and 2 give the length of the
//         first) for the dump: a pair it reads is written out as a source, and that source,
//         if the designer takes it, makes files whose dump is the same text again
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/formtool/form_binary.h"
#include "tools/formtool/form_source.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Files {
  Bytes form, screen;
  bool operator==(const Files&) const = default;
};

Files Make(const formtool::FormDesign& design) {
  return {formtool::FormFileBytes(design), formtool::ScreenFileBytes(design.screen)};
}

// The files read back as the dump reads them; a file the designer wrote must read.
bool Read(const Files& files, formtool::FormDesign& design) {
  std::string error;
  return formtool::ReadFormFile(files.form, design.fields, error) &&
         formtool::ReadScreenFile(files.screen, design.screen, error);
}

void FromSource(std::string_view text) {
  formtool::FormDesign design;
  std::string error;
  if (!formtool::ParseFormSource(text, design, error)) {
    if (error.empty()) std::abort();  // a refusal says what is wrong
    return;
  }
  const Files made = Make(design);
  if (made.screen.size() > 7 + 2 * static_cast<size_t>(formtool::kMaxScreenWords) + 1) std::abort();
  formtool::FormDesign back;
  if (!Read(made, back)) std::abort();
  const std::string dump = formtool::FormSourceText(back, "round trip");
  formtool::FormDesign again;
  if (!formtool::ParseFormSource(dump, again, error)) std::abort();
  if (Make(again) != made) std::abort();
}

void FromFiles(std::span<const uint8_t> rest, size_t formLength) {
  formLength = std::min(formLength, rest.size());
  const Files given{Bytes(rest.begin(), rest.begin() + static_cast<ptrdiff_t>(formLength)),
                    Bytes(rest.begin() + static_cast<ptrdiff_t>(formLength), rest.end())};
  formtool::FormDesign design;
  if (!Read(given, design)) return;
  const std::string dump = formtool::FormSourceText(design, "dump");
  formtool::FormDesign parsed;
  std::string error;
  if (!formtool::ParseFormSource(dump, parsed, error)) return;  // files the designer refuses to make
  formtool::FormDesign back;
  if (!Read(Make(parsed), back)) std::abort();
  if (formtool::FormSourceText(back, "dump") != dump) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 64 * 1024) return 0;
  if ((data[0] & 1) == 0) {
    FromSource(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  } else if (size >= 3) {
    FromFiles(std::span<const uint8_t>(data + 3, size - 3), static_cast<size_t>(data[1] | data[2] << 8));
  }
  return 0;
}
