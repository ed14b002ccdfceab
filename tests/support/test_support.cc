#include "support/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "host/host_log.h"
#include "host/path_text.h"
#include "host/store_file.h"
#include "support/child_process.h"
#include "support/environment.h"

namespace zel_test {
namespace {

// Without --cache-dir the tool writes the user's own data folder
// ($XDG_DATA_HOME/zel; %LOCALAPPDATA%\zel on Windows). A test process, and
// every zel it starts, gets a temporary one of its own, so that no test writes
// the real home of whoever runs the suite, and no two tests share one.
class TemporaryDataHome {
 public:
  TemporaryDataHome() {
    path_ = MakeUniqueTempDir("zel-test-home-");
    if (!path_.empty()) SetEnvironment(kUserDataHome, path_);
  }
  ~TemporaryDataHome() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }

 private:
  std::string path_;
};

const TemporaryDataHome temporary_data_home;

}  // namespace

TempDir::TempDir() {
  path_ = MakeUniqueTempDir("zel-test-");
  if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  // Handles on stores in this folder must not outlive it.
  for (const auto& store : zu::StoreFile::OpenFiles()) {
    if (store->path().rfind(path_, 0) == 0) zu::StoreFile::Forget(store->path());
  }
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::string TempDir::operator/(const std::string& name) const {
  std::string relative = name;
  std::replace(relative.begin(), relative.end(), '/', kPathSeparator);
  return Joined(path_, relative);
}

RecordingHost::RecordingHost() {
  zu::SetQuietHost(true);
  // The callback keeps this pointer, so the object must not move while recording and the
  // destructor has to unhook it.
  zu::SetHostLogRecorder([this](const std::string& line) { lines_.push_back(line); });
}

RecordingHost::~RecordingHost() {
  zu::SetHostLogRecorder(nullptr);
  zu::SetQuietHost(false);
}

std::vector<std::string> RecordingHost::Messages() const {
  std::vector<std::string> messages;
  for (const std::string& line : lines_) {
    auto call = nlohmann::json::parse(line);
    if (call["call"] == "m_printf") messages.push_back(call["text"].get<std::string>());
  }
  return messages;
}

ScopedCurrentDir::ScopedCurrentDir(const std::string& dir)
    : previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(dir);
}

ScopedCurrentDir::~ScopedCurrentDir() { std::filesystem::current_path(previous_); }

RunResult RunZel(const std::vector<std::string>& args, const std::string& stdin_text,
                 const std::string& cwd) {
  const ProcessOutput run = RunProcess(ZEL_TOOL_PATH, args, stdin_text, cwd);
  return RunResult{run.status, run.out, run.err};
}

// Paths are UTF-8, as the tool's are (a wide path on Windows).
std::string ReadFile(const std::string& path) {
  std::ifstream in(zu::PathOf(path), std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(zu::PathOf(path), std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace zel_test
