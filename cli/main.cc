// zel: the command-line host of the relocation library.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/host_checks.h"
#include "cli/command.h"
#include "cli/library_calls.h"
#include "cli/usage_errors.h"
#include "host/host_log.h"
#include "host/interrupt.h"
#include "host/platform/command_line.h"
#include "host/platform/standard_streams.h"
#include "host/platform/terminal.h"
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
constexpr const char* kNoChecksHelp =
    "pass every argument to the system as given: no checks of locations, the relocation "
    "database or the project before a call (runs stay all-or-nothing)";
// Global options that take a value, so that the value is not taken for a command.
constexpr const char* kGlobalOptionsWithValue[] = {"--cache-dir", "--host-log"};

bool TakesValue(const std::string& token) {
  for (const char* option : kGlobalOptionsWithValue) {
    if (token == option) return true;
  }
  return false;
}

// The first word of the command line that is not a global option: the command.
// "" when there is none (CLI11 then says that a command is required).
std::string CommandWord(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string token = argv[i];
    if (token == "--") return i + 1 < argc ? argv[i + 1] : "";
    if (TakesValue(token)) {
      ++i;
      continue;
    }
    if (!token.empty() && token[0] == '-') continue;
    return token;
  }
  return "";
}

// Answers a word that names no command, exit status 2; 0 when it is one.
int CheckCommandWord(const CLI::App& app, const std::string& word) {
  if (word.empty()) return 0;
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->get_name() == word) return 0;
  }
  std::fputs(zel_cli::UnknownCommandMessage(app, word).c_str(), stderr);
  return zel_cli::kUsageError;
}

// The command an order key sets up (cli/command.h): what follows "NN-".
std::string KeyCommand(const std::string& key) {
  const std::size_t dash = key.find('-');
  return dash == std::string::npos ? key : key.substr(dash + 1);
}

// True when the registration under key is needed for the command word: its
// own, or a part of it. Setting up every command's options is most of what a
// short command does before its work, so a command line that names one sets
// up that one alone. "" (no command, --help, --version), "help", or a word no
// key names exactly (a mistyped command, answered with the nearest name), or
// one that reads as a part of a command: every registration.
bool NeededFor(const std::string& word, const std::string& key) {
  if (word.empty() || word == "help") return true;
  bool named = false;
  for (const auto& [other, setup] : zel_cli::Registrations()) {
    const std::string command = KeyCommand(other);
    if (command == word) named = true;
    if (word.rfind(command + "-", 0) == 0) return true;
  }
  if (!named) return true;
  const std::string command = KeyCommand(key);
  return command == word || command.rfind(word + "-", 0) == 0;
}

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
                 "  --host-log FILE             " + kHostLogHelp + "\n" +
                 "  --no-checks                 " + kNoChecksHelp);
  for (CLI::App* sub : command.get_subcommands({})) AddGlobalOptionsFooter(*sub);
}

// The exit status of a command that a signal interrupted: a command it
// stopped changed nothing (its run was rolled back, its staging removed) and
// ends as the signal would have ended it, 128 + its number; one that had
// committed by then, or finished, says so.
int AfterInterrupt(int status, int signal_number) {
  if (status == 0) {
    std::fprintf(stderr, "zel: interrupted as the command finished; it is complete\n");
    return 0;
  }
  if (zel_cli::FailedAfterCommit()) return status;
  std::fprintf(stderr, "zel: interrupted; nothing was changed\n");
  return 128 + signal_number;
}

}  // namespace

int main(int argc, char** argv) {
  zu::InstallInterruptHandlers();
  zu::platform::UseUtf8Console();
  zu::platform::UseBinaryStandardStreams();
  // Everything below reads the arguments as UTF-8, as paths are held.
  std::vector<std::string> arguments = zu::platform::Utf8Arguments(argc, argv);
  std::vector<char*> argument_pointers;
  for (std::string& argument : arguments) argument_pointers.push_back(argument.data());
  argument_pointers.push_back(nullptr);
  argv = argument_pointers.data();
  CLI::App app{"zel: relocates plant cost estimates between locations", "zel"};
  app.require_subcommand(1);
  // Options are "--name" on every system: a path that begins with "/" is a
  // path, not a Windows-style option.
  app.allow_windows_style_options(false);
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
  bool no_checks = false;
  app.add_flag("--no-checks", no_checks, kNoChecksHelp);
  app.set_version_flag("--version", "zel " ZEL_VERSION ", library libZEL1 " ZEL_VERSION);

  int status = 0;
  const std::string word = CommandWord(argc, argv);
  for (auto& [key, setup] : zel_cli::Registrations())
    if (NeededFor(word, key)) setup(app, &status);
  // The global options are the main command's, so a command's own help would
  // not show them although every command accepts them.
  for (CLI::App* command : app.get_subcommands({})) AddGlobalOptionsFooter(*command);

  app.parse_complete_callback([&] {
    // The library's calls take the thread's setting; the tool's own commands
    // read the process's.
    zel_set_host_checks(!no_checks);
    zel_api::SetHostChecks(!no_checks);
    zel_cli::NoChecksOption() = no_checks;
    zel_cli::CacheDirOption() = cache_dir;
    if (!cache_dir.empty()) zu::SetCacheDirOverride(cache_dir.c_str());
    if (!host_log.empty() && !zu::SetHostLogFile(host_log)) {
      throw CLI::ValidationError("--host-log", "cannot open " + host_log + " for appending");
    }
  });

  if (int status = CheckCommandWord(app, word)) return status;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    zu::StoreFile::CloseAll();
    // --help and --version arrive here as successes.
    if (error.get_exit_code() == 0) return app.exit(error);
    // Left-over words (a mistyped option or command) are answered in the
    // terms of the command they were given to, with the nearest name: they
    // are the likelier mistake than what CLI11 found missing because of them.
    if (!app.remaining(true).empty()) {
      std::fputs(zel_cli::UnexpectedArgumentMessage(app).c_str(), stderr);
      return zel_cli::kUsageError;
    }
    std::fprintf(stderr, "zel: %s\nRun `zel --help` for more information.\n", error.what());
    return zel_cli::kUsageError;
  }
  zu::StoreFile::CloseAll();
  std::fflush(stdout);
  if (const int signal_number = zu::InterruptSignal()) return AfterInterrupt(status, signal_number);
  return status;
}
