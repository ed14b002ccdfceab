/*
 * Carries the global options into calls of the library's C interface and turns the statuses that
 * come back into messages and exit codes. Main stores the cache directory and the no-checks flag
 * in statics here once parsing is complete, and the command callbacks, which run after that, read
 * them. A failing call goes through Failed, which prints the library's message, records a failure
 * after commit for main's interrupt handling and maps the status. The option helpers bind to the
 * caller's structures, and the output helpers check or stage the files the tool writes itself.
 */
#include "cli/library_calls.h"

#include <cstdio>

#include "api/host_checks.h"
#include "api/output_checks.h"
#include "cli/command.h"
#include "cli/option_values.h"
#include "host/interrupt.h"
#include "host/staged_output.h"
#include "host/store_file.h"

namespace zel_cli {

std::string& CacheDirOption() {
  static std::string dir;
  return dir;
}

bool& NoChecksOption() {
  static bool no_checks = false;
  return no_checks;
}

// The pointer leads into the stored string, so it holds only until CacheDirOption is assigned
// again.
const char* CacheDir() { return CacheDirOption().empty() ? nullptr : CacheDirOption().c_str(); }

int ExitStatus(zel_status status) {
  switch (status) {
    case ZEL_OK:
      return 0;
    case ZEL_BAD_ARGUMENT:
    case ZEL_NO_DATABASE:
    case ZEL_NO_PROJECT:
    case ZEL_UNKNOWN_LOCATION:
    case ZEL_BAD_INPUT:
      return 2;
    case ZEL_INTERNAL:  // a fault of the library, not of the command line
    case ZEL_NO_MEMORY:
    // ZEL_AFTER_COMMIT and ZEL_NOT_FOUND have no case of their own and end here, as 1.
    default:
      return 1;
  }
}

bool& FailedAfterCommit() {
  static bool after_commit = false;
  return after_commit;
}

int Failed(zel_status status) {
  // Never cleared again: AfterInterrupt in main then returns the command's own status instead of
  // 128 plus the signal number.
  if (status == ZEL_AFTER_COMMIT) FailedAfterCommit() = true;
  // A failure after commit is still printed during an interrupt, because the project has changed
  // by then and main adds no message for that case.
  if (status != ZEL_OK && status != ZEL_AFTER_COMMIT && zu::InterruptSignal() != 0)
    return ExitStatus(status);
  const char* message = zel_last_error();
  // ZEL_OK prints nothing and yields 0, so a caller may pass any result without testing it first.
  if (status != ZEL_OK && message && *message) std::fprintf(stderr, "zel: %s\n", message);
  return ExitStatus(status);
}

CLI::Option* AddOutputOption(CLI::App& command, const std::string& name, OutputOption& output,
                             const std::string& help) {
  // The function runs during parsing, after this helper has returned, and holds output by
  // reference, so output must live until then. With --report "" it sets given and an empty path,
  // and c_path() returns "" rather than nullptr.
  return command
      .add_option_function<std::string>(
          name,
          [&output](const std::string& path) {
            output.path = path;
            output.given = true;
          },
          help)
      ->type_name("FILE");
}

void AddRunOptions(CLI::App& command, RunOptions& options) {
  AddOutputOption(command, "--report", options.report,
                  "the report's path (default ZelReport.txt, and ZelReport.dry-run.txt for a "
                  "dry run, so that a dry run never replaces a real run's report); written "
                  "beside itself and put in place when the run commits");
  AddOutputOption(
      command, "--changes", options.changes,
      "also write every value the run changed, one record each, to this file "
      "(.csv, .jsonl for JSON lines, or .xlsx for an Excel workbook of a sheet per card); "
      "put in place when the run commits");
  AddOutputOption(command, "--review", options.review,
                  "also write the review page of the run to this file: one HTML page, "
                  "opened from disk, of every changed value card by card; put in place "
                  "when the run commits");
  command.add_flag("--dry-run", options.dry_run,
                   "do the whole run with its messages and report, then roll it back: the "
                   "project is unchanged; the report goes to ZelReport.dry-run.txt unless "
                   "--report is given, and the summary, the changes file's first line and "
                   "the review page say \"dry run\"");
  command.add_flag("--strict", options.strict,
                   "roll the run back (exit 1) when the system gives any warning or error "
                   "message");
  command.add_flag("--quiet", options.quiet, "print no summary on standard output");
}

void AddWaitOption(CLI::App& command) {
  // CLI11 runs the check before the function, so a value that WaitSecondsProblem refuses reaches
  // neither setting.
  command
      .add_option_function<double>(
          "--wait",
          [](const double& seconds) {
            // The library's calls take the thread's setting; the tool's own
            // commands (database edits) read the process's.
            zel_set_wait_seconds(seconds);
            zu::SetRunWaitSeconds(seconds);
          },
          "seconds to wait for a project in use by another run before failing (default 10)")
      ->type_name("SECONDS")
      ->check(WaitSecondsProblem);
}

void PrintRunSummary(const RunOptions& options) {
  if (options.quiet) return;
  char* summary = nullptr;
  // A summary that cannot be had is passed over silently; the run's exit status stays as it was.
  if (zel_last_run_summary(&summary) == ZEL_OK && summary) std::fputs(summary, stdout);
  zel_free(summary);
}

int CheckOutputs(const std::vector<zu::OutputPath>& outputs, const std::string& project_dir,
                 const std::vector<zu::GuardedFile>& inputs) {
  // The relocation database the command would use is guarded as well.
  zel_api::UseCacheDirectory(CacheDirOption());
  const zel_api::Outcome checked = zel_api::CheckOutputs(outputs, project_dir, inputs);
  if (checked.ok()) return 0;
  std::fprintf(stderr, "zel: %s\n", checked.message.c_str());
  return kUsageError;
}

bool WriteWholeFile(const std::string& what, const std::string& path, const std::string& text,
                    std::string* error) {
  zu::StagedOutput staged(what);
  zu::Status written = staged.Prepare(path);
  // Each step runs only when the one before succeeded, so written keeps the first failure, and
  // Place is not reached with a partly written text.
  if (written.ok) written = staged.Write(text);
  if (written.ok) written = staged.Place();
  if (!written.ok && error) *error = written.error;
  return written.ok;
}

// The caller owns the returned project and ends it with zel_project_close. exit_status is written
// on success too, so it must not be null.
zel_project* OpenProject(const std::string& dir, int* exit_status) {
  zel_project* project = nullptr;
  const zel_status status = zel_project_open(dir.c_str(), CacheDir(), &project);
  *exit_status = status == ZEL_OK ? 0 : Failed(status);
  return project;
}

}  // namespace zel_cli
