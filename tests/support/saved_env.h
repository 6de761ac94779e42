// An environment variable as a test found it, put back when the guard goes: set again, or
// unset when it was not set.
#pragma once
#include <cstdlib>
#include <string>

namespace testsupport {

class SavedEnv {
 public:
  explicit SavedEnv(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) value_ = v, had_ = true;
  }
  ~SavedEnv() {
    if (had_) ::setenv(name_, value_.c_str(), 1); else ::unsetenv(name_);
  }
  SavedEnv(const SavedEnv&) = delete;
  SavedEnv& operator=(const SavedEnv&) = delete;

 private:
  const char* name_;
  std::string value_;
  bool had_ = false;
};

}  // namespace testsupport
