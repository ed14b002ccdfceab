// zel diff A B [-o|--output FILE.csv|.jsonl|.xlsx|.html]
//
// The differences from project A to project B, each a project directory, a
// project interchange file or DIR@N (the project in DIR as it stood after
// entry N of its history), as a changes file (CSV on standard output unless
// -o names another) or a review page. Neither project is changed. Exit status,
// as diff's: 0 when the projects hold the same values, 1 when they differ, 2
// for a bad command line or any trouble (a name that is no project, a file
// that is not a project interchange file, an output that cannot be written).
#include <cstdio>
#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/library_calls.h"

namespace zel_cli {
namespace {

struct DiffArgs {
  std::string before, after;
  OutputOption output;  // not given, or "-": CSV on standard output
};

int Diff(const DiffArgs& args) {
  const bool to_stdout = !args.output.given || args.output.path == "-";
  char* csv = nullptr;
  size_t changes = 0;
  const zel_status status = zel_diff(args.before.c_str(), args.after.c_str(), CacheDir(),
                                     to_stdout ? nullptr : args.output.path.c_str(),
                                     to_stdout ? &csv : nullptr, &changes);
  if (status != ZEL_OK) {
    Failed(status);
    return kUsageError;  // trouble is 2 whatever it was, so that 1 only ever means "differ"
  }
  if (csv) {
    const std::size_t length = std::char_traits<char>::length(csv);
    const bool written = std::fwrite(csv, 1, length, stdout) == length && std::fflush(stdout) == 0;
    zel_free(csv);
    if (!written) {
      std::fprintf(stderr, "zel: the standard output cannot be written\n");
      return kUsageError;
    }
  } else {
    std::printf("zel: wrote %zu differences to %s\n", changes, args.output.path.c_str());
  }
  if (changes == 0) std::fprintf(stderr, "zel: no differences\n");
  return changes == 0 ? 0 : 1;
}

const CommandRegistration diff_command("74-diff", [](CLI::App& app, int* status) {
  auto args = std::make_shared<DiffArgs>();
  auto* cmd = app.add_subcommand(
      "diff",
      "the differences from project A to project B (directories, interchange files or DIR@N, "
      "the project as it stood after history entry N), as a changes file or a review page; "
      "exit status 0 when they hold the same values, 1 when they differ, 2 for trouble");
  cmd->add_option("A", args->before, "the project before: a directory, a file or DIR@N")
      ->required();
  cmd->add_option("B", args->after, "the project after: a directory, a file or DIR@N")->required();
  AddOutputOption(*cmd, "-o,--output", args->output,
                  "where to write the differences, by extension: .csv, .jsonl, .xlsx (a "
                  "workbook) or .html (a review page); default CSV on standard output; staged "
                  "beside itself and renamed into place");
  cmd->callback([args, status] { *status = Diff(*args); });
});

}  // namespace
}  // namespace zel_cli
