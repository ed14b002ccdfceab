// zel multipliers DIR --plant CODE --engr CODE
// zel scale DIR --money M --manhours H --capacity C [--civil-option N] [--engineering-option N]
#include <bit>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "cli/command.h"
#include "host/czu_project.h"
#include "host/project_run.h"
#include "scaling/multipliers.h"
#include "scaling/project_scaling.h"

namespace zel_cli {
namespace {

// Opens the project in dir as the host's current project. A directory without
// a project still yields a (not valid) project, so that the library answers for
// it as it would for the host.
CzuProject OpenProject(const std::string& dir) {
  if (!zu::SetCurrentProject(dir)) std::cerr << "zel: " << zu::ProjectOpenProblem(dir) << "\n";
  return CzuProject::FromDirectory(dir);
}

// An output the call did not write keeps this value: a NaN with a payload that
// no arithmetic produces, so it cannot be mistaken for a result.
constexpr std::uint64_t kUnsetBits = 0x7ff4'dead'beef'0001ULL;
double UnsetValue() { return std::bit_cast<double>(kUnsetBits); }
bool IsUnset(double value) { return std::bit_cast<std::uint64_t>(value) == kUnsetBits; }

void PrintOutput(const char* name, double value) {
  if (IsUnset(value)) {
    std::printf("%s = unset\n", name);
  } else {
    std::printf("%s = %.6f\n", name, value);
  }
}

struct MultipliersArgs {
  std::string dir, plant, engr;
};

const CommandRegistration multipliers_command("70-multipliers", [](CLI::App& app, int* status) {
  auto args = std::make_shared<MultipliersArgs>();
  auto* cmd = app.add_subcommand(
      "multipliers",
      "evaluate the money and man-hour multipliers for moving the project in DIR to new "
      "plant and engineering locations (ZEL codes)");
  cmd->add_option("DIR", args->dir, "project directory")->required();
  cmd->add_option("--plant", args->plant, "ZEL code of the new plant location")->required();
  cmd->add_option("--engr", args->engr, "ZEL code of the new engineering location")->required();
  cmd->callback([args, status] {
    CzuProject project = OpenProject(args->dir);
    double outputs[5] = {UnsetValue(), UnsetValue(), UnsetValue(), UnsetValue(), UnsetValue()};
    const int result = ZEL_Evaluate_MoneyManhrsMultipliers(&outputs[0], &outputs[1], &outputs[2],
                                                           &outputs[3], &outputs[4], &project,
                                                           args->plant.c_str(), args->engr.c_str());
    static constexpr const char* kNames[] = {"PLCEX_wrtoCB", "MoneyMultiplier",
                                             "ConvRatePLCUperELCU", "ManhourMultiplier",
                                             "ProductivityMultiplier"};
    for (int i = 0; i < 5; ++i) PrintOutput(kNames[i], outputs[i]);
    *status = result == 1 ? 0 : 1;
  });
});

struct ScaleArgs {
  std::string dir;
  double money = 1.0, manhours = 1.0, capacity = 1.0;
  int civil_option = 0, engineering_option = 0;
  double wait = -1;  // seconds; below 0: the host's default
};

const CommandRegistration scale_command("71-scale", [](CLI::App& app, int* status) {
  auto args = std::make_shared<ScaleArgs>();
  auto* cmd = app.add_subcommand(
      "scale",
      "scale the project-level costs and hours of the project in DIR; appends to ZelReport.txt "
      "in the current directory");
  cmd->add_option("DIR", args->dir, "project directory")->required();
  cmd->add_option("--money", args->money, "money multiplier")->required();
  cmd->add_option("--manhours", args->manhours, "man-hour multiplier")->required();
  cmd->add_option("--capacity", args->capacity, "capacity scale-up factor (1 = unchanged)")
      ->required();
  cmd->add_option("--civil-option", args->civil_option,
                  "civil option: 0 also scales the type B concrete and rebar costs")
      ->default_val(0);
  cmd->add_option("--engineering-option", args->engineering_option,
                  "engineering option: 0 also scales the phase engineering cost and hours, 1 "
                  "leaves engineering money unscaled")
      ->default_val(0);
  cmd->add_option("--wait", args->wait,
                  "seconds to wait for a project in use by another run before failing (default 10)")
      ->check(CLI::NonNegativeNumber);
  cmd->callback([args, status] {
    // The whole scaling is one run: it is durable only when it is complete.
    zu::ProjectRun run(args->dir, args->wait);
    if (!run.Started()) {
      std::cerr << "zel: " << run.error() << "\n";
      *status = 1;
      return;
    }
    CzuProject project = OpenProject(args->dir);
    const int result =
        RelocScaleCostsHrs_ProjCards(&project, args->civil_option, args->engineering_option,
                                     args->money, args->manhours, args->capacity);
    *status = result == 1 ? 0 : 1;
    if (!run.Commit()) {
      std::cerr << "zel: " << run.error() << "\n";
      *status = 1;
    }
  });
});

}  // namespace
}  // namespace zel_cli
