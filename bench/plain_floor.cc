#include "bench/plain_floor.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace zel_bench {
namespace {

// The list's records. A file record starts the objects of one store file.
constexpr char kFile = 'F';         // u8: 0 "STD", 1 "INDEXING.DAT"
constexpr char kDeleteGroup = 'D';  // i32 class, i32 type
// An object written in place: i64 id, u32 count, count fields.
constexpr char kWriteObject = 'W';
// An object made anew: i32 class, i32 type, i64 id, i64 seq, text name, u32
// count, count fields. Its id and place are those the relocation gave it.
constexpr char kMakeObject = 'M';
// The number in a kFile record indexes this array when the list is made and kSchemas' statements
// when it is replayed, so both arrays must keep the same order.
constexpr const char* kFiles[] = {"STD", "INDEXING.DAT"};
constexpr const char* kSchemas[] = {"main", "attached"};

// A stored field row as the store keeps it: name, kind, text, number, units
// (a NULL column is kept as such).
struct Row {
  std::string name;
  int kind = 0;
  bool has_text = false, has_number = false, has_units = false;
  std::string text;
  double number = 0;
  std::string units;
  // The presence flags take part, so a NULL text and an empty text differ although both are held
  // as "".
  bool operator==(const Row& other) const {
    return std::tie(name, kind, has_text, has_number, has_units, text, number, units) ==
           std::tie(other.name, other.kind, other.has_text, other.has_number, other.has_units,
                    other.text, other.number, other.units);
  }
};

using Key = std::tuple<int, int, std::string>;  // class, type, name

// sqlite3_close refuses a connection that still has unfinalized statements, so a Statement must be
// declared after the Db it belongs to and thus be destroyed before it.
struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Db = std::unique_ptr<sqlite3, Closer>;
using Statement = std::unique_ptr<sqlite3_stmt, Closer>;
using File = std::unique_ptr<std::FILE, Closer>;

// Returns null when the SQL does not compile, for instance because a table is missing or the
// database did not open; callers test for that.
Statement Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  return Statement(s);
}

std::string Text(sqlite3_stmt* s, int column) {
  const auto* text = sqlite3_column_text(s, column);
  // The length comes from SQLite rather than from a terminating zero, so zero bytes inside a text
  // survive. NULL becomes "", and callers that must tell the two apart look at the column's type.
  return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(s, column))
              : std::string();
}

// ---- list file ----

void PutBytes(std::FILE* out, const void* data, std::size_t size) {
  std::fwrite(data, 1, size, out);
}
// Writes the value's bytes as the machine holds them, so T fixes the size in the list. Callers
// name T where the variable's own type might have another width, and a list is to be read on a
// machine with the same byte order.
template <typename T>
void Put(std::FILE* out, T value) {
  PutBytes(out, &value, sizeof value);
}
// The length goes first, so "AB" takes six bytes: four for the count 2, then the two letters.
void PutText(std::FILE* out, const std::string& text) {
  Put<std::uint32_t>(out, static_cast<std::uint32_t>(text.size()));
  PutBytes(out, text.data(), text.size());
}

bool GetBytes(std::FILE* in, void* data, std::size_t size) {
  return std::fread(data, 1, size, in) == size;
}
template <typename T>
bool Get(std::FILE* in, T& value) {
  return GetBytes(in, &value, sizeof value);
}
bool GetText(std::FILE* in, std::string& text) {
  std::uint32_t size = 0;
  if (!Get(in, size)) return false;
  text.resize(size);
  return GetBytes(in, text.data(), size);
}

void PutRow(std::FILE* out, const Row& row) {
  PutText(out, row.name);
  Put<std::int32_t>(out, row.kind);
  // One bit for each column that is not NULL: a row with text and units but no number has 1 + 4 =
  // 5, and only its text and units follow.
  const std::uint8_t present =
      (row.has_text ? 1 : 0) | (row.has_number ? 2 : 0) | (row.has_units ? 4 : 0);
  Put(out, present);
  if (row.has_text) PutText(out, row.text);
  if (row.has_number) Put(out, row.number);
  if (row.has_units) PutText(out, row.units);
}

bool GetRow(std::FILE* in, Row& row) {
  std::int32_t kind = 0;
  std::uint8_t present = 0;
  if (!GetText(in, row.name) || !Get(in, kind) || !Get(in, present)) return false;
  row.kind = kind;
  row.has_text = present & 1;
  row.has_number = present & 2;
  row.has_units = present & 4;
  // An absent column leaves the member as it was, so a reused Row may still hold the previous
  // row's value; the has_ flags decide what counts.
  return (!row.has_text || GetText(in, row.text)) && (!row.has_number || Get(in, row.number)) &&
         (!row.has_units || GetText(in, row.units));
}

