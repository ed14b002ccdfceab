// The host log and the quiet switch of the host's standard-error output.
//
// The log file is opened for appending and flushed after every line, so that
// lines from the tool and from the library stay in call order even when the
// process ends abruptly.
#include "host/host_log.h"

#include <cstdio>
#include <utility>

#include "host/platform/open_file.h"

namespace zu {
namespace {

struct HostLogState {
  FILE* file = nullptr;
  std::function<void(const std::string&)> recorder;
  bool quiet = false;

  ~HostLogState() {
    if (file) std::fclose(file);
  }
};

HostLogState& State() {
  static HostLogState state;
  return state;
}

}  // namespace

bool SetHostLogFile(const std::string& path) {
  HostLogState& state = State();
  if (state.file) {
    std::fclose(state.file);
    state.file = nullptr;
  }
  if (path.empty()) return true;
  state.file = platform::OpenFile(path, "a");
  return state.file != nullptr;
}

void SetHostLogRecorder(std::function<void(const std::string& line)> recorder) {
  State().recorder = std::move(recorder);
}

std::function<void(const std::string& line)> HostLogRecorder() { return State().recorder; }

void WriteHostLogLine(const std::string& line) {
  HostLogState& state = State();
  if (state.file) {
    std::fwrite(line.data(), 1, line.size(), state.file);
    std::fputc('\n', state.file);
    std::fflush(state.file);
  }
  if (state.recorder) state.recorder(line);
}

void SetQuietHost(bool quiet) { State().quiet = quiet; }

bool HostIsQuiet() { return State().quiet; }

}  // namespace zu
