// zel relocate DIR [--plant LOCATION] [--engr LOCATION] [--retain-schedule]
//                  [--retain-constr-escalation] [--retain-engr-escalation]
//                  [--report FILE] [--changes FILE] [--review FILE.html] [--dry-run] [--strict]
//                  [--quiet]
//
// Checks the database, the project and both locations first, then relocates
// the project as one all-or-nothing run and prints a summary.
#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/library_calls.h"
#include "cli/option_values.h"

namespace zel_cli {
namespace {

// The options bind to the addresses of these members, so the object must stay where it is from
// registration until the callback has run.
struct RelocateArgs {
  std::string dir;
  std::string plant, engr;  // empty: keep the present location
  bool retain_schedule = false;
  bool retain_constr_escalation = false;
  bool retain_engr_escalation = false;
  RunOptions run;
  // Borrowed from the CLI::App, which owns its options. They must be set at registration:
  // RefuseEmptyLocations takes a null option for one that is always given, so an absent --plant
  // would be refused as an empty name.
  const CLI::Option* plant_option = nullptr;
  const CLI::Option* engr_option = nullptr;
};

// Takes args by non-const reference because the location check trims the names in place, and the
// request below must see the trimmed text.
int Relocate(RelocateArgs& args) {
  // Runs before the project is opened, so a refused name leaves the project untouched.
  if (int refused = RefuseEmptyLocations(
          {{"--plant", args.plant, args.plant_option}, {"--engr", args.engr, args.engr_option}}))
    return refused;
  int exit_status = 0;
  zel_project* project = OpenProject(args.dir, &exit_status);
  if (!project) return exit_status;
  // The initializer gives a defined value to any field that is not assigned below.
  zel_relocation request = ZEL_RELOCATION_INIT;
  // Null asks to keep the present location. With --no-checks an empty name that was given also
  // arrives here and becomes null. The request only borrows the strings of args, which outlive the
  // call.
  request.plant = args.plant.empty() ? nullptr : args.plant.c_str();
  request.engineering = args.engr.empty() ? nullptr : args.engr.c_str();
  request.retain_schedule = args.retain_schedule;
  request.retain_constr_escalation = args.retain_constr_escalation;
  request.retain_engr_escalation = args.retain_engr_escalation;
  request.run.report_path = args.run.report.c_path();
  request.run.changes_path = args.run.changes.c_path();
  request.run.review_path = args.run.review.c_path();
  request.run.dry_run = args.run.dry_run;
  request.run.strict = args.run.strict;
  const zel_status status = zel_relocate(project, &request, nullptr);
  // Closed before the status is looked at, so that the failure path releases the project too.
  zel_project_close(project);
  if (status != ZEL_OK) return Failed(status);
  PrintRunSummary(args.run);
  return 0;
}

const CommandRegistration relocate_command("30-relocate", [](CLI::App& app, int* status) {
  // Shared with the callback, whose copy of the pointer keeps the arguments alive after this
  // function returns.
  auto args = std::make_shared<RelocateArgs>();
  auto* cmd = app.add_subcommand(
      "relocate",
      "relocate the project in DIR to new plant and engineering locations (names as `zel "
      "locations` lists them, or ZEL codes); writes the report ZelReport.txt in the current "
      "directory (ZelReport.dry-run.txt for a dry run), or --report");
  cmd->add_option("DIR", args->dir, "project directory")->required();
  args->plant_option =
      cmd->add_option("--plant", args->plant,
                      "new plant location, a name or a ZEL code (default: keep the present one)");
  args->engr_option =
      cmd->add_option("--engr", args->engr,
                      "new engineering location, a name or a ZEL code (default: keep the present "
                      "one)");
  cmd->add_flag("--retain-schedule", args->retain_schedule,
                "keep the construction start date and duration");
  cmd->add_flag("--retain-constr-escalation", args->retain_constr_escalation,
                "keep the construction escalation indices");
  cmd->add_flag("--retain-engr-escalation", args->retain_engr_escalation,
                "keep the engineering escalation indices");
  AddRunOptions(*cmd, args->run);
  AddWaitOption(*cmd);
  cmd->callback([args, status] { *status = Relocate(*args); });
});

}  // namespace
}  // namespace zel_cli
