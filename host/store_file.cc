#include "host/store_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <tuple>

#include "host/fault_switch.h"
#include "host/interrupt.h"
#include "host/path_text.h"
#include "host/per_thread.h"
#include "host/platform/file_identity.h"
#include "host/platform/lock_table.h"
#include "host/platform/memory_release.h"
#include "host/platform/process_id.h"
#include "host/platform/store_files.h"
#include "host/platform/system_error.h"
#include "host/run_change_log.h"
#include "host/staged_output.h"
#include "host/store_seal.h"

namespace zu {

// One SQLite connection, shared by a store file and the file attached to it;
// the batch belongs to the connection, since a transaction does.
struct StoreFile::Connection {
  sqlite3* db = nullptr;
  bool batch = false;
  // A write of the open batch failed: the batch can only be rolled back.
  bool broken = false;
  std::string broken_reason;
  bool broken_by_damage = false;  // a read found the store damaged, not a write that failed
  std::string attached_path;      // the file attached to this connection, if any
  WriteLockNote lock_note;        // names this process while the batch holds the write lock
  bool stand_in = false;          // a run's private copies (OpenStandIns): no lock to name
  // Changes whenever an object id found or made on this connection may have
  // stopped being valid (StoreFile::IdEpoch).
  std::uint64_t epoch = 1;

  explicit Connection(sqlite3* handle) : db(handle) {}
  ~Connection() {
    if (batch && !sqlite3_get_autocommit(db))
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
};

// The fields of the objects after one that was read, read with one walk of
// the fields' b-tree instead of one search per object. A run reads nearly
// every entry of a set in id order, then writes it; an object is served from
// here once, and only in the epoch it was read in and until it is written.
struct StoreFile::ReadAhead {
  struct Held {
    bool held = false;  // read and neither served nor written since
    std::vector<Field> fields;
    std::string found;  // what AppendFieldRow found wrong with a row
  };
  std::uint64_t epoch = 0;
  std::int64_t first = 0;  // objects first .. first + held.size() - 1
  std::vector<Held> held;
  std::int64_t last_loaded = 0;  // the object LoadFields read last

