// The file viewer on a large report: how long the first page takes to show, End (which
// indexes the rest of the file first), a PgDn, and a search through the whole file that
// finds nothing. Runs on a headless machine in a scratch directory; prints its figures.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/console/console.h"
#include "platform/host/headless_host.h"
#include "widgets/vertmenu.h"
#include "widgets/viewfile.h"

namespace {

constexpr int kLines = 16000;

double Milliseconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// One viewer run over the script: opened in mode 1 and left open, so that only the keys
// are timed after the first figure.
void View(int16_t& mode) {
  std::string name = "REPORT.TXT";
  console::Locate(1, 2);
  widgets::ViewFile(name, 74, 22, 112, 0, mode);
}

}  // namespace

int main() {
  char pattern[] = "/tmp/viewfile_bench_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::filesystem::path dir = pattern;
  std::filesystem::current_path(dir);
  {
    std::ofstream out("REPORT.TXT", std::ios::binary);
    for (int i = 1; i <= kLines; ++i)
      out << "  " << i
          << "  VEHICLE 1234  OIL CHANGE AND FILTER        01/02/90     45,120      $123.45\r\n";
  }
  auto bytes = std::filesystem::file_size("REPORT.TXT");

  host::HeadlessPc pc;
  host::HeadlessHost& in = pc.host();
  int16_t mode = 1;
  in.Esc();
  double open = Milliseconds([&] { View(mode); });
  in.Extended(79).Esc();
  double end = Milliseconds([&] { View(mode); });
  in.Extended(71).Extended(81).Esc();
  double pgdn = Milliseconds([&] { View(mode); });
  in.Extended(61).Text("ZEBRA").Enter().Key('x').Esc();
  double search = Milliseconds([&] { View(mode); });
  mode = widgets::kCallClose;
  View(mode);

  std::printf("file: %d lines, %ju bytes\n", kLines, static_cast<uintmax_t>(bytes));
  std::printf("open and first page: %.2f ms\n", open);
  std::printf("End (index the rest, last page): %.2f ms\n", end);
  std::printf("Home then PgDn: %.2f ms\n", pgdn);
  std::printf("search through the whole file, not found: %.2f ms\n", search);
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
