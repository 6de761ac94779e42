// A scratch directory for a fuzz target whose decoder reads files by DOS name from the
// current directory: each input's files are written there, and the target goes back to the
// directory the fuzzer started in, where libFuzzer keeps its corpus and crash files. The
// directory goes with the object: a static one is removed when the fuzzer ends.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

namespace fuzzsupport {

class FuzzScratch {
 public:
  // `inMemory`: under /dev/shm where the machine has it, for targets whose every close
  // flushes to disk.
  explicit FuzzScratch(const std::string& prefix, bool inMemory = false) {
    const char* base = inMemory && ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/" + prefix + "_XXXXXX";
    home_ = ::open(".", O_RDONLY | O_DIRECTORY);
    if (home_ < 0 || ::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~FuzzScratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    ::close(home_);
  }
  FuzzScratch(const FuzzScratch&) = delete;
  FuzzScratch& operator=(const FuzzScratch&) = delete;

  void Enter() const {
    if (::chdir(path_.c_str()) != 0) std::abort();
  }
  void Leave() const {
    if (::fchdir(home_) != 0) std::abort();
  }
  // Writes a file of the scratch directory, wherever the target stands.
  void Write(const std::string& name, std::span<const uint8_t> bytes) const {
    FILE* f = std::fopen((path_ + "/" + name).c_str(), "wb");
    if (f == nullptr) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // Removes everything in the scratch directory, for an input that starts from nothing.
  void Clear() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ec))
      std::filesystem::remove_all(entry.path(), ec);
  }
  const std::string& path() const { return path_; }

 private:
  int home_ = -1;
  std::string path_;
};

}  // namespace fuzzsupport
