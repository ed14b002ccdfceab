#include "host/platform/child_process.h"

#include <windows.h>

#include <mutex>
#include <thread>

#include "host/platform/windows/win_support.h"

namespace zu::platform {
namespace {

struct Handle {
  HANDLE handle = nullptr;
  ~Handle() { Close(); }
  void Close() {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = nullptr;
  }
};

// One argument as the C runtime of the child splits its command line back:
// quoted, a quote escaped, backslashes doubled where a quote follows them.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    text.append(backslashes, L'\\');
    backslashes = 0;
    text.push_back(c);
  }
  text.append(backslashes * 2, L'\\');
  return text + L"\"";
}

// A pipe whose writing end the child inherits and whose reading end it does not.
bool MakePipe(Handle& read, Handle& write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(&read.handle, &write.handle, &inherit, 0)) return false;
  return SetHandleInformation(read.handle, HANDLE_FLAG_INHERIT, 0) != 0;
}

void ReadAll(HANDLE from, std::string& text) {
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
}

// Inheritable handles exist only while this is held: a child started by
// another thread meanwhile would inherit them and hold the pipes open.
std::mutex starting;

}  // namespace

ChildResult RunChild(const std::filesystem::path& program, const std::vector<std::string>& args) {
  ChildResult result;
  Handle out_read, out_write, err_read, err_write, nul, process_handle, thread_handle;
  std::unique_lock<std::mutex> started(starting);
  if (!MakePipe(out_read, out_write) || !MakePipe(err_read, err_write)) return result;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  nul.handle = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr);
  if (nul.handle == INVALID_HANDLE_VALUE) return result;

  std::wstring command = Quoted(program.wstring());
  for (const std::string& arg : args) command += L" " + Quoted(Wide(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul.handle;
  startup.hStdOutput = out_write.handle;
  startup.hStdError = err_write.handle;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.wstring().c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &process))
    return result;
  process_handle.handle = process.hProcess;
  thread_handle.handle = process.hThread;
  // The child holds the writing ends now; the pipes end when it does.
  out_write.Close();
  err_write.Close();
  nul.Close();
  started.unlock();
  // Both pipes read at once, so that a child filling one never waits on a
  // parent reading the other.
  std::thread out_reader([&] { ReadAll(out_read.handle, result.out); });
  ReadAll(err_read.handle, result.err);
  out_reader.join();
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  if (GetExitCodeProcess(process.hProcess, &code)) result.exit_status = static_cast<int>(code);
  return result;
}

}  // namespace zu::platform
