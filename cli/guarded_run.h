// GuardedRun: one call of the library that changes a project, as the tool runs
// it: all or nothing, with its report staged, told truly.
//
// The call runs inside one project run (host/project_run.h) with the report in
// a staged folder (staged_report.h). It is committed, and its report put in
// place, only when the library says it succeeded, no check of the settings
// failed and it was not a dry run; otherwise the project is exactly as before.
// A dry run still puts its report in place: it is the report the real run
// would write.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

namespace zel_cli {

struct RunSettings {
  std::string report = "ZelReport.txt";
  bool dry_run = false;
  bool strict = false;  // a message of the system fails the run
  bool quiet = false;   // no summary
};

// Adds --report, --dry-run, --strict and --quiet to command.
void AddRunOptions(CLI::App& command, RunSettings& settings);

struct RunRecord {
  std::vector<std::string> messages;  // the system's messages, in call order
  std::string report_text;            // what the run wrote to the report
  std::string report_path;            // absolute
  bool committed = false;
};

// Runs call (true when the library reports success) on the project in dir
// (absolute) with settings; append: the run adds to the report at the
// report path rather than replacing it. Returns the command's exit status: 0
// when the run committed (or a dry run completed), 1 when the report cannot be
// written, the project is busy, the library failed, a strict run gave a
// message, or the commit failed. Every failure is one message on standard
// error naming the project or the file.
int GuardedRun(const std::string& dir, const RunSettings& settings, bool append,
               const std::function<bool()>& call, RunRecord& record);

// The summary lines every run prints after its own: values changed per report
// section, the system's messages, the report's path and whether the project
// changed.
void PrintRunSummaryTail(const RunRecord& record, bool dry_run);

}  // namespace zel_cli
