// SQLite through its shared library, found at run time, for the benchmarks that set it
// against the programs.
#pragma once
#include <dlfcn.h>
#include <sqlite3.h>

#include <string>
#include <type_traits>
#include <vector>

#include "bench/bench_runs.h"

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

  // The history rows into a new table hist of the history file's columns, in one
  // transaction.
  bool AddHistory(sqlite3* db, const std::vector<HistoryRow>& rows) {
    if (!Run(db,
             "CREATE TABLE hist(vehicle TEXT, category TEXT, date TEXT, del TEXT, mileage TEXT, cost TEXT,"
             " volume TEXT, vendor TEXT, remarks1 TEXT, remarks2 TEXT, remarks3 TEXT);"))
      return false;
    sqlite3_stmt* insert = nullptr;
    if (prepare(db, "INSERT INTO hist VALUES(?,?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr) != SQLITE_OK) return false;
    Run(db, "BEGIN");
    const std::string blank;
    for (const HistoryRow& r : rows) {
      const std::string* values[] = {&r.vehicle, &r.category, &r.date,    &blank, &r.mileage, &r.cost,
                                     &r.volume,  &r.vendor,   &r.remarks, &blank, &blank};
      for (int i = 0; i < 11; ++i)
        bindText(insert, i + 1, values[i]->c_str(), static_cast<int>(values[i]->size()), SQLITE_TRANSIENT);
      step(insert);
      reset(insert);
    }
    finalize(insert);
    return Run(db, "COMMIT");
  }
};

}  // namespace bench
