#include "host/store_file.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>

namespace zu {
namespace {

// The layout of every store file. Class codes and value kinds are written to
// the files (ObjectClass, ValueKind) and must not change.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS objects(
  id INTEGER PRIMARY KEY,
  class INTEGER NOT NULL,
  type INTEGER NOT NULL,
  name TEXT NOT NULL,
  seq INTEGER NOT NULL,
  UNIQUE(class, type, name));
CREATE INDEX IF NOT EXISTS objects_order ON objects(class, type, seq);
CREATE TABLE IF NOT EXISTS fields(
  object INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  name TEXT NOT NULL,
  kind INTEGER NOT NULL,
  text TEXT,
  number REAL,
  units TEXT,
  PRIMARY KEY(object, seq)) WITHOUT ROWID;
)sql";

// How long a second process waits for a store that another one is writing.
constexpr int kBusyTimeoutMs = 10000;

enum StatementSlot {
  kFindObject,
  kInsertObject,
  kNextSeq,
  kObjectNames,
  kObjectsOfClass,
  kLoadFields,
  kDeleteFields,
  kInsertField,
  kDeleteObject,
  kDeleteObjectsFields,
  kDeleteObjects,
  kGetMeta,
  kSetMeta,
  kStatementCount
};

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<std::string, std::shared_ptr<StoreFile>>& Registry() {
  static std::map<std::string, std::shared_ptr<StoreFile>> registry;
  return registry;
}

std::string CanonicalPath(const std::string& path) {
  std::error_code error;
  auto absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  return absolute.lexically_normal().string();
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  const int bytes = sqlite3_column_bytes(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text), bytes) : std::string();
}

void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

sqlite3* OpenDatabase(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_extended_result_codes(db, 1);
  return db;
}

// True when db holds the store tables.
bool IsStore(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE name IN ('objects','fields')",
                         -1, &statement, nullptr) != SQLITE_OK)
    return false;
  bool ok = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 2;
  sqlite3_finalize(statement);
  return ok;
}

}  // namespace

StoreFile::StoreFile(std::string path, sqlite3* db)
    : path_(std::move(path)), db_(db), statements_(kStatementCount, nullptr) {}

StoreFile::~StoreFile() {
  if (batch_) RollbackBatch();
  for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
  sqlite3_close(db_);
}

std::shared_ptr<StoreFile> StoreFile::Open(const std::string& path, bool create) {
  const std::string key = CanonicalPath(path);
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto found = Registry().find(key);
  if (found != Registry().end()) return found->second;

  std::error_code error;
  const bool exists = std::filesystem::is_regular_file(key, error);
  if (!exists && !create) return nullptr;
  sqlite3* db = OpenDatabase(key, SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE));
  if (db == nullptr) return nullptr;
  if (!exists) {
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      std::filesystem::remove(key, error);
      return nullptr;
    }
  } else if (!IsStore(db)) {
    sqlite3_close(db);
    return nullptr;
  }
  std::shared_ptr<StoreFile> store(new StoreFile(key, db));
  Registry()[key] = store;
  return store;
}

std::shared_ptr<StoreFile> StoreFile::CreateFresh(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
  std::filesystem::remove(path + "-journal", error);
  sqlite3* db = OpenDatabase(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (db == nullptr) return nullptr;
  if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  return std::shared_ptr<StoreFile>(new StoreFile(path, db));
}

void StoreFile::Forget(const std::string& path) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry().erase(CanonicalPath(path));
}

void StoreFile::CloseAll() {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry().clear();
}

std::vector<std::shared_ptr<StoreFile>> StoreFile::OpenFiles() {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  std::vector<std::shared_ptr<StoreFile>> files;
  for (auto& [path, store] : Registry()) files.push_back(store);
  return files;
}

sqlite3_stmt* StoreFile::Prepare(int slot, const char* sql) {
  sqlite3_stmt*& statement = statements_[slot];
  if (statement == nullptr) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
      Fail("prepare");
      statement = nullptr;
      return nullptr;
    }
  } else {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
  return statement;
}

bool StoreFile::Fail(const char* what) {
  last_error_ = std::string(what) + ": " + sqlite3_errmsg(db_);
  return false;
}

bool StoreFile::Exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(sql);
  return true;
}

bool StoreFile::Step(sqlite3_stmt* statement) {
  if (statement == nullptr) return false;
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) return Fail("write");
  return true;
}

