// RunMarker: what a run leaves in its project's directory so that, should it
// be killed, the next command can finish or undo all it began beside the
// project.
//
// A run stages its outputs (report, changes file, review page) beside their
// targets, anywhere on disk, and places them after the project's commit. The
// marker ".zel-run-PID-XXXXXX" names every staging folder the process makes
// while the marker lives (recorded before the folder exists), the token the
// run's batch leaves in the store when it commits, and each output as a
// (staged path, target) pair, written and synced right before the commit. The
// process holds an flock on the marker for its life: a marker whose lock can
// be taken belongs to a process that is gone (a pid can be reused; a lock
// cannot outlive its process).
//
// Settling a marker whose process is gone: when its token is the one in the
// committed store, the run committed, and its outputs are renamed over their
// targets (a staged file that is gone or cannot be placed is named on
// standard error, and kept where it is); otherwise the run did not commit and
// its outputs are removed. Then its staging folders and the marker go.
#pragma once

#include <string>
#include <vector>

#include "host/platform/durable_file.h"
#include "host/status.h"

namespace zu {

class RunMarker {
 public:
  // Makes the marker of this process's run in dir and records every staging
  // folder host/staged_output.h makes while it lives. No marker when dir does
  // not exist (there is no project to guard); status() fails, naming dir,
  // when one cannot be made there.
  explicit RunMarker(const std::string& dir);
  // The run is over, its outputs placed or removed: the marker goes.
  ~RunMarker();
  RunMarker(const RunMarker&) = delete;
  RunMarker& operator=(const RunMarker&) = delete;

  const Status& status() const { return status_; }
  const std::string& path() const { return path_; }

  // The token the run's batch will leave in the store (StoreFile::BatchToken).
  Status SetToken(const std::string& token);
  // An output the next command places should the run die after its commit.
  // REQUIRES: the staged file is complete.
  Status AddOutput(const std::string& staged_path, const std::string& target);
  // Notes that the run goes on to its commit and makes the marker and its
  // directory entry durable: called right before the commit, so that a
  // committed run's outputs are always named on disk.
  Status MakeDurable();

 private:
  static bool RecordFolder(void* marker, const std::string& folder);
  Status Append(const std::vector<std::string>& fields);

  std::string dir_, path_;
  platform::File file_;
  Status status_;
};

// Settles every marker in dir whose process is gone (above). Markers of live
// processes, and those whose store cannot be read now, are left for later.
void SettleEndedRuns(const std::string& dir);

// REQUIRES: the caller holds the project's write lock, so no other run can
// commit until it lets go. Waits up to wait_seconds (less when interrupted)
// for the markers of other live runs that reached their commit to go (a run
// that committed and is placing its outputs), settling each whose process
// ends meanwhile: a commit of the caller must not replace the token by which
// an ended run is known to have committed. Live runs that have not reached
// their commit (one that waits for this lock) are not waited for.
void WaitForRunsToSettle(const std::string& dir, double wait_seconds);

// The markers in dir (their names), for the tests that look for leftovers.
std::vector<std::string> RunMarkerNames(const std::string& dir);

}  // namespace zu
