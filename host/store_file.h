// StoreFile: one store file of the host (a project's "STD" or "INDEXING.DAT",
// an object database such as the relocation database), kept in SQLite.
//
// A store file holds objects, each identified by (class, type code, name) and
// kept in insertion order within its class and type, and each object's fields
// in order. Every write is its own transaction unless a batch is open
// (BeginBatch): then nothing reaches the file until CommitBatch, and
// RollbackBatch (or the end of the process) leaves the file as it was. A
// batch in which any write failed can only be rolled back. Once the command
// is interrupted (host/interrupt.h) every write and every new read is
// refused, and no wait for another process's lock goes on.
//
// Files are opened once per process and shared by every handle on them. A file
// attached to another (AttachTo) shares its connection and its batch, so that
// one transaction covers both files and commits them together.
//
// Opening an existing file checks it before anything reads it: a regular file
// (never a directory, FIFO or device, which would hang or fail later), with no
// journal beside it that is not a regular file, that SQLite opens, whose
// tables are exactly those this store writes, and that passes SQLite's
// integrity_check (quick_check would miss a row that disagrees with its index,
// which made runs lose writes). A file that fails is refused as damaged, never
// read as empty. A file whose seal matches (host/store_seal.h: it is exactly
// as a commit of this system left it) has only what the seal leaves out
// checked: the pages of meta. Every batch that commits seals its files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/czu_object.h"
#include "host/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zu {

using Field = std::pair<std::string, Value>;
class RunChangeLog;

// One object as ReadObjects gives it: its id, name and fields in order.
struct StoredObject {
  std::int64_t id = 0;
  std::string name;
  std::vector<Field> fields;
};

// The objects of a statement of ReadObjects' form, read one at a time in
// order, so that a caller walking a large item set holds one entry. The
// statement is reset when the cursor goes; nothing else may use it meanwhile.
class StoredObjectCursor {
 public:
  explicit StoredObjectCursor(sqlite3_stmt* statement) : statement_(statement) {}
  ~StoredObjectCursor();
  StoredObjectCursor(const StoredObjectCursor&) = delete;
  StoredObjectCursor& operator=(const StoredObjectCursor&) = delete;
  // The next object; false at the end and when a read failed (failed()).
  bool Next(StoredObject& object);
  bool failed() const { return failed_; }

 private:
  sqlite3_stmt* statement_;
  bool started_ = false, at_row_ = false, failed_ = false;
};

// How long a process waits for a store that another process holds (a run's
// lock, a commit in progress), in seconds. Default 10; read by every open and
// by BeginBatch. Values below 0 count as 0.
void SetRunWaitSeconds(double seconds);
double RunWaitSeconds();

// Sets the wait for its scope (a command's own --wait), then puts back the
// one before.
class ScopedRunWait {
 public:
  explicit ScopedRunWait(double seconds) : previous_(RunWaitSeconds()) {
    SetRunWaitSeconds(seconds);
  }
  ~ScopedRunWait() { SetRunWaitSeconds(previous_); }
  ScopedRunWait(const ScopedRunWait&) = delete;
  ScopedRunWait& operator=(const ScopedRunWait&) = delete;

 private:
  double previous_;
};

// Why StoreFile::Open gave no store.
enum class OpenProblem {
  kNone,
  kMissing,    // no file at the path (and not asked to create one)
  kWrongType,  // the path, or its journal, is not a regular file
  kDamaged,    // not a store: SQLite refuses it, its tables are not the store's,
               // or it fails integrity_check
  kBusy,       // another process kept it locked for the whole wait
  kFailed,     // the system refused to open or create it (permissions, ...)
};
struct OpenStatus {
  OpenProblem problem = OpenProblem::kNone;
  std::string message;  // a sentence naming the file, empty when kNone
};

// The process id of another process that holds a write lock on the store at
// path (a run, or a commit), 0 when none is found. Linux only (/proc/locks).
long StoreLockHolder(const std::string& path);

