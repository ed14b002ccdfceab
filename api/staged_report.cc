#include "api/staged_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "report/report.h"

namespace zel_api {
namespace fs = std::filesystem;
namespace {

// The file's bytes from offset on ("" when it cannot be read), read into one
// string of the file's size: a large run's report is not copied again.
std::string ReadWhole(const std::string& path, long offset = 0) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return "";
  const std::streamoff size = in.tellg();
  if (size < 0) return "";
  if (offset > size) offset = 0;
  std::string text(static_cast<std::size_t>(size - offset), '\0');
  in.seekg(offset);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

bool SyncPath(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

StagedReport::~StagedReport() {
  if (folder_.empty()) return;
  std::error_code error;
  fs::remove_all(folder_, error);
}

bool StagedReport::Prepare(const std::string& path, bool append) {
  std::error_code error;
  path_ = fs::absolute(path, error).lexically_normal().string();
  if (error) path_ = path;
  const fs::file_status status = fs::status(path_, error);
  if (fs::is_directory(status)) {
    error_ = "the report " + path_ + " cannot be written: it is a directory";
    return false;
  }
  if (fs::exists(status) && ::access(path_.c_str(), W_OK) != 0) {
    error_ = "the report " + path_ + " cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  if (const zu::Status staged = staging_.Prepare(path_, /*open_file=*/false, kReportFileName);
      !staged.ok) {
    error_ = staged.error;
    return false;
  }
  folder_ = staging_.folder();
  if (append && fs::exists(status)) {
    if (::access(path_.c_str(), R_OK) != 0) {
      error_ =
          "the report " + path_ + " cannot be read to append to it (" + std::strerror(errno) + ")";
      return false;
    }
    const std::string previous = ReadWhole(path_);
    std::ofstream out(StagedPath(), std::ios::binary);
    out << previous;
    out.close();
    if (!out) {
      error_ = "the report " + path_ + " cannot be copied to " + folder_ + " to append to it";
      return false;
    }
    copied_length_ = static_cast<long>(previous.size());
  }
  return true;
}

std::string StagedReport::StagedPath() const { return folder_ + "/" + kReportFileName; }

bool StagedReport::Written() const {
  std::error_code error;
  return !folder_.empty() && fs::exists(StagedPath(), error);
}

std::string StagedReport::RunText() const { return ReadWhole(StagedPath(), copied_length_); }

bool StagedReport::Tally(ReportTally& tally) const {
  return tally.File(StagedPath(), copied_length_);
}

void StagedReport::StartWriting() const {
  const int fd = ::open(StagedPath().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  // Only a start: Place's fsync still makes the report durable, and says so
  // when it cannot.
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  ::close(fd);
}

bool StagedReport::Place() {
  if (!Written()) {
    error_ = "the run wrote no report, so " + path_ + " was left as it was";
    return false;
  }
  if (!SyncPath(StagedPath(), O_RDONLY)) {
    error_ = "the report " + StagedPath() + " could not be written to disk (" +
             std::strerror(errno) + ")";
    return false;
  }
  if (::rename(StagedPath().c_str(), path_.c_str()) != 0) {
    error_ =
        "the report could not be moved into place at " + path_ + " (" + std::strerror(errno) + ")";
    return false;
  }
  SyncPath(fs::path(path_).parent_path().string(), O_RDONLY | O_DIRECTORY);
  return true;
}

bool StagedFile::Prepare(const std::string& path) {
  std::error_code error;
  path_ = fs::absolute(path, error).lexically_normal().string();
  if (error) path_ = path;
  const zu::Status staged = staging_.Prepare(path_);
  if (!staged.ok) error_ = staged.error;
  return staged.ok;
}

bool StagedFile::Write(const std::string& text) {
  const zu::Status written = staging_.Write(text);
  if (!written.ok) error_ = written.error;
  return written.ok;
}

bool StagedFile::Place() {
  const zu::Status placed = staging_.Place();
  if (!placed.ok) error_ = placed.error;
  return placed.ok;
}

CurrentDirectory::CurrentDirectory(const std::string& dir) {
  const int previous = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (previous < 0) return;
  if (::chdir(dir.c_str()) != 0) {
    ::close(previous);
    return;
  }
  fd_ = previous;
}

CurrentDirectory::~CurrentDirectory() {
  if (fd_ < 0) return;
  if (::fchdir(fd_) != 0) {
    // Nothing later in the tool depends on the current directory.
  }
  ::close(fd_);
}

}  // namespace zel_api
