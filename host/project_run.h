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
// A second process that opens a run on the same project while one is open
// waits the store's busy timeout and then fails (Busy()). An import takes the
// same lock to replace the project's files, so a run never writes into files
// that an import has replaced: it opens the new ones.
#pragma once

#include <memory>
#include <string>

namespace zu {

class StoreFile;

class ProjectRun {
 public:
  // Opens the run on the project in dir. A directory that holds no project
  // gives a started run with nothing to guard (the library answers for a
  // missing project itself). A project without a flat file gets an empty one
  // first, so that a write open during the run finds it in the run.
  explicit ProjectRun(const std::string& dir);
  ~ProjectRun();  // rolls back a run that was not committed
  ProjectRun(const ProjectRun&) = delete;
  ProjectRun& operator=(const ProjectRun&) = delete;

  // True when the run began; false (error()) when the stores could not be
  // opened or another process kept the project busy.
  bool Started() const { return started_; }
  bool Busy() const { return busy_; }
  // Makes every write of the run durable. false (error(), project as before
  // the run) when a write of the run failed or the commit failed.
  bool Commit();
  void Rollback();
  // What went wrong, a sentence naming the project directory.
  const std::string& error() const { return error_; }

 private:
  void Open();

  std::string dir_;
  std::shared_ptr<StoreFile> std_store_;
  std::shared_ptr<StoreFile> flat_file_;
  bool started_ = false;
  bool busy_ = false;
  bool owns_batch_ = false;
  std::string error_;
};

}  // namespace zu
