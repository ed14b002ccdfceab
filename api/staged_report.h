// StagedReport: the report of one run, kept out of sight until the run commits.
//
// The library writes its report "ZelReport.txt" in the calling thread's report
// folder (host/report_folder.h). A run of the tool makes that the private
// staging folder of its report's path (zu::StagedOutput) for the call, so
// that a run that fails, is rolled back or is killed leaves the previous
// report where it was, and a run that commits puts its report in place with
// one rename. Nobody else can plant a file or a link in the folder: it is made
// fresh, open to its owner only.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "host/staged_output.h"
#include "pages/report_summary.h"

namespace zel_api {

class StagedReport {
 public:
  StagedReport() = default;
  ~StagedReport();  // removes the folder and what is left in it
  StagedReport(const StagedReport&) = delete;
  StagedReport& operator=(const StagedReport&) = delete;

  // Makes the folder beside path. append: the present report at path (if any)
  // is copied in first, so that the run appends to it. false, with error()
  // naming path, when the report could not be written there.
  bool Prepare(const std::string& path, bool append);

  // The folder the library writes in, and the report inside it.
  const std::string& folder() const { return staged_.folder(); }
  std::string StagedPath() const { return staged_.staged_path(); }
  // The report's final path, absolute.
  const std::string& path() const { return staged_.target(); }
  // What the run wrote: the staged report after the part copied in by Prepare.
  std::string RunText() const;
  // The same text counted into tally, a piece at a time (false when it could
  // not be read).
  bool Tally(ReportTally& tally) const;
  // True when the run wrote a report at all.
  bool Written() const;

  // Starts writing the staged report to disk without waiting for it, so that
  // Place, after the project's commit, finds little left to wait for.
  void StartWriting() const;
  // Makes the staged report durable and renames it to path(). false, with
  // error(), when that failed (the previous report is then left as it was).
  bool Place();
  const std::string& error() const { return error_; }
  // The staging itself, for a caller that hands it on (Release).
  zu::StagedOutput& staging() { return staged_; }

 private:
  zu::StagedOutput staged_{"the report"};
  std::string error_;
  long copied_length_ = 0;
};

// StagedFile: a file staged beside its path (zu::StagedOutput) and renamed
// into place when the run commits (the changes file, the review page).
class StagedFile {
 public:
  // what names the file in messages ("the changes file").
  explicit StagedFile(std::string what = "the changes file") : staged_(std::move(what)) {}
  ~StagedFile() = default;  // removes the staged file unless it was placed
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Makes the staged file beside path. false, with error(), when no file can
  // be made there or path is a directory.
  bool Prepare(const std::string& path);
  // Writes text as the whole file; false, with error(), when it did not
  // reach the disk in full.
  bool Write(const std::string& text);
  // The same for a file written in pieces: each Append adds one, Finish
  // puts them on the disk.
  bool Append(std::string_view text);
  bool Finish();
  // Renames the staged file to path(); false, with error().
  bool Place();
  const std::string& path() const { return staged_.target(); }
  // The file written before Place (where a killed run's marker finds it).
  const std::string& staged_path() const { return staged_.staged_path(); }
  const std::string& error() const { return error_; }
  // The staging itself, for a caller that hands it on (Release).
  zu::StagedOutput& staging() { return staged_; }

 private:
  zu::StagedOutput staged_;
  std::string error_;
};

}  // namespace zel_api
