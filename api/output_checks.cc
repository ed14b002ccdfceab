/*
 * Gathers the files an output must not land on and refuses a command whose outputs would touch
 * one. GuardedFiles lists the project's stores, the relocation database with its currency list,
 * and the inputs; CheckOutputs adds the stores of projects found in the outputs' own folders and
 * hands both lists to zu::CheckOutputPaths. It changes nothing itself, so a caller has to run it
 * before its first write for the closing words of the message to hold.
 */
#include "api/output_checks.h"

#include <filesystem>
#include <system_error>

#include "api/host_checks.h"
#include "host/platform/path_text.h"
#include "host/system_constants.h"

namespace zel_api {
namespace {

// The host's currency list, written beside the relocation database.
constexpr const char* kCurrencyListName = "CURRENCY.DAT";

}  // namespace

std::vector<zu::GuardedFile> GuardedFiles(const std::string& project_dir,
                                          const std::vector<zu::GuardedFile>& inputs) {
  std::vector<zu::GuardedFile> guarded;
  if (!project_dir.empty()) {
    guarded.push_back({"the project's store", project_dir + "/" + kStandardBasisStore});
    guarded.push_back({"the project's flat file", project_dir + "/" + kFlatFileName});
  }
  const std::string database = RelocationDatabasePath();
  guarded.push_back({"the relocation database", database});
  guarded.push_back({"the currency list",
                     zu::platform::Utf8FromPath(zu::platform::PathFromUtf8(database).parent_path() /
                                                kCurrencyListName)});
  guarded.insert(guarded.end(), inputs.begin(), inputs.end());
  return guarded;
}

Outcome CheckOutputs(const std::vector<zu::OutputPath>& outputs, const std::string& project_dir,
                     const std::vector<zu::GuardedFile>& inputs) {
  std::vector<zu::GuardedFile> guarded = GuardedFiles(project_dir, inputs);
  // Any project an output would be written into is guarded too, whether or
  // not it is the command's own (export-table and review have none).
  for (const zu::OutputPath& output : outputs) {
    if (output.path.empty()) continue;
    std::error_code error;
    // On failure absolute gives an empty path, and dir / store would then name a file in the
    // current directory; the test of error below keeps that out.
    const std::filesystem::path dir =
        std::filesystem::absolute(zu::platform::PathFromUtf8(output.path), error)
            .lexically_normal()
            .parent_path();
    // The basis store alone marks a project. The flat file is guarded with it even when it is not
    // there yet, so that an output cannot take its name.
    if (!error && std::filesystem::exists(dir / kStandardBasisStore, error)) {
      guarded.push_back(
          {"the store of the project", zu::platform::Utf8FromPath(dir / kStandardBasisStore)});
      guarded.push_back(
          {"the flat file of the project", zu::platform::Utf8FromPath(dir / kFlatFileName)});
    }
  }
  const zu::Status checked = zu::CheckOutputPaths(outputs, guarded);
  if (checked.ok) return Outcome::Ok();
  return Outcome::Fail(ZEL_BAD_ARGUMENT, checked.error + "; nothing was changed");
}

}  // namespace zel_api
