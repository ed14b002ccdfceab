// Host services the system calls: status window, user messages, text helper,
// installation settings.
//
// This host runs unattended: a message box is written to standard error and
// never waits. Every call is also recorded in the host log when one is set
// (host_log.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Message box styles the system uses.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONWARNING = 0x30;

// Status window: opens or retitles the progress display.
void status_init(const char* title, int flag1, int flag2);
// Sets the bar to percent and line (2 heading, 3 step, 4 sub-step) to text;
// text nullptr leaves the line unchanged.
void status_write(int percent, int line, const char* text);
void status_write_simple(const char* text);
void status_close();

// Shows a printf-style message (standard error). Returns the number of
// characters of the formatted text.
int m_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows a warning ("warning: " prefix, with MB_ICONWARNING) or plain (MB_OK)
// message with its title on standard error. Returns 1 (IDOK).
int MessageBoxA(void* owner, const char* text, const char* title, unsigned style);

// Replaces every line feed (and carriage return) in text by a blank, in place.
void replace_newline_withblank(char* text);

// Copies the installation setting name into buffer[size]; the system asks for
// "SystemCacheDir": the --cache-dir of the tool, else the environment variable
// ZEL_SYSTEM_CACHE_DIR, else the user's own cache directory when it holds a
// relocation database, else the folder the installer set (Windows:
// host/platform/user_settings.h), else the shipped sample data directory. Returns 1, or 0
// for an unknown setting (buffer then holds the empty text).
int UVERegGetInstallDir(const char* name, char* buffer, int size);

namespace zu {
// How a message of the system reached the host; the numbers are those of
// zel_message_kind.
enum class HostMessageKind { kPrintf = 0, kBox = 1, kWarningBox = 2, kErrorBox = 3 };
// A message as the system gave it: the text exactly (a printf's formatted
// text, a box's text) and a box's title ("" for a printf).
struct HostMessage {
  HostMessageKind kind = HostMessageKind::kPrintf;
  std::string title;
  std::string text;
};
// Where the system's messages go instead of standard error, and its status
// lines instead of the progress display (status_init gives line 1 with its
// title, status_write its line, status_write_simple line 0 with percent -1).
// Empty: standard error and the display. The host log records every call
// either way.
using MessageSink = std::function<void(const HostMessage& message)>;
using StatusSink = std::function<void(int percent, int line, const char* text)>;
void SetMessageSink(MessageSink sink);
void SetStatusSink(StatusSink sink);

// The cache directory named by the tool's --cache-dir ("" clears it).
void SetCacheDirOverride(const char* dir);
// True when a cache directory was chosen: --cache-dir or ZEL_SYSTEM_CACHE_DIR.
// Otherwise what is written goes to OwnCacheDir(), never to the shipped data.
bool CacheDirIsGiven();
// The user's own cache directory: $XDG_DATA_HOME/zel (when XDG_DATA_HOME is
// an absolute path), else $HOME/.local/share/zel (Windows: %LOCALAPPDATA%\zel);
// "" when neither is set.
std::string OwnCacheDir();
// The shipped sample data directory (holds the sample relocation database "ZEL"):
// the first that holds it of share/zel installed beside the shared library
// (when this code runs in libZEL1.so), share/zel beside the running program,
// the build's own sample data, the configured install location.
const char* SampleDataDir();
}  // namespace zu
