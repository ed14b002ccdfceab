// Helpers shared by the test suites: temporary folders, a recording host, and
// running the built zel tool. A test process runs with the variable of the
// user's own data folder (kUserDataHome: XDG_DATA_HOME, LOCALAPPDATA on
// Windows) set to a temporary folder of its own, which the zel processes it
// starts inherit.
#pragma once

#include <string>
#include <vector>

namespace zel_test {

// A fresh temporary directory, removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // name in the folder, joined as the system writes paths (a name of several
  // parts, "cache/ZEL", has the system's separator between them too).
  std::string operator/(const std::string& name) const;

 private:
  std::string path_;
};

// Records every host service call (host log lines) while it lives, and quiets
// the host's standard error output.
class RecordingHost {
 public:
  RecordingHost();
  ~RecordingHost();
  const std::vector<std::string>& lines() const { return lines_; }
  // The texts of the m_printf calls, in order.
  std::vector<std::string> Messages() const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

// Changes the current directory for the scope (the report lands there).
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::string& dir);
  ~ScopedCurrentDir();

 private:
  std::string previous_;
};

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};
// Runs the built zel tool with args (no shell), stdin from stdin_text.
RunResult RunZel(const std::vector<std::string>& args, const std::string& stdin_text = "",
                 const std::string& cwd = "");

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

}  // namespace zel_test
