// zel scenarios DIR --plant LOCATION [--plant LOCATION...] [--engr LOCATION]
//                   [-o|--output FILE.html|FILE.xlsx]
//
// The project in DIR relocated to each plant location as a dry run, side by
// side: one page (or, with .xlsx, a workbook) of every value any scenario
// changes, with its value before and one after column per scenario, the
// factors and the project location factor of each and the values that differ
// between scenarios marked. Nothing in the project changes. Exit status 0
// when the page was written; 1 when a run failed or the page cannot be
// written; 2 for a bad command line, a missing project or database, or a
// location the database does not list.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/library_calls.h"
#include "cli/option_values.h"

namespace zel_cli {
namespace {

struct ScenariosArgs {
  std::string dir, engr;
  std::vector<std::string> plants;
  OutputOption output;  // not given, or "-": the page on standard output
  const CLI::Option* engr_option = nullptr;
};

int Scenarios(ScenariosArgs& args) {
  for (std::string& plant : args.plants) {
    if (int refused = RefuseEmptyLocations({{"--plant", plant, nullptr}})) return refused;
  }
  if (int refused = RefuseEmptyLocations({{"--engr", args.engr, args.engr_option}})) return refused;
  int exit_status = 0;
  zel_project* project = OpenProject(args.dir, &exit_status);
  if (!project) return exit_status;
  std::vector<const char*> plants;
  for (const std::string& plant : args.plants) plants.push_back(plant.c_str());
  const bool to_stdout = !args.output.given || args.output.path == "-";
  char* page = nullptr;
  const zel_status status = zel_scenarios(
      project, plants.data(), plants.size(), args.engr.empty() ? nullptr : args.engr.c_str(),
      to_stdout ? nullptr : args.output.path.c_str(), to_stdout ? &page : nullptr);
  zel_project_close(project);
  if (status != ZEL_OK) return Failed(status);
  if (page) {
    std::fputs(page, stdout);
    zel_free(page);
  } else {
    std::printf("zel: wrote %zu scenarios of %s to %s; nothing was changed\n", plants.size(),
                args.dir.c_str(), args.output.path.c_str());
  }
  return 0;
}

const CommandRegistration scenarios_command("35-scenarios", [](CLI::App& app, int* status) {
  auto args = std::make_shared<ScenariosArgs>();
  auto* cmd = app.add_subcommand(
      "scenarios",
      "relocate the project in DIR to each --plant location as a dry run and write one page "
      "(or workbook) of every changed value side by side, with the factors of each; nothing "
      "changes");
  cmd->add_option("DIR", args->dir, "project directory")->required();
  cmd->add_option("--plant", args->plants,
                  "a plant location of a scenario, a name or a ZEL code; give it once per "
                  "scenario")
      ->required()
      ->take_all()
      ->expected(1)
      ->allow_extra_args(false);
  args->engr_option =
      cmd->add_option("--engr", args->engr,
                      "the engineering location of every scenario (default: keep the present one)");
  AddOutputOption(*cmd, "-o,--output", args->output,
                  "the page (.html) or workbook (.xlsx) to write (default: the page on "
                  "standard output); staged beside itself and renamed into place");
  AddWaitOption(*cmd);
  cmd->callback([args, status] { *status = Scenarios(*args); });
});

}  // namespace
}  // namespace zel_cli