// ---- making the list ----

// The names and ids of each class and type of a store file's objects, in
// their stored order.
struct Catalogue {
  std::map<std::pair<int, int>, std::vector<std::pair<std::string, std::int64_t>>> groups;
};

bool ReadCatalogue(sqlite3* db, Catalogue& catalogue) {
  // The order by seq matters: ListFile compares these vectors element by element to see whether a
  // group kept its order.
  Statement s = Prepare(db, "SELECT class, type, name, id FROM objects ORDER BY class, type, seq");
  if (!s) return false;
  while (sqlite3_step(s.get()) == SQLITE_ROW) {
    const int cls = sqlite3_column_int(s.get(), 0), type = sqlite3_column_int(s.get(), 1);
    std::string name = Text(s.get(), 2);
    const std::int64_t id = sqlite3_column_int64(s.get(), 3);
    catalogue.groups[{cls, type}].emplace_back(std::move(name), id);
  }
  return true;
}

bool ReadRows(sqlite3_stmt* s, std::int64_t id, std::vector<Row>& rows) {
  rows.clear();
  // A statement that has been stepped must be reset before it takes a new binding.
  sqlite3_reset(s);
  sqlite3_bind_int64(s, 1, id);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    Row row;
    row.name = Text(s, 0);
    row.kind = sqlite3_column_int(s, 1);
    row.has_text = sqlite3_column_type(s, 2) != SQLITE_NULL;
    row.text = Text(s, 2);
    row.has_number = sqlite3_column_type(s, 3) != SQLITE_NULL;
    row.number = sqlite3_column_double(s, 3);
    row.has_units = sqlite3_column_type(s, 4) != SQLITE_NULL;
    row.units = Text(s, 4);
    rows.push_back(std::move(row));
  }
  // An object without fields gives an empty list and true; false means that stepping ended in an
  // error.
  return rc == SQLITE_DONE;
}

bool ListFile(sqlite3* before, sqlite3* after, std::FILE* out, WorkListSize& size) {
  Catalogue old_objects, new_objects;
  if (!ReadCatalogue(before, old_objects) || !ReadCatalogue(after, new_objects)) return false;
  const char* fields =
      "SELECT name, kind, text, number, units FROM fields WHERE object = ?1 "
      "ORDER BY seq";
  Statement old_fields = Prepare(before, fields), new_fields = Prepare(after, fields);
  if (!old_fields || !new_fields) return false;
  std::vector<Row> old_rows, new_rows;
  auto put_fields = [&]() {
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(new_rows.size()));
    for (const Row& row : new_rows) PutRow(out, row);
    ++size.objects_written;
    size.fields_written += static_cast<long>(new_rows.size());
  };
  std::set<std::pair<int, int>> all_groups;
  for (const auto& [group, names] : old_objects.groups) all_groups.insert(group);
  for (const auto& [group, names] : new_objects.groups) all_groups.insert(group);
  // A group whose objects are not the same ones in the same order (the
  // relocation deleted and made them again: they have new ids) is rebuilt:
  // deleted first, then its objects made in the order of their new ids, so
  // that they get the places (and the export its order) the relocation gave
  // them.
  struct Made {
    Key key;
    std::int64_t seq = 0;
  };
  std::map<std::int64_t, Made> made;  // by new id
  for (const auto& group : all_groups) {
    const auto old_group = old_objects.groups.find(group);
    const auto new_group = new_objects.groups.find(group);
    static const std::vector<std::pair<std::string, std::int64_t>> kNone;
    const auto& old_names = old_group == old_objects.groups.end() ? kNone : old_group->second;
    const auto& new_names = new_group == new_objects.groups.end() ? kNone : new_group->second;
    if (old_names != new_names) {
      Put(out, kDeleteGroup);
      Put<std::int32_t>(out, group.first);
      Put<std::int32_t>(out, group.second);
      ++size.groups_rebuilt;
      for (const auto& [name, id] : new_names) made[id] = {{group.first, group.second, name}};
      continue;
    }
    // Same names, same ids: each object is written where it is, by its id.
    for (const auto& [name, id] : new_names) {
      if (!ReadRows(new_fields.get(), id, new_rows) || !ReadRows(old_fields.get(), id, old_rows))
        return false;
      if (old_rows == new_rows) continue;
      Put(out, kWriteObject);
      Put<std::int64_t>(out, id);
      put_fields();
    }
  }
  // Made in the order of their new ids, each at the end of its class and type.
  std::map<std::pair<int, int>, std::int64_t> last_seq;
  for (auto& [id, object] : made)
    object.seq = ++last_seq[{std::get<0>(object.key), std::get<1>(object.key)}];
  for (const auto& [id, object] : made) {
    if (!ReadRows(new_fields.get(), id, new_rows)) return false;
    Put(out, kMakeObject);
    Put<std::int32_t>(out, std::get<0>(object.key));
    Put<std::int32_t>(out, std::get<1>(object.key));
    Put<std::int64_t>(out, id);
    Put<std::int64_t>(out, object.seq);
    PutText(out, std::get<2>(object.key));
    put_fields();
  }
  return true;
}