std::int64_t StoreFile::FindObject(ObjectClass cls, int type, const std::string& name) {
  sqlite3_stmt* s =
      Prepare(kFindObject, "SELECT id FROM objects WHERE class = ?1 AND type = ?2 AND name = ?3");
  if (s == nullptr) return 0;
  sqlite3_bind_int(s, 1, static_cast<int>(cls));
  sqlite3_bind_int(s, 2, type);
  BindText(s, 3, name);
  std::int64_t id = 0;
  if (sqlite3_step(s) == SQLITE_ROW) id = sqlite3_column_int64(s, 0);
  sqlite3_reset(s);
  return id;
}

std::int64_t StoreFile::EnsureObject(ObjectClass cls, int type, const std::string& name) {
  if (std::int64_t id = FindObject(cls, type, name)) return id;
  sqlite3_stmt* next = Prepare(
      kNextSeq, "SELECT coalesce(max(seq), 0) + 1 FROM objects WHERE class = ?1 AND type = ?2");
  if (next == nullptr) return 0;
  sqlite3_bind_int(next, 1, static_cast<int>(cls));
  sqlite3_bind_int(next, 2, type);
  std::int64_t seq = 1;
  if (sqlite3_step(next) == SQLITE_ROW) seq = sqlite3_column_int64(next, 0);
  sqlite3_reset(next);
  sqlite3_stmt* s =
      Prepare(kInsertObject, "INSERT INTO objects(class, type, name, seq) VALUES(?1, ?2, ?3, ?4)");
  if (s == nullptr) return 0;
  sqlite3_bind_int(s, 1, static_cast<int>(cls));
  sqlite3_bind_int(s, 2, type);
  BindText(s, 3, name);
  sqlite3_bind_int64(s, 4, seq);
  if (!Step(s)) return 0;
  return sqlite3_last_insert_rowid(db_);
}

std::vector<std::string> StoreFile::ObjectNames(ObjectClass cls, int type) {
  std::vector<std::string> names;
  sqlite3_stmt* s = Prepare(
      kObjectNames, "SELECT name FROM objects WHERE class = ?1 AND type = ?2 ORDER BY seq");
  if (s == nullptr) return names;
  sqlite3_bind_int(s, 1, static_cast<int>(cls));
  sqlite3_bind_int(s, 2, type);
  while (sqlite3_step(s) == SQLITE_ROW) names.push_back(ColumnText(s, 0));
  sqlite3_reset(s);
  return names;
}

std::vector<std::pair<int, std::string>> StoreFile::Objects(ObjectClass cls) {
  std::vector<std::pair<int, std::string>> objects;
  sqlite3_stmt* s = Prepare(
      kObjectsOfClass, "SELECT type, name FROM objects WHERE class = ?1 ORDER BY id");
  if (s == nullptr) return objects;
  sqlite3_bind_int(s, 1, static_cast<int>(cls));
  while (sqlite3_step(s) == SQLITE_ROW)
    objects.emplace_back(sqlite3_column_int(s, 0), ColumnText(s, 1));
  sqlite3_reset(s);
  return objects;
}

bool StoreFile::LoadFields(std::int64_t id, std::vector<Field>& fields) {
  fields.clear();
  sqlite3_stmt* s = Prepare(
      kLoadFields, "SELECT name, kind, text, number, units FROM fields WHERE object = ?1 ORDER BY seq");
  if (s == nullptr) return false;
  sqlite3_bind_int64(s, 1, id);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    Value value;
    switch (static_cast<ValueKind>(sqlite3_column_int(s, 1))) {
      case ValueKind::kText:
        value = Value::Text(ColumnText(s, 2));
        break;
      case ValueKind::kNumber: {
        // SQLite keeps no NaN: a stored NaN reads back as NULL.
        const double number = sqlite3_column_type(s, 3) == SQLITE_NULL
                                  ? std::numeric_limits<double>::quiet_NaN()
                                  : sqlite3_column_double(s, 3);
        value = Value::Number(number, ColumnText(s, 4));
        break;
      }
      case ValueKind::kList:
        value = Value::List(ListFromText(ColumnText(s, 2)).value_or(std::vector<std::string>{}));
        break;
      default:
        continue;  // a kind this store does not know is not a value
    }
    fields.emplace_back(ColumnText(s, 0), std::move(value));
  }
  sqlite3_reset(s);
  return rc == SQLITE_DONE || Fail("read");
}