// Reads the token of the last run committed to the store at path (the "run"
// key of its meta table; "" when no run left one), as the next process would
// read it: a hot journal of a killed run is played back first. false when the
// store cannot be read now (missing, not a store, not a regular file, busy).
bool ReadCommittedRunToken(const std::string& path, std::string& token);

// Removes what killed runs left beside main_path and attached_path that no
// process needs: super-journals ("STD-mj...") that no journal names (a run
// killed as its commit began leaves one that nothing else removes) and, when
// this takes the lock itself, journals that are not hot (readers ignore them
// and leave them). lock_held: the caller holds the write lock of both files
// (its batch); else this takes both for a moment, after SQLite has played
// back any hot journal, and does nothing when it cannot at once. Quiet.
void RemoveStaleJournals(const std::string& main_path, const std::string& attached_path,
                         bool lock_held);

class StoreFile {
 public:
  // The shared store at path (opened anew when the shared handle's file was
  // replaced since and it is not in a batch). create: make the file (and
  // its tables) when it is missing. nullptr when the file is missing (and !create), fails the
  // checks above, or stayed locked for the whole wait; *status (when given) says which.
  static std::shared_ptr<StoreFile> Open(const std::string& path, bool create,
                                         OpenStatus* status = nullptr);
  // Creates a new, empty store at path, replacing any file there (not shared:
  // used to build a store before it is swapped in).
  static std::shared_ptr<StoreFile> CreateFresh(const std::string& path);
  // Drops the process's shared handle on path (the file was replaced or removed).
  static void Forget(const std::string& path);
  // Drops every shared handle (rolls back open batches).
  static void CloseAll();
  // Every store file open in this process.
  static std::vector<std::shared_ptr<StoreFile>> OpenFiles();
  // Opens the store at path on host's connection and makes it the process's
  // shared handle on path, replacing a handle of its own (which must not be in
  // a batch). From then on a batch of host also covers this file: SQLite's
  // rollback journal with a super-journal commits both, or neither, even when
  // the process dies during the commit. The same handle when path is attached
  // already. nullptr (error in host->last_error()) when the file is missing or
  // not a store, when host is in a batch, or when host has another file
  // attached.
  static std::shared_ptr<StoreFile> AttachTo(const std::shared_ptr<StoreFile>& host,
                                             const std::string& path);

  // A run's stand-ins (host/project_run.h): opens copy (a copy the caller
  // made of original's file) with attached_copy (of attached's) attached to
  // it, and makes them the process's shared handles on original's and
  // attached's paths, under which they are known (their names in errors,
  // their reads of the committed state): every open of those paths gets them
  // until they are forgotten. No one else reads the copies, so their pages
  // go to the copies whenever the cache is full. They are
  // not checked again (each is a copy of a file checked), and are given in
  // a batch of their own. nullptr, with the reason in error, when they
  // cannot be opened: then nothing is changed.
  static std::shared_ptr<StoreFile> OpenStandIns(const StoreFile& original, const std::string& copy,
                                                 const StoreFile& attached,
                                                 const std::string& attached_copy,
                                                 std::shared_ptr<StoreFile>* attached_stand_in,
                                                 std::string& error);

  // Seals the store at path and the one at attached_path (host/store_seal.h)
  // as they are now: for a run's copies just swapped in, on a connection of
  // its own, so that a process killed while it writes leaves a journal that
  // the next open plays back. Quiet and never waits, as every seal.
  static void SealPlaced(const std::string& path, const std::string& attached_path);

  ~StoreFile();
  StoreFile(const StoreFile&) = delete;
  StoreFile& operator=(const StoreFile&) = delete;

  const std::string& path() const { return path_; }
  // False when the file at path() is no longer the file this handle opened
  // (an import replaced it, or it was removed): writes through this handle
  // would reach a file that no one reads again.
  bool IsStillAtPath() const;
  const std::string& last_error() const { return last_error_; }

