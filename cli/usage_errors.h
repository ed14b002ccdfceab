// What the tool says for a command line it cannot take, in the words of the
// command the user typed: the nearest command or option, and which help lists
// them all (exit status kUsageError in every case).
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace zel_cli {

// "zel relocate", "zel relocdb import": the command as typed, from the tool's
// name down to command.
std::string CommandPath(const CLI::App& command);

// The line for a word that names no command of parent: for the tool itself
// "zel: unknown command 'relocat' (did you mean relocate?); `zel --help` lists
// the commands"; for a command of commands the same for `zel relocdb`.
std::string UnknownCommandMessage(const CLI::App& parent, const std::string& word);

// The line for a command line that CLI11 parsed with arguments left over
// (CLI::ExtrasError), app being the tool: the first unknown option with the
// nearest option of the command that was parsed ("zel: --plnt: unknown option
// for `zel relocate` (did you mean --plant?); `zel relocate --help` lists its
// options"), else the first argument that was not expected.
std::string UnexpectedArgumentMessage(const CLI::App& app);

}  // namespace zel_cli
