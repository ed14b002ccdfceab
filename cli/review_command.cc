// zel review CHANGES [--report REPORT] [-o|--output FILE.html]
//
// The review page of a run made from its changes file (as relocate or scale
// --changes writes it, .csv or .jsonl) and, when given, its report, which
// gives the page's heading and card order. Exit status 0 when the page was
// written; 1 when it cannot be written; 2 for a bad command line or a file
// that cannot be read or is not a changes file.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/library_calls.h"
#include "host/path_text.h"

namespace zel_cli {
namespace {

struct ReviewArgs {
  std::string changes, report;
  OutputOption output;  // not given: CHANGES with the extension .html
};

// Whether the file at path opens for reading (the page reads it in passes).
bool Readable(const std::string& path) {
  if (std::filesystem::is_directory(zu::PathOf(path))) return false;
  std::ifstream file(zu::PathOf(path), std::ios::binary);
  return file.is_open();
}

// CHANGES with its extension replaced by ".html".
std::string DefaultOutput(const std::string& changes) {
  std::filesystem::path path = zu::PathOf(changes);
  path.replace_extension(".html");
  return zu::TextOf(path);
}

int Review(const ReviewArgs& args) {
  const bool to_stdout = args.output.given && args.output.path == "-";
  const std::string output = args.output.given ? args.output.path : DefaultOutput(args.changes);
  if (!to_stdout) {
    // The page never lands on the files it is made from.
    std::vector<zu::GuardedFile> inputs = {{"the changes file read", args.changes}};
    if (!args.report.empty()) inputs.push_back({"the report read", args.report});
    if (int status = CheckOutputs({{"the review page", output}}, "", inputs)) return status;
  }
  if (!Readable(args.changes)) {
    std::fprintf(stderr, "zel: the changes file %s cannot be read\n", args.changes.c_str());
    return kUsageError;
  }
  if (!args.report.empty() && !Readable(args.report)) {
    std::fprintf(stderr, "zel: the report %s cannot be read\n", args.report.c_str());
    return kUsageError;
  }
  // The library reads both files in passes and writes the page as it makes
  // it: neither file nor the page is held here.
  char* page = nullptr;
  const zel_status status = zel_review_page_file(
      args.changes.c_str(), args.report.empty() ? nullptr : args.report.c_str(), CacheDir(),
      to_stdout ? nullptr : output.c_str(), to_stdout ? &page : nullptr);
  if (status == ZEL_WRITE_ERROR) {
    std::fprintf(stderr, "zel: cannot write the review page %s\n", output.c_str());
    return 1;
  }
  if (status != ZEL_OK) return Failed(status);
  if (to_stdout) {
    std::fwrite(page, 1, std::strlen(page), stdout);
    zel_free(page);
    return 0;
  }
  std::printf("zel: wrote the review page %s\n", output.c_str());
  return 0;
}

const CommandRegistration review_command("73-review", [](CLI::App& app, int* status) {
  auto args = std::make_shared<ReviewArgs>();
  auto* cmd = app.add_subcommand(
      "review",
      "write the review page of a run from its changes file: one self-contained HTML page of "
      "every changed value, card by card, to search, filter and sort in a browser");
  cmd->add_option("CHANGES", args->changes,
                  "the changes file of the run (.csv, or .jsonl), as --changes writes it")
      ->required();
  cmd->add_option("--report", args->report,
                  "the run's report: the page's heading (project, locations, factors) and "
                  "card order come from it");
  AddOutputOption(*cmd, "-o,--output", args->output,
                  "the page's path (default: CHANGES with the extension .html; - writes it "
                  "to standard output); staged beside itself and renamed into place");
  cmd->callback([args, status] { *status = Review(*args); });
});

}  // namespace
}  // namespace zel_cli
