/*
 * Keeps one folder string per thread, which scopes swap in and put back, and joins report names to
 * it.
 */
#include "host/report_folder.h"

#include <utility>

#include "host/per_thread.h"

namespace zu {
namespace {
std::string& Folder() {
  static PerThread<std::string> folder;
  return folder.Mine();
}
}  // namespace

ScopedReportFolder::ScopedReportFolder(std::string folder)
    : previous_(std::exchange(Folder(), std::move(folder))) {}

ScopedReportFolder::~ScopedReportFolder() { Folder() = std::move(previous_); }

const std::string& ReportFolder() { return Folder(); }

std::string InReportFolder(const std::string& name) {
  const std::string& folder = Folder();
  if (folder.empty()) return name;
  // Both "out" and "out/" give "out/name", without a doubled slash.
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace zu
