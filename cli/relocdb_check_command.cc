// zel relocdb check [--format table|json]: what the relocation database lacks.
#include <cstdio>
#include <string>

#include "cli/command.h"
#include "cli/library_calls.h"

namespace zel_cli {
namespace {

// Kept apart from the status for an unreadable database, so that a script can tell a database with
// gaps from one that could not be checked.
constexpr int kFindings = 1;

int RunCheck(const std::string& format) {
  char* text = nullptr;
  char* summary = nullptr;
  std::size_t findings = 0;
  const zel_status status =
      zel_relocdb_check(CacheDir(), format.c_str(), &text, &findings, &summary);
  if (status != ZEL_OK) return Failed(status);
  // The findings go to standard output and the summary to standard error, so redirected JSON is
  // not mixed with the summary line.
  std::fputs(text, stdout);
  std::fprintf(stderr, "zel: %s\n", summary);
  zel_free(text);
  zel_free(summary);
  return findings == 0 ? 0 : kFindings;
}

const CommandRegistration relocdb_check_command("21-relocdb-check", [](CLI::App& app, int* status) {
  // get_subcommand throws when "relocdb" is not there yet, so the registration that adds it must
  // come first.
  CLI::App* relocdb = app.get_subcommand("relocdb");
  auto* check = relocdb->add_subcommand(
      "check",
      "report every slot that a relocator or cost service reads and that is missing, of the "
      "wrong kind or out of range, per location and card, with what the system does instead "
      "(exit 0: no finding, 1: findings, 2: the database cannot be read)");
  static std::string format = "table";
  check->add_option("--format", format, "table (default) or json")
      ->check(CLI::IsMember({"table", "json"}));
  check->callback([status] { *status = RunCheck(format); });
});

}  // namespace
}  // namespace zel_cli
