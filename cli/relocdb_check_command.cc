// zel relocdb check [--format table|json]: what the relocation database lacks.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>

#include "api/host_checks.h"
#include "cli/command.h"
#include "host/object_snapshot.h"
#include "relocdb/relocdb_check.h"

namespace zel_cli {
namespace {

using zel_relocdb::Finding;

// Kept apart from kUsageError, so that a script can tell a database with findings from one that
// cannot be read.
constexpr int kFindings = 1;

// The heading of a finding's object: the location, or the object alone.
std::string Heading(const Finding& finding) {
  // A finding with no location is headed by its object alone. With location "Oslo", no code and
  // object "X" the heading is "Oslo (ZEL code none), X".
  if (finding.location.empty()) return finding.object;
  return finding.location + " (ZEL code " + (finding.code.empty() ? "none" : finding.code) + "), " +
         finding.object;
}

// Prints a heading or card line only when it differs from the one before. Findings are not sorted
// here, so those of one object and card must be adjacent or their headings repeat.
void WriteTable(const std::vector<Finding>& findings) {
  std::string heading, card;
  for (const Finding& finding : findings) {
    if (Heading(finding) != heading) {
      heading = Heading(finding);
      // Forgetting the card makes the next object print its own card line even when the card has
      // the same name as the last one.
      card.clear();
      std::cout << heading << "\n";
    }
    if (finding.card != card) {
      card = finding.card;
      std::cout << "  " << card << "\n";
    }
    // An empty slot means that the finding is about the object as a whole.
    std::cout << "    " << (finding.slot.empty() ? "(object)" : finding.slot) << ": "
              << zel_relocdb::FindingKindName(finding.kind) << ": " << finding.detail << "\n"
              << "      instead: " << finding.instead << "\n";
  }
}

void WriteJson(const std::string& path, const std::vector<Finding>& findings) {
  // The ordered variant keeps the keys in the order written here, where the plain json type would
  // sort them.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Finding& finding : findings) {
    list.push_back({{"location", finding.location},
                    {"code", finding.code},
                    {"object", finding.object},
                    {"card", finding.card},
                    {"slot", finding.slot},
                    {"finding", zel_relocdb::FindingKindName(finding.kind)},
                    {"detail", finding.detail},
                    {"instead", finding.instead}});
  }
  nlohmann::ordered_json document = {{"database", path}, {"findings", list}};
  // Indents by two spaces. The replace handler puts a substitution character in place of invalid
  // UTF-8, where the default would throw and lose the whole document.
  std::cout << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

int RunCheck(const std::string& format) {
  const std::string path = zel_api::RelocationDatabasePath();
  std::vector<zu::NamedObject> database;
  if (const zu::Status loaded = zu::LoadObjectDatabase(path, database); !loaded.ok) {
    std::fprintf(stderr, "zel: relocation database %s %s\n", path.c_str(), loaded.error.c_str());
    return kUsageError;
  }
  const std::vector<Finding> findings = zel_relocdb::CheckDatabase(database);
  // With no findings, JSON still gives a document with an empty list, while the table prints
  // nothing.
  if (format == "json") {
    WriteJson(path, findings);
  } else {
    WriteTable(findings);
  }
  // Counts distinct objects: three findings of which two share an object are reported as 3
  // findings in 2 objects. These closing lines go to standard error, so that standard output holds
  // only the table or the JSON.
  std::set<std::string> objects;
  for (const Finding& finding : findings) objects.insert(finding.object);
  if (findings.empty()) {
    std::fprintf(stderr, "zel: relocation database %s: no findings\n", path.c_str());
    return 0;
  }
  std::fprintf(stderr, "zel: relocation database %s: %zu finding%s in %zu object%s\n", path.c_str(),
               findings.size(), findings.size() == 1 ? "" : "s", objects.size(),
               objects.size() == 1 ? "" : "s");
  return kFindings;
}

const CommandRegistration relocdb_check_command("21-relocdb-check", [](CLI::App& app, int* status) {
  // get_subcommand throws when the command does not exist. Key 21 sorts after 20-relocdb, so the
  // command has been added by now.
  CLI::App* relocdb = app.get_subcommand("relocdb");
  auto* check = relocdb->add_subcommand(
      "check",
      "report every slot that a relocator or cost service reads and that is missing, of the "
      "wrong kind or out of range, per location and card, with what the system does instead "
      "(exit 0: no finding, 1: findings, 2: the database cannot be read)");
  static std::string format = "table";
  // The check rejects other words during parsing, so RunCheck can treat anything but json as the
  // table.
  check->add_option("--format", format, "table (default) or json")
      ->check(CLI::IsMember({"table", "json"}));
  check->callback([status] { *status = RunCheck(format); });
});

}  // namespace
}  // namespace zel_cli