  // Object id, or 0 when there is none.
  std::int64_t FindObject(ObjectClass cls, int type, const std::string& name);
  // Inside a batch: a number that stays the same for as long as every object
  // id found or made stays valid, changed by every deletion and by the start
  // and end of the batch. 0 outside a batch, where another process may change
  // the file between two calls: there no id is kept.
  std::uint64_t IdEpoch() const;
  // Object id of (cls, type, name), created at the end of its class and type when
  // missing. 0 when the store refused the write.
  std::int64_t EnsureObject(ObjectClass cls, int type, const std::string& name);
  // The same without the lookup, for a caller that has just found no such
  // object (an import checking for names given twice). REQUIRES: FindObject
  // gives 0 for (cls, type, name).
  std::int64_t CreateObject(ObjectClass cls, int type, const std::string& name);
  // Object names of a class and type, in order. Inside a batch their ids are
  // kept for FindObject's lookups of them that follow in the same order.
  std::vector<std::string> ObjectNames(ObjectClass cls, int type);
  // The same names, each with its object id.
  std::vector<std::pair<std::string, std::int64_t>> ObjectNamesAndIds(ObjectClass cls, int type);
  // (type, name) of every object of a class, in the order they were made.
  std::vector<std::pair<int, std::string>> Objects(ObjectClass cls);

  // The object's fields, in order. A field that the store cannot have written
  // (a kind it does not know, a number that is not one, a list text that does
  // not parse) is left out, and named in damage (the first one) when given;
  // inside a batch it also breaks the batch, which can then only be rolled
  // back.
  bool LoadFields(std::int64_t id, std::vector<Field>& fields, std::string* damage = nullptr);
  // Replaces the object's fields.
  bool SaveFields(std::int64_t id, const std::vector<Field>& fields);
  bool DeleteObject(std::int64_t id);
  // Deletes every object of a class and type.
  bool DeleteObjects(ObjectClass cls, int type);

  std::string Meta(const std::string& key);
  bool SetMeta(const std::string& key, const std::string& value);

  // The objects of a class and type (only the one named *name when given),
  // in order, each with its fields; read on statements of their own, so that
  // what was read ahead and the last listing stay as they were.
  bool ReadObjects(ObjectClass cls, int type, const std::string* name,
                   std::vector<StoredObject>& objects);
  // Copies the objects ReadObjects would give, with their fields, into this
  // connection's temporary table of the run's earlier state, all inside
  // SQLite (no row passes through the process; the table goes with a
  // rollback). *rows is where they went; ReadAside gives them back in
  // order; DropAside forgets them all.
  struct AsideRows {
    std::int64_t first = 0, last = -1;
  };
  bool CopyAside(ObjectClass cls, int type, const std::string* name, AsideRows* rows);
  bool ReadAside(const AsideRows& rows, std::vector<StoredObject>& objects);
  // What ReadObjects gives, as the file on disk holds it: inside a batch this
  // process began, the state its batch started from (a batch keeps its pages
  // in memory until it commits, and never spills them to the file). Read on a
  // read-only connection of its own, opened on first use with a small cache.
  bool ReadCommittedObjects(ObjectClass cls, int type, const std::string* name,
                            std::vector<StoredObject>& objects);
  // A cursor over what ReadObjects (committed: ReadCommittedObjects) gives
  // for every object of cls and type; nullptr (last_error) when it cannot be
  // read. One of each kind at a time.
  std::unique_ptr<StoredObjectCursor> ObjectsOf(ObjectClass cls, int type, bool committed);
  // Forgets the rows put aside and closes the connection of the committed
  // reads.
  void DropAside();
  // While log is set (nullptr: none), every write first tells it which object
  // it is about to change (host/run_change_log.h). The caller keeps log alive.
  void SetChangeLog(RunChangeLog* log) { change_log_ = log; }

