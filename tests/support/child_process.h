// Starting the built zel tool from a test, on either system: with its
// standard streams captured (RunProcess) or discarded (StartProcess), waiting
// for it, and killing it as the system's hardest kill does (SIGKILL on Linux,
// TerminateProcess on Windows). The child inherits the test's environment.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zel_test {

// What a finished child left: its exit status and what it wrote.
struct ProcessOutput {
  int status = -1;  // the exit code, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

// Runs program with args (no shell) in cwd ("" for the test's own), standard
// input from stdin_text, and waits for it. Throws when it cannot start.
ProcessOutput RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stdin_text, const std::string& cwd);

// Starts program with args in cwd, standard input and output discarded,
// standard error to err_path (created) or discarded when empty. The id is the
// child's process id, or -1 when it could not start.
pid_t StartProcess(const std::string& program, const std::vector<std::string>& args,
                   const std::string& cwd, const std::string& err_path);

// Waits for a child StartProcess started; its status as ProcessOutput gives it.
int WaitProcess(pid_t pid);

// Ends a child at once, with no chance to clean up.
void KillProcess(pid_t pid);

// The test process's own id, as a lock's holder is told.
pid_t OwnProcessId();

// The exit status WaitProcess gives for a child KillProcess ended.
extern const int kKilledStatus;

}  // namespace zel_test
