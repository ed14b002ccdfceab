// zel multipliers DIR --plant LOCATION --engr LOCATION
// zel scale DIR --money M --manhours H --capacity C [--civil-option N] [--engineering-option N]
//           [--report FILE] [--changes FILE] [--review FILE.html] [--dry-run] [--strict] [--quiet]
#include <cstdio>
#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/library_calls.h"
#include "cli/option_values.h"

namespace zel_cli {
namespace {

// The set flag decides, not the value: an output the library left unset prints as "NAME = unset"
// instead of a number that could be taken for a result. A set 1.25 prints as 1.250000.
void PrintOutput(const char* name, double value, int set) {
  if (set) {
    std::printf("%s = %.6f\n", name, value);
  } else {
    std::printf("%s = unset\n", name);
  }
}

struct MultipliersArgs {
  std::string dir, plant, engr;
};

// Returns the helper's own status when a location is refused or the project does not open. After
// that, ZEL_OK gives 0, ZEL_RUN_FAILED still prints the outputs but gives 1, and any other status
// goes to Failed with nothing printed.
int Multipliers(MultipliersArgs& args) {
  // Runs before the project is opened, so this return has nothing to close.
  if (int refused = RefuseEmptyLocations({{"--plant", args.plant}, {"--engr", args.engr}}))
    return refused;
  int exit_status = 0;
  zel_project* project = OpenProject(args.dir, &exit_status);
  if (!project) return exit_status;
  zel_multipliers out = ZEL_MULTIPLIERS_INIT;
  const zel_status status =
      zel_evaluate_multipliers(project, args.plant.c_str(), args.engr.c_str(), &out);
  // status and out are held here, so the project can be closed before either is looked at, and the
  // one call serves the failing and the printing path.
  zel_project_close(project);
  // An unknown location is refused before anything is evaluated.
  if (status != ZEL_OK && status != ZEL_RUN_FAILED) return Failed(status);
  // A run that ended in ZEL_RUN_FAILED gets here too. Each output has its own flag, so those that
  // were evaluated show their numbers beside the unset ones.
  PrintOutput("PLCEX_wrtoCB", out.plcex_wrto_cb, out.plcex_wrto_cb_set);
  PrintOutput("MoneyMultiplier", out.money_multiplier, out.money_multiplier_set);
  PrintOutput("ConvRatePLCUperELCU", out.conv_rate_plcu_per_elcu, out.conv_rate_plcu_per_elcu_set);
  PrintOutput("ManhourMultiplier", out.manhour_multiplier, out.manhour_multiplier_set);
  PrintOutput("ProductivityMultiplier", out.productivity_multiplier,
              out.productivity_multiplier_set);
  return status == ZEL_OK ? 0 : 1;
}

// The options write into the fields of args when the command line is parsed, which is after this
// function has returned. The callback's copy of the shared pointer keeps args alive until then.
const CommandRegistration multipliers_command("70-multipliers", [](CLI::App& app, int* status) {
  auto args = std::make_shared<MultipliersArgs>();
  auto* cmd = app.add_subcommand(
      "multipliers",
      "evaluate the money and man-hour multipliers for moving the project in DIR to new "
      "plant and engineering locations (names as `zel locations` lists them, or ZEL codes)");
  cmd->add_option("DIR", args->dir, "project directory")->required();
  cmd->add_option("--plant", args->plant, "new plant location, a name or a ZEL code")->required();
  cmd->add_option("--engr", args->engr, "new engineering location, a name or a ZEL code")
      ->required();
  cmd->callback([args, status] { *status = Multipliers(*args); });
});

struct ScaleArgs {
  std::string dir;
  // 1.0 leaves a quantity unchanged. The command line replaces all three, since their options are
  // required.
  double money = 1.0, manhours = 1.0, capacity = 1.0;
  int civil_option = 0, engineering_option = 0;
  RunOptions run;
};

// Copies the parsed options into the library's request and makes one zel_scale call. Nothing is
// written by this function itself: report, changes file and review page are only named in the
// request.
int Scale(const ScaleArgs& args) {
  if (int refused = RefuseNonFiniteNumbers(
          {{"--money", args.money}, {"--manhours", args.manhours}, {"--capacity", args.capacity}}))
    return refused;
  int exit_status = 0;
  zel_project* project = OpenProject(args.dir, &exit_status);
  if (!project) return exit_status;
  // The initializer gives a defined value to any field that is not assigned below.
  zel_scaling request = ZEL_SCALING_INIT;
  request.money = args.money;
  request.manhours = args.manhours;
  request.capacity = args.capacity;
  request.civil_option = args.civil_option;
  request.engineering_option = args.engineering_option;
  request.run.report_path = args.run.report.c_path();
  request.run.changes_path = args.run.changes.c_path();
  request.run.review_path = args.run.review.c_path();
  request.run.dry_run = args.run.dry_run;
  request.run.strict = args.run.strict;
  const zel_status status = zel_scale(project, &request, nullptr);
  // Closed before the status is tested, so that the failure return does not leave the project
  // open.
  zel_project_close(project);
  if (status != ZEL_OK) return Failed(status);
  PrintRunSummary(args.run);
  return 0;
}

// Leaving out --civil-option and --engineering-option is not a neutral choice: both become 0, the
// value that, by the help texts, scales further costs as well.
const CommandRegistration scale_command("71-scale", [](CLI::App& app, int* status) {
  auto args = std::make_shared<ScaleArgs>();
  auto* cmd = app.add_subcommand(
      "scale",
      "scale the project-level costs and hours of the project in DIR; appends to the report "
      "ZelReport.txt in the current directory (ZelReport.dry-run.txt for a dry run), or "
      "--report");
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
  AddRunOptions(*cmd, args->run);
  AddWaitOption(*cmd);
  cmd->callback([args, status] { *status = Scale(*args); });
});

}  // namespace
}  // namespace zel_cli
