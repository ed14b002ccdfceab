// Fuzz target: the interchange import, project file and relocation database
// file, into real stores in a temporary folder.
//
// Properties: an import either fails with a message or succeeds; a successful
// import exports to a file that imports again and exports the same; a failed
// import leaves no staging file behind; a project file read from an open file
// as it is parsed imports exactly as its text does (same outcome, same
// message, same export).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "host/interchange.h"
#include "host/store_file.h"

namespace fs = std::filesystem;

namespace {

using zel_fuzz::Require;
using zel_fuzz::WorkDir;

// True when no import left a staging file in dir (a failed first import makes
// no directory at all).
bool NoStagingFiles(const fs::path& dir) {
  std::error_code error;
  if (!fs::exists(dir, error)) return true;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().find(".import-") != std::string::npos) return false;
  }
  return true;
}

// The import of text read from an open file, into dir.
zu::Status ImportFromFile(const std::string& dir, const std::string& text) {
  std::FILE* file = std::tmpfile();
  Require(file != nullptr);
  Require(std::fwrite(text.data(), 1, text.size(), file) == text.size());
  std::rewind(file);
  const zu::Status imported = zu::ImportProject(dir, file, "fuzz.json");
  std::fclose(file);
  return imported;
}

void ProjectRoundTrip(const std::string& text) {
  const std::string first = (WorkDir() / "project").string();
  const zu::Status imported = zu::ImportProject(first, text, "fuzz.json");
  Require(NoStagingFiles(first));
  const std::string streamed = (WorkDir() / "streamed").string();
  const zu::Status from_file = ImportFromFile(streamed, text);
  Require(NoStagingFiles(streamed));
  Require(from_file.ok == imported.ok && from_file.error == imported.error);
  if (!imported.ok) {
    Require(!imported.error.empty());
    return;
  }
  std::string exported, exported_streamed;
  Require(zu::ExportProject(first, exported).ok);
  Require(zu::ExportProject(streamed, exported_streamed).ok);
  Require(exported_streamed == exported);
  const std::string second = (WorkDir() / "again").string();
  const zu::Status again = zu::ImportProject(second, exported, "export.json");
  Require(again.ok);
  std::string exported_again;
  Require(zu::ExportProject(second, exported_again).ok);
  Require(exported_again == exported);
}

void DatabaseRoundTrip(const std::string& text) {
  const std::string store = (WorkDir() / "ZEL").string();
  const zu::Status imported = zu::ImportObjectDatabase(store, text, "fuzz.json");
  Require(NoStagingFiles(WorkDir()));
  if (!imported.ok) return;
  std::string exported;
  Require(zu::ExportObjectDatabase(store, exported).ok);
  const std::string second = (WorkDir() / "ZEL-again").string();
  Require(zu::ImportObjectDatabase(second, exported, "export.json").ok);
  std::string exported_again;
  Require(zu::ExportObjectDatabase(second, exported_again).ok);
  Require(exported_again == exported);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ProjectRoundTrip(text);
  DatabaseRoundTrip(text);
  return 0;
}
