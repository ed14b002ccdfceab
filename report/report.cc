#include "report/report.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/system_constants.h"

namespace {
bool& WriteFailed() {
  static bool failed = false;
  return failed;
}
}  // namespace

FILE* OpenReport(const char* mode) {
  FILE* stream = std::fopen(kReportFileName, mode);
  if (!stream) WriteFailed() = true;
  return stream;
}

void CloseReport(FILE* stream) {
  if (!stream) return;
  const bool stream_error = std::ferror(stream) != 0;
  if (std::fclose(stream) != 0 || stream_error) WriteFailed() = true;
}

bool ReportWritesFailed() { return WriteFailed(); }
void ResetReportWriteFailures() { WriteFailed() = false; }

void ReportText(FILE* stream, const char* text) {
  if (!stream || !text) return;
  std::fwrite(text, 1, std::strlen(text), stream);
}

void ReportValueRow(FILE* stream, const char* name, double before, double after) {
  ReportFormat(stream, "\n%4.4s |%-40.40s | %21.3f | %21.3f", " ", name ? name : "", before, after);
}

void ReportFormat(FILE* stream, const char* format, ...) {
  if (!stream || !format) return;
  char line[kTextSize];  // report lines are composed in the system's text buffers
  va_list args;
  va_start(args, format);
  // vsnprintf cuts a longer line to fit and always terminates it.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  ReportText(stream, line);
}
