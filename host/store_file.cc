#include "host/store_file.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <string_view>

#include "host/fault_switch.h"

namespace zu {

// One SQLite connection, shared by a store file and the file attached to it;
// the batch belongs to the connection, since a transaction does.
struct StoreFile::Connection {
  sqlite3* db = nullptr;
  bool batch = false;
  // A write of the open batch failed: the batch can only be rolled back.
  bool broken = false;
  std::string broken_reason;
  std::string attached_path;  // the file attached to this connection, if any

  explicit Connection(sqlite3* handle) : db(handle) {}
  ~Connection() {
    if (batch && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
};

namespace {

// The schema name under which a flat file is attached to its project's store.
constexpr const char* kAttachedSchema = "attached";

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
  fault::InstallFileSwitch();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_extended_result_codes(db, 1);
  return db;
}

// Statement texts name their tables as "{db}.objects": the schema of the file
// (a fixed name of this store, never an input) replaces "{db}".
std::string Qualified(const char* sql, const std::string& schema) {
  std::string text(sql);
  static constexpr std::string_view kMarker = "{db}";
  for (std::size_t at = text.find(kMarker); at != std::string::npos;
       at = text.find(kMarker, at + schema.size()))
    text.replace(at, kMarker.size(), schema);
  return text;
}

// Device and inode of the file at path, zero when there is none. Taken before
// SQLite opens the file: should the file be replaced in between, the handle
// only looks replaced (IsStillAtPath), which is safe.
std::pair<unsigned long long, unsigned long long> IdentityOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {0, 0};
  return {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
}

// True when the schema of db holds the store tables.
bool IsStore(sqlite3* db, const std::string& schema = "main") {
  sqlite3_stmt* statement = nullptr;
  const std::string sql = Qualified(
      "SELECT count(*) FROM {db}.sqlite_master WHERE name IN ('objects','fields')", schema);
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return false;
  }
  bool ok = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 2;
  sqlite3_finalize(statement);
  return ok;
}

// True when the file of schema keeps a rollback journal: only then does SQLite
// commit it and the files attached beside it together. The stores are never
// switched to WAL, but a file made elsewhere might be.
bool KeepsRollbackJournal(sqlite3* db, const std::string& schema) {
  sqlite3_stmt* statement = nullptr;
  const std::string sql = Qualified("PRAGMA {db}.journal_mode", schema);
  bool rollback = false;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    const std::string mode = ColumnText(statement, 0);
    rollback = mode == "delete" || mode == "truncate" || mode == "persist";
  }
  sqlite3_finalize(statement);
  return rollback;
}

}  // namespace

StoreFile::StoreFile(std::string path, std::shared_ptr<Connection> connection, std::string schema)
    : path_(std::move(path)),
      connection_(std::move(connection)),
      db_(connection_->db),
      schema_(std::move(schema)),
      statements_(kStatementCount, nullptr) {}

StoreFile::~StoreFile() {
  // The connection rolls back an open batch and closes once no file uses it.
  for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
}

std::shared_ptr<StoreFile> StoreFile::Open(const std::string& path, bool create) {
  const std::string key = CanonicalPath(path);
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto found = Registry().find(key);
  if (found != Registry().end()) return found->second;

  std::error_code error;
  const bool exists = std::filesystem::is_regular_file(key, error);
  if (!exists && !create) return nullptr;
  const auto identity = IdentityOf(key);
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
  std::shared_ptr<StoreFile> store(new StoreFile(key, std::make_shared<Connection>(db), "main"));
  // A file made here has its identity only now.
  store->identity_ = exists ? identity : IdentityOf(key);
  Registry()[key] = store;
  return store;
}

