/*
 * Children are started with posix_spawn, their streams and working directory set by file actions
 * that run in the child before the program does. RunProcess goes from start to exit status in one
 * call, moving the three streams through pipes on threads. StartProcess only launches and hands
 * back a process id, which the caller may signal and then passes to WaitProcess to reap it. Both
 * ways end in WaitProcess, so a status reads the same whichever was used.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace zel_test {

const int kKilledStatus = 128 + SIGKILL;

namespace {

std::string Slurp(int fd) {
  std::string text;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}

// argv for posix_spawn: the program first, the arguments, a null.
class ArgumentVector {
 public:
  ArgumentVector(const std::string& program, const std::vector<std::string>& args) {
    text_ = {program};
    text_.insert(text_.end(), args.begin(), args.end());
    // Pointers are taken only once text_ is complete, because growing the vector could move the
    // strings and leave them dangling. They stay valid only while this object lives.
    for (auto& arg : text_) pointers_.push_back(arg.data());
    pointers_.push_back(nullptr);
  }
  char* const* data() { return pointers_.data(); }

 private:
  std::vector<std::string> text_;
  std::vector<char*> pointers_;
};

}  // namespace

ProcessOutput RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stdin_text, const std::string& cwd) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  // The actions run in the order added, so the originals are closed after their duplicates exist.
  // A child still holding in_pipe[1] would never see the end of its own input.
  for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

  ArgumentVector argv(program, args);
  pid_t pid;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Slurp stops when read returns 0, which needs every write end closed, the parent's copies
  // included; otherwise it would block forever.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + program);

  // Writing gets its own thread because a pipe holds a limited amount: with large input, the child
  // could block on full output while the test blocks on full input.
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
    // Closing the last write end is what tells the child its input is over, also when stdin_text
    // is empty.
    close(fd);
  });
  ProcessOutput result;
  std::thread err_reader([&] { result.err = Slurp(err_pipe[0]); });
  result.out = Slurp(out_pipe[0]);
  err_reader.join();
  writer.join();
  result.status = WaitProcess(pid);
  return result;
}

pid_t StartProcess(const std::string& program, const std::vector<std::string>& args,
                   const std::string& cwd, const std::string& err_path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (err_path.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  }
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  ArgumentVector argv(program, args);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int WaitProcess(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // An exit code of 3 gives 3; a child ended by SIGKILL (9) gives 128 + 9 = 137, equal to
  // kKilledStatus.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void KillProcess(pid_t pid) { kill(pid, SIGKILL); }

const std::vector<Interruption>& Interruptions() {
  static const std::vector<Interruption> kInterruptions = {
      {"SIGINT", SIGINT, 128 + SIGINT},
      {"SIGTERM", SIGTERM, 128 + SIGTERM},
      {"SIGHUP", SIGHUP, 128 + SIGHUP},
  };
  return kInterruptions;
}

void PrepareInterrupts() {}

bool InterruptProcess(pid_t pid, const Interruption& interruption, std::string& why) {
  // Success means only that the signal was sent; the child may still be running until WaitProcess
  // returns.
  if (kill(pid, interruption.number) == 0) return true;
  why = std::strerror(errno);
  return false;
}

pid_t OwnProcessId() { return getpid(); }

}  // namespace zel_test
