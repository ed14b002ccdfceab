// zel relocate DIR --plant NAME --engr NAME [--retain-schedule]
//                  [--retain-constr-escalation] [--retain-engr-escalation]
#include <iostream>
#include <memory>
#include <string>

#include "cli/command.h"
#include "exports/entry_points.h"
#include "exports/quandex.h"
#include "host/czu_project.h"
#include "host/project_run.h"
#include "host/text_buffer.h"

namespace zel_cli {
namespace {

struct RelocateArgs {
  std::string dir;
  // A location not given is retained.
  std::string plant = kRetainSentinel;
  std::string engr = kRetainSentinel;
  bool retain_schedule = false;
  bool retain_constr_escalation = false;
  bool retain_engr_escalation = false;
  double wait = -1;  // seconds; below 0: the host's default
};

const CommandRegistration relocate_command("30-relocate", [](CLI::App& app, int* status) {
  auto args = std::make_shared<RelocateArgs>();
  auto* cmd = app.add_subcommand(
      "relocate",
      "relocate the project in DIR to new plant and engineering locations (names as `zel "
      "locations` lists them); writes ZelReport.txt in the current directory");
  cmd->add_option("DIR", args->dir, "project directory")->required();
  cmd->add_option("--plant", args->plant, "new plant location (default: keep the present one)");
  cmd->add_option("--engr", args->engr, "new engineering location (default: keep the present one)");
  cmd->add_flag("--retain-schedule", args->retain_schedule,
                "keep the construction start date and duration");
  cmd->add_flag("--retain-constr-escalation", args->retain_constr_escalation,
                "keep the construction escalation indices");
  cmd->add_flag("--retain-engr-escalation", args->retain_engr_escalation,
                "keep the engineering escalation indices");
  cmd->add_option("--wait", args->wait,
                  "seconds to wait for a project in use by another run before failing (default 10)")
      ->check(CLI::NonNegativeNumber);
  cmd->callback([args, status] {
    // The whole relocation is one run: it is durable only when it is complete.
    zu::ProjectRun run(args->dir, args->wait);
    if (!run.Started()) {
      std::cerr << "zel: " << run.error() << "\n";
      *status = 1;
      return;
    }
    if (!zu::SetCurrentProject(args->dir)) std::cerr << "zel: " << args->dir << ": no project\n";
    CzuProject project = CzuProject::FromDirectory(args->dir);

    QUANDEX request{};
    // A name too long for its field is cut to fit, as the host's record holds it.
    CopyText(request.szPlantLocation, args->plant);
    CopyText(request.szEngrLocation, args->engr);
    request.bRetainSchedule = args->retain_schedule ? 1 : 0;
    request.bRetainConstrEscalation = args->retain_constr_escalation ? 1 : 0;
    request.bRetainEngrEscalation = args->retain_engr_escalation ? 1 : 0;

    *status = ZEL_RelocateProject(&project, &request) != 0 ? 0 : 1;
    if (!run.Commit()) {
      std::cerr << "zel: " << run.error() << "\n";
      *status = 1;
    }
  });
});

}  // namespace
}  // namespace zel_cli
