// The lookup commands: locations, code, currency, std-voltage. Each answers
// from the relocation database through the library.
//
// With --no-checks the lookups go to the system's own exported functions as
// given, so that its answers for unknown names and a missing database show
// with the exit statuses those functions have always had.
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/library_calls.h"
#include "cli/option_values.h"
#include "host/czu_project.h"
#include "host/system_constants.h"
#include "relocdb/relocdb.h"

namespace zel_cli {
namespace {

// Matches the six voltages that the help of --user names; change both together.
constexpr int kUserVoltageCount = 6;

// Call this from a command's callback, not while setting up: main stores the flag only when
// parsing is complete, and until then it reads as false.
bool Checked() { return !NoChecksOption(); }

// "V1,V2,...": how many user voltages the text gives (empty entries count).
std::size_t UserVoltageCount(const std::string& text) {
  // Without this an absent list would count as one empty entry.
  if (text.empty()) return 0;
  std::size_t count = 1;
  // Each comma adds one entry to the first: "110,13.8" gives 2, and ",,," gives 4. Five commas
  // make the six allowed, a sixth makes 7 and is refused.
  for (char c : text) count += c == ',';
  return count;
}

// zel locations --long: every location with what its country data says.
int ListLocationFacts(const std::string& format) {
  char* text = nullptr;
  const zel_status result = zel_location_facts(CacheDir(), format.c_str(), &text);
  if (result != ZEL_OK) return Failed(result);
  // The text is the library's allocation, so it goes back through zel_free, not free or delete.
  std::fputs(text, stdout);
  zel_free(text);
  return 0;
}

void SetUpLocations(CLI::App& app, int* status) {
  CLI::App* command =
      app.add_subcommand("locations", "List every location of the relocation database");
  struct Arguments {
    bool long_listing = false;
    std::string format = "table";
  };
  // The options keep references into this object and parsing starts after this function has
  // returned; the callback's copy of the pointer keeps it alive until the command has run.
  auto args = std::make_shared<Arguments>();
  CLI::Option* long_option =
      command->add_flag("--long", args->long_listing,
                        "with each location's ZEL code, country, currency, mains frequency, "
                        "wire-size system and country base");
  // The transform runs before the membership check, which therefore sees the converted spelling.
  // Through needs, --format without --long is a usage error.
  command->add_option("--format", args->format, "output format of --long")
      ->transform(ChoiceSpellings())
      ->check(CLI::IsMember({"table", "csv", "json"}))
      ->default_str("table")
      ->needs(long_option);
  command->callback([status, args] {
    // Tested before Checked(), so the long listing comes from the library with --no-checks as
    // well.
    if (args->long_listing) {
      *status = ListLocationFacts(args->format);
      return;
    }
    if (Checked()) {
      // Names are printed as the library hands them over, so those already printed stay on
      // standard output if the call then fails.
      const zel_status result = zel_locations(
          CacheDir(), [](const char* name, const char*, void*) { std::printf("%s\n", name); },
          nullptr);
      *status = result == ZEL_OK ? 0 : Failed(result);
      return;
    }
    CStrList locations;
    // The system's functions answer nonzero for success, the reverse of zel_status, where ZEL_OK
    // becomes exit status 0.
    const int result = ZEL_Get_DisplayListPlantLocation(locations);
    for (const std::string& name : locations.items()) std::printf("%s\n", name.c_str());
    *status = result ? 0 : 1;
  });
}

void SetUpCode(CLI::App& app, int* status) {
  CLI::App* command = app.add_subcommand("code", "Show the ZEL code of a location");
  auto name = std::make_shared<std::string>();
  command->add_option("NAME", *name, "Location name (letter case ignored)")->required();
  command->callback([status, name] {
    // The assignment is intended: a nonzero status both ends the command and becomes its exit
    // status. It stands before Checked(), so an empty name is refused with --no-checks too.
    if ((*status = RefuseEmptyLocations({{"NAME", *name}}))) return;
    if (Checked()) {
      char code[kTextSize] = "";
      const zel_status result = zel_location_code(CacheDir(), name->c_str(), code, sizeof code);
      if (result == ZEL_OK) std::printf("%s\n", code);
      *status = Failed(result);
      // An unknown name is an answer, not a bad command line.
      if (result == ZEL_UNKNOWN_LOCATION) *status = 1;
      return;
    }
    // The returned array is owned here and released with delete[]. A null result prints an empty
    // line and still exits with 0.
    std::unique_ptr<char[]> code{ZEL_RelocDB_GetCountrySymbol(name->c_str())};
    std::printf("%s\n", code ? code.get() : "");
    *status = 0;
  });
}

void SetUpCurrency(CLI::App& app, int* status) {
  CLI::App* command =
      app.add_subcommand("currency", "Show the currency name and symbol of a location");
  auto name = std::make_shared<std::string>();
  auto project = std::make_shared<std::string>();
  command->add_option("NAME", *name, "Location name (letter case ignored) or ZEL code")->required();
  command->add_option("--project", *project, "Project directory to make the current project");
  command->callback([status, name, project] {
    if ((*status = RefuseEmptyLocations({{"NAME", *name}}))) return;
    char currencyName[kTextSize] = "";
    char currencySymbol[kTextSize] = "";
    if (Checked()) {
      if (!project->empty()) {
        int exit_status = 0;
        zel_project* opened = OpenProject(*project, &exit_status);
        // OpenProject has already printed the reason, so only its exit status is passed on.
        if (!opened) {
          *status = exit_status;
          return;
        }
        zel_project_close(opened);
      }
      const zel_status result =
          zel_currency(CacheDir(), name->c_str(), currencyName, currencySymbol, kTextSize);
      // ExitStatus would make this 2; the command answers 1, as the code command does, because an
      // unknown name is a result of the lookup.
      if (result == ZEL_UNKNOWN_LOCATION) {
        Failed(result);
        *status = 1;
        return;
      }
      // ZEL_NOT_FOUND goes on to the output line: whatever the buffers hold is printed, without a
      // message, and the exit status is 1.
      if (result != ZEL_OK && result != ZEL_NOT_FOUND) {
        *status = Failed(result);
        return;
      }
      std::printf("%s\t%s\n", currencyName, currencySymbol);
      *status = result == ZEL_OK ? 0 : 1;
      return;
    }
    int result = 0;
    if (project->empty()) {
      result = ZEL_GetCurrencyInfo_2(nullptr, name->c_str(), currencyName, currencySymbol);
    } else {
      // A project that does not open is reported, but the lookup still runs and its result alone
      // decides the exit status.
      if (!zu::SetCurrentProject(*project))
        std::fprintf(stderr, "zel: %s\n", zu::ProjectOpenProblem(*project).c_str());
      result = ZEL_GetCurrencyInfo(name->c_str(), currencyName, currencySymbol);
    }
    // Printed whatever the result; both buffers start empty, so if the lookup fills neither, the
    // line is a lone tab.
    std::printf("%s\t%s\n", currencyName, currencySymbol);
    *status = result ? 0 : 1;
  });
}

void SetUpStdVoltage(CLI::App& app, int* status) {
  CLI::App* command = app.add_subcommand(
      "std-voltage", "Translate a standard voltage between 50 Hz and 60 Hz supply systems");
  struct Arguments {
    std::string from, to, units, user;
    double voltage = 0;
  };
  auto args = std::make_shared<Arguments>();
  // The values are compared as text, so "50.0" is refused.
  const auto frequency = CLI::IsMember({"50", "60"});
  command->add_option("--from", args->from, "Supply frequency of the voltage (50 or 60)")
      ->required()
      ->check(frequency);
  command->add_option("--to", args->to, "Supply frequency to translate to (50 or 60)")
      ->required()
      ->check(frequency);
  // The transform replaces the text with the listed spelling, so "kv" reaches the library as "KV".
  command->add_option("--units", args->units, "Units of the voltage (V, KV, MV)")
      ->required()
      ->transform(CLI::IsMember({"V", "KV", "MV"}, CLI::ignore_case));
  command
      ->add_option("--user", args->user,
                   "The six user voltages in kV, comma-separated (transmission, high, medium, "
                   "primary low, control, lighting); entries may be empty")
      ->check([](const std::string& text) -> std::string {
        // For CLI11 a returned text is the error and an empty one means the value passes.
        if (UserVoltageCount(text) > kUserVoltageCount) return "at most six user voltages";
        return "";
      });
  command->add_option("VOLTAGE", args->voltage, "The voltage, in --units")->required();
  command->callback([status, args] {
    if ((*status = RefuseNonFiniteNumbers({{"VOLTAGE", args->voltage}}))) return;
    double result = 0;
    // There is no Checked() branch: both modes take this call. Without --user the library gets "",
    // not a null pointer.
    const zel_status answer =
        zel_std_voltage(args->from.c_str(), args->to.c_str(), args->units.c_str(), args->voltage,
                        args->user.c_str(), &result);
    if (answer != ZEL_OK) {
      *status = Failed(answer);
      return;
    }
    // Six significant digits: 13.8 prints as 13.8, and 1234567 as 1.23457e+06.
    std::printf("%.6g\n", result);
    *status = 0;
  });
}

// Main walks the registrations in key order, so the number sets the place in the help. It takes
// what follows the first dash as the command, "43-std-voltage" giving "std-voltage", and may set
// up that one alone; this part must equal the name given to add_subcommand, or the command could
// be missing when it is called.
const CommandRegistration kLocations("40-locations", SetUpLocations);
const CommandRegistration kCode("41-code", SetUpCode);
const CommandRegistration kCurrency("42-currency", SetUpCurrency);
const CommandRegistration kStdVoltage("43-std-voltage", SetUpStdVoltage);

}  // namespace
}  // namespace zel_cli
