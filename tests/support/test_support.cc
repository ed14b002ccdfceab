#include "support/test_support.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "host/host_log.h"
#include "host/store_file.h"

extern char** environ;

namespace zel_test {
namespace {

// Without --cache-dir the tool writes the user's own data folder
// ($XDG_DATA_HOME/zel). A test process, and every zel it starts, gets a
// temporary one of its own, so that no test writes the real home of whoever
// runs the suite, and no two tests share one.
class TemporaryDataHome {
 public:
  TemporaryDataHome() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zel-test-home-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    setenv("XDG_DATA_HOME", path_.c_str(), 1);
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
  std::string pattern = (std::filesystem::temp_directory_path() / "zel-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // Handles on stores in this folder must not outlive it.
  for (const auto& store : zu::StoreFile::OpenFiles()) {
    if (store->path().rfind(path_, 0) == 0) zu::StoreFile::Forget(store->path());
  }
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

RecordingHost::RecordingHost() {
  zu::SetQuietHost(true);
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

namespace {
std::string Slurp(int fd) {
  std::string text;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}
}  // namespace

RunResult RunZel(const std::vector<std::string>& args, const std::string& stdin_text,
                 const std::string& cwd) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

  std::vector<std::string> argv_text = {ZEL_TOOL_PATH};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid;
  const int rc = posix_spawn(&pid, ZEL_TOOL_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (rc != 0) throw std::runtime_error("cannot start zel");

  std::thread writer([fd = in_pipe[1], &stdin_text] {
    // zel may stop reading early (an import refuses a file as it reads it):
    // the write then fails with EPIPE instead of a SIGPIPE ending the test.
    // Blocked in this thread only, so zel itself starts with the default.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    size_t done = 0;
    while (done < stdin_text.size()) {
      ssize_t n = write(fd, stdin_text.data() + done, stdin_text.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
  });
  RunResult result;
  std::thread err_reader([&] { result.err = Slurp(err_pipe[0]); });
  result.out = Slurp(out_pipe[0]);
  err_reader.join();
  writer.join();
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return result;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace zel_test
