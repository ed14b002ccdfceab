// StagedOutput: a file the tool writes, kept out of sight until it is whole
// and then put in place with one rename.
//
// Every file the tool writes beside a project or a database (a report, a
// changes file, a page, a table, the currency list, a store built to replace
// another) goes through this one path:
//
//   1. Prepare(target) makes a folder beside target under an unpredictable
//      name (".NAME.zel-XXXXXX", mode 0700: nobody else can plant a file or a link
//      in it) and, unless only the folder is wanted, creates the staged file in
//      it with O_CREAT | O_EXCL | O_NOFOLLOW.
//   2. The caller writes the staged file (Write, or through staged_path(): a
//      store is built there by SQLite).
//   3. Place() flushes the staged file to disk, renames it over target (a link
//      at target is replaced, never followed), syncs target's directory and
//      removes the folder.
//
// Anything not placed is removed with its folder when the object goes. A
// process killed before that leaves the folder; RemoveStaleStaging clears
// such folders under the lock that guarded the write.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/platform/durable_file.h"
#include "host/status.h"

namespace zu {

class StagedOutput {
 public:
  // what names the file in messages ("the changes file").
  explicit StagedOutput(std::string what) : what_(std::move(what)) {}
  ~StagedOutput();  // removes what was staged and not placed, folder included
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Makes the private folder beside target (taken as absolute) and, when
  // open_file, the staged file in it, open for writing. kFailed, naming
  // target, when target is a directory or another file that is not a regular
  // one (links followed: a FIFO or a device is never renamed over), or when
  // nothing can be made beside it.
  // staged_name: the staged file's name inside the folder ("": target's own).
  Status Prepare(const std::string& target, bool open_file = true,
                 const std::string& staged_name = "");

  // Appends text to the staged file; kFailed when it did not reach the file in
  // full. REQUIRES: Prepare opened the file.
  Status Write(std::string_view text);

  // Makes what was written so far durable now (Place then finds little left
  // to wait for); kFailed when the disk did not take it. REQUIRES: Prepare
  // opened the file.
  Status Sync();

  // Makes the staged file durable and renames it over target, then syncs the
  // directory. kFailed (target left as it was) when the file could not be
  // flushed or renamed. A directory sync that fails after the rename is not a
  // failure of the placing: the file is in place.
  Status Place();

  // Hands the staged file to the disk without waiting (Place still waits).
  void StartWriting() const;

  // The target (absolute), the folder and the staged file inside it.
  const std::string& target() const { return target_; }
  const std::string& folder() const { return folder_; }
  const std::string& staged_path() const { return staged_; }
  bool placed() const { return placed_; }
  // Forgets the staging without removing it (it is then someone else's to
  // place or remove, as when a run hands its outputs to a marker).
  void Release();

 private:
  void Close();

  std::string what_, target_, folder_, staged_;
  platform::File file_;
  bool placed_ = false;
};

// The folder prefix StagedOutput gives the staging of target: "DIR/.NAME.zel-".
std::string StagingPrefix(const std::string& target);

// Removes every staging folder of target ("DIR/.NAME.zel-XXXXXX/") and what is in
// it. REQUIRES: the caller holds the lock under which target is written, so
// that no live writer is staging it. Quiet: what cannot be removed stays.
void RemoveStaleStaging(const std::string& target);

// A run that must be able to clear away what it stages should it be killed
// (host/run_marker.h) records each staging folder before it is made. While a
// recorder is set, Prepare hands it the folder's path first and makes the
// folder only when it returns true. Set by one owner at a time; nullptr
// removes it.
using StagingRecorder = bool (*)(void* owner, const std::string& folder);
void SetStagingRecorder(StagingRecorder recorder, void* owner);

// Syncs the directory dir (its entries: a rename or removal in it); false when
// it cannot be opened or synced. On Windows a no-op that is true
// (host/platform/durable_file.h).
bool SyncDirectory(const std::string& dir);

// The names of the entries in dir ("." and ".." not among them); none when it
// cannot be read.
std::vector<std::string> FolderEntryNames(const std::string& dir);

}  // namespace zu
