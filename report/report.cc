#include "report/report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/platform/open_file.h"
#include "host/report_folder.h"
#include "host/system_constants.h"
#include "report/report_observer.h"
#include "report/row_text.h"

namespace {
// Per thread, as the report's folder is (host/report_folder.h): a run on one
// thread neither clears nor sets the flag of a run on another.
bool& WriteFailed() {
  thread_local bool failed = false;
  return failed;
}

// A relocation writes a report of hundreds of MiB in lines of some 90 bytes:
// with the file system's 4 KiB block as the stream's buffer, that is one
// write call per 45 lines. Each report stream gets a buffer of its own, held
// here until the stream is closed.
constexpr std::size_t kReportBufferSize = 64 * 1024;
struct StreamBuffers {
  std::mutex mutex;
  std::vector<std::pair<FILE*, std::unique_ptr<char[]>>> held;
};
StreamBuffers& Buffers() {
  static StreamBuffers buffers;
  return buffers;
}
}  // namespace

FILE* OpenReport(const char* mode) {
  const std::string path = zu::InReportFolder(kReportFileName);
  // Close-on-exec ("e"): a host that starts a program from another thread
  // during the run does not hand it the report.
  const std::string flags = std::string(mode ? mode : "w") + "e";
  FILE* stream = zu::platform::OpenFile(path, flags.c_str());
  if (!stream) {
    WriteFailed() = true;
    return stream;
  }
  auto buffer = std::make_unique_for_overwrite<char[]>(kReportBufferSize);
  if (std::setvbuf(stream, buffer.get(), _IOFBF, kReportBufferSize) == 0) {
    StreamBuffers& buffers = Buffers();
    std::lock_guard<std::mutex> lock(buffers.mutex);
    buffers.held.emplace_back(stream, std::move(buffer));
  }
  return stream;
}

void CloseReport(FILE* stream) {
  if (!stream) return;
  const bool stream_error = std::ferror(stream) != 0;
  if (std::fclose(stream) != 0 || stream_error) WriteFailed() = true;
  // The buffer is given back only once the stream no longer uses it.
  StreamBuffers& buffers = Buffers();
  std::lock_guard<std::mutex> lock(buffers.mutex);
  for (auto it = buffers.held.begin(); it != buffers.held.end(); ++it) {
    if (it->first == stream) {
      buffers.held.erase(it);
      break;
    }
  }
}

bool ReportWritesFailed() { return WriteFailed(); }
void ResetReportWriteFailures() { WriteFailed() = false; }

void ReportText(FILE* stream, const char* text) {
  if (!stream || !text) return;
  std::fwrite(text, 1, std::strlen(text), stream);
}

void ReportValueRow(FILE* stream, const char* name, double before, double after) {
  if (!stream) return;
  RowText row;
  row.Whole("\n     |").Cut(name ? name : "", 40, true).Whole(" | ");
  const std::size_t before_at = row.size();
  bool short_form = row.Fixed3(before, 21);
  const std::size_t before_end = row.size();
  const std::size_t after_at = short_form ? row.Whole(" | ").size() : 0;
  short_form = short_form && row.Fixed3(after, 21);
  ReportObserver* observer = CurrentReportObserver();
  if (!short_form) {
    ReportFormat(stream, "\n%4.4s |%-40.40s | %21.3f | %21.3f", " ", name ? name : "", before,
                 after);
    if (observer) {
      char shown_before[kTextSize], shown_after[kTextSize];
      std::snprintf(shown_before, sizeof shown_before, "%.3f", before);
      std::snprintf(shown_after, sizeof shown_after, "%.3f", after);
      observer->Row(row.Piece(7, 47), shown_before, shown_after);
    }
    return;
  }
  row.WriteTo(stream);
  if (observer)
    observer->Row(row.Piece(7, 47), row.Piece(before_at, before_end),
                  row.Piece(after_at, row.size()));
}

void ReportFormat(FILE* stream, const char* format, ...) {
  if (!stream || !format) return;
  char line[kTextSize];  // report lines are composed in the system's text buffers
  va_list args;
  va_start(args, format);
  // vsnprintf cuts a longer line to fit and always terminates it; its count
  // is that of the whole line, so the part written is at most the buffer's.
  const int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (length < 0) return;
  std::fwrite(line, 1, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof line - 1),
              stream);
}
