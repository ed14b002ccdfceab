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

// A way to interrupt a child as a user or the system does, and the exit
// status the tool gives for it: SIGINT, SIGTERM and SIGHUP on Linux; on
// Windows the console's Ctrl-C (Wine's console delivers no other event:
// Ctrl-Break and the console's closing fail to be sent there).
struct Interruption {
  const char* name;
  int number;  // the signal (Linux) or console event (Windows)
  int status;
};
const std::vector<Interruption>& Interruptions();

// Makes children started after it interruptible: on Windows, gives the test
// process a console of its own that they share (a Ctrl-C reaches all of a
// console's processes) and keeps Ctrl-C on it from ending the test itself.
// Nothing on Linux.
void PrepareInterrupts();

// Sends interruption to a child StartProcess started; false (with the
// system's reason) when it could not be sent.
bool InterruptProcess(pid_t pid, const Interruption& interruption, std::string& why);

// The test process's own id, as a lock's holder is told.
pid_t OwnProcessId();

// The exit status WaitProcess gives for a child KillProcess ended.
extern const int kKilledStatus;

}  // namespace zel_test