  // One transaction on the file's connection (and the file attached to it).
  // When another process holds the lock, calls on_wait (with its process id,
  // 0 when unknown) once and waits up to wait_seconds (default RunWaitSeconds);
  // false (with last_error, LastFailureWasBusy) when it still holds it then.
  bool BeginBatch(double wait_seconds = -1, const std::function<void(long pid)>& on_wait = {});
  // Makes every write of the batch durable. false, with the reason in
  // last_error, when a write of the batch failed or the commit itself failed;
  // CommitOutcome() then tells whether the file was changed all the same (a
  // failure after the commit point, such as a failed sync of the directory).
  bool CommitBatch();
  enum class Outcome { kCommitted, kNotChanged, kUnknown };
  Outcome CommitOutcome() const { return commit_outcome_; }
  void RollbackBatch();
  bool InBatch() const;
  // True inside a batch in which a write failed (it can only be rolled back).
  bool BatchBroken() const;
  // The token the open batch leaves in the store when it commits ("" outside
  // a batch): found there later, it shows that the batch committed.
  const std::string& BatchToken() const;
  // A read transaction on the file's connection: every read until EndRead
  // sees one committed state, and no commit of another process can pass it.
  // false (last_error, LastFailureWasBusy) when the file stayed locked.
  bool BeginRead();
  void EndRead();
  // True when the other process's lock was the reason of the last failure.
  bool LastFailureWasBusy() const { return last_busy_; }

  struct Connection;

 private:
  StoreFile(std::string path, std::shared_ptr<Connection> connection, std::string schema);
  sqlite3_stmt* Prepare(int slot, const char* sql);
  bool Exec(const char* sql);
  bool Fail(const char* what);
  bool Step(sqlite3_stmt* statement);  // for writes: true on SQLITE_DONE
  // Checks before a write: false when the batch is lost or broken, or a fault
  // switch fails this write.
  bool BeginWrite();
  // Ends a write: a failure inside a batch breaks the batch.
  bool EndWrite(bool ok);
  // Reading ahead (store_file.cc): LoadFields takes an object's fields from
  // what was read ahead when it can, reads ahead when objects are asked for
  // in id order, and a write of an object drops what was read ahead of it.
  struct ReadAhead;
  bool ReadAheadFrom(std::int64_t id);
  bool TakeReadAhead(std::int64_t id, std::vector<Field>& fields, std::string& found);
  void ForgetReadAhead(std::int64_t id);
  // Tells the change log (when one is set) that the object id is about to be
  // written, the first time in the log's run; false when it cannot be read.
  bool NoteWriteOf(std::int64_t id);
  bool OpenCommittedReader();

  std::string path_;
  std::string file_path_;  // where SQLite's file is: path_, or a run's copy of it
  std::pair<unsigned long long, unsigned long long> identity_{};  // device and inode, as opened
  std::shared_ptr<Connection> connection_;
  sqlite3* db_ = nullptr;
  std::string schema_;  // "main", or the name the file is attached under
  std::vector<sqlite3_stmt*> statements_;
  // Ids of the objects without a name (records, item sets) found or made in
  // the epoch ids_epoch_, by class and type: every entry's commit asks for
  // its set, every card for its records.
  std::vector<std::pair<std::pair<int, int>, std::int64_t>> unnamed_ids_;
  std::uint64_t unnamed_ids_epoch_ = 0;
  // The names and ids of the group ObjectNames listed last inside a batch:
  // FindObject takes the ids of the objects asked for in the listing's
  // order from here (every area of a project is listed, then opened).
  struct Listing {
    std::pair<int, int> key{};  // class and type
    std::uint64_t epoch = 0;
    std::vector<std::pair<std::string, std::int64_t>> entries;
    std::size_t next = 0;
  };
  Listing listing_;
  std::unique_ptr<ReadAhead> read_ahead_;
  RunChangeLog* change_log_ = nullptr;
  // The read-only connection of ReadCommittedObjects and its two statements.
  struct CommittedReader;
  std::unique_ptr<CommittedReader> committed_;
  std::string last_error_;
  bool last_busy_ = false;
  Outcome commit_outcome_ = Outcome::kCommitted;
  std::string batch_token_;  // written into the batch: found after a failed commit = committed
};

}  // namespace zu
