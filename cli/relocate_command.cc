// zel relocate DIR [--plant LOCATION] [--engr LOCATION] [--retain-schedule]
//                  [--retain-constr-escalation] [--retain-engr-escalation]
//                  [--report FILE] [--dry-run] [--strict] [--quiet]
//
// Checks the database, the project and both locations first, then relocates
// the project as one all-or-nothing run and prints a summary.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/guarded_run.h"
#include "cli/host_checks.h"
#include "cli/report_summary.h"
#include "exports/entry_points.h"
#include "exports/quandex.h"
#include "host/czu_config.h"
#include "host/czu_project.h"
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
  RunSettings run;
};

bool IsRetained(const std::string& location) {
  return EqualsNoCase(location.c_str(), kRetainSentinel);
}

// Resolves a location option unless it asks to keep the present location.
int ResolveOption(const char* option, std::string& text, Location& location) {
  if (IsRetained(text)) return kChecked;
  const int status = ResolveLocation(option, text, location);
  if (status == kChecked) text = location.name;
  return status;
}

std::string Described(const Location& location) {
  if (location.name.empty() && location.code.empty()) return "unknown";
  if (location.name.empty()) return "ZEL code " + location.code;
  return location.name + " (" + location.code + ")";
}

// The project's present location, as its standard-basis record gives it.
Location PresentLocation(const std::string& dir) {
  CzuProject project = CzuProject::FromDirectory(dir);
  constexpr int kStandardBasisRecord = 2326;
  CzuProjectConfig record(project, kStandardBasisRecord);
  char symbol[512] = "";
  if (!record.IsValid() || !record.GetValue("Country Symbol", symbol)) return {};
  std::string code = symbol;
  while (!code.empty() && code.back() == ' ') code.pop_back();
  while (!code.empty() && code.front() == ' ') code.erase(code.begin());
  return LocationOfCode(code);
}

int Relocate(RelocateArgs& args) {
  PinCacheDirectory();
  std::error_code error;
  const std::string dir = std::filesystem::absolute(args.dir, error).lexically_normal().string();
  if (int status = CheckRelocationDatabase()) return status;
  if (int status = CheckProject(args.dir)) return status;
  Location plant, engr;
  if (int status = ResolveOption("--plant", args.plant, plant)) return status;
  if (int status = ResolveOption("--engr", args.engr, engr)) return status;

  zu::SetCurrentProject(dir);
  const Location present = HostChecksEnabled() ? PresentLocation(dir) : Location{};

  RunRecord record;
  const int status = GuardedRun(
      dir, args.run, /*append=*/false,
      [&] {
        CzuProject project = CzuProject::FromDirectory(dir);
        QUANDEX request{};
        // A name too long for its field is cut to fit, as the host's record holds it.
        CopyText(request.szPlantLocation, args.plant);
        CopyText(request.szEngrLocation, args.engr);
        request.bRetainSchedule = args.retain_schedule ? 1 : 0;
        request.bRetainConstrEscalation = args.retain_constr_escalation ? 1 : 0;
        request.bRetainEngrEscalation = args.retain_engr_escalation ? 1 : 0;
        return ZEL_RelocateProject(&project, &request) != 0;
      },
      record);
  if (status != 0 || args.run.quiet) return status;

  std::printf("zel: %s %s\n", record.committed ? "relocated" : "dry run of relocating",
              args.dir.c_str());
  std::printf("  present location: %s\n", Described(present).c_str());
  std::printf("  plant location: %s\n",
              IsRetained(args.plant) ? "kept" : ("-> " + Described(plant)).c_str());
  std::printf("  engineering location: %s\n",
              IsRetained(args.engr) ? "kept" : ("-> " + Described(engr)).c_str());
  std::printf("  factors:");
  for (const auto& [name, value] : ReportFactors(record.report_text)) {
    std::printf(" %s %s", name.c_str(), value.c_str());
  }
  std::printf("\n");
  PrintRunSummaryTail(record, args.run.dry_run);
  return 0;
}

const CommandRegistration relocate_command("30-relocate", [](CLI::App& app, int* status) {
  auto args = std::make_shared<RelocateArgs>();
  auto* cmd = app.add_subcommand(
      "relocate",
      "relocate the project in DIR to new plant and engineering locations (names as `zel "
      "locations` lists them, or ZEL codes); writes the report ZelReport.txt in the current "
      "directory, or --report");
  cmd->add_option("DIR", args->dir, "project directory")->required();
  cmd->add_option("--plant", args->plant,
                  "new plant location, a name or a ZEL code (default: keep the present one)");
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
  cmd->callback([args, status] { *status = Relocate(*args); });
});

}  // namespace
}  // namespace zel_cli
