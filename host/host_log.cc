// The host log and the quiet switch of the host's standard-error output.
//
// The log file is opened for appending and flushed after every line, so that
// lines from the tool and from the library stay in call order even when the
// process ends abruptly.
#include "host/host_log.h"

#include <cstdio>
#include <utility>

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

// Length of the valid UTF-8 sequence starting at text[i], or 0 when the bytes
// there do not form one (overlong forms and surrogates count as invalid, so the
// result is always valid JSON text).
std::size_t Utf8SequenceLength(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned minimum = 0;
  unsigned code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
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
  state.file = std::fopen(path.c_str(), "a");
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
