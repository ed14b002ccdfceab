#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include "host/platform/command_line.h"
#include "host/platform/windows/wide_text.h"

namespace zu::platform {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  // The wide line splits as the runtime split argv; should they ever differ,
  // argv is what the program was given.
  if (wide && count == argc) {
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  } else {
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
  }
  if (wide) ::LocalFree(wide);
  return arguments;
}

}  // namespace zu::platform
