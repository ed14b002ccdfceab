// The folder the system's report is opened in during a run.
//
// The system opens its report by name alone ("ZelReport.txt"). A run points
// that name at the run's private staging folder for the length of the call
// with a ScopedReportFolder, so the process's current directory never
// changes: a host's other threads and its own relative paths stay as they
// were. The setting belongs to the calling thread (a run on another thread
// has its own); scopes nest, each putting back the folder it found. With no
// folder set, the name is opened in the current directory.
#pragma once

#include <string>

namespace zu {

class ScopedReportFolder {
 public:
  // folder: absolute, or relative to the current directory.
  explicit ScopedReportFolder(std::string folder);
  ~ScopedReportFolder();  // the folder set before this scope comes back
  ScopedReportFolder(const ScopedReportFolder&) = delete;
  ScopedReportFolder& operator=(const ScopedReportFolder&) = delete;

 private:
  std::string previous_;
};

// The calling thread's report folder ("" when none is set).
const std::string& ReportFolder();
// The path that opens name in the calling thread's report folder (name
// itself when none is set).
std::string InReportFolder(const std::string& name);

}  // namespace zu
