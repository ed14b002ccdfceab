// What the commands share when they call the library's C interface: the
// global options they pass on, the options of runs that write a project, and
// how a status becomes a message and an exit status.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "host/output_paths.h"
#include "zel/zel.h"

namespace zel_cli {

// The --cache-dir of the command line ("" for the default), set by main.
std::string& CacheDirOption();
const char* CacheDir();  // nullptr when none was given
// The global --no-checks, set by main.
bool& NoChecksOption();

// Exit status of a status: 0 for ZEL_OK; 2 for what names something that is
// not there or a bad argument or file; 1 for a run or lookup that failed.
int ExitStatus(zel_status status);
// Prints "zel: " and the library's message (when it has one) on standard
// error and returns ExitStatus(status). After an interrupt the message of a
// run it stopped is not printed: main says that it was interrupted.
int Failed(zel_status status);
// True when a command failed after its project had committed
// (ZEL_AFTER_COMMIT): an interrupt then does not mean "nothing was changed".
bool& FailedAfterCommit();

// An option that names a file to write: given or not, for an empty path
// given is refused, never taken for "none".
struct OutputOption {
  std::string path;
  bool given = false;
  const char* c_path() const { return given ? path.c_str() : nullptr; }
};
// Adds the option name (help: what it does) that sets output.
CLI::Option* AddOutputOption(CLI::App& command, const std::string& name, OutputOption& output,
                             const std::string& help);

// The options of the commands that write a project.
struct RunOptions {
  OutputOption report;  // not given: the library's default ("ZelReport.txt", or the dry run's)
  OutputOption changes;
  OutputOption review;
  bool dry_run = false;
  bool strict = false;
  bool quiet = false;
};
// Adds --report, --changes, --review, --dry-run, --strict and --quiet to command.
void AddRunOptions(CLI::App& command, RunOptions& options);
// Adds --wait SECONDS to a command that writes a project; the library's wait
// is set when the option is given.
void AddWaitOption(CLI::App& command);
// Prints the summary of the run that just succeeded, unless quiet.
void PrintRunSummary(const RunOptions& options);

// Checks the outputs of a command that the library does not write itself
// (zel_api::CheckOutputs: not empty, not the same file twice, not a store,
// journal or input, not a file that is not a regular one) before it does
// anything. 0 when all may be written; else prints why and returns 2.
// project_dir: the command's project ("" for none); inputs: the files it reads.
int CheckOutputs(const std::vector<zu::OutputPath>& outputs, const std::string& project_dir,
                 const std::vector<zu::GuardedFile>& inputs = {});

// Writes text as the whole file at path, staged beside it and renamed into
// place (zu::StagedOutput: a link at path is replaced, never followed); false
// when it did not reach it in full, path then as it was. what names the file
// in messages, and *error (when given) says why it failed.
bool WriteWholeFile(const std::string& what, const std::string& path, const std::string& text,
                    std::string* error = nullptr);

// Opens the project in dir; nullptr after printing the failure (status in
// *exit_status).
zel_project* OpenProject(const std::string& dir, int* exit_status);

}  // namespace zel_cli
