// zel project import DIR FILE, zel project export DIR,
// zel relocdb import FILE, zel relocdb export.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "cli/command.h"
#include "cli/library_calls.h"
#include "host/path_text.h"

namespace zel_cli {
namespace {

// Reads FILE ("-": standard input). False, with a message, when it cannot be read.
bool ReadInput(const std::string& file, std::string& text) {
  // The stream iterators copy standard input byte by byte to its end, line breaks and blanks
  // included, where >> would skip blanks.
  if (file == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  // Opened in binary, so that the import gets the file's own bytes and its size matches them on
  // every platform.
  std::ifstream in(zu::PathOf(file), std::ios::binary);
  if (!in) {
    std::cerr << "zel: " << file << ": cannot be read\n";
    return false;
  }
  std::ostringstream buffer;
  // An empty file sets failbit on buffer here, because nothing was inserted, but str() then gives
  // "" and the function still returns true; whether empty text is acceptable is left to the
  // import.
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// The import takes text and a name for where it came from; standard input has no file name, so a
// fixed one stands in.
std::string SourceName(const std::string& file) { return file == "-" ? "<stdin>" : file; }

// Writes the text that export gives, or says why there is none; the exit status.
int Print(zel_status (*export_text)(const char*, char**), const char* where) {
  // Starts as null so that an export that succeeds without setting it prints nothing instead of
  // passing a wild pointer to fputs.
  char* text = nullptr;
  const zel_status status = export_text(where, &text);
  if (status != ZEL_OK) return Failed(status);
  if (text) std::fputs(text, stdout);
  zel_free(text);
  return 0;
}

const CommandRegistration project_commands("10-project", [](CLI::App& app, int* status) {
  auto* project = app.add_subcommand("project", "import or export a project's stores");
  project->require_subcommand(1);

  auto* import = project->add_subcommand(
      "import", "create the project stores in DIR from a project interchange file");
  // Static because the options keep references to these strings and the callback reads them during
  // parsing, after this registration function has returned.
  static std::string import_dir, import_file;
  import->add_option("DIR", import_dir, "project directory (made when missing)")->required();
  import->add_option("FILE", import_file, "project interchange file, - for standard input")
      ->required();
  AddWaitOption(*import);
  // Read and written as they go: a project of any size is never held whole.
  import->callback([status] {
    *status = Failed(zel_project_import_file(import_dir.c_str(), import_file.c_str()));
});

auto* exp = project->add_subcommand("export", "write the project stores of DIR as JSON");
static std::string export_dir;
static bool no_history = false;
exp->add_option("DIR", export_dir, "project directory")->required();
exp->add_flag("--no-history", no_history, "leave the project's history out");
// Both calls get "-" where a file path goes, so the command has no FILE argument and does not pass
// through Print.
exp->callback([status] {
  *status = Failed(no_history ? zel_project_export_file_without_history(export_dir.c_str(), "-")
                              : zel_project_export_file(export_dir.c_str(), "-"));
});
});

// The check, table and history commands look this subcommand up with get_subcommand, which throws
// when it does not exist, so this registration must run before theirs.
const CommandRegistration relocdb_commands("20-relocdb", [](CLI::App& app, int* status) {
  auto* relocdb = app.add_subcommand("relocdb", "import or export the relocation database");
  relocdb->require_subcommand(1);

  auto* import = relocdb->add_subcommand(
      "import", "create the relocation database in the cache directory from an interchange file");
  static std::string import_file;
  import
      ->add_option("FILE", import_file,
                   "relocation database interchange file, - for standard input")
      ->required();
  AddWaitOption(*import);
  import->callback([status] {
    std::string text;
  // ReadInput has already printed why it failed, so only the exit status is set here.
  if (!ReadInput(import_file, text)) {
    *status = kUsageError;
    return;
  }
  *status = Failed(
      zel_relocdb_import(CacheDir(), text.data(), text.size(), SourceName(import_file).c_str()));
});

auto* exp = relocdb->add_subcommand("export", "write the relocation database as JSON");
exp->callback([status] { *status = Print(zel_relocdb_export, CacheDir()); });
});

}  // namespace
}  // namespace zel_cli
