// zel compare DIR [--engr CODE] [--sort COLUMN] [--format table|csv|json] [--chart FILE.svg]
//
// The siting study: the project in DIR evaluated at every location of the
// relocation database, one row per location, without changing the project.
// Exit status 0 when the study was written; 1 when the project or the
// database cannot be used or the chart cannot be written; 2 for a bad command
// line, including an --engr code that no location has.
#include <cstdio>
#include <memory>
#include <string>

#include "cli/command.h"
#include "host/czu_project.h"
#include "host/text_buffer.h"
#include "scaling/siting_chart.h"
#include "scaling/siting_formats.h"
#include "scaling/siting_study.h"

namespace zel_cli {
namespace {

struct CompareArgs {
  std::string dir, engr, sort = "name", format = "table", chart;
};

bool IsListedCode(const std::vector<zel_study::SitingLocation>& locations,
                  const std::string& code) {
  for (const auto& location : locations) {
    if (!location.code.empty() && EqualsNoCase(location.code.c_str(), code.c_str())) return true;
  }
  return false;
}

int RunCompare(const CompareArgs& args) {
  if (!zu::SetCurrentProject(args.dir)) {
    std::fprintf(stderr, "zel: %s\n", zu::ProjectOpenProblem(args.dir).c_str());
    return 1;
  }
  // Opened once for the whole study: every evaluation works on this handle.
  CzuProject project = CzuProject::FromDirectory(args.dir);

  std::vector<zel_study::SitingLocation> locations;
  if (!zel_study::ListSitingLocations(locations)) {
    std::fprintf(stderr, "zel: the relocation database cannot be opened\n");
    return 1;
  }
  if (!args.engr.empty() && !IsListedCode(locations, args.engr)) {
    std::fprintf(stderr,
                 "zel: --engr %s: no location of the relocation database has this ZEL code\n",
                 args.engr.c_str());
    return kUsageError;
  }

  zel_study::SitingStudy study;
  std::string error;
  if (!zel_study::RunSitingStudy(project, locations, args.engr, study, error)) {
    std::fprintf(stderr, "zel: %s: %s\n", args.dir.c_str(), error.c_str());
    return 1;
  }
  zel_study::SortColumn column{};
  zel_study::ParseSortColumn(args.sort, column);  // checked by the option
  zel_study::SortRows(study.rows, column);

  zel_study::StudyFormat format{};
  zel_study::ParseStudyFormat(args.format, format);  // checked by the option
  const std::string text = zel_study::FormatStudy(study, format, args.sort);
  std::fwrite(text.data(), 1, text.size(), stdout);

  if (!args.chart.empty() && !zel_study::WriteSitingChart(study, args.sort, args.chart)) {
    std::fprintf(stderr, "zel: cannot write the chart %s\n", args.chart.c_str());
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
  cmd->add_option("--engr", args->engr,
                  "ZEL code of the engineering location (default: each row's plant location)");
  cmd->add_option("--sort", args->sort, "column the rows sort by, ascending")
      ->transform(CLI::IsMember(zel_study::SortColumnNames(), CLI::ignore_case))
      ->default_str("name");
  cmd->add_option("--format", args->format, "output format")
      ->check(CLI::IsMember({"table", "csv", "json"}))
      ->default_str("table");
  cmd->add_option("--chart", args->chart,
                  "also write an SVG bar chart of the indices to this file");
  cmd->callback([args, status] { *status = RunCompare(*args); });
});

}  // namespace
}  // namespace zel_cli