bool StoreFile::SaveFields(std::int64_t id, const std::vector<Field>& fields) {
  if (!Exec("SAVEPOINT save_fields")) return false;
  bool ok = true;
  sqlite3_stmt* clear = Prepare(kDeleteFields, "DELETE FROM fields WHERE object = ?1");
  if (clear) {
    sqlite3_bind_int64(clear, 1, id);
    ok = Step(clear);
  } else {
    ok = false;
  }
  std::int64_t seq = 0;
  for (const Field& field : fields) {
    if (!ok) break;
    const Value& value = field.second;
    if (value.kind == ValueKind::kNone) continue;
    sqlite3_stmt* s = Prepare(
        kInsertField,
        "INSERT INTO fields(object, seq, name, kind, text, number, units) VALUES(?1,?2,?3,?4,?5,?6,?7)");
    if (s == nullptr) {
      ok = false;
      break;
    }
    sqlite3_bind_int64(s, 1, id);
    sqlite3_bind_int64(s, 2, ++seq);
    BindText(s, 3, field.first);
    sqlite3_bind_int(s, 4, static_cast<int>(value.kind));
    if (value.kind == ValueKind::kText) BindText(s, 5, value.text);
    if (value.kind == ValueKind::kList) BindText(s, 5, ListToText(value.list));
    if (value.kind == ValueKind::kNumber) {
      if (std::isnan(value.number))
        sqlite3_bind_null(s, 6);
      else
        sqlite3_bind_double(s, 6, value.number);
      BindText(s, 7, value.units);
    }
    ok = Step(s);
  }
  if (ok) return Exec("RELEASE save_fields");
  const std::string error = last_error_;
  Exec("ROLLBACK TO save_fields");
  Exec("RELEASE save_fields");
  last_error_ = error;
  return false;
}

bool StoreFile::DeleteObject(std::int64_t id) {
  sqlite3_stmt* f = Prepare(kDeleteFields, "DELETE FROM fields WHERE object = ?1");
  if (f == nullptr) return false;
  sqlite3_bind_int64(f, 1, id);
  if (!Step(f)) return false;
  sqlite3_stmt* s = Prepare(kDeleteObject, "DELETE FROM objects WHERE id = ?1");
  if (s == nullptr) return false;
  sqlite3_bind_int64(s, 1, id);
  return Step(s);
}

bool StoreFile::DeleteObjects(ObjectClass cls, int type) {
  sqlite3_stmt* f = Prepare(kDeleteObjectsFields,
                            "DELETE FROM fields WHERE object IN (SELECT id FROM objects WHERE "
                            "class = ?1 AND type = ?2)");
  if (f == nullptr) return false;
  sqlite3_bind_int(f, 1, static_cast<int>(cls));
  sqlite3_bind_int(f, 2, type);
  if (!Step(f)) return false;
  sqlite3_stmt* s = Prepare(kDeleteObjects, "DELETE FROM objects WHERE class = ?1 AND type = ?2");
  if (s == nullptr) return false;
  sqlite3_bind_int(s, 1, static_cast<int>(cls));
  sqlite3_bind_int(s, 2, type);
  return Step(s);
}

std::string StoreFile::Meta(const std::string& key) {
  sqlite3_stmt* s = Prepare(kGetMeta, "SELECT value FROM meta WHERE key = ?1");
  if (s == nullptr) return {};
  BindText(s, 1, key);
  std::string value;
  if (sqlite3_step(s) == SQLITE_ROW) value = ColumnText(s, 0);
  sqlite3_reset(s);
  return value;
}

bool StoreFile::SetMeta(const std::string& key, const std::string& value) {
  sqlite3_stmt* s = Prepare(kSetMeta, "INSERT OR REPLACE INTO meta(key, value) VALUES(?1, ?2)");
  if (s == nullptr) return false;
  BindText(s, 1, key);
  BindText(s, 2, value);
  return Step(s);
}

bool StoreFile::BeginBatch() {
  if (batch_) return true;
  if (!Exec("BEGIN IMMEDIATE")) return false;
  batch_ = true;
  return true;
}

bool StoreFile::CommitBatch() {
  if (!batch_) return true;
  if (!Exec("COMMIT")) return false;
  batch_ = false;
  return true;
}

void StoreFile::RollbackBatch() {
  if (!batch_) return;
  Exec("ROLLBACK");
  batch_ = false;
}

}  // namespace zu
