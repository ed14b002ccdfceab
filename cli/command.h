// Command registration for the zel tool.
//
// Each command lives in its own cli/<name>.cc and registers itself with a static
// CommandRegistration; main builds the command line from every registration.
// A command's handler returns the process exit status.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

namespace zel_cli {

// Exit status for a bad command line or bad input file.
inline constexpr int kUsageError = 2;

// Sets the command up on app (options, callback). The callback stores its exit
// status in *status.
using CommandSetup = std::function<void(CLI::App& app, int* status)>;

// order_key is "NN-<command>" for a command of the tool, "NN-<command>-<part>"
// for a part that adds to one set up before it (relocdb's); NN orders them.
// A command line that names a command sets up only its registrations.
struct CommandRegistration {
  CommandRegistration(std::string order_key, CommandSetup setup);
};

}  // namespace zel_cli
