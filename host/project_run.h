// ProjectRun: one all-or-nothing run of a command on a project's stores.
//
// Opening a run opens the project's standard-basis store "STD", attaches its
// flat file "INDEXING.DAT" to the same connection, and begins one transaction
// on both. Every write of the run reaches the run's own view at once (later
// code reads what earlier code committed) but nothing is durable until Commit,
// which makes the writes of both files durable together. A run that is not
// committed (destroyed, rolled back, the process killed) leaves both files
// exactly as they were; so does a run in which any write failed.
//
// The run writes into private copies of the two files ("STD.import-PID",
// "INDEXING.DAT.import-PID"), which every open of the project's files in this
// process gets meanwhile, while it holds the write lock of the project's own
// files: readers go on reading those as they were, without waiting, and no
// one else writes them. Its pages go to the copies as they fill its cache,
// so its memory does not grow with the project. Commit commits the copies
// and swaps them in as an import does (host/project_dir.h: a durable marker
// is the commit point of the two renames); a run that is not committed
// removes them, and the copies of a killed one go with the next command.
//
// A second process that opens a run on the same project while one is open
// says so on standard error ("zel: DIR is in use by another run (pid N);
// waiting..."), waits up to its wait and then does not start (Busy()): a run
// never writes outside its transaction. An import takes the same lock to
// replace the project's files, so a run never writes into files that an
// import has replaced: it opens the new ones.
//
// A project file that is damaged (not a store, fails SQLite's checks, another
// schema) or of the wrong type (a directory, FIFO, device, a journal that is
// not a regular file) is refused before anything is read (Damaged()).
#pragma once

#include <memory>
#include <string>

#include "host/platform/durable_file.h"
#include "host/status.h"

namespace zu {

class StoreFile;
class RunChangeLog;

// Says on standard error that dir is in use by the run of process pid (0:
// unknown) and that this process waits for it.
void SayWaitingForRun(const std::string& dir, long pid);

class ProjectRun {
 public:
  // Opens the run on the project in dir, waiting up to wait_seconds (below 0:
  // RunWaitSeconds()) for another run. A directory that holds no project
  // gives a started run with nothing to guard (the library answers for a
  // missing project itself). A project without a flat file gets an empty one
  // first, so that a write open during the run finds it in the run.
  explicit ProjectRun(const std::string& dir, double wait_seconds = -1);
  ~ProjectRun();  // rolls back a run that was not committed
  ProjectRun(const ProjectRun&) = delete;
  ProjectRun& operator=(const ProjectRun&) = delete;

  // True when the run began; false (status()) when the stores could not be
  // opened (kDamaged, kFailed) or another process kept the project busy
  // (kBusy).
  bool Started() const { return started_; }
  // Makes every write of the run durable. A failure when a write of the run
  // failed or the commit failed: kBusy when another process's lock was the
  // reason, kAfterCommit when the project was changed all the same (the
  // failure came after the commit point, or whether it did cannot be told;
  // the error says what may not be durable), else kFailed. A run that is not
  // started cannot be committed.
  Status Commit();
  void Rollback();
  // The token the run leaves in the store when it commits ("" when it did not
  // start or has nothing to guard); see host/run_marker.h.
  std::string token() const;
  // From now until the run ends, the run's stores tell the log it returns
  // what they are about to write (host/run_change_log.h): read it before
  // Commit. nullptr when the run did not start or has no stores.
  RunChangeLog* RecordChanges();
  // True when a write of the run failed: Commit then fails and says why.
  bool WriteFailed() const;
  // ok until something went wrong; then what, in a sentence naming the
  // project directory.
  Status status() const;

 private:
  void Open();
  // Moves the run onto copies of the project's files; where they cannot be
  // made or swapped in past readers (Windows without POSIX renames), the run
  // stays on the files themselves.
  void MoveToCopies();
  bool CommitCopies();
  // Ends the run on the copies: they are let go of and removed, and the
  // project's own files unlocked.
  void DropCopies();
  void LetGoOfCopies();
  bool CommitBatch();
  void StopRecording();

  std::string dir_;
  std::shared_ptr<StoreFile> std_store_;
  std::shared_ptr<StoreFile> flat_file_;
  // While the run is on copies: the project's own files, under the write
  // lock of a batch that writes nothing, and where the copies are.
  std::shared_ptr<StoreFile> own_std_, own_flat_;
  std::string std_copy_, flat_copy_;
  // The project's files, open while the run holds their locks (closing a
  // descriptor of them would let go of the locks).
  platform::File std_source_, flat_source_;
  double wait_seconds_;
  bool started_ = false;
  bool busy_ = false;
  bool damaged_ = false;
  bool changed_ = false;
  bool owns_batch_ = false;
  bool replaced_ = false;  // the files were swapped out while the run waited for them
  std::string error_;
  std::unique_ptr<RunChangeLog> change_log_;
};

}  // namespace zu
