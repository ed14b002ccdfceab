// zel compare DIR [--engr LOCATION] [--sort COLUMN] [--format table|csv|json|xlsx]
//                  [-o FILE] [--chart FILE.svg|-] [--html FILE.html]
//
// The siting study: the project in DIR evaluated at every location of the
// relocation database, one row per location, without changing the project.
// --format xlsx writes the study as a workbook to the -o FILE it needs.
// Exit status 0 when the study was written; 1 when the study could not be
// made or the chart, the page or the output cannot be written; 2 for a bad command line, a missing
// project or database, an --engr location that the database does not list, or
// a workbook asked of a build that cannot write one.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "api/study_workbook.h"
#include "cli/command.h"
#include "cli/library_calls.h"
#include "cli/option_values.h"
#include "study/siting_study.h"

namespace zel_cli {
namespace {

struct CompareArgs {
  std::string dir, engr, sort = "project", format = "table";
  OutputOption chart, html, output;
  const CLI::Option* engr_option = nullptr;
};

// The study in format from the library; false after printing why not.
bool Study(zel_project* project, const CompareArgs& args, const char* format, std::string& text,
           int* exit_status) {
  char* study = nullptr;
  const zel_status status = zel_compare(project, args.engr.empty() ? nullptr : args.engr.c_str(),
                                        args.sort.c_str(), format, &study);
  if (status != ZEL_OK) {
    *exit_status = Failed(status);
    return false;
  }
  text = study;
  zel_free(study);
  return true;
}

// The study as a workbook at args.output; false after printing why not.
bool WriteStudyWorkbook(const CompareArgs& args, const std::string& csv) {
  const std::vector<std::pair<std::string, std::string>> facts = {
      {"Project", args.dir},
      {"Engineering location", args.engr.empty() ? "each row's plant location" : args.engr},
      {"Sorted by", args.sort}};
  std::vector<zel_api::WorkbookSheet> sheets;
  std::string error;
  if (!zel_api::StudyWorkbook(csv, facts, sheets, error)) {
    std::fprintf(stderr, "zel: %s\n", error.c_str());
    return false;
  }
  const zu::Status placed = zel_api::PlaceWorkbook(args.output.path, sheets, "the workbook");
  if (!placed.ok) std::fprintf(stderr, "zel: %s\n", placed.error.c_str());
  return placed.ok;
}

int RunCompare(CompareArgs& args) {
  if (int refused = RefuseEmptyLocations({{"--engr", args.engr, args.engr_option}})) return refused;
  const bool workbook = args.format == "xlsx";
  if (workbook && !zel_api::WorkbooksAvailable()) {
    std::fprintf(stderr, "zel: --format xlsx: %s\n", zel_api::kWorkbooksNotAvailable);
    return 2;
  }
  if (workbook && !args.output.given) {
    std::fprintf(stderr, "zel: --format xlsx writes a workbook: give its path with -o FILE.xlsx\n");
    return 2;
  }
  if (args.output.given && args.chart.given && args.chart.path == "-") {
    std::fprintf(stderr, "zel: -o and --chart - both name the output: give one\n");
    return 2;
  }
  int exit_status = 0;
  zel_project* project = OpenProject(args.dir, &exit_status);
  if (!project) return exit_status;
  // "--chart -": the chart is the output.
  const bool chart_only = args.chart.given && args.chart.path == "-";
  std::vector<zu::OutputPath> outputs;
  if (args.html.given) outputs.push_back({"the page", args.html.path});
  if (args.chart.given && !chart_only) outputs.push_back({"the chart", args.chart.path});
  if (args.output.given) outputs.push_back({"the output", args.output.path});
  if (int status = CheckOutputs(outputs, args.dir)) {
    zel_project_close(project);
    return status;
  }
  std::string text, chart, page;
  // A workbook is made of the study's CSV, cell for cell.
  const char* format = workbook ? "csv" : args.format.c_str();
  const bool ok = (chart_only || Study(project, args, format, text, &exit_status)) &&
                  (!args.chart.given || Study(project, args, "svg", chart, &exit_status)) &&
                  (!args.html.given || Study(project, args, "html", page, &exit_status));
  zel_project_close(project);
  if (!ok) return exit_status;
  if (args.html.given && !WriteWholeFile("the page", args.html.path, page)) {
    std::fprintf(stderr, "zel: cannot write the page %s\n", args.html.path.c_str());
    return 1;
  }
  if (chart_only) {
    std::fwrite(chart.data(), 1, chart.size(), stdout);
    return 0;
  }
  if (workbook) {
    if (!WriteStudyWorkbook(args, text)) return 1;
  } else if (args.output.given) {
    if (!WriteWholeFile("the output", args.output.path, text)) {
      std::fprintf(stderr, "zel: cannot write the output %s\n", args.output.path.c_str());
      return 1;
    }
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  if (args.chart.given && !WriteWholeFile("the chart", args.chart.path, chart)) {
    std::fprintf(stderr, "zel: cannot write the chart %s\n", args.chart.path.c_str());
    return 1;
  }
  return 0;
}

const CommandRegistration compare_command("72-compare", [](CLI::App& app, int* status) {
  auto args = std::make_shared<CompareArgs>();
  auto* cmd = app.add_subcommand(
      "compare",
      "siting study: the money, man-hour and productivity multipliers and two location indices "
      "of the project in DIR at every location of the relocation database; changes nothing");
  cmd->add_option("DIR", args->dir, "project directory")->required();
  args->engr_option =
      cmd->add_option("--engr", args->engr,
                      "engineering location, a name or a ZEL code (default: each row's plant "
                      "location)");
  cmd->add_option("--sort", args->sort, "column the rows sort by, ascending")
      ->transform(CLI::IsMember(zel_study::SortColumnNames(), CLI::ignore_case))
      // A transform runs before those added earlier: the spellings first.
      ->transform(ChoiceSpellings())
      ->default_str("project");
  cmd->add_option("--format", args->format, "output format")
      ->transform(ChoiceSpellings())
      ->check(CLI::IsMember({"table", "csv", "json", "xlsx"}))
      ->default_str("table");
  AddOutputOption(*cmd, "-o,--output", args->output,
                  "write the study to this file instead of standard output; --format xlsx "
                  "(an Excel workbook: a summary sheet and the study's rows) needs it");
  AddOutputOption(*cmd, "--chart", args->chart,
                  "also write an SVG bar chart of the indices to this file; - writes the "
                  "chart alone to standard output instead of the table");
  AddOutputOption(*cmd, "--html", args->html,
                  "also write the study as one self-contained HTML page (sortable table, "
                  "chart, each location's warnings) to this file");
  cmd->callback([args, status] { *status = RunCompare(*args); });
});

}  // namespace
}  // namespace zel_cli