  Held* Find(std::int64_t id, std::uint64_t now) {
    if (epoch != now || id < first || id - first >= static_cast<std::int64_t>(held.size()))
      return nullptr;
    return &held[static_cast<std::size_t>(id - first)];
  }
};

namespace {

// The schema name under which a flat file is attached to its project's store.
constexpr const char* kAttachedSchema = "attached";

// The layout of every store file. Class codes and value kinds are written to
// the files (ObjectClass, ValueKind) and must not change.
constexpr const char* kSchema = R"sql(
BEGIN;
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
COMMIT;
)sql";

// How long a second process waits for a store that another one holds
// (SetRunWaitSeconds), in milliseconds.
std::atomic<int> g_wait_ms{10000};
// A commit waits for the readers that still read the old state; they end on
// their own, so it waits longer than a run waits for a run.
constexpr int kCommitWaitMs = 120000;
// The meta key under which a batch leaves its token (see CommitBatch).
constexpr const char* kRunTokenKey = "run";

enum StatementSlot {
  kFindObject,
  kInsertObject,
  kNextSeq,
  kObjectNames,
  kObjectNamesAndIds,
  kObjectsOfClass,
  kLoadFields,
  kLoadFieldsAhead,
  kDeleteFields,
  kInsertField,
  kDeleteObject,
  kDeleteObjectsFields,
  kDeleteObjects,
  kGetMeta,
  kSetMeta,
  kSavepoint,
  kReleaseSavepoint,
  kRollbackToSavepoint,
  kIdentityOf,
  kReadObjects,
  kReadNamedObject,
  kCopyAside,
  kCopyNamedAside,
  kReadAside,
  kStreamObjects,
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
  // An absolute path's form depends on nothing else: a run opens the same
  // store again for every area it reads, and is spared making it each time.
  struct LastForm {
    std::string path, form;
  };
  static PerThread<LastForm> last_form;
  LastForm& last = last_form.Mine();
  const bool absolute_path = !path.empty() && path.front() == '/';
  if (absolute_path && path == last.path) return last.form;
  std::error_code error;
  auto absolute = std::filesystem::absolute(PathOf(path), error);
  if (error) return path;
  std::string form = TextOf(absolute.lexically_normal());
  if (absolute_path) {
    last.path = path;
    last.form = form;
  }
  return form;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  const int bytes = sqlite3_column_bytes(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text), bytes) : std::string();
}

void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Binds text without SQLite's copy of it: text must stay as it is until the
// statement has been stepped and reset.
void BindTextInPlace(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// SQLite's count of its own memory takes a lock of the whole process around
// every allocation; nothing here reads the count. It can only be turned off
// before SQLite starts, which the first open of a store does (when no other
// use of SQLite has started it already: then the count stays on).
void StopMemoryCount() {
  static const bool stopped = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)stopped;
}

// SQLite's own busy timeout, except that an interrupt ends the wait: a
// command told to stop does not wait out another process's run first. The
// wait in milliseconds travels in the handler's pointer.
int WaitWhileBusy(void* wait_ms, int calls) {
  static constexpr int kStepsMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  constexpr int kSteps = static_cast<int>(std::size(kStepsMs));
  const long long limit = reinterpret_cast<std::intptr_t>(wait_ms);
  long long waited = 0;
  for (int i = 0; i < calls; ++i) waited += kStepsMs[std::min(i, kSteps - 1)];
  if (Interrupted() || waited >= limit) return 0;
  const long long step = std::min<long long>(kStepsMs[std::min(calls, kSteps - 1)], limit - waited);
  std::this_thread::sleep_for(std::chrono::milliseconds(step));
  return 1;
}

void WaitUpTo(sqlite3* db, int wait_ms) {
  if (wait_ms <= 0) {
    sqlite3_busy_handler(db, nullptr, nullptr);
    return;
  }
  sqlite3_busy_handler(db, WaitWhileBusy,
                       reinterpret_cast<void*>(static_cast<std::intptr_t>(wait_ms)));
}

sqlite3* OpenDatabase(const std::string& path, int flags, std::string* why = nullptr) {
  StopMemoryCount();
  platform::ShareStoreFilesForReplacement();
  fault::InstallFileSwitch();
  sqlite3* db = nullptr;
  // A connection is only ever used by one thread at a time (the registry's
  // lock guards the sharing of handles), so SQLite need not take its own lock
  // around every call: a run makes millions of them.
  if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    if (why) {
      *why = db ? sqlite3_errmsg(db) : "out of memory";
      if (const int system_error = db ? sqlite3_system_errno(db) : 0)
        *why += ": " + platform::SystemErrorText(system_error);
    }
    sqlite3_close(db);
    return nullptr;
  }
  WaitUpTo(db, g_wait_ms.load());
  sqlite3_extended_result_codes(db, 1);
  // A batch keeps its changed pages in memory until the commit, however many:
  // a page spilled to the file before would take the file's exclusive lock and
  // lock every reader out for the rest of a long run.
  sqlite3_exec(db, "PRAGMA cache_spill = OFF", nullptr, nullptr, nullptr);
  // Clean pages kept for reading again, up to this many KiB (SQLite's own
  // default is 2000): a run looks up and reads every entry's object, index
  // and field pages, and with the default most of those reads went back to
  // the file.
  sqlite3_exec(db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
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
  platform::FileStatus info;
  if (!platform::LookAt(path, platform::Links::kFollow, info)) return {0, 0};
  return {info.identity.device, info.identity.index};
}

using SchemaRows = std::vector<std::tuple<std::string, std::string, std::string, std::string>>;

// The catalogue of schema in db, in name order; false (code in *rc) when it
// cannot be read.
bool ReadCatalogue(sqlite3* db, const std::string& schema, SchemaRows& rows, int* rc) {
  rows.clear();
  sqlite3_stmt* statement = nullptr;
  const std::string sql =
      Qualified("SELECT type, name, tbl_name, sql FROM {db}.sqlite_master ORDER BY name", schema);
  *rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  if (*rc == SQLITE_OK) {
    while ((*rc = sqlite3_step(statement)) == SQLITE_ROW)
      rows.emplace_back(ColumnText(statement, 0), ColumnText(statement, 1),
                        ColumnText(statement, 2), ColumnText(statement, 3));
    if (*rc == SQLITE_DONE) *rc = SQLITE_OK;
  }
  sqlite3_finalize(statement);
  return *rc == SQLITE_OK;
}

// The catalogue that kSchema makes, as SQLite records it (the statements
// without "IF NOT EXISTS", an automatic index for each key that is not the
// row id): a store's file holds exactly this. Written out rather than made
// in a database in memory on every start, which cost a short command a
// seventh of its instructions; should the two ever differ, every store this
// system makes is refused on its next open, which any test that reopens a
// store shows.
const SchemaRows& StoreCatalogue() {
  static const SchemaRows rows = {
      {"table", "fields", "fields",
       "CREATE TABLE fields(\n"
       "  object INTEGER NOT NULL,\n"
       "  seq INTEGER NOT NULL,\n"
       "  name TEXT NOT NULL,\n"
       "  kind INTEGER NOT NULL,\n"
       "  text TEXT,\n"
       "  number REAL,\n"
       "  units TEXT,\n"
       "  PRIMARY KEY(object, seq)) WITHOUT ROWID"},
      {"table", "meta", "meta", "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)"},
      {"table", "objects", "objects",
       "CREATE TABLE objects(\n"
       "  id INTEGER PRIMARY KEY,\n"
       "  class INTEGER NOT NULL,\n"
       "  type INTEGER NOT NULL,\n"
       "  name TEXT NOT NULL,\n"
       "  seq INTEGER NOT NULL,\n"
       "  UNIQUE(class, type, name))"},
      {"index", "objects_order", "objects",
       "CREATE INDEX objects_order ON objects(class, type, seq)"},
      {"index", "sqlite_autoindex_meta_1", "meta", ""},
      {"index", "sqlite_autoindex_objects_1", "objects", ""}};
  return rows;
}

// After a batch has ended: the pages it kept in memory (every page it changed,
// cache_spill being off) go back to the system, so that whatever the command
// does next does not add its own memory on top of theirs.
void ReleaseRunMemory(sqlite3* db) {
  sqlite3_db_release_memory(db);
  platform::ReleaseFreedMemory();
}

bool IsBusyCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Codes of the system failing to read a file (an I/O error, a refused open,
// no memory), which say nothing about what the file holds: such a file is
// not known to be damaged, and must not be replaced as one.
bool IsSystemFailureCode(int rc) {
  switch (rc & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
      return true;
    default:
      return false;
  }
}

// The problem a failed SQLite call on an opened file shows.
OpenProblem ProblemOfCode(int rc) {
  return IsBusyCode(rc)            ? OpenProblem::kBusy
         : IsSystemFailureCode(rc) ? OpenProblem::kFailed
                                   : OpenProblem::kDamaged;
}

// One statement's verdict: the text of its first row (empty when it gave
// none) and SQLite's code (SQLITE_OK once the statement ran to its end).
struct Verdict {
  int rc = SQLITE_OK;
  std::string text;
};

Verdict FirstRow(sqlite3* db, const std::string& sql) {
  Verdict verdict;
  sqlite3_stmt* statement = nullptr;
  verdict.rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  if (verdict.rc == SQLITE_OK) {
    verdict.rc = sqlite3_step(statement);
    if (verdict.rc == SQLITE_ROW) verdict.text = ColumnText(statement, 0);
    if (verdict.rc == SQLITE_ROW || verdict.rc == SQLITE_DONE) verdict.rc = SQLITE_OK;
  }
  sqlite3_finalize(statement);
  return verdict;
}

// Runs statements on connections of their own to the file at path, each on
// a thread of its own, while the calling thread runs its share on db.
std::vector<Verdict> RunBeside(const std::string& path, const std::vector<std::string>& beside,
                               const std::function<void()>& own_share) {
  std::vector<Verdict> verdicts(beside.size());
  std::vector<std::thread> threads;
  threads.reserve(beside.size());
  for (std::size_t i = 0; i < beside.size(); ++i) {
    threads.emplace_back([&path, &beside, &verdicts, i] {
      sqlite3* side = nullptr;
      if (sqlite3_open_v2(path.c_str(), &side, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                          nullptr) != SQLITE_OK) {
        verdicts[i].rc = SQLITE_CANTOPEN;
      } else {
        WaitUpTo(side, g_wait_ms.load());
        // A check reads each page of its b-trees about once: a small cache
        // does as well as a large one, and keeps the open's memory low.
        sqlite3_exec(side, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
        sqlite3_extended_result_codes(side, 1);
        verdicts[i] = FirstRow(side, beside[i]);
      }
      sqlite3_close(side);
    });
  }
  own_share();
  for (std::thread& thread : threads) thread.join();
  // The threads' allocations came from arenas of their own, which keep what
  // was freed: given back now, it does not sit under the run's own memory.
  platform::ReleaseFreedMemory();
  return verdicts;
}

// True when the store under schema in db passes integrity_check and holds
// no field of a kind the store does not write, found by checks that run side
// by side: quick_check on db (every page, every b-tree, every row: of what
// integrity_check does, all but the checks of each table against its
// indexes and of the order of its rows), and on connections of their own
// integrity_check of each of the store's tables (which does not account for
// the pages of the file as a whole, as quick_check does) and the scan of the
// fields' kinds. Together they check all that integrity_check does. False
// when any of them found something or could not run; *busy then holds the
// code of one that another process's lock stopped, else SQLITE_OK.
bool PassesChecksSideBySide(sqlite3* db, const std::string& schema, const std::string& path,
                            int* busy) {
  *busy = SQLITE_OK;
  // Each finds nothing when its first row is "ok", the scan when it has none.
  const std::vector<std::pair<std::string, std::string>> checks = {
      {"PRAGMA integrity_check(objects)", "ok"},
      {"PRAGMA integrity_check(fields)", "ok"},
      {"SELECT 1 FROM fields WHERE kind NOT IN (1, 2, 3) UNION ALL SELECT * FROM "
       "pragma_integrity_check('meta') WHERE integrity_check <> 'ok' LIMIT 1",
       ""}};
  std::vector<std::string> statements;
  for (const auto& check : checks) statements.push_back(check.first);
  Verdict own;
  const std::vector<Verdict> beside = RunBeside(path, statements, [&] {
    own = FirstRow(db, Qualified("PRAGMA {db}.quick_check(1)", schema));
  });
  bool passed = own.rc == SQLITE_OK && own.text == "ok";
  if (IsBusyCode(own.rc)) *busy = own.rc;
  for (std::size_t i = 0; i < beside.size(); ++i) {
    if (IsBusyCode(beside[i].rc)) *busy = beside[i].rc;
    passed = passed && beside[i].rc == SQLITE_OK && beside[i].text == checks[i].second;
  }
  return passed;
}

// Checks that the file under schema in db is a sound store: SQLite reads it,
// its tables are the store's, integrity_check finds nothing. kNone, or the problem
// with a message naming path.
OpenStatus CheckStore(sqlite3* db, const std::string& schema, const std::string& path) {
  OpenStatus status;
  auto refuse = [&](OpenProblem problem, const std::string& what) {
    status.problem = problem;
    status.message = problem == OpenProblem::kBusy
                         ? path + ": the project is busy: another process kept it locked for " +
                               std::to_string(g_wait_ms.load() / 1000) + " seconds (" + what + ")"
                     : problem == OpenProblem::kFailed ? path + " cannot be read: " + what
                                                       : path + " is damaged: " + what;
    return status;
  };
  SchemaRows rows;
  int rc = SQLITE_OK;
  if (!ReadCatalogue(db, schema, rows, &rc)) return refuse(ProblemOfCode(rc), sqlite3_errstr(rc));
  if (rows != StoreCatalogue())
    return refuse(OpenProblem::kDamaged, "its tables are not those of a store");
  // A file exactly as a commit of this system left it needs only what its
  // seal leaves out looked at: the pages of meta (host/store_seal.h).
  if (SealHolds(db, schema)) {
    const Verdict meta = FirstRow(db, Qualified("PRAGMA {db}.integrity_check(meta)", schema));
    if (meta.rc == SQLITE_OK && meta.text == "ok") return status;
  }
  // A sound store, the common case, is known sooner with the checks side by
  // side. Whatever else they find, the checks below run one after the other
  // and say what they find, as they always have.
  int busy = SQLITE_OK;
  if (PassesChecksSideBySide(db, schema, path, &busy)) return status;
  if (busy != SQLITE_OK) return refuse(OpenProblem::kBusy, sqlite3_errstr(busy));
  sqlite3_stmt* statement = nullptr;
  const std::string sql = Qualified("PRAGMA {db}.integrity_check(1)", schema);
  rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  std::string verdict;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
      verdict = ColumnText(statement, 0);
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  if (rc != SQLITE_OK) return refuse(ProblemOfCode(rc), sqlite3_errstr(rc));
  if (verdict != "ok") return refuse(OpenProblem::kDamaged, "SQLite's check found: " + verdict);
  // Values of a kind no write of this store makes: a run would drop such a
  // field without a word, and an export could not write it. (A number that
  // is none is refused where it is read: in a run, or by an export; a
  // database made elsewhere may hold one, and the run then says which value
  // it could not store.)
  const std::string values = Qualified(
      "SELECT o.class, o.type, o.name, f.name FROM {db}.fields f LEFT JOIN {db}.objects o ON "
      "o.id = f.object WHERE f.kind NOT IN (1, 2, 3) LIMIT 1",
      schema);
  rc = sqlite3_prepare_v2(db, values.c_str(), -1, &statement, nullptr);
  std::string bad;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
      bad = "the field \"" + ColumnText(statement, 3) + "\" of object \"" +
            ColumnText(statement, 2) + "\" (class " + ColumnText(statement, 0) + ", type " +
            ColumnText(statement, 1) + ") holds a value of a kind this store does not write";
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(statement);
  if (rc != SQLITE_OK) return refuse(ProblemOfCode(rc), sqlite3_errstr(rc));
  if (!bad.empty()) return refuse(OpenProblem::kDamaged, bad);
  return status;
}

// What is wrong with the kind of file at path, or "" for a regular file. A
// FIFO would block the open for ever; a directory or device is no store.
std::string WrongFileType(const platform::FileStatus& info) {
  switch (info.kind) {
    case platform::FileKind::kRegular:
      return "";
    case platform::FileKind::kDirectory:
      return "a directory";
    case platform::FileKind::kFifo:
      return "a FIFO";
    case platform::FileKind::kCharDevice:
    case platform::FileKind::kBlockDevice:
      return "a device";
    case platform::FileKind::kSocket:
      return "a socket";
    default:
      return "not a regular file";
  }
}

// Checks the kinds of path and of the journal SQLite would open beside it.
OpenStatus CheckFileTypes(const std::string& path) {
  OpenStatus status;
  platform::FileStatus info;
  if (!platform::LookAt(path, platform::Links::kFollow, info)) {
    // Only a file that is not there is missing: any other failure (an I/O
    // error, a refused search of the folder) says nothing of whether it is.
    const bool missing = platform::LastErrorWasNotFound() || platform::LastErrorWasNotFolder();
    status.problem = missing ? OpenProblem::kMissing : OpenProblem::kFailed;
    status.message = missing ? path + ": no such store"
                             : path + " cannot be opened: " + platform::LastErrorText();
    return status;
  }
  std::string wrong = WrongFileType(info);
  if (!wrong.empty()) {
    status.problem = OpenProblem::kWrongType;
    status.message = path + " is " + wrong + ", not a store file";
    return status;
  }
  const std::string journal = path + "-journal";
  if (platform::LookAt(journal, platform::Links::kNoFollow, info) &&
      !(wrong = info.kind == platform::FileKind::kLink ? "a symbolic link" : WrongFileType(info))
           .empty()) {
    status.problem = OpenProblem::kWrongType;
    status.message = journal + " is " + wrong + ", not a journal: " + path + " is not opened";
  }
  return status;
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
      file_path_(path_),
      connection_(std::move(connection)),
      db_(connection_->db),
      schema_(std::move(schema)),
      statements_(kStatementCount, nullptr) {}

struct StoreFile::CommittedReader {
  sqlite3* db = nullptr;
  sqlite3_stmt* all = nullptr;     // every object of a class and type
  sqlite3_stmt* named = nullptr;   // the one of a name
  sqlite3_stmt* stream = nullptr;  // every object of a class and type, for a cursor
  ~CommittedReader() {
    sqlite3_finalize(all);
    sqlite3_finalize(named);
    sqlite3_finalize(stream);
    sqlite3_close(db);
  }
};

StoreFile::~StoreFile() {
  committed_.reset();
  // The connection rolls back an open batch and closes once no file uses it.
  for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
}

void SetRunWaitSeconds(double seconds) {
  const double ms = std::clamp(seconds, 0.0, 24.0 * 3600.0) * 1000.0;
  g_wait_ms.store(static_cast<int>(ms));
}

double RunWaitSeconds() { return g_wait_ms.load() / 1000.0; }

long StoreLockHolder(const std::string& path) {
  // SQLite's lock bytes: pending, reserved, then the shared range.
  constexpr unsigned long long kPendingByte = 0x40000000ULL;
  constexpr unsigned long long kLastSharedByte = kPendingByte + 2 + 510 - 1;
  return WriteLockHolder(path, [](const HeldLock& lock) {
    return lock.first >= kPendingByte && lock.first <= kLastSharedByte;
  });
}

bool ReadCommittedRunToken(const std::string& path, std::string& token) {
  token.clear();
  const OpenStatus kinds = CheckFileTypes(path);
  if (kinds.problem != OpenProblem::kNone) return false;
  // A connection of its own, so that a hot journal a killed run left is
  // played back first (as every process would), and no wait: a busy store is
  // read again by a later command.
  sqlite3* db = OpenDatabase(path, SQLITE_OPEN_READWRITE);
  if (db == nullptr) return false;
  WaitUpTo(db, 0);
  sqlite3_stmt* read = nullptr;
  bool ok = false;
  if (sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = ?1", -1, &read, nullptr) ==
      SQLITE_OK) {
    sqlite3_bind_text(read, 1, kRunTokenKey, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(read);
    if (rc == SQLITE_ROW) token = ColumnText(read, 0);
    ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
  }
  sqlite3_finalize(read);
  sqlite3_close(db);
  return ok;
}

void RemoveStaleJournals(const std::string& main_path, const std::string& attached_path,
                         bool lock_held) {
  namespace fs = std::filesystem;
  // SQLite names a super-journal after the main file: "-mj", six hex digits,
  // a 9 and two more.
  const fs::path main = PathOf(main_path);
  const std::string main_name = TextOf(main.filename());
  // Matched by hand: a regular expression built for this costs more than
  // all the rest of a small run's clean-up.
  const auto is_super_suffix = [](std::string_view suffix) {
    constexpr std::string_view kPattern = "-mjXXXXXX9XX";  // X: an upper-case hex digit
    if (suffix.size() != kPattern.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
      const char c = suffix[i];
      const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
      if (kPattern[i] == 'X' ? !hex : c != kPattern[i]) return false;
    }
    return true;
  };
  std::vector<fs::path> found;
  std::error_code error;
  const fs::path dir = main.has_parent_path() ? main.parent_path() : fs::path(".");
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    const std::string name = TextOf(entry.path().filename());
    if (name.size() > main_name.size() && name.compare(0, main_name.size(), main_name) == 0 &&
        is_super_suffix(std::string_view(name).substr(main_name.size())) &&
        entry.is_regular_file(error) && !entry.is_symlink(error))
      found.push_back(entry.path());
  }
  // A journal that is not hot (a killed run's, whose header was never
  // synced) is ignored by readers and stays until the next write; with the
  // lock taken here, it goes now. A run's own journal is left to the run.
  if (!lock_held) {
    for (const std::string& journal : {main_path + "-journal", attached_path + "-journal"}) {
      platform::FileStatus info;
      if (platform::LookAt(journal, platform::Links::kNoFollow, info) &&
          info.kind == platform::FileKind::kRegular)
        found.push_back(journal);
    }
  }
  if (found.empty()) return;
  sqlite3* db = nullptr;
  if (!lock_held) {
    // The write lock of both files: with it no commit is under way, and
    // taking it played back every hot journal, the last of which removes
    // the super-journal it names. What is left, nothing needs.
    if (CheckFileTypes(main_path).problem != OpenProblem::kNone ||
        CheckFileTypes(attached_path).problem != OpenProblem::kNone)
      return;
    db = OpenDatabase(main_path, SQLITE_OPEN_READWRITE);
    if (db == nullptr) return;
    WaitUpTo(db, 0);
    sqlite3_stmt* attach = nullptr;
    bool locked =
        sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS attached", -1, &attach, nullptr) == SQLITE_OK;
    if (locked) {
      sqlite3_bind_text(attach, 1, attached_path.c_str(), -1, SQLITE_TRANSIENT);
      locked = sqlite3_step(attach) == SQLITE_DONE;
    }
    sqlite3_finalize(attach);
    locked = locked && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!locked) {
      sqlite3_close(db);
      return;
    }
  }
  bool removed = false;
  for (const fs::path& path : found) removed = fs::remove(path, error) || removed;
  if (removed) SyncDirectory(TextOf(dir));
  if (db != nullptr) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
}

std::shared_ptr<StoreFile> StoreFile::Open(const std::string& path, bool create,
                                           OpenStatus* status) {
  OpenStatus local;
  OpenStatus& result = status ? *status : local;
  result = {};
  const std::string key = CanonicalPath(path);
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto found = Registry().find(key);
  // A handle on a file that another process's run or import has since
  // replaced would read the old file: outside a batch, the new one is opened.
  if (found != Registry().end() && (found->second->InBatch() || found->second->IsStillAtPath()))
    return found->second;
  if (found != Registry().end()) Registry().erase(found);

  result = CheckFileTypes(key);
  const bool exists = result.problem != OpenProblem::kMissing;
  if (result.problem == OpenProblem::kWrongType || result.problem == OpenProblem::kFailed)
    return nullptr;
  if (!exists && !create) return nullptr;
  result = {};
  const auto identity = IdentityOf(key);
  std::string why;
  sqlite3* db = OpenDatabase(key, SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE), &why);
  if (db == nullptr) {
    result = {OpenProblem::kFailed, key + ": cannot be opened for writing (" + why + ")"};
    return nullptr;
  }
  if (!exists) {
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
      result = {OpenProblem::kFailed, key + ": cannot be created (" + sqlite3_errmsg(db) + ")"};
      sqlite3_close(db);
      std::error_code error;
      std::filesystem::remove(PathOf(key), error);
      return nullptr;
    }
  } else if ((result = CheckStore(db, "main", key)).problem != OpenProblem::kNone) {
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
  if (const OpenStatus kinds = CheckFileTypes(key); kinds.problem != OpenProblem::kNone) {
    host->last_error_ = kinds.message;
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
    if (!host->last_busy_) host->last_error_ = key + " is damaged: " + sqlite3_errmsg(host->db_);
    return nullptr;
  }
  if (const OpenStatus check = CheckStore(host->db_, kAttachedSchema, key);
      check.problem != OpenProblem::kNone) {
    host->last_error_ = check.message;
    host->last_busy_ = check.problem == OpenProblem::kBusy;
    host->Exec((std::string("DETACH DATABASE ") + kAttachedSchema).c_str());
    return nullptr;
  }
  if (!KeepsRollbackJournal(host->db_, "main") ||
      !KeepsRollbackJournal(host->db_, kAttachedSchema)) {
    host->last_error_ =
        "attach: " + key + " is not a store that can be committed with " + host->path_;
    host->Exec((std::string("DETACH DATABASE ") + kAttachedSchema).c_str());
    return nullptr;
  }
  connection.attached_path = key;
  std::shared_ptr<StoreFile> store(new StoreFile(key, host->connection_, kAttachedSchema));
  store->identity_ = identity;
  Registry()[key] = store;
  return store;
}

std::shared_ptr<StoreFile> StoreFile::OpenStandIns(const StoreFile& original,
                                                   const std::string& copy,
                                                   const StoreFile& attached,
                                                   const std::string& attached_copy,
                                                   std::shared_ptr<StoreFile>* attached_stand_in,
                                                   std::string& error) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  std::string why;
  sqlite3* db = OpenDatabase(copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, &why);
  if (db == nullptr) {
    error = copy + ": cannot be opened for writing (" + why + ")";
    return nullptr;
  }
  auto connection = std::make_shared<Connection>(db);
  connection->stand_in = true;
  sqlite3_stmt* attach = nullptr;
  const std::string sql = std::string("ATTACH DATABASE ?1 AS ") + kAttachedSchema;
  bool ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &attach, nullptr) == SQLITE_OK;
  if (ok) {
    BindText(attach, 1, attached_copy);
    ok = sqlite3_step(attach) == SQLITE_DONE;
  }
  sqlite3_finalize(attach);
  ok = ok && sqlite3_exec(db, "PRAGMA cache_spill = ON", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    error = copy + ": cannot be opened with " + attached_copy + " (" + sqlite3_errmsg(db) + ")";
    return nullptr;
  }
  connection->attached_path = attached.path_;
  std::shared_ptr<StoreFile> main(new StoreFile(original.path_, connection, "main"));
  std::shared_ptr<StoreFile> beside(new StoreFile(attached.path_, connection, kAttachedSchema));
  // Known as the files they stand in for, for as long as those are there.
  main->identity_ = original.identity_;
  beside->identity_ = attached.identity_;
  main->file_path_ = copy;
  beside->file_path_ = attached_copy;
  if (!main->BeginBatch(0)) {
    error = main->last_error();
    return nullptr;
  }
  Registry()[original.path_] = main;
  Registry()[attached.path_] = beside;
  *attached_stand_in = beside;
  return main;
}

