// Host services for an unattended host: messages go to standard error, the
// status window is the terminal progress display, and every call is recorded in
// the host log.
#include "host/services.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "host/host_log.h"
#include "host/interrupt.h"
#include "host/json_text.h"
#include "host/path_text.h"
#include "host/platform/message_box.h"
#include "host/platform/module_path.h"
#include "host/platform/user_settings.h"
#include "host/progress_display.h"
#include "host/text_buffer.h"

#ifndef ZEL_BUILD_DATA_DIR
#define ZEL_BUILD_DATA_DIR ZEL_SOURCE_DATA_DIR
#endif
// Where the installed sample data lies seen from the installed library's folder
// (the install layout: lib/... -> share/zel).
#ifndef ZEL_DATA_DIR_FROM_LIBRARY
#define ZEL_DATA_DIR_FROM_LIBRARY "../share/zel"
#endif

namespace {

zu::MessageSink& Messages() {
  static zu::MessageSink sink;
  return sink;
}

zu::StatusSink& Statuses() {
  static zu::StatusSink sink;
  return sink;
}

bool& MessageBoxesShown() {
  static bool shown = false;
  return shown;
}

// Hands a message to the host's sink, or writes it to standard error above
// the progress display as shown (each on a line of its own).
void ShowMessage(const zu::HostMessage& message, const std::string& shown) {
  // What the system says once the command is interrupted comes of reads the
  // store refused: not the user's concern.
  if (zu::HostIsQuiet() || zu::Interrupted()) return;
  if (Messages()) {
    Messages()(message);
    return;
  }
  zu::ProgressDisplay& display = zu::ProgressDisplay::Instance();
  display.BeforeMessage();
  std::fwrite(shown.data(), 1, shown.size(), stderr);
  std::fflush(stderr);
  display.AfterMessage(shown.empty() ? '\0' : shown.back());
}

// The kind of box a style asks for.
zu::HostMessageKind BoxKind(unsigned style) {
  constexpr unsigned kIconBits = 0xF0;
  switch (style & kIconBits) {
    case MB_ICONWARNING:
      return zu::HostMessageKind::kWarningBox;
    case MB_ICONERROR:
      return zu::HostMessageKind::kErrorBox;
    default:
      return zu::HostMessageKind::kBox;
  }
}

std::string FormatToString(const char* format, va_list args) {
  if (!format) return "";
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return "";
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::string Quote(const char* text) { return zu::JsonQuote8Bit(text ? text : ""); }

std::string& CacheDirOverride() {
  static std::string dir;
  return dir;
}

// A ZEL that cannot even be looked at (an I/O error, no permission) counts as
// held: the open then fails naming it, rather than another database being read.
bool HoldsRelocationDatabase(const std::filesystem::path& dir) {
  std::error_code error;
  return !dir.empty() && (std::filesystem::exists(dir / "ZEL", error) || error);
}

std::filesystem::path ExecutableDir() { return zu::platform::ExecutablePath().parent_path(); }

// The folder of the shared library this code runs in; empty when it is linked
// into the running program itself (the tool links the static archive).
std::filesystem::path LibraryDir() {
  const std::filesystem::path found =
      zu::platform::ModulePathOf(reinterpret_cast<const void*>(&ExecutableDir));
  if (found.empty()) return {};
  std::error_code error;
  const std::filesystem::path library = std::filesystem::canonical(found, error);
  if (error) return {};
  const std::filesystem::path exe =
      std::filesystem::canonical(zu::platform::ExecutablePath(), error);
  if (!error && exe == library) return {};
  return library.parent_path();
}

}  // namespace

void status_init(const char* title, int /*flag1*/, int /*flag2*/) {
  zu::WriteHostLogLine("{\"call\":\"status_init\",\"title\":" + Quote(title) + "}");
  if (Statuses()) return Statuses()(0, 1, title);
  zu::ProgressDisplay::Instance().Init(title);
}

void status_write(int percent, int line, const char* text) {
  zu::WriteHostLogLine("{\"call\":\"status_write\",\"percent\":" + std::to_string(percent) +
                       ",\"line\":" + std::to_string(line) +
                       ",\"text\":" + (text ? Quote(text) : std::string("null")) + "}");
  if (Statuses()) return Statuses()(percent, line, text);
  zu::ProgressDisplay::Instance().Write(percent, line, text);
}

void status_write_simple(const char* text) {
  zu::WriteHostLogLine("{\"call\":\"status_write_simple\",\"text\":" + Quote(text) + "}");
  if (Statuses()) return Statuses()(-1, 0, text);
  zu::ProgressDisplay::Instance().WriteSimple(text);
}

void status_close() {
  zu::WriteHostLogLine("{\"call\":\"status_close\"}");
  if (Statuses()) return;
  zu::ProgressDisplay::Instance().Close();
}

int m_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatToString(format, args);
  va_end(args);
  zu::WriteHostLogLine("{\"call\":\"m_printf\",\"text\":" + zu::JsonQuote8Bit(text) + "}");
  // Each message stands on its own line on the terminal, also the system's
  // messages that carry no line end; the log keeps the text exactly.
  ShowMessage({zu::HostMessageKind::kPrintf, "", text},
              !text.empty() && text.back() == '\n' ? text : text + "\n");
  return static_cast<int>(text.size());
}

