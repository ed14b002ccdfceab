// Option values that the tool cannot use, refused as a bad command line (exit
// 2) before a command opens or changes anything: an empty location name, a
// number that must be finite and is not, a wait that is not a number of
// seconds from 0 up. And the forgiving side: blanks around a location name
// dropped, the other spelling of a choice accepted.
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
  std::string& value;
  const CLI::Option* given = nullptr;
};
struct NumberOption {
  const char* name;
  double value;
};

// Drops the blanks around every location name given ("GERMANY " is GERMANY),
// then prints "zel: OPTION '': ..." for the first location option that was
// given with an empty name and returns kUsageError; 0 when there is none. With
// --no-checks the names stay as given and nothing is refused.
int RefuseEmptyLocations(std::initializer_list<TextOption> options);

// For the choices of an option (--sort, --format): takes the other spelling
// of a choice ("labor" for "labour") for the one the tool lists; chained before
// the option's IsMember, any other text passes through to be checked there.
CLI::Transformer ChoiceSpellings();

// Prints "zel: OPTION VALUE: not a finite number" for the first number that
// is NaN or infinite and returns kUsageError; 0 when there is none, or with
// --no-checks.
int RefuseNonFiniteNumbers(std::initializer_list<NumberOption> options);

// The check of --wait SECONDS: "" for a finite number from 0 up, else what is
// wrong with the text, naming it.
std::string WaitSecondsProblem(const std::string& text);

}  // namespace zel_cli
