// zel: the command-line host of the relocation library.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "cli/command.h"
#include "host/host_log.h"
#include "host/services.h"
#include "host/store_file.h"

namespace zel_cli {
std::map<std::string, CommandSetup>& Registrations();
}

namespace {

constexpr const char* kCacheDirHelp =
    "the installation's system cache directory, which holds the relocation database ZEL "
    "(default: $ZEL_SYSTEM_CACHE_DIR, else the shipped sample data)";
constexpr const char* kHostLogHelp =
    "append one JSON line per host service call (messages, status) to this file";

// Expands commands of commands too (project import, relocdb export), so that
// the help of the tool names every argument and option of every command.
class ExpandingFormatter : public CLI::Formatter {
 public:
  std::string make_expanded(const CLI::App* sub) const override {
    std::string text = sub->get_display_name(true) + "\n" + make_description(sub) +
                       make_positionals(sub) + make_groups(sub, CLI::AppFormatMode::Sub) +
                       make_subcommands(sub, CLI::AppFormatMode::All);
    text = CLI::detail::find_and_replace(text, "\n\n", "\n");
    text.pop_back();  // the last line feed: indenting stops at the last line
    return CLI::detail::find_and_replace(text, "\n", "\n  ") + "\n";
  }
};

void AddGlobalOptionsFooter(CLI::App& command) {
  command.footer(std::string("Global options, accepted before or after the command:\n") +
                 "  --cache-dir DIR             " + kCacheDirHelp + "\n" +
                 "  --host-log FILE             " + kHostLogHelp);
  for (CLI::App* sub : command.get_subcommands({})) AddGlobalOptionsFooter(*sub);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"zel: relocates plant cost estimates between locations"};
  app.require_subcommand(1);
  app.fallthrough();
  std::string cache_dir;
  std::string host_log;
  // --help shows every command with its arguments and options, not only the
  // command names; each command's help shows the same for that command.
  app.formatter(std::make_shared<ExpandingFormatter>());
  app.set_help_flag();
  app.set_help_all_flag("-h,--help", "Print this help message and exit");
  app.add_option("--cache-dir", cache_dir, kCacheDirHelp)->type_name("DIR");
  app.add_option("--host-log", host_log, kHostLogHelp)->type_name("FILE");

  int status = 0;
  for (auto& [key, setup] : zel_cli::Registrations()) setup(app, &status);
  // The global options are the main command's, so a command's own help would
  // not show them although every command accepts them.
  for (CLI::App* command : app.get_subcommands({})) AddGlobalOptionsFooter(*command);

  app.parse_complete_callback([&] {
    if (!cache_dir.empty()) zu::SetCacheDirOverride(cache_dir.c_str());
    if (!host_log.empty() && !zu::SetHostLogFile(host_log)) {
      throw CLI::ValidationError("--host-log", "cannot open " + host_log + " for appending");
    }
  });

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    zu::StoreFile::CloseAll();
    return code == 0 ? 0 : zel_cli::kUsageError;
  }
  zu::StoreFile::CloseAll();
  std::fflush(stdout);
  return status;
}
