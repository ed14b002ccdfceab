// zel compare DIR... [--engr LOCATION] [--sort COLUMN] [--format table|csv|json|xlsx]
//                  [-o FILE] [--chart FILE.svg|-] [--html FILE.html] [--jobs N]
//
// The siting study: the project in DIR evaluated at every location of the
// relocation database, one row per location, without changing the project.
// --format xlsx writes the study as a workbook to the -o FILE it needs.
// Several DIRs: each project's study is made in a process of its own, at most
// --jobs at once, and the studies are written in the order of the DIRs (the
// tables one after another, the CSV rows under one header with the project's
// DIR first, the JSON studies as one array): the same whatever --jobs is.
// Exit status 0 when the study was written; 1 when the study could not be
// made or the chart, the page or the output cannot be written; 2 for a bad command line, a missing
// project or database, an --engr location that the database does not list, or
// a workbook asked of a build that cannot write one.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/command.h"
#include "cli/library_calls.h"
#include "cli/option_values.h"
#include "host/platform/child_process.h"
#include "host/platform/module_path.h"
#include "pages/study_workbook.h"
#include "study/siting_study.h"

namespace zel_cli {
namespace {

struct CompareArgs {
  std::vector<std::string> dirs;
  std::string dir, engr, sort = "project", format = "table";
  OutputOption chart, html, output;
  unsigned jobs = 0;  // 0: one per core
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

// The command line of one project's study, made by a process of its own.
std::vector<std::string> SingleStudyLine(const CompareArgs& args, const std::string& dir) {
  std::vector<std::string> line;
  if (CacheDir()) line = {"--cache-dir", CacheDir()};
  if (NoChecksOption()) line.push_back("--no-checks");
  for (const std::string& word : {std::string("compare"), dir, std::string("--sort"), args.sort,
                                  std::string("--format"), args.format})
    line.push_back(word);
  if (!args.engr.empty()) {
    line.push_back("--engr");
    line.push_back(args.engr);
  }
  return line;
}

// A CSV field: quoted when it holds a separator, a quote or a line break.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// csv's records (a line break inside quotes belongs to its field), each with
// its line break.
std::vector<std::string> CsvRecords(const std::string& csv) {
  std::vector<std::string> records;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    if (csv[i] == '"') quoted = !quoted;
    if (csv[i] == '\n' && !quoted) {
      records.push_back(csv.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  if (start < csv.size()) records.push_back(csv.substr(start) + "\n");
  return records;
}

// The studies of dirs (in their order) as one text of format.
std::string CombinedStudies(const std::vector<std::string>& dirs,
                            const std::vector<zu::platform::ChildResult>& studies,
                            const std::string& format) {
  std::string text;
  for (std::size_t i = 0; i < studies.size(); ++i) {
    const std::string& study = studies[i].out;
    if (format == "json") {
      std::string trimmed = study;
      while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == ' '))
        trimmed.pop_back();
      text += (i == 0 ? "[\n" : ",\n") + trimmed;
    } else if (format == "csv") {
      const std::vector<std::string> records = CsvRecords(study);
      if (i == 0 && !records.empty()) text += "project," + records.front();
      for (std::size_t r = 1; r < records.size(); ++r) text += CsvField(dirs[i]) + "," + records[r];
    } else {
      text += (i == 0 ? "" : "\n") + study;
    }
  }
  if (format == "json") text += studies.empty() ? "[]\n" : "\n]\n";
  return text;
}

// The study of every project of args.dirs, each by a process of its own, at
// most args.jobs at once; written in the order of the DIRs.
int RunCompareMany(const CompareArgs& args) {
  for (const auto& [given, option] :
       {std::pair{args.chart.given, "--chart"}, std::pair{args.html.given, "--html"},
        std::pair{args.format == "xlsx", "--format xlsx"}}) {
    if (!given) continue;
    std::fprintf(stderr, "zel: %s makes the study of one project: give one DIR\n", option);
    return 2;
  }
  if (args.output.given) {
    for (const std::string& dir : args.dirs) {
      if (int status = CheckOutputs({{"the output", args.output.path}}, dir)) return status;
    }
  }
  const std::filesystem::path program = zu::platform::ExecutablePath();
  if (program.empty()) {
    std::fprintf(stderr, "zel: cannot tell where the zel program is\n");
    return 1;
  }
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers =
      std::min<std::size_t>(args.jobs ? args.jobs : cores, args.dirs.size());
  std::vector<zu::platform::ChildResult> studies(args.dirs.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (std::size_t w = 0; w < workers; ++w) {
    pool.emplace_back([&] {
      for (std::size_t i; (i = next++) < args.dirs.size();)
        studies[i] = zu::platform::RunChild(program, SingleStudyLine(args, args.dirs[i]));
    });
  }
  for (std::thread& worker : pool) worker.join();
  // Each project's messages in the order of the DIRs; the first failure's
  // status is the command's, and no study is written then.
  int exit_status = 0;
  for (std::size_t i = 0; i < studies.size(); ++i) {
    std::fwrite(studies[i].err.data(), 1, studies[i].err.size(), stderr);
    if (studies[i].exit_status == 0 || exit_status != 0) continue;
    if (studies[i].exit_status < 0)
      std::fprintf(stderr, "zel: the study of %s did not finish\n", args.dirs[i].c_str());
    exit_status = studies[i].exit_status < 0 ? 1 : studies[i].exit_status;
  }
  if (exit_status != 0) return exit_status;
  const std::string text = CombinedStudies(args.dirs, studies, args.format);
  if (args.output.given) {
    if (!WriteWholeFile("the output", args.output.path, text)) {
      std::fprintf(stderr, "zel: cannot write the output %s\n", args.output.path.c_str());
      return 1;
    }
    return 0;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

int RunCompare(CompareArgs& args) {
  if (int refused = RefuseEmptyLocations({{"--engr", args.engr, args.engr_option}})) return refused;
  if (args.dirs.size() > 1) return RunCompareMany(args);
  args.dir = args.dirs.front();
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
  cmd->add_option("DIR", args->dirs,
                  "project directory; several: the study of each, in their order")
      ->required();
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
  cmd->add_option("-j,--jobs", args->jobs,
                  "with several DIRs, the studies made at once (default: one per core)")
      ->check(CLI::PositiveNumber);
  cmd->callback([args, status] { *status = RunCompare(*args); });
});

}  // namespace
}  // namespace zel_cli
