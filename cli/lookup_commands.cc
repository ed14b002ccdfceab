// The lookup commands: locations, code, currency, std-voltage. Each answers
// from the relocation database through the library's exported lookups.
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "cli/command.h"
#include "host/czu_project.h"
#include "relocdb/relocdb.h"

namespace {

constexpr std::size_t kTextSize = 512;
constexpr int kUserVoltageCount = 6;

// "V1,V2,...": the user voltages in position order; empty entries stay empty.
CStrList SplitUserVoltages(const std::string& text) {
  CStrList list;
  if (text.empty()) return list;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) list.Append(item);
  if (!text.empty() && text.back() == ',') list.Append("");
  return list;
}

void SetUpLocations(CLI::App& app, int* status) {
  CLI::App* command =
      app.add_subcommand("locations", "List every location of the relocation database");
  command->callback([status] {
    CStrList locations;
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
  command->add_option("NAME", *name, "Location name (letter case ignored)")->required();
  command->add_option("--project", *project, "Project directory to make the current project");
  command->callback([status, name, project] {
    char currencyName[kTextSize] = "";
    char currencySymbol[kTextSize] = "";
    int result = 0;
    if (project->empty()) {
      result = ZEL_GetCurrencyInfo_2(nullptr, name->c_str(), currencyName, currencySymbol);
    } else {
      if (!zu::SetCurrentProject(*project))
        std::fprintf(stderr, "zel: %s\n", zu::ProjectOpenProblem(*project).c_str());
      result = ZEL_GetCurrencyInfo(name->c_str(), currencyName, currencySymbol);
    }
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
  command->add_option("--from", args->from, "Supply frequency of the voltage (50 or 60)")
      ->required();
  command->add_option("--to", args->to, "Supply frequency to translate to (50 or 60)")->required();
  command->add_option("--units", args->units, "Units of the voltage (V, KV, MV)")->required();
  command
      ->add_option("--user", args->user,
                   "The six user voltages in kV, comma-separated (transmission, high, medium, "
                   "primary low, control, lighting); entries may be empty")
      ->check([](const std::string& text) -> std::string {
        if (SplitUserVoltages(text).GetLength() > kUserVoltageCount)
          return "at most six user voltages";
        return "";
      });
  command->add_option("VOLTAGE", args->voltage, "The voltage, in --units")->required();
  command->callback([status, args] {
    double result = 0;
    ZEL_GetStdVoltage(CzuString(args->from), args->voltage, CzuString(args->to), result,
                      args->units.c_str(), SplitUserVoltages(args->user));
    std::printf("%.6g\n", result);
    *status = 0;
  });
}

const zel_cli::CommandRegistration kLocations("40-locations", SetUpLocations);
const zel_cli::CommandRegistration kCode("41-code", SetUpCode);
const zel_cli::CommandRegistration kCurrency("42-currency", SetUpCurrency);
const zel_cli::CommandRegistration kStdVoltage("43-std-voltage", SetUpStdVoltage);

}  // namespace
