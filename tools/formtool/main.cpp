// formtool: the form designer of the build. Makes a form's definition and screen files from
// its source text, or writes the source text back from the two files for checking by eye.
//
//   formtool SOURCE.form OUTDIR      writes OUTDIR/NAME.Frm and OUTDIR/NAME.SCR, NAME being
//                                    the source's file name without extension, upper-cased
//   formtool --dump NAME.Frm NAME.SCR
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/formtool/form_binary.h"
#include "tools/formtool/form_source.h"

namespace {

bool ReadAll(const std::filesystem::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // Written beside the target and renamed, so that a failed run leaves no half file.
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  return !ec;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

int Compile(const std::filesystem::path& source, const std::filesystem::path& outDir) {
  std::string text, error;
  if (!ReadAll(source, text)) {
    std::cerr << source.string() << ": cannot be read\n";
    return 1;
  }
  formtool::FormDesign form;
  if (!formtool::ParseFormSource(text, form, error)) {
    std::cerr << source.string() << ": " << error << "\n";
    return 1;
  }
  const std::string name = Upper(source.stem().string());
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (!WriteAll(outDir / (name + ".Frm"), formtool::FormFileBytes(form)) ||
      !WriteAll(outDir / (name + ".SCR"), formtool::ScreenFileBytes(form.screen))) {
    std::cerr << outDir.string() << ": cannot write the files of " << name << "\n";
    return 1;
  }
  return 0;
}

int Dump(const std::filesystem::path& formFile, const std::filesystem::path& screenFile) {
  std::string frm, scr, error;
  if (!ReadAll(formFile, frm) || !ReadAll(screenFile, scr)) {
    std::cerr << "cannot read " << formFile.string() << " and " << screenFile.string() << "\n";
    return 1;
  }
  formtool::FormDesign form;
  const auto bytes = [](const std::string& s) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  if (!formtool::ReadFormFile(bytes(frm), form.fields, error)) {
    std::cerr << formFile.string() << ": " << error << "\n";
    return 1;
  }
  if (!formtool::ReadScreenFile(bytes(scr), form.screen, error)) {
    std::cerr << screenFile.string() << ": " << error << "\n";
    return 1;
  }
  std::cout << formtool::FormSourceText(
      form, formFile.filename().string() + " and " + screenFile.filename().string());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--dump") return Dump(args[1], args[2]);
  if (args.size() == 2 && !args[0].starts_with("--")) return Compile(args[0], args[1]);
  std::cerr << "usage: formtool SOURCE.form OUTDIR\n"
               "       formtool --dump NAME.Frm NAME.SCR\n";
  return 2;
}
