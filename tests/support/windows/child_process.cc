#include "support/child_process.h"

#include <windows.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "host/platform/system_error.h"
#include "support/windows/wide_text.h"

namespace zel_test {

// TerminateProcess sets the exit code; the one a SIGKILL gives on Linux keeps
// the suites' expectations the same on both systems.
const int kKilledStatus = 128 + 9;

namespace {

// One argument quoted as the C runtime's command line parser reads it back:
// backslashes are literal except before a quote, where they are doubled.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"')
      line.append(backslashes * 2 + 1, L'\\');
    else
      line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

std::wstring CommandLine(const std::string& program, const std::vector<std::string>& args) {
  std::wstring line;
  AppendQuoted(line, Widen(program));
  for (const std::string& arg : args) {
    line += L' ';
    AppendQuoted(line, Widen(arg));
  }
  return line;
}

// The handles of the children StartProcess started, by process id, until
// WaitProcess collects them.
std::mutex children_mutex;
std::map<pid_t, HANDLE> children;

HANDLE ChildHandle(pid_t pid) {
  std::lock_guard<std::mutex> lock(children_mutex);
  const auto found = children.find(pid);
  return found == children.end() ? nullptr : found->second;
}

HANDLE OpenNul(DWORD access) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                     nullptr);
}

// Starts the child with the given inheritable standard handles.
PROCESS_INFORMATION Start(const std::string& program, const std::vector<std::string>& args,
                          const std::string& cwd, HANDLE in, HANDLE out, HANDLE err) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  std::wstring line = CommandLine(program, args);
  const std::wstring program_wide = Widen(program), cwd_wide = Widen(cwd);
  PROCESS_INFORMATION process{};
  // Under Wine a start now and then fails with an internal error while many
  // processes start at once; a start that fails is tried again a few times.
  for (int attempt = 0;; ++attempt) {
    if (CreateProcessW(program_wide.c_str(), line.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT, nullptr,
                       cwd.empty() ? nullptr : cwd_wide.c_str(), &startup, &process))
      break;
    if (attempt == 4 || GetLastError() == ERROR_FILE_NOT_FOUND) return PROCESS_INFORMATION{};
    Sleep(100 * (attempt + 1));
  }
  CloseHandle(process.hThread);
  return process;
}

std::string Slurp(HANDLE pipe) {
  std::string text;
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
  CloseHandle(pipe);
  return text;
}

int ExitStatus(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return static_cast<int>(code);
}

// A pipe whose child end is inheritable and whose parent end is not.
void ChildPipe(HANDLE& child_end, HANDLE& parent_end, bool child_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) throw std::runtime_error("pipe failed");
  child_end = child_reads ? read_end : write_end;
  parent_end = child_reads ? write_end : read_end;
  SetHandleInformation(parent_end, HANDLE_FLAG_INHERIT, 0);
}

// Children inherit every inheritable handle alive when they start: a pipe
// end of one run must not leak into a child started meanwhile by another
// thread, or that run's reader would never see the end of its output.
std::mutex start_mutex;

}  // namespace

ProcessOutput RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stdin_text, const std::string& cwd) {
  HANDLE in_child, in_parent, out_child, out_parent, err_child, err_parent;
  PROCESS_INFORMATION process;
  DWORD start_error = 0;
  {
    std::lock_guard<std::mutex> lock(start_mutex);
    ChildPipe(in_child, in_parent, true);
    ChildPipe(out_child, out_parent, false);
    ChildPipe(err_child, err_parent, false);
    process = Start(program, args, cwd, in_child, out_child, err_child);
    start_error = GetLastError();
    CloseHandle(in_child);
    CloseHandle(out_child);
    CloseHandle(err_child);
  }
  if (process.hProcess == nullptr) {
    for (HANDLE h : {in_parent, out_parent, err_parent}) CloseHandle(h);
    throw std::runtime_error("cannot start " + program + ": " +
                             zu::platform::SystemErrorText(static_cast<int>(start_error)));
  }
  std::thread writer([in_parent, &stdin_text] {
    size_t done = 0;
    while (done < stdin_text.size()) {
      DWORD n = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(stdin_text.size() - done, 1 << 20));
      if (!WriteFile(in_parent, stdin_text.data() + done, chunk, &n, nullptr) || n == 0) break;
      done += n;
    }
    CloseHandle(in_parent);
  });
  ProcessOutput result;
  std::thread err_reader([&] { result.err = Slurp(err_parent); });
  result.out = Slurp(out_parent);
  err_reader.join();
  writer.join();
  result.status = ExitStatus(process.hProcess);
  return result;
}

pid_t StartProcess(const std::string& program, const std::vector<std::string>& args,
                   const std::string& cwd, const std::string& err_path) {
  std::lock_guard<std::mutex> lock(start_mutex);
  HANDLE in = OpenNul(GENERIC_READ), out = OpenNul(GENERIC_WRITE), err;
  if (err_path.empty()) {
    err = OpenNul(GENERIC_WRITE);
  } else {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    err = CreateFileW(Widen(err_path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  const PROCESS_INFORMATION process = Start(program, args, cwd, in, out, err);
  for (HANDLE h : {in, out, err}) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  if (process.hProcess == nullptr) return -1;
  const pid_t pid = static_cast<pid_t>(process.dwProcessId);
  std::lock_guard<std::mutex> children_lock(children_mutex);
  children[pid] = process.hProcess;
  return pid;
}

int WaitProcess(pid_t pid) {
  HANDLE process = ChildHandle(pid);
  if (process == nullptr) return -1;
  {
    std::lock_guard<std::mutex> lock(children_mutex);
    children.erase(pid);
  }
  return ExitStatus(process);
}

void KillProcess(pid_t pid) {
  if (HANDLE process = ChildHandle(pid)) TerminateProcess(process, kKilledStatus);
}

// Console Ctrl-C: an exit status of 128 + 2, as SIGINT gives on Linux.
const std::vector<Interruption>& Interruptions() {
  static const std::vector<Interruption> kInterruptions = {
      {"Ctrl-C", CTRL_C_EVENT, 128 + 2},
  };
  return kInterruptions;
}

namespace {

// The test's own answer to a console event it sent its children: taken, so
// that the test goes on. Handlers are not inherited, so the children still
// get the event.
BOOL WINAPI IgnoreConsoleEvent(DWORD) { return TRUE; }

}  // namespace

void PrepareInterrupts() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A console of the test's own, which the children started afterwards
    // share: a Ctrl-C reaches every process of its console, and on the
    // console the test was started from it would end CTest and the shell
    // too. (Wine, run from a shell, gives none that events can be sent on.)
    FreeConsole();
    AllocConsole();
    SetConsoleCtrlHandler(IgnoreConsoleEvent, TRUE);
  });
}

bool InterruptProcess(pid_t pid, const Interruption& interruption, std::string& why) {
  if (ChildHandle(pid) == nullptr) {
    why = "not a child of this test";
    return false;
  }
  // A Ctrl-C cannot be sent to one process group: it reaches every process
  // of the console, as a key pressed there does.
  const DWORD group = interruption.number == CTRL_C_EVENT ? 0 : static_cast<DWORD>(pid);
  if (GenerateConsoleCtrlEvent(static_cast<DWORD>(interruption.number), group)) return true;
  why = zu::platform::SystemErrorText(static_cast<int>(GetLastError()));
  return false;
}

pid_t OwnProcessId() { return static_cast<pid_t>(GetCurrentProcessId()); }

}  // namespace zel_test