// The mapping asked for the file at path: mmap_bytes, or for kMapLargeFiles
// the whole file when it is large (kMapFilesAbove), else none.
std::int64_t MappedBytes(const std::string& path, std::int64_t mmap_bytes) {
  if (mmap_bytes != kMapLargeFiles) return mmap_bytes;
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || static_cast<std::int64_t>(size) <= kMapFilesAbove) return 0;
  // Room for what the run adds to the file.
  return 2 * static_cast<std::int64_t>(size);
}

}  // namespace

bool MakeWorkList(const std::string& before_dir, const std::string& after_dir,
                  const std::string& list_path, WorkListSize& size, std::string& error) {
  File out(std::fopen(list_path.c_str(), "wb"));
  if (!out) {
    error = list_path + ": cannot be written";
    return false;
  }
  for (std::uint8_t file = 0; file < 2; ++file) {
    sqlite3* before_db = nullptr;
    sqlite3* after_db = nullptr;
    const std::string before_path = before_dir + "/" + kFiles[file];
    const std::string after_path = after_dir + "/" + kFiles[file];
    // SQLite normally hands back a handle even when opening fails, so the Db takes it either way.
    // Such a failure shows in ListFile, where no statement can be prepared.
    sqlite3_open_v2(before_path.c_str(), &before_db, SQLITE_OPEN_READONLY, nullptr);
    Db before(before_db);
    sqlite3_open_v2(after_path.c_str(), &after_db, SQLITE_OPEN_READONLY, nullptr);
    Db after(after_db);
    Put(out.get(), kFile);
    // The loop variable is a std::uint8_t so that Put writes the single byte the replay reads.
    Put(out.get(), file);
    if (!ListFile(before.get(), after.get(), out.get(), size)) {
      error = before_path + ", " + after_path + ": cannot be read";
      return false;
    }
  }
  if (std::fflush(out.get()) != 0) {
    error = list_path + ": cannot be written";
    return false;
  }
  return true;
}

