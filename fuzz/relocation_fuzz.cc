// Fuzz target: a whole relocation of the sample project, with the plant
// location's country data object of the relocation database replaced by the
// input (a JSON object of slots, as in the interchange file).
//
// Properties: the relocation runs to its end under the sanitizers whatever the
// slots hold; its writes stay in a project run that is rolled back, so every
// input starts from the same project and database.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "exports/entry_points.h"
#include "host/czu_object.h"
#include "host/czu_project.h"
#include "host/host_log.h"
#include "host/interchange.h"
#include "host/project_run.h"
#include "host/quandex.h"
#include "host/services.h"
#include "host/store_file.h"
#include "host/text_buffer.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

constexpr const char* kPlantData = "$$$___Country Data - 36";  // GERMANY

void Require(bool holds) {
  if (!holds) std::abort();
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sample database and project in a folder of this run, imported once.
struct Sandbox {
  fs::path dir;
  std::string project;
  std::string database;
  long long relocations = 0;  // inputs that made a whole relocation
  Sandbox() {
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    dir = base / ("zel-fuzz-relocation-" + std::to_string(getpid()));
    fs::create_directories(dir);
    project = (dir / "project").string();
    database = (dir / "ZEL").string();
    const fs::path data = ZEL_SAMPLE_DATA_DIR;
    Require(zu::ImportObjectDatabase(database, ReadText(data / "relocdb.json"), "relocdb.json").ok);
    Require(zu::ImportProject(project, ReadText(data / "sample-project.json"), "project.json").ok);
    zu::SetCacheDirOverride(dir.c_str());
    // The report "ZelReport.txt" lands in the current folder (the fuzzer's
    // own, which also holds the corpus paths it was given).
    zu::SetQuietHost(true);
  }
  ~Sandbox() {
    std::fprintf(stderr, "relocation_fuzz: %lld inputs relocated the project\n", relocations);
    std::error_code error;
    fs::remove_all(dir, error);
  }
};

Sandbox& TheSandbox() {
  static Sandbox sandbox;
  return sandbox;
}

// A slot value as the interchange file gives it; false for anything else.
bool ToValue(const json& node, zu::Value& value) {
  if (node.is_string()) {
    value = zu::Value::Text(node.get<std::string>());
  } else if (node.is_number()) {
    value = zu::Value::Number(node.get<double>());
  } else if (node.is_object() && node.size() == 2 && node.contains("value") &&
             node.contains("units") && node["value"].is_number() && node["units"].is_string()) {
    value = zu::Value::Number(node["value"].get<double>(), node["units"].get<std::string>());
  } else if (node.is_array()) {
    std::vector<std::string> items;
    for (const json& item : node) {
      if (!item.is_string()) return false;
      items.push_back(item.get<std::string>());
    }
    value = zu::Value::List(std::move(items));
  } else {
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Sandbox& sandbox = TheSandbox();
  json slots;
  try {
    slots = json::parse(data, data + size);
  } catch (const json::exception&) {
    return 0;
  }
  if (!slots.is_object()) return 0;
  std::vector<zu::Field> fields;
  for (auto it = slots.begin(); it != slots.end(); ++it) {
    zu::Value value;
    if (!ToValue(it.value(), value)) return 0;
    fields.emplace_back(it.key(), std::move(value));
  }

  // The database change is rolled back with its own batch, the project's with
  // the run.
  auto database = zu::StoreFile::Open(sandbox.database, false);
  Require(database && database->BeginBatch());
  const std::int64_t id = database->FindObject(zu::ObjectClass::kObject, 0, kPlantData);
  Require(id != 0);
  if (database->SaveFields(id, fields)) {
    zu::ProjectRun run(sandbox.project);
    Require(run.Started());
    Require(zu::SetCurrentProject(sandbox.project));
    CzuProject project = CzuProject::FromDirectory(sandbox.project);
    QUANDEX request{};
    CopyText(request.szPlantLocation, "GERMANY");
    CopyText(request.szEngrLocation, "UNITED KINGDOM");
    ZEL_RelocateProject(&project, &request);
    ++sandbox.relocations;
    run.Rollback();
  }
  database->RollbackBatch();
  return 0;
}