int MessageBoxA(void* /*owner*/, const char* text, const char* title, unsigned style) {
  const zu::HostMessageKind kind = BoxKind(style);
  const bool warning = kind == zu::HostMessageKind::kWarningBox;
  zu::WriteHostLogLine("{\"call\":\"MessageBoxA\",\"text\":" + Quote(text) + ",\"title\":" +
                       Quote(title) + ",\"style\":\"" + (warning ? "warning" : "ok") + "\"}");
  std::string shown = warning ? "warning: " : "";
  shown += title ? title : "";
  shown += ": ";
  shown += text ? text : "";
  if (shown.empty() || shown.back() != '\n') shown += '\n';
  if (MessageBoxesShown() && !zu::HostIsQuiet() && !zu::Interrupted() &&
      zu::ShowDesktopMessageBox(text, title, style)) {
    return 1;
  }
  ShowMessage({kind, title ? title : "", text ? text : ""}, shown);
  return 1;  // IDOK: nobody is there to press anything else
}

void replace_newline_withblank(char* text) {
  if (!text) return;
  for (char* c = text; *c; ++c) {
    if (*c == '\n' || *c == '\r') *c = ' ';
  }
}

int UVERegGetInstallDir(const char* name, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  if (!EqualsNoCase(name, "SystemCacheDir")) {
    CopyText(buffer, static_cast<std::size_t>(size), "");
    return 0;
  }
  std::string dir = CacheDirOverride();
  if (dir.empty()) {
    const char* env = std::getenv("ZEL_SYSTEM_CACHE_DIR");
    if (env && *env) dir = env;
  }
  // The user's own copy, once an edit made it, is read in place of the
  // shipped data, which is never written.
  if (dir.empty() && HoldsRelocationDatabase(zu::PathOf(zu::OwnCacheDir())))
    dir = zu::OwnCacheDir();
  // The data the installer placed and named (Windows), else the shipped data
  // found beside the code.
  if (dir.empty()) dir = zu::platform::InstalledSetting("SystemCacheDir");
  if (dir.empty()) dir = zu::SampleDataDir();
  CopyText(buffer, static_cast<std::size_t>(size), dir.c_str());
  return 1;
}

namespace zu {

void SetMessageSink(MessageSink sink) { Messages() = std::move(sink); }
void SetStatusSink(StatusSink sink) { Statuses() = std::move(sink); }
void SetMessageBoxes(bool shown) { MessageBoxesShown() = shown; }

void SetCacheDirOverride(const char* dir) { CacheDirOverride() = dir ? dir : ""; }

bool CacheDirIsGiven() {
  const char* env = std::getenv("ZEL_SYSTEM_CACHE_DIR");
  return !CacheDirOverride().empty() || (env && *env);
}

std::string OwnCacheDir() { return platform::OwnDataFolder(); }

const char* SampleDataDir() {
  static std::string dir;
  const std::filesystem::path library_dir = LibraryDir();
  const std::filesystem::path beside_library =
      library_dir.empty() ? library_dir : library_dir / ZEL_DATA_DIR_FROM_LIBRARY;
  const std::filesystem::path beside_tool = ExecutableDir() / ".." / "share" / "zel";
  // The data installed with the shared library first, for a host program that
  // calls it from anywhere; then the data beside the running tool: an
  // installed tool finds its own, and a tool in a build tree finds that
  // build's data, never a stale install.
  if (HoldsRelocationDatabase(beside_library)) {
    dir = TextOf(beside_library.lexically_normal());
  } else if (HoldsRelocationDatabase(beside_tool)) {
    dir = TextOf(beside_tool.lexically_normal());
  } else if (HoldsRelocationDatabase(PathOf(ZEL_BUILD_DATA_DIR))) {
    dir = ZEL_BUILD_DATA_DIR;
  } else if (HoldsRelocationDatabase(PathOf(ZEL_INSTALLED_DATA_DIR))) {
    dir = ZEL_INSTALLED_DATA_DIR;
  } else {
    dir = ZEL_BUILD_DATA_DIR;
  }
  return dir.c_str();
}

}  // namespace zu
