// zel project import DIR FILE, zel project export DIR,
// zel relocdb import FILE, zel relocdb export.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "cli/command.h"
#include "host/interchange.h"
#include "host/services.h"

namespace zel_cli {
namespace {

// Reads FILE ("-": standard input). False, with a message, when it cannot be read.
bool ReadInput(const std::string& file, std::string& text) {
  if (file == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "zel: " << file << ": cannot be read\n";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

int Report(const zu::InterchangeResult& result) {
  if (result.ok) return 0;
  std::cerr << "zel: " << result.error << "\n";
  return result.status != 0 ? result.status : kUsageError;
}

std::string RelocationDatabasePath() {
  char dir[512] = {};
  UVERegGetInstallDir("SystemCacheDir", dir, sizeof dir);
  return std::string(dir) + "/ZEL";
}

const CommandRegistration project_commands("10-project", [](CLI::App& app, int* status) {
  auto* project = app.add_subcommand("project", "import or export a project's stores");
  project->require_subcommand(1);

  auto* import = project->add_subcommand(
      "import", "create the project stores in DIR from a project interchange file");
  static std::string import_dir, import_file;
  static double import_wait = -1;
  import->add_option("DIR", import_dir, "project directory (made when missing)")->required();
  import->add_option("FILE", import_file, "project interchange file, - for standard input")
      ->required();
  import
      ->add_option("--wait", import_wait,
                   "seconds to wait for a project in use by a run before failing (default 10)")
      ->check(CLI::NonNegativeNumber);
  import->callback([status] {
    std::string text;
    if (!ReadInput(import_file, text)) {
      *status = kUsageError;
      return;
    }
    *status = Report(zu::ImportProject(import_dir, text,
                                       import_file == "-" ? "<stdin>" : import_file, import_wait));
  });

  auto* exp = project->add_subcommand("export", "write the project stores of DIR as JSON");
  static std::string export_dir;
  exp->add_option("DIR", export_dir, "project directory")->required();
  exp->callback([status] {
    std::string text;
    *status = Report(zu::ExportProject(export_dir, text));
    if (*status == 0) std::fwrite(text.data(), 1, text.size(), stdout);
  });
});

const CommandRegistration relocdb_commands("20-relocdb", [](CLI::App& app, int* status) {
  auto* relocdb = app.add_subcommand("relocdb", "import or export the relocation database");
  relocdb->require_subcommand(1);

  auto* import = relocdb->add_subcommand(
      "import", "create the relocation database in the cache directory from an interchange file");
  static std::string import_file;
  import->add_option("FILE", import_file, "relocation database interchange file, - for standard input")
      ->required();
  import->callback([status] {
    std::string text;
    if (!ReadInput(import_file, text)) {
      *status = kUsageError;
      return;
    }
    *status = Report(zu::ImportObjectDatabase(RelocationDatabasePath(), text,
                                              import_file == "-" ? "<stdin>" : import_file));
  });

  auto* exp = relocdb->add_subcommand("export", "write the relocation database as JSON");
  exp->callback([status] {
    std::string text;
    *status = Report(zu::ExportObjectDatabase(RelocationDatabasePath(), text));
    if (*status == 0) std::fwrite(text.data(), 1, text.size(), stdout);
  });
});

}  // namespace
}  // namespace zel_cli
