#include "api/staged_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "host/path_text.h"
#include "host/platform/file_access.h"
#include "host/platform/system_error.h"
#include "report/report.h"

namespace zel_api {
namespace fs = std::filesystem;
namespace {

// The file's bytes from offset on ("" when it cannot be read), read into one
// string of the file's size: a large run's report is not copied again.
std::string ReadWhole(const std::string& path, long offset = 0) {
  std::ifstream in(zu::PathOf(path), std::ios::binary | std::ios::ate);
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

}  // namespace

StagedReport::~StagedReport() = default;

bool StagedReport::Prepare(const std::string& path, bool append) {
  std::error_code error;
  std::string absolute = zu::TextOf(fs::absolute(zu::PathOf(path), error).lexically_normal());
  if (error) absolute = path;
  const bool exists = fs::exists(fs::status(zu::PathOf(absolute), error));
  if (exists && !zu::platform::MayAccess(absolute, zu::platform::Access::kWrite)) {
    error_ =
        "the report " + absolute + " cannot be written (" + zu::platform::LastErrorText() + ")";
    return false;
  }
  // The library makes its report in the folder; a run that appends finds the
  // present report there to append to. The staging refuses a target that is
  // not a regular file before anything reads it.
  const bool copy = append && exists;
  if (const zu::Status staged = staged_.Prepare(absolute, copy, kReportFileName); !staged.ok) {
    error_ = staged.error;
    return false;
  }
  if (copy) {
    if (!zu::platform::MayAccess(absolute, zu::platform::Access::kRead)) {
      error_ = "the report " + absolute + " cannot be read to append to it (" +
               zu::platform::LastErrorText() + ")";
      return false;
    }
    const std::string previous = ReadWhole(absolute);
    if (!staged_.Write(previous).ok) {
      error_ = "the report " + absolute + " cannot be copied to " + folder() + " to append to it";
      return false;
    }
    copied_length_ = static_cast<long>(previous.size());
  }
  return true;
}

bool StagedReport::Written() const {
  std::error_code error;
  return !folder().empty() && fs::exists(zu::PathOf(StagedPath()), error);
}

std::string StagedReport::RunText() const { return ReadWhole(StagedPath(), copied_length_); }

bool StagedReport::Tally(ReportTally& tally) const {
  return tally.File(StagedPath(), copied_length_);
}

// Only a start: Place's fsync still makes the report durable, and says so
// when it cannot.
void StagedReport::StartWriting() const { staged_.StartWriting(); }

bool StagedReport::Place() {
  if (!Written()) {
    error_ = "the run wrote no report, so " + path() + " was left as it was";
    return false;
  }
  if (const zu::Status placed = staged_.Place(); !placed.ok) {
    error_ = placed.error;
    return false;
  }
  return true;
}

bool StagedFile::Prepare(const std::string& path) {
  const zu::Status staged = staged_.Prepare(path);
  if (!staged.ok) error_ = staged.error;
  return staged.ok;
}

bool StagedFile::Write(const std::string& text) {
  // Flushed now, before the run commits, so that placing it is a rename.
  zu::Status written = staged_.Write(text);
  if (written.ok) written = staged_.Sync();
  if (!written.ok) error_ = written.error;
  return written.ok;
}

bool StagedFile::Append(std::string_view text) {
  const zu::Status written = staged_.Write(text);
  if (!written.ok) error_ = written.error;
  return written.ok;
}

bool StagedFile::Finish() {
  const zu::Status synced = staged_.Sync();
  if (!synced.ok) error_ = synced.error;
  return synced.ok;
}

bool StagedFile::Place() {
  const zu::Status placed = staged_.Place();
  if (!placed.ok) error_ = placed.error;
  return placed.ok;
}

}  // namespace zel_api
