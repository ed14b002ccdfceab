// The host log and the quiet switch of the host's standard-error output.
//
// The log file is opened for appending and flushed after every line, so that
// lines from the tool and from the library stay in call order even when the
// process ends abruptly.
#include "host/host_log.h"

#include <cstdio>
#include <utility>

#include "host/platform/path_text.h"
#include "host/utf8_text.h"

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

void AppendEscapedByte(std::string& out, unsigned char c) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
  out += escape;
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

std::string JsonQuote8Bit(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = Utf8SequenceLength(text, i);
      if (length == 0) {
        AppendEscapedByte(out, c);  // read as Latin-1
        ++i;
      } else {
        out.append(text, i, length);
        i += length;
      }
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          AppendEscapedByte(out, c);
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

void SetQuietHost(bool quiet) { State().quiet = quiet; }

bool HostIsQuiet() { return State().quiet; }

}  // namespace zu