bool WriteWorkList(const std::string& dir, const std::string& list_path, std::int64_t mmap_bytes,
                   std::string& error) {
  File in(std::fopen(list_path.c_str(), "rb"));
  if (!in) {
    error = list_path + ": cannot be read";
    return false;
  }
  // Opened as the store opens a project for a run: the flat file attached to
  // the connection of "STD", a rollback journal (SQLite's default, as the
  // store keeps), synchronous as SQLite's default, changed pages kept in
  // memory until the commit, the store's page cache, no lock of SQLite's own
  // around each call (host/store_file.cc).
  // No count of SQLite's memory, as the store keeps none.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  sqlite3* handle = nullptr;
  const std::string std_path = dir + "/STD";
  if (sqlite3_open_v2(std_path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    sqlite3_close(handle);
    error = std_path + ": cannot be opened";
    return false;
  }
  Db db(handle);
  sqlite3_busy_timeout(db.get(), 10000);
  sqlite3_extended_result_codes(db.get(), 1);
  auto fail = [&](const std::string& what) {
    error = dir + ": " + what + ": " + sqlite3_errmsg(db.get());
    sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  // Pages are read through a mapping of the files when asked (mmap_size of
  // each schema): no copy into the page cache for a page that is only read.
  const std::string std_map = std::to_string(MappedBytes(std_path, mmap_bytes));
  const std::string pragmas[] = {"PRAGMA cache_spill = OFF", "PRAGMA cache_size = -16384",
                                 "PRAGMA main.mmap_size = " + std_map};
  for (const std::string& pragma : pragmas)
    if (sqlite3_exec(db.get(), pragma.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      return fail("pragma");
  Statement attach = Prepare(db.get(), "ATTACH DATABASE ?1 AS attached");
  const std::string flat_path = dir + "/INDEXING.DAT";
  sqlite3_bind_text(attach.get(), 1, flat_path.c_str(), -1, SQLITE_TRANSIENT);
  if (!attach || sqlite3_step(attach.get()) != SQLITE_DONE) return fail("attach");
  attach.reset();
  const std::string attached_mmap =
      "PRAGMA attached.mmap_size = " + std::to_string(MappedBytes(flat_path, mmap_bytes));
  if (sqlite3_exec(db.get(), attached_mmap.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail("pragma");

  // The statements of each file, prepared once.
  struct Statements {
    Statement insert_object, delete_fields, insert_field, delete_group_fields, delete_group;
  } statements[2];
  for (int file = 0; file < 2; ++file) {
    const std::string db_name = kSchemas[file];
    Statements& s = statements[file];
    s.insert_object =
        Prepare(db.get(), "INSERT INTO " + db_name +
                              ".objects(id, class, type, name, seq) VALUES(?1, ?2, ?3, ?4, ?5)");
    s.delete_fields = Prepare(db.get(), "DELETE FROM " + db_name + ".fields WHERE object = ?1");
    s.insert_field = Prepare(db.get(), "INSERT INTO " + db_name +
                                           ".fields(object, seq, name, kind, text, number, units) "
                                           "VALUES(?1,?2,?3,?4,?5,?6,?7)");
    s.delete_group_fields =
        Prepare(db.get(), "DELETE FROM " + db_name + ".fields WHERE object IN (SELECT id FROM " +
                              db_name + ".objects WHERE class = ?1 AND type = ?2)");
    s.delete_group =
        Prepare(db.get(), "DELETE FROM " + db_name + ".objects WHERE class = ?1 AND type = ?2");
    if (!s.insert_object || !s.delete_fields || !s.insert_field || !s.delete_group_fields ||
        !s.delete_group)
      return fail("prepare");
  }
  auto run = [](sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  };

  if (sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail("begin");
  Statements* s = &statements[0];
  std::string name;
  Row row;
  for (char record; Get(in.get(), record);) {
    if (record == kFile) {
      std::uint8_t file = 0;
      if (!Get(in.get(), file) || file > 1) return fail("work list");
      s = &statements[file];
      continue;
    }
    std::int64_t id = 0;
    if (record == kWriteObject) {
      // An object that stays: its id is known, its old fields go.
      if (!Get(in.get(), id)) return fail("work list");
      sqlite3_bind_int64(s->delete_fields.get(), 1, id);
      if (!run(s->delete_fields.get())) return fail("delete");
    } else {
      std::int32_t cls = 0, type = 0;
      if (!Get(in.get(), cls) || !Get(in.get(), type)) return fail("work list");
      if (record == kDeleteGroup) {
        for (sqlite3_stmt* statement : {s->delete_group_fields.get(), s->delete_group.get()}) {
          sqlite3_bind_int(statement, 1, cls);
          sqlite3_bind_int(statement, 2, type);
          if (!run(statement)) return fail("delete");
        }
        continue;
      }
      std::int64_t seq = 0;
      if (record != kMakeObject || !Get(in.get(), id) || !Get(in.get(), seq) ||
          !GetText(in.get(), name))
        return fail("work list");
      sqlite3_stmt* insert = s->insert_object.get();
      sqlite3_bind_int64(insert, 1, id);
      sqlite3_bind_int(insert, 2, cls);
      sqlite3_bind_int(insert, 3, type);
      sqlite3_bind_text(insert, 4, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
      sqlite3_bind_int64(insert, 5, seq);
      if (!run(insert)) return fail("insert");
    }
    std::uint32_t count = 0;
    if (!Get(in.get(), count)) return fail("work list");
    sqlite3_stmt* insert = s->insert_field.get();
    for (std::uint32_t seq = 1; seq <= count; ++seq) {
      if (!GetRow(in.get(), row)) return fail("work list");
      sqlite3_clear_bindings(insert);
      sqlite3_bind_int64(insert, 1, id);
      sqlite3_bind_int64(insert, 2, seq);
      sqlite3_bind_text(insert, 3, row.name.data(), static_cast<int>(row.name.size()),
                        SQLITE_STATIC);
      sqlite3_bind_int(insert, 4, row.kind);
      if (row.has_text)
        sqlite3_bind_text(insert, 5, row.text.data(), static_cast<int>(row.text.size()),
                          SQLITE_STATIC);
      if (row.has_number) sqlite3_bind_double(insert, 6, row.number);
      if (row.has_units)
        sqlite3_bind_text(insert, 7, row.units.data(), static_cast<int>(row.units.size()),
                          SQLITE_STATIC);
      if (!run(insert)) return fail("insert");
    }
  }
  if (sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail("commit");
  return true;
}

}  // namespace zel_bench
