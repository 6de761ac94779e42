// SQLite through its shared library, found at run time, for the benchmarks that set it
// against the programs.
#pragma once
#include <dlfcn.h>
#include <sqlite3.h>

#include <type_traits>

namespace bench {

struct Sqlite {
  decltype(&sqlite3_open) open;
  decltype(&sqlite3_exec) exec;
  decltype(&sqlite3_prepare_v2) prepare;
  decltype(&sqlite3_bind_text) bindText;
  decltype(&sqlite3_step) step;
  decltype(&sqlite3_reset) reset;
  decltype(&sqlite3_column_count) columnCount;
  decltype(&sqlite3_column_text) columnText;
  decltype(&sqlite3_finalize) finalize;
  decltype(&sqlite3_close) close;

  // False when the library or one of its calls is not there.
  bool Load() {
    void* lib = dlopen("libsqlite3.so.0", RTLD_NOW);
    if (!lib) return false;
    const auto get = [&](auto& f, const char* name) {
      f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib, name));
      return f != nullptr;
    };
    return get(open, "sqlite3_open") && get(exec, "sqlite3_exec") && get(prepare, "sqlite3_prepare_v2") &&
           get(bindText, "sqlite3_bind_text") && get(step, "sqlite3_step") && get(reset, "sqlite3_reset") &&
           get(columnCount, "sqlite3_column_count") && get(columnText, "sqlite3_column_text") &&
           get(finalize, "sqlite3_finalize") && get(close, "sqlite3_close");
  }
  bool Run(sqlite3* db, const char* sql) { return exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

}  // namespace bench
