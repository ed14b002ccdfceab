/*
 * Steps one join of objects and fields over a read-only store and streams its rows as text. One
 * flag carries a failure past the loop to the shared cleanup.
 */
#include "bench/rows_floor.h"

#include <sqlite3.h>

namespace zel_bench {

bool WriteEveryRow(const std::string& store_path, std::FILE* out, long& rows, std::string& error) {
  rows = 0;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(store_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    error = store_path + ": " + (db ? sqlite3_errmsg(db) : "cannot be opened");
    // A failed open can still leave a handle, which must be closed after its message is copied;
    // closing nullptr does nothing.
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt* select = nullptr;
  // The inner join gives no line for an object without fields.
  const char* kSelect =
      "SELECT o.class, o.type, o.name, f.seq, f.name, f.kind, f.text, f.number, f.units "
      "FROM objects o JOIN fields f ON f.object = o.id ORDER BY o.class, o.type, o.seq, f.seq";
  bool ok = sqlite3_prepare_v2(db, kSelect, -1, &select, nullptr) == SQLITE_OK;
  int step = SQLITE_DONE;
  while (ok && (step = sqlite3_step(select)) == SQLITE_ROW) {
    const int columns = sqlite3_column_count(select);
    for (int i = 0; i < columns; ++i) {
      if (i > 0) std::fputc('|', out);
      const unsigned char* text = sqlite3_column_text(select, i);
      // A NULL column stays empty between its bars.
      if (text)
        std::fwrite(text, 1, static_cast<std::size_t>(sqlite3_column_bytes(select, i)), out);
    }
    std::fputc('\n', out);
    ++rows;
  }
  if (!ok || step != SQLITE_DONE) {
    // Read before finalize and close, while the handle still holds the message.
    error = store_path + ": " + sqlite3_errmsg(db);
    ok = false;
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  if (ok && std::fflush(out) != 0) {
    error = "cannot write the rows";
    ok = false;
  }
  return ok;
}

}  // namespace zel_bench