std::shared_ptr<StoreFile> StoreFile::AttachTo(const std::shared_ptr<StoreFile>& host,
                                               const std::string& path) {
  const std::string key = CanonicalPath(path);
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Connection& connection = *host->connection_;
  auto found = Registry().find(key);
  if (found != Registry().end() && found->second->connection_ == host->connection_)
    return found->second;
  if (connection.batch) {
    host->last_error_ = "attach: the store is in a batch";
    return nullptr;
  }
  if (!connection.attached_path.empty()) {
    // A file attached before and forgotten since (it was replaced): its place
    // on the connection is free again. One still shared cannot be given up.
    auto attached = Registry().find(connection.attached_path);
    if (attached != Registry().end() && attached->second->connection_ == host->connection_) {
      host->last_error_ = "attach: " + connection.attached_path + " is attached already";
      return nullptr;
    }
    host->Exec((std::string("DETACH DATABASE ") + kAttachedSchema).c_str());
    connection.attached_path.clear();
  }
  if (found != Registry().end() && found->second->InBatch()) {
    host->last_error_ = "attach: " + key + " is in a batch";
    return nullptr;
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(key, error)) {
    host->last_error_ = "attach: no store " + key;
    return nullptr;
  }
  const auto identity = IdentityOf(key);
  sqlite3_stmt* attach = nullptr;
  const std::string sql = std::string("ATTACH DATABASE ?1 AS ") + kAttachedSchema;
  bool ok = sqlite3_prepare_v2(host->db_, sql.c_str(), -1, &attach, nullptr) == SQLITE_OK;
  if (ok) {
    BindText(attach, 1, key);
    ok = sqlite3_step(attach) == SQLITE_DONE;
  }
  sqlite3_finalize(attach);
  if (!ok) {
    host->Fail("attach");
    return nullptr;
  }
  if (!IsStore(host->db_, kAttachedSchema) || !KeepsRollbackJournal(host->db_, "main") ||
      !KeepsRollbackJournal(host->db_, kAttachedSchema)) {
    host->last_error_ = "attach: " + key + " is not a store that can be committed with " + host->path_;
    host->Exec((std::string("DETACH DATABASE ") + kAttachedSchema).c_str());
    return nullptr;
  }
  connection.attached_path = key;
  std::shared_ptr<StoreFile> store(new StoreFile(key, host->connection_, kAttachedSchema));
  store->identity_ = identity;
  Registry()[key] = store;
  return store;
}

bool StoreFile::IsStillAtPath() const {
  const auto now = IdentityOf(path_);
  return now.second != 0 && now == identity_;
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
  std::shared_ptr<StoreFile> store(new StoreFile(path, std::make_shared<Connection>(db), "main"));
  store->identity_ = IdentityOf(path);
  return store;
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
    const std::string text = Qualified(sql, schema_);
    if (sqlite3_prepare_v3(db_, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr) != SQLITE_OK) {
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
  const int code = sqlite3_errcode(db_) & 0xff;
  last_busy_ = code == SQLITE_BUSY || code == SQLITE_LOCKED;
  return false;
}

bool StoreFile::BeginWrite() {
  Connection& connection = *connection_;
  if (connection.batch) {
    // SQLite ends a transaction on its own after some errors (a full disk, an
    // I/O error); a write now would be committed at once, outside the batch.
    if (!connection.broken && sqlite3_get_autocommit(db_)) {
      connection.broken = true;
      connection.broken_reason = "the batch's transaction was lost";
    }
    if (connection.broken) {
      last_error_ = "write refused: an earlier write of this run failed (" +
                    connection.broken_reason + ")";
      return false;
    }
  }
  if (fault::FailThisWrite()) {
    last_error_ = "write: database or disk is full (fault switch)";
    return EndWrite(false);
  }
  return true;
}

bool StoreFile::EndWrite(bool ok) {
  Connection& connection = *connection_;
  if (ok) {
    fault::NoteWrite();
    return true;
  }
  if (connection.batch && !connection.broken) {
    connection.broken = true;
    connection.broken_reason = path_ + ": " + last_error_;
  }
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
      Prepare(kFindObject, "SELECT id FROM {db}.objects WHERE class = ?1 AND type = ?2 AND name = ?3");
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
  if (!BeginWrite()) return 0;
  sqlite3_stmt* next = Prepare(
      kNextSeq, "SELECT coalesce(max(seq), 0) + 1 FROM {db}.objects WHERE class = ?1 AND type = ?2");
  if (next == nullptr) return EndWrite(false), 0;
  sqlite3_bind_int(next, 1, static_cast<int>(cls));
  sqlite3_bind_int(next, 2, type);
  std::int64_t seq = 1;
  if (sqlite3_step(next) == SQLITE_ROW) seq = sqlite3_column_int64(next, 0);
  sqlite3_reset(next);
  sqlite3_stmt* s =
      Prepare(kInsertObject, "INSERT INTO {db}.objects(class, type, name, seq) VALUES(?1, ?2, ?3, ?4)");
  if (s == nullptr) return EndWrite(false), 0;
  sqlite3_bind_int(s, 1, static_cast<int>(cls));
  sqlite3_bind_int(s, 2, type);
  BindText(s, 3, name);
  sqlite3_bind_int64(s, 4, seq);
  if (!Step(s)) return EndWrite(false), 0;
  const std::int64_t id = sqlite3_last_insert_rowid(db_);
  EndWrite(true);
  return id;
}

std::vector<std::string> StoreFile::ObjectNames(ObjectClass cls, int type) {
  std::vector<std::string> names;
  sqlite3_stmt* s = Prepare(
      kObjectNames, "SELECT name FROM {db}.objects WHERE class = ?1 AND type = ?2 ORDER BY seq");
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
      kObjectsOfClass, "SELECT type, name FROM {db}.objects WHERE class = ?1 ORDER BY id");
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
      kLoadFields, "SELECT name, kind, text, number, units FROM {db}.fields WHERE object = ?1 ORDER BY seq");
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
  if (!BeginWrite()) return false;
  // An infinity or NaN (from a hostile slot, or an overflow) has no form in
  // the interchange file: stored, it would export as null and never import
  // again. Refusing it fails the run, which leaves the project as it was.
  for (const Field& field : fields) {
    if (field.second.kind == ValueKind::kNumber && !std::isfinite(field.second.number)) {
      last_error_ = "write: the value of \"" + field.first + "\" is not a finite number";
      return EndWrite(false);
    }
  }
  if (!Exec("SAVEPOINT save_fields")) return EndWrite(false);
  bool ok = true;
  sqlite3_stmt* clear = Prepare(kDeleteFields, "DELETE FROM {db}.fields WHERE object = ?1");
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
        "INSERT INTO {db}.fields(object, seq, name, kind, text, number, units) VALUES(?1,?2,?3,?4,?5,?6,?7)");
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
  if (ok) return EndWrite(Exec("RELEASE save_fields"));
  const std::string error = last_error_;
  Exec("ROLLBACK TO save_fields");
  Exec("RELEASE save_fields");
  last_error_ = error;
  return EndWrite(false);
}

