// Option values that the tool cannot use, refused as a bad command line (exit
// 2) before a command opens or changes anything: an empty location name, a
// number that must be finite and is not, a wait that is not a number of
// seconds from 0 up.
//
// The location and number checks are host checks: with --no-checks they pass
// every value to the system as given. The wait is the tool's own and is
// always checked.
#pragma once

#include <CLI/CLI.hpp>
#include <initializer_list>
#include <string>

namespace zel_cli {

// An option's value as the command line gave it; given is the option (nullptr
// for an argument that is always given, such as a required one).
struct TextOption {
  const char* name;  // "--plant", "NAME"
  const std::string& value;
  const CLI::Option* given = nullptr;
};
struct NumberOption {
  const char* name;
  double value;
};

// Prints "zel: OPTION '': ..." for the first location option that was given
// with an empty name and returns kUsageError; 0 when there is none, or with
// --no-checks.
int RefuseEmptyLocations(std::initializer_list<TextOption> options);

// Prints "zel: OPTION VALUE: not a finite number" for the first number that
// is NaN or infinite and returns kUsageError; 0 when there is none, or with
// --no-checks.
int RefuseNonFiniteNumbers(std::initializer_list<NumberOption> options);

// The check of --wait SECONDS: "" for a finite number from 0 up, else what is
// wrong with the text, naming it.
std::string WaitSecondsProblem(const std::string& text);

}  // namespace zel_cli