void StoreFile::SealPlaced(const std::string& path, const std::string& attached_path) {
  sqlite3* db = OpenDatabase(path, SQLITE_OPEN_READWRITE);
  if (db == nullptr) return;
  WaitUpTo(db, 0);
  sqlite3_stmt* attach = nullptr;
  const std::string sql = std::string("ATTACH DATABASE ?1 AS ") + kAttachedSchema;
  bool attached = sqlite3_prepare_v2(db, sql.c_str(), -1, &attach, nullptr) == SQLITE_OK;
  if (attached) {
    BindText(attach, 1, attached_path);
    attached = sqlite3_step(attach) == SQLITE_DONE;
  }
  sqlite3_finalize(attach);
  SealCommitted(db, "main", DataVersion(db, "main"));
  if (attached) SealCommitted(db, kAttachedSchema, DataVersion(db, kAttachedSchema));
  sqlite3_close(db);
}

bool StoreFile::IsStillAtPath() const {
  const auto now = IdentityOf(path_);
  return now.second != 0 && now == identity_;
}

std::shared_ptr<StoreFile> StoreFile::CreateFresh(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(PathOf(path), error);
  std::filesystem::remove(PathOf(path + "-journal"), error);
  // A link planted at the staging name between the removal and the open is
  // refused, never written through.
  sqlite3* db =
      OpenDatabase(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW);
  if (db == nullptr) return nullptr;
  if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  // No one reads a file that is being built: its pages may go to the file
  // before the commit, and its memory stays small however large the import.
  sqlite3_exec(db, "PRAGMA cache_spill = ON", nullptr, nullptr, nullptr);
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
  // Once the command is interrupted nothing more is read or written: the run
  // ends within moments and is rolled back.
  if (Interrupted()) {
    last_error_ = "the command was interrupted";
    last_busy_ = false;
    return nullptr;
  }
  sqlite3_stmt*& statement = statements_[slot];
  if (statement == nullptr) {
    const std::string text = Qualified(sql, schema_);
    if (sqlite3_prepare_v3(db_, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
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
      last_error_ =
          "write refused: an earlier write of this run failed (" + connection.broken_reason + ")";
      return false;
    }
  }
  if (Interrupted()) {
    last_error_ = "write refused: the command was interrupted";
    return EndWrite(false);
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
  ++connection.epoch;  // what the failed write made may be gone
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

std::uint64_t StoreFile::IdEpoch() const { return connection_->batch ? connection_->epoch : 0; }

std::int64_t StoreFile::FindObject(ObjectClass cls, int type, const std::string& name) {
  const std::uint64_t epoch = IdEpoch();
  const std::pair<int, int> key{static_cast<int>(cls), type};
  if (name.empty() && epoch != 0) {
    if (unnamed_ids_epoch_ != epoch) {
      unnamed_ids_.clear();
      unnamed_ids_epoch_ = epoch;
    }
    for (const auto& [known, id] : unnamed_ids_)
      if (known == key) return id;
  }
  // The next object of the group listed last, as its listing's order has it.
  if (epoch != 0 && listing_.epoch == epoch && listing_.key == key &&
      listing_.next < listing_.entries.size() && listing_.entries[listing_.next].first == name) {
    const std::int64_t id = listing_.entries[listing_.next++].second;
    if (listing_.next == listing_.entries.size()) listing_ = {};  // all found: let it go
    return id;
  }
  sqlite3_stmt* s = Prepare(
      kFindObject, "SELECT id FROM {db}.objects WHERE class = ?1 AND type = ?2 AND name = ?3");
  if (s == nullptr) return 0;
  sqlite3_bind_int(s, 1, static_cast<int>(cls));
  sqlite3_bind_int(s, 2, type);
  BindText(s, 3, name);
  std::int64_t id = 0;
  if (sqlite3_step(s) == SQLITE_ROW) id = sqlite3_column_int64(s, 0);
  sqlite3_reset(s);
  if (id != 0 && name.empty() && epoch != 0) unnamed_ids_.emplace_back(key, id);
  return id;
}

std::int64_t StoreFile::EnsureObject(ObjectClass cls, int type, const std::string& name) {
  if (std::int64_t id = FindObject(cls, type, name)) return id;
  return CreateObject(cls, type, name);
}

std::int64_t StoreFile::CreateObject(ObjectClass cls, int type, const std::string& name) {
  if (!BeginWrite()) return 0;
  if (change_log_ && !change_log_->BeforeWrite(*this, cls, type, &name, 0))
    return EndWrite(false), 0;
  sqlite3_stmt* next =
      Prepare(kNextSeq,
              "SELECT coalesce(max(seq), 0) + 1 FROM {db}.objects WHERE class = ?1 AND type = ?2");
  if (next == nullptr) return EndWrite(false), 0;
  sqlite3_bind_int(next, 1, static_cast<int>(cls));
  sqlite3_bind_int(next, 2, type);
  std::int64_t seq = 1;
  if (sqlite3_step(next) == SQLITE_ROW) seq = sqlite3_column_int64(next, 0);
  sqlite3_reset(next);
  sqlite3_stmt* s = Prepare(
      kInsertObject, "INSERT INTO {db}.objects(class, type, name, seq) VALUES(?1, ?2, ?3, ?4)");
  if (s == nullptr) return EndWrite(false), 0;
  sqlite3_bind_int(s, 1, static_cast<int>(cls));
  sqlite3_bind_int(s, 2, type);
  BindText(s, 3, name);
  sqlite3_bind_int64(s, 4, seq);
  if (!Step(s)) return EndWrite(false), 0;
  const std::int64_t id = sqlite3_last_insert_rowid(db_);
  if (change_log_) change_log_->NoteCreated(this, id);
  EndWrite(true);
  if (name.empty() && IdEpoch() != 0 && unnamed_ids_epoch_ == IdEpoch())
    unnamed_ids_.emplace_back(std::pair<int, int>{static_cast<int>(cls), type}, id);
  return id;
}

std::vector<std::string> StoreFile::ObjectNames(ObjectClass cls, int type) {
  if (const std::uint64_t epoch = IdEpoch(); epoch != 0) {
    // Inside a batch the ids come along, for the lookups that follow.
    listing_.key = {static_cast<int>(cls), type};
    listing_.epoch = epoch;
    listing_.entries = ObjectNamesAndIds(cls, type);
    listing_.next = 0;
    std::vector<std::string> names;
    names.reserve(listing_.entries.size());
    for (const auto& entry : listing_.entries) names.push_back(entry.first);
    return names;
  }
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

std::vector<std::pair<std::string, std::int64_t>> StoreFile::ObjectNamesAndIds(ObjectClass cls,
                                                                               int type) {
  std::vector<std::pair<std::string, std::int64_t>> names;
  sqlite3_stmt* s =
      Prepare(kObjectNamesAndIds,
              "SELECT name, id FROM {db}.objects WHERE class = ?1 AND type = ?2 ORDER BY seq");
  if (s == nullptr) return names;
  sqlite3_bind_int(s, 1, static_cast<int>(cls));
  sqlite3_bind_int(s, 2, type);
  while (sqlite3_step(s) == SQLITE_ROW)
    names.emplace_back(ColumnText(s, 0), sqlite3_column_int64(s, 1));
  sqlite3_reset(s);
  return names;
}

std::vector<std::pair<int, std::string>> StoreFile::Objects(ObjectClass cls) {
  std::vector<std::pair<int, std::string>> objects;
  sqlite3_stmt* s =
      Prepare(kObjectsOfClass, "SELECT type, name FROM {db}.objects WHERE class = ?1 ORDER BY id");
  if (s == nullptr) return objects;
  sqlite3_bind_int(s, 1, static_cast<int>(cls));
  while (sqlite3_step(s) == SQLITE_ROW)
    objects.emplace_back(sqlite3_column_int(s, 0), ColumnText(s, 1));
  sqlite3_reset(s);
  return objects;
}

namespace {

// Reads the field of the row at statement's current step, whose columns name,
// kind, text, number and units start at column `at`, onto the end of fields:
// built in its place, its texts copied once from the row. A row that is not a
// value is taken off again and named in found (the first one only).
void AppendFieldRow(sqlite3_stmt* s, int at, std::vector<Field>& fields, std::string& found) {
  auto note = [&](const std::string& name, const char* what) {
    if (found.empty()) found = "the field \"" + name + "\" " + what;
  };
  auto assign = [s](std::string& to, int column) {
    const unsigned char* text = sqlite3_column_text(s, column);
    if (text == nullptr) {
      to.clear();
      return;
    }
    to.assign(reinterpret_cast<const char*>(text),
              static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
  };
  Field& field = fields.emplace_back();
  assign(field.first, at);
  Value& value = field.second;
  switch (static_cast<ValueKind>(sqlite3_column_int(s, at + 1))) {
    case ValueKind::kText:
      value.kind = ValueKind::kText;
      assign(value.text, at + 2);
      break;
    case ValueKind::kNumber: {
      // SQLite keeps no NaN: a stored NaN reads back as NULL.
      const bool missing = sqlite3_column_type(s, at + 3) == SQLITE_NULL;
      value.kind = ValueKind::kNumber;
      value.number =
          missing ? std::numeric_limits<double>::quiet_NaN() : sqlite3_column_double(s, at + 3);
      if (!std::isfinite(value.number)) note(field.first, "holds no finite number");
      assign(value.units, at + 4);
      break;
    }
    case ValueKind::kList: {
      const unsigned char* text = sqlite3_column_text(s, at + 2);
      auto list = ListFromText(
          text ? std::string_view(reinterpret_cast<const char*>(text),
                                  static_cast<std::size_t>(sqlite3_column_bytes(s, at + 2)))
               : std::string_view());
      if (!list) note(field.first, "holds a list that does not read back");
      value.kind = ValueKind::kList;
      value.list = std::move(list).value_or(std::vector<std::string>{});
      break;
    }
    default:
      note(field.first, "is of a kind this store does not write");
      fields.pop_back();  // a kind this store does not know is not a value
      break;
  }
}

// How many objects one read ahead covers: enough that the statement's cost
// is spread thin, few enough that what is read and not yet asked for stays
// small (some hundred fields).
constexpr std::int64_t kReadAheadObjects = 128;

}  // namespace

bool StoreFile::ReadAheadFrom(std::int64_t id) {
  ReadAhead& ahead = *read_ahead_;
  ahead.epoch = 0;
  sqlite3_stmt* s =
      Prepare(kLoadFieldsAhead,
              "SELECT object, name, kind, text, number, units FROM {db}.fields WHERE object >= ?1 "
              "AND object < ?2 ORDER BY object, seq");
  if (s == nullptr) return false;
  sqlite3_bind_int64(s, 1, id);
  sqlite3_bind_int64(s, 2, id + kReadAheadObjects);
  ahead.held.resize(static_cast<std::size_t>(kReadAheadObjects));
  for (ReadAhead::Held& held : ahead.held) {
    held.held = true;  // an object without rows has no fields
    held.fields.clear();
    held.found.clear();
  }
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const std::int64_t object = sqlite3_column_int64(s, 0);
    if (object < id || object >= id + kReadAheadObjects) {
      rc = SQLITE_CORRUPT;  // the b-tree gave a row it was not asked for
      break;
    }
    ReadAhead::Held& held = ahead.held[static_cast<std::size_t>(object - id)];
    AppendFieldRow(s, 1, held.fields, held.found);
  }
  sqlite3_reset(s);
  // A read that fails is left to the object's own read, which says why.
  if (rc != SQLITE_DONE) return false;
  ahead.first = id;
  ahead.epoch = IdEpoch();
  return true;
}

bool StoreFile::TakeReadAhead(std::int64_t id, std::vector<Field>& fields, std::string& found) {
  const std::uint64_t now = IdEpoch();
  if (now == 0) return false;  // outside a batch another process may write between reads
  if (!read_ahead_) read_ahead_ = std::make_unique<ReadAhead>();
  ReadAhead& ahead = *read_ahead_;
  const bool in_order = id == ahead.last_loaded + 1;
  ahead.last_loaded = id;
  ReadAhead::Held* held = ahead.Find(id, now);
  if (held == nullptr && in_order && ReadAheadFrom(id)) held = ahead.Find(id, now);
  if (held == nullptr || !held->held) return false;
  fields.swap(held->fields);
  found.swap(held->found);
  held->held = false;
  return true;
}

void StoreFile::ForgetReadAhead(std::int64_t id) {
  if (!read_ahead_) return;
  if (ReadAhead::Held* held = read_ahead_->Find(id, IdEpoch())) held->held = false;
}

bool StoreFile::LoadFields(std::int64_t id, std::vector<Field>& fields, std::string* damage) {
  fields.clear();
  std::string found;
  int rc = SQLITE_DONE;
  if (!TakeReadAhead(id, fields, found)) {
    fields.clear();
    found.clear();
    sqlite3_stmt* s = Prepare(
        kLoadFields,
        "SELECT name, kind, text, number, units FROM {db}.fields WHERE object = ?1 ORDER BY seq");
    if (s == nullptr) return false;
    sqlite3_bind_int64(s, 1, id);
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) AppendFieldRow(s, 0, fields, found);
    sqlite3_reset(s);
  }
  if (!found.empty()) {
    if (damage && damage->empty()) *damage = found;
    // A run must not write back what it could not read whole: the field
    // would be lost without a word. The run fails and changes nothing.
    Connection& connection = *connection_;
    if (connection.batch && !connection.broken) {
      connection.broken = true;
      connection.broken_by_damage = true;
      connection.broken_reason = path_ + " is damaged: " + found;
    }
  }
  return rc == SQLITE_DONE || Fail("read");
}

bool StoreFile::NoteWriteOf(std::int64_t id) {
  if (change_log_ == nullptr || change_log_->Knows(this, id)) return true;
  sqlite3_stmt* s =
      Prepare(kIdentityOf, "SELECT class, type, name FROM {db}.objects WHERE id = ?1");
  if (s == nullptr) return false;
  sqlite3_bind_int64(s, 1, id);
  bool found = sqlite3_step(s) == SQLITE_ROW;
  const int cls = found ? sqlite3_column_int(s, 0) : 0;
  const int type = found ? sqlite3_column_int(s, 1) : 0;
  const std::string name = found ? ColumnText(s, 2) : std::string();
  sqlite3_reset(s);
  // An id no object has: the write changes nothing the log could show.
  return !found || change_log_->BeforeWrite(*this, static_cast<ObjectClass>(cls), type, &name, id);
}

namespace {

// The objects of o.id, o.name, f.name, ... rows (one a field, in order; an
// object without fields one row of NULL fields) that s steps through; s is
// reset. The step's last result.
// The fields of one object, as its rows come, put in their stored order: the
// statements below order the objects and leave each one's few fields to this
// (SQLite would sort every row of a large item set otherwise; the rows come
// in order all the same, so that the sort is seldom needed).
class FieldsInOrder {
 public:
  void Add(sqlite3_stmt* s, std::vector<Field>& fields, std::string& found) {
    if (sqlite3_column_type(s, 2) == SQLITE_NULL) return;  // an object without fields
    const std::size_t had = fields.size();
    AppendFieldRow(s, 2, fields, found);
    if (fields.size() == had) return;
    const std::int64_t seq = sqlite3_column_int64(s, 7);
    in_order_ = in_order_ && (seqs_.empty() || seq > seqs_.back());
    seqs_.push_back(seq);
  }
  void Finish(std::vector<Field>& fields) {
    if (!in_order_ && seqs_.size() == fields.size()) {
      std::vector<std::size_t> order(fields.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return seqs_[a] < seqs_[b]; });
      std::vector<Field> sorted;
      sorted.reserve(fields.size());
      for (std::size_t i : order) sorted.push_back(std::move(fields[i]));
      fields.swap(sorted);
    }
    seqs_.clear();
    in_order_ = true;
  }

 private:
  std::vector<std::int64_t> seqs_;
  bool in_order_ = true;
};

int ReadObjectRows(sqlite3_stmt* s, std::vector<StoredObject>& objects) {
  int rc;
  std::string found;
  FieldsInOrder order;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const std::int64_t id = sqlite3_column_int64(s, 0);
    if (objects.empty() || objects.back().id != id) {
      if (!objects.empty()) order.Finish(objects.back().fields);
      StoredObject& object = objects.emplace_back();
      object.id = id;
      object.name = ColumnText(s, 1);
    }
    order.Add(s, objects.back().fields, found);
  }
  if (!objects.empty()) order.Finish(objects.back().fields);
  sqlite3_reset(s);
  return rc;
}

constexpr const char* kObjectsOfTypeSql =
    "SELECT o.id, o.name, f.name, f.kind, f.text, f.number, f.units, f.seq FROM "
    "{db}.objects o LEFT JOIN {db}.fields f ON f.object = o.id WHERE o.class = ?1 "
    "AND o.type = ?2 ORDER BY o.seq";
constexpr const char* kObjectOfNameSql =
    "SELECT o.id, o.name, f.name, f.kind, f.text, f.number, f.units, f.seq FROM "
    "{db}.objects o LEFT JOIN {db}.fields f ON f.object = o.id WHERE o.class = ?1 "
    "AND o.type = ?2 AND o.name = ?3 ORDER BY o.seq";

}  // namespace

StoredObjectCursor::~StoredObjectCursor() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

bool StoredObjectCursor::Next(StoredObject& object) {
  if (!started_) {
    started_ = true;
    const int rc = sqlite3_step(statement_);
    at_row_ = rc == SQLITE_ROW;
    failed_ = rc != SQLITE_ROW && rc != SQLITE_DONE;
  }
  if (!at_row_) return false;
  object.id = sqlite3_column_int64(statement_, 0);
  object.name = ColumnText(statement_, 1);
  object.fields.clear();
  std::string found;
  FieldsInOrder order;
  int rc;
  do {
    order.Add(statement_, object.fields, found);
    rc = sqlite3_step(statement_);
  } while (rc == SQLITE_ROW && sqlite3_column_int64(statement_, 0) == object.id);
  order.Finish(object.fields);
  at_row_ = rc == SQLITE_ROW;
  failed_ = rc != SQLITE_ROW && rc != SQLITE_DONE;
  return true;
}

std::unique_ptr<StoredObjectCursor> StoreFile::ObjectsOf(ObjectClass cls, int type,
                                                         bool committed) {
  sqlite3_stmt* s = nullptr;
  if (committed) {
    if (!OpenCommittedReader()) return nullptr;
    s = committed_->stream;
  } else {
    s = Prepare(kStreamObjects, kObjectsOfTypeSql);
  }
  if (s == nullptr) return nullptr;
  sqlite3_bind_int(s, 1, static_cast<int>(cls));
  sqlite3_bind_int(s, 2, type);
  return std::make_unique<StoredObjectCursor>(s);
}

bool StoreFile::OpenCommittedReader() {
  if (!committed_) {
    auto reader = std::make_unique<CommittedReader>();
    if (sqlite3_open_v2(path_.c_str(), &reader->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      last_error_ = "read: " + path_ + " cannot be opened again to read it as committed";
      return false;
    }
    WaitUpTo(reader->db, g_wait_ms.load());
    sqlite3_extended_result_codes(reader->db, 1);
    // Each part is read once: a small cache does, and keeps the run's
    // memory as it was.
    sqlite3_exec(reader->db, "PRAGMA cache_size = -1024", nullptr, nullptr, nullptr);
    const std::string all = Qualified(kObjectsOfTypeSql, "main");
    const std::string named = Qualified(kObjectOfNameSql, "main");
    if (sqlite3_prepare_v2(reader->db, all.c_str(), -1, &reader->all, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(reader->db, named.c_str(), -1, &reader->named, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(reader->db, all.c_str(), -1, &reader->stream, nullptr) != SQLITE_OK) {
      last_error_ = std::string("read: ") + sqlite3_errmsg(reader->db);
      return false;
    }
    committed_ = std::move(reader);
  }
  return true;
}

bool StoreFile::ReadCommittedObjects(ObjectClass cls, int type, const std::string* name,
                                     std::vector<StoredObject>& objects) {
  objects.clear();
  if (!OpenCommittedReader()) return false;
  sqlite3_stmt* s = name ? committed_->named : committed_->all;
  sqlite3_bind_int(s, 1, static_cast<int>(cls));
  sqlite3_bind_int(s, 2, type);
  if (name) BindText(s, 3, *name);
  const int rc = ReadObjectRows(s, objects);
  sqlite3_clear_bindings(s);
  if (rc == SQLITE_DONE) return true;
  last_error_ = std::string("read: ") + sqlite3_errmsg(committed_->db);
  return false;
}

bool StoreFile::ReadObjects(ObjectClass cls, int type, const std::string* name,
                            std::vector<StoredObject>& objects) {
  objects.clear();
  sqlite3_stmt* s =
      name ? Prepare(kReadNamedObject, kObjectOfNameSql) : Prepare(kReadObjects, kObjectsOfTypeSql);
  if (s == nullptr) return false;
  sqlite3_bind_int(s, 1, static_cast<int>(cls));
  sqlite3_bind_int(s, 2, type);
  if (name) BindText(s, 3, *name);
  return ReadObjectRows(s, objects) == SQLITE_DONE || Fail("read");
}

bool StoreFile::CopyAside(ObjectClass cls, int type, const std::string* name, AsideRows* rows) {
  // Made on first use in the run's transaction: a rollback takes it away.
  // Rows go in in order, so that a part's rows are one range of row ids.
  if (!Exec("CREATE TEMP TABLE IF NOT EXISTS run_before(id INTEGER, name TEXT, fname TEXT, kind "
            "INTEGER, text TEXT, number REAL, units TEXT)"))
    return false;
  const char* copy =
      name ? "INSERT INTO temp.run_before SELECT o.id, o.name, f.name, f.kind, f.text, f.number, "
             "f.units FROM {db}.objects o LEFT JOIN {db}.fields f ON f.object = o.id WHERE "
             "o.class = ?1 AND o.type = ?2 AND o.name = ?3 ORDER BY o.seq, f.seq"
           : "INSERT INTO temp.run_before SELECT o.id, o.name, f.name, f.kind, f.text, f.number, "
             "f.units FROM {db}.objects o LEFT JOIN {db}.fields f ON f.object = o.id WHERE "
             "o.class = ?1 AND o.type = ?2 ORDER BY o.seq, f.seq";
  sqlite3_stmt* s = Prepare(name ? kCopyNamedAside : kCopyAside, copy);
  if (s == nullptr) return false;
  sqlite3_bind_int(s, 1, static_cast<int>(cls));
  sqlite3_bind_int(s, 2, type);
  if (name) BindText(s, 3, *name);
  const std::int64_t before = sqlite3_total_changes64(db_);
  const std::int64_t last_before = sqlite3_last_insert_rowid(db_);
  const int rc = sqlite3_step(s);
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) return Fail("put aside");
  const std::int64_t copied = sqlite3_total_changes64(db_) - before;
  rows->last = copied > 0 ? sqlite3_last_insert_rowid(db_) : last_before;
  rows->first = rows->last - copied + 1;
  return true;
}

bool StoreFile::ReadAside(const AsideRows& rows, std::vector<StoredObject>& objects) {
  objects.clear();
  if (rows.last < rows.first) return true;
  sqlite3_stmt* s = Prepare(kReadAside,
                            "SELECT id, name, fname, kind, text, number, units, rowid FROM "
                            "temp.run_before WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid");
  if (s == nullptr) return false;
  sqlite3_bind_int64(s, 1, rows.first);
  sqlite3_bind_int64(s, 2, rows.last);
  return ReadObjectRows(s, objects) == SQLITE_DONE || Fail("read");
}

void StoreFile::DropAside() {
  committed_.reset();
  for (int slot : {kCopyAside, kCopyNamedAside, kReadAside}) {
    if (statements_[slot]) {
      sqlite3_finalize(statements_[slot]);
      statements_[slot] = nullptr;
    }
  }
  sqlite3_exec(db_, "DROP TABLE IF EXISTS temp.run_before", nullptr, nullptr, nullptr);
}

bool StoreFile::SaveFields(std::int64_t id, const std::vector<Field>& fields) {
  ForgetReadAhead(id);
  if (!BeginWrite()) return false;
  if (!NoteWriteOf(id)) return EndWrite(false);
  // An infinity or NaN (from a hostile slot, or an overflow) has no form in
  // the interchange file: stored, it would export as null and never import
  // again. Refusing it fails the run, which leaves the project as it was.
  for (const Field& field : fields) {
    if (field.second.kind == ValueKind::kNumber && !std::isfinite(field.second.number)) {
      last_error_ = "write: the value of \"" + field.first + "\" is not a finite number";
      return EndWrite(false);
    }
  }
  // Outside a batch the delete and the inserts need a transaction of their
  // own. Inside one they need none: a failed write breaks the batch, which
  // then can only be rolled back as a whole.
  const bool own_savepoint = !connection_->batch;
  if (own_savepoint && !Step(Prepare(kSavepoint, "SAVEPOINT save_fields"))) return EndWrite(false);
  bool ok = true;
  sqlite3_stmt* clear = Prepare(kDeleteFields, "DELETE FROM {db}.fields WHERE object = ?1");
  if (clear) {
    sqlite3_bind_int64(clear, 1, id);
    ok = Step(clear);
  } else {
    ok = false;
  }
  std::int64_t seq = 0;
  std::string list_text;
  for (const Field& field : fields) {
    if (!ok) break;
    const Value& value = field.second;
    if (value.kind == ValueKind::kNone) continue;
    sqlite3_stmt* s = Prepare(kInsertField,
                              "INSERT INTO {db}.fields(object, seq, name, kind, text, number, "
                              "units) VALUES(?1,?2,?3,?4,?5,?6,?7)");
    if (s == nullptr) {
      ok = false;
      break;
    }
    // The field's texts outlive the step (Step resets the statement), so
    // SQLite reads them where they are.
    sqlite3_bind_int64(s, 1, id);
    sqlite3_bind_int64(s, 2, ++seq);
    BindTextInPlace(s, 3, field.first);
    sqlite3_bind_int(s, 4, static_cast<int>(value.kind));
    if (value.kind == ValueKind::kText) BindTextInPlace(s, 5, value.text);
    if (value.kind == ValueKind::kList) {
      list_text = ListToText(value.list);
      BindTextInPlace(s, 5, list_text);
    }
    if (value.kind == ValueKind::kNumber) {
      if (std::isnan(value.number))
        sqlite3_bind_null(s, 6);
      else
        sqlite3_bind_double(s, 6, value.number);
      BindTextInPlace(s, 7, value.units);
    }
    ok = Step(s);
  }
  if (!own_savepoint) return EndWrite(ok);
  if (ok) return EndWrite(Step(Prepare(kReleaseSavepoint, "RELEASE save_fields")));
  const std::string error = last_error_;
  Step(Prepare(kRollbackToSavepoint, "ROLLBACK TO save_fields"));
  Step(Prepare(kReleaseSavepoint, "RELEASE save_fields"));
  last_error_ = error;
  return EndWrite(false);
}

bool StoreFile::DeleteObject(std::int64_t id) {
  ++connection_->epoch;
  if (!BeginWrite()) return false;
  if (!NoteWriteOf(id)) return EndWrite(false);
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
  ++connection_->epoch;
  if (!BeginWrite()) return false;
  if (change_log_ && !change_log_->BeforeWrite(*this, cls, type, nullptr, 0))
    return EndWrite(false);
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
  if (change_log_) change_log_->BeforeMetaWrite(*this, key);
  sqlite3_stmt* s =
      Prepare(kSetMeta, "INSERT OR REPLACE INTO {db}.meta(key, value) VALUES(?1, ?2)");
  if (s == nullptr) return EndWrite(false);
  BindText(s, 1, key);
  BindText(s, 2, value);
  return EndWrite(Step(s));
}

bool StoreFile::InBatch() const { return connection_->batch; }

bool StoreFile::BatchBroken() const {
  return connection_->batch && (connection_->broken || sqlite3_get_autocommit(db_));
}

const std::string& StoreFile::BatchToken() const {
  static const std::string kNone;
  return connection_->batch ? batch_token_ : kNone;
}

bool StoreFile::BeginRead() {
  if (connection_->batch || !sqlite3_get_autocommit(db_)) return true;
  if (!Exec("BEGIN")) return false;
  // A deferred transaction takes its lock at its first read.
  const std::string sql = Qualified("SELECT count(*) FROM {db}.meta", schema_);
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  sqlite3_finalize(statement);
  if (rc == SQLITE_ROW) return true;
  Fail("read");
  const std::string error = last_error_;
  const bool busy = last_busy_;
  Exec("ROLLBACK");
  last_error_ = error;
  last_busy_ = busy;
  return false;
}

void StoreFile::EndRead() {
  if (!connection_->batch && !sqlite3_get_autocommit(db_)) Exec("COMMIT");
}

bool StoreFile::BeginBatch(double wait_seconds, const std::function<void(long pid)>& on_wait) {
  Connection& connection = *connection_;
  if (connection.batch) return true;
  const int wait_ms = wait_seconds < 0 ? g_wait_ms.load()
                                       : static_cast<int>(std::min(wait_seconds, 86400.0) * 1000);
  // IMMEDIATE takes the write lock of every attached file now, so that a
  // second writer waits here, before it has read anything it would change.
  // The first try does not wait, so that a waiting run can say so.
  WaitUpTo(db_, 0);
  bool ok = Exec("BEGIN IMMEDIATE");
  if (!ok && last_busy_ && wait_ms > 0) {
    if (on_wait) on_wait(StoreLockHolder(path_));
    WaitUpTo(db_, wait_ms);
    ok = Exec("BEGIN IMMEDIATE");
  }
  WaitUpTo(db_, g_wait_ms.load());
  if (!ok) return false;
  connection.batch = true;
  if (!connection.stand_in) connection.lock_note.Take(path_);
  ++connection.epoch;
  connection.broken = false;
  connection.broken_by_damage = false;
  connection.broken_reason.clear();
  // Unique to this batch: read back after a failed commit, it tells whether
  // the commit happened all the same.
  batch_token_ = std::to_string(platform::OwnProcessId()) + "-" +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
                 std::to_string(reinterpret_cast<std::uintptr_t>(this));
  return true;
}

bool StoreFile::CommitBatch() {
  Connection& connection = *connection_;
  commit_outcome_ = Outcome::kCommitted;
  if (!connection.batch) return true;
  if (connection.broken) {
    const std::string reason = connection.broken_reason;
    const bool damage = connection.broken_by_damage;
    RollbackBatch();
    last_error_ =
        (damage ? "the run read a damaged store: " : "a write of the run failed: ") + reason;
    commit_outcome_ = Outcome::kNotChanged;
    return false;
  }
  // The token goes into the batch at its end; it is not a write of the run
  // (the fault switches do not count it).
  sqlite3_stmt* token = nullptr;
  const std::string sql =
      Qualified("INSERT OR REPLACE INTO {db}.meta(key, value) VALUES(?1, ?2)", schema_);
  bool ok = sqlite3_prepare_v2(db_, sql.c_str(), -1, &token, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_bind_text(token, 1, kRunTokenKey, -1, SQLITE_STATIC);
    BindText(token, 2, batch_token_);
    ok = sqlite3_step(token) == SQLITE_DONE;
  }
  if (!ok) Fail("write");
  sqlite3_finalize(token);
  // What the files are at the commit, as far as other connections go: the
  // seal written after it is only for the state this commit made.
  std::vector<std::pair<std::string, std::int64_t>> versions = {{"main", DataVersion(db_, "main")}};
  if (!connection.attached_path.empty())
    versions.emplace_back(kAttachedSchema, DataVersion(db_, kAttachedSchema));
  WaitUpTo(db_, std::max(g_wait_ms.load(), kCommitWaitMs));
  if (ok) ok = Exec("COMMIT");
  if (ok) {
    WaitUpTo(db_, 0);
    // A run's copies are sealed once they are the project.
    if (!connection.stand_in)
      for (const auto& [schema, version] : versions) SealCommitted(db_, schema, version);
  }
  WaitUpTo(db_, g_wait_ms.load());
  if (ok) {
    connection.batch = false;
    connection.lock_note.Release();
    ++connection.epoch;
    ReleaseRunMemory(db_);
    return true;
  }
  const std::string reason = last_error_;
  RollbackBatch();
  last_error_ = reason;
  // What the file holds now, as the next process will read it (a fresh
  // connection rolls back what a failed commit left in its journal): the
  // token of this batch only if the commit passed its commit point.
  commit_outcome_ = Outcome::kUnknown;
  sqlite3* fresh = OpenDatabase(file_path_, SQLITE_OPEN_READWRITE);
  sqlite3_stmt* read = nullptr;
  if (fresh && sqlite3_prepare_v2(fresh, "SELECT value FROM meta WHERE key = ?1", -1, &read,
                                  nullptr) == SQLITE_OK) {
    sqlite3_bind_text(read, 1, kRunTokenKey, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(read);
    if (rc == SQLITE_ROW)
      commit_outcome_ =
          ColumnText(read, 0) == batch_token_ ? Outcome::kCommitted : Outcome::kNotChanged;
    else if (rc == SQLITE_DONE)
      commit_outcome_ = Outcome::kNotChanged;
  }
  sqlite3_finalize(read);
  sqlite3_close(fresh);
  // The file could not be read back because its journal could not be played
  // back here (the same fault as the commit's, say a full disk). A journal
  // that is still hot is played back by the next process that opens the file:
  // for a file alone while it exists; for files committed together while the
  // super-journal ("-mj" beside the main file) does too.
  if (commit_outcome_ == Outcome::kUnknown) {
    std::error_code error;
    // A batch is committed on its main file.
    const std::filesystem::path main_path = PathOf(file_path_);
    const std::string super_prefix = TextOf(main_path.filename()) + "-mj";
    bool super_journal = false;
    for (const auto& entry : std::filesystem::directory_iterator(main_path.parent_path(), error))
      if (TextOf(entry.path().filename()).rfind(super_prefix, 0) == 0) super_journal = true;
    const bool hot =
        std::filesystem::file_size(PathOf(file_path_ + "-journal"), error) > 0 && !error;
    if (hot && (connection_->attached_path.empty() || super_journal))
      commit_outcome_ = Outcome::kNotChanged;
  }
  return false;
}

void StoreFile::RollbackBatch() {
  Connection& connection = *connection_;
  if (!connection.batch) return;
  if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
  connection.batch = false;
  connection.lock_note.Release();
  ++connection.epoch;
  ReleaseRunMemory(db_);
  connection.broken = false;
  connection.broken_by_damage = false;
  connection.broken_reason.clear();
}

}  // namespace zu