bool StoreFile::DeleteObject(std::int64_t id) {
  if (!BeginWrite()) return false;
  sqlite3_stmt* f = Prepare(kDeleteFields, "DELETE FROM {db}.fields WHERE object = ?1");
  if (f == nullptr) return EndWrite(false);
  sqlite3_bind_int64(f, 1, id);
  if (!Step(f)) return EndWrite(false);
  sqlite3_stmt* s = Prepare(kDeleteObject, "DELETE FROM {db}.objects WHERE id = ?1");
  if (s == nullptr) return EndWrite(false);
  sqlite3_bind_int64(s, 1, id);
  return EndWrite(Step(s));
}

bool StoreFile::DeleteObjects(ObjectClass cls, int type) {
  if (!BeginWrite()) return false;
  sqlite3_stmt* f = Prepare(kDeleteObjectsFields,
                            "DELETE FROM {db}.fields WHERE object IN (SELECT id FROM {db}.objects "
                            "WHERE class = ?1 AND type = ?2)");
  if (f == nullptr) return EndWrite(false);
  sqlite3_bind_int(f, 1, static_cast<int>(cls));
  sqlite3_bind_int(f, 2, type);
  if (!Step(f)) return EndWrite(false);
  sqlite3_stmt* s =
      Prepare(kDeleteObjects, "DELETE FROM {db}.objects WHERE class = ?1 AND type = ?2");
  if (s == nullptr) return EndWrite(false);
  sqlite3_bind_int(s, 1, static_cast<int>(cls));
  sqlite3_bind_int(s, 2, type);
  return EndWrite(Step(s));
}

std::string StoreFile::Meta(const std::string& key) {
  sqlite3_stmt* s = Prepare(kGetMeta, "SELECT value FROM {db}.meta WHERE key = ?1");
  if (s == nullptr) return {};
  BindText(s, 1, key);
  std::string value;
  if (sqlite3_step(s) == SQLITE_ROW) value = ColumnText(s, 0);
  sqlite3_reset(s);
  return value;
}

bool StoreFile::SetMeta(const std::string& key, const std::string& value) {
  if (!BeginWrite()) return false;
  sqlite3_stmt* s =
      Prepare(kSetMeta, "INSERT OR REPLACE INTO {db}.meta(key, value) VALUES(?1, ?2)");
  if (s == nullptr) return EndWrite(false);
  BindText(s, 1, key);
  BindText(s, 2, value);
  return EndWrite(Step(s));
}

bool StoreFile::InBatch() const { return connection_->batch; }

bool StoreFile::BeginBatch() {
  Connection& connection = *connection_;
  if (connection.batch) return true;
  // IMMEDIATE takes the write lock of every attached file now, so that a
  // second writer waits here, before it has read anything it would change.
  if (!Exec("BEGIN IMMEDIATE")) return false;
  connection.batch = true;
  connection.broken = false;
  connection.broken_reason.clear();
  return true;
}

bool StoreFile::CommitBatch() {
  Connection& connection = *connection_;
  if (!connection.batch) return true;
  if (connection.broken) {
    const std::string reason = connection.broken_reason;
    RollbackBatch();
    last_error_ = "a write of the run failed: " + reason;
    return false;
  }
  if (!Exec("COMMIT")) {
    const std::string reason = last_error_;
    RollbackBatch();
    last_error_ = reason;
    return false;
  }
  connection.batch = false;
  return true;
}

void StoreFile::RollbackBatch() {
  Connection& connection = *connection_;
  if (!connection.batch) return;
  if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
  connection.batch = false;
  connection.broken = false;
  connection.broken_reason.clear();
}

}  // namespace zu
