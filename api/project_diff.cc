/*
 * Reads two projects into one JSON form, lists what differs and writes the list in the form the
 * output's extension asks for. ReadProjectSide picks the way in: a history reference is rebuilt
 * from the project's history, a directory is exported, and a file is imported into a scratch
 * project and exported from there. Whichever way is taken, the text ends in ParseExport, so
 * DiffSides compares like with like. WriteProjectDiff should be given changes that come from the
 * same two sides, since its header is built from the sides and its body from the changes.
 */
#include "api/project_diff.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "api/host_checks.h"
#include "api/project_history.h"
#include "host/interchange.h"
#include "host/path_text.h"
#include "host/platform/open_file.h"
#include "host/staged_output.h"
#include "host/store_file.h"
#include "host/system_constants.h"
#include "pages/card_order.h"
#include "pages/changes_workbook.h"
#include "pages/review_page.h"
#include "pages/workbook.h"

namespace zel_api {
namespace {

namespace fs = std::filesystem;

// An error, such as a folder that may not be searched, counts as not there; the error_code
// overload reports it without throwing.
bool Exists(const std::string& path) {
  std::error_code error;
  return fs::exists(zu::PathOf(path), error);
}

bool IsDirectory(const std::string& path) {
  std::error_code error;
  return fs::is_directory(zu::PathOf(path), error);
}

// Only text is lowered, so end has to be given in lower case. For "A.HTML" and ".html" the
// comparison starts at 6 - 5 = 1, the dot.
bool EndsWithNoCase(const std::string& text, const std::string& end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[text.size() - end.size() + i]);
    if (std::tolower(c) != end[i]) return false;
  }
  return true;
}

Outcome ParseExport(const std::string& given, const std::string& text, ProjectSide& side) {
  side.given = given;
  // With exceptions off, a syntax error yields a discarded value instead of a throw. The text was
  // written by the export or from the history, not by the user, hence the internal status.
  side.document = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (side.document.is_discarded() || !side.document.is_object())
    return Outcome::Fail(ZEL_INTERNAL, given + ": its export is not a JSON object");
  return Outcome::Ok();
}

Outcome ExportAnswer(const std::string& given, const zu::Status& status) {
  // Busy, damaged and bad input keep their status and the export's own sentence; the rest become
  // ZEL_WRITE_ERROR with the given name put in front.
  switch (status.code) {
    case zu::StatusCode::kBusy:
      return Outcome::Fail(ZEL_BUSY, status.error);
    case zu::StatusCode::kDamaged:
      return Outcome::Fail(ZEL_DAMAGED, status.error);
    case zu::StatusCode::kBadInput:
      return Outcome::Fail(ZEL_BAD_INPUT, status.error);
    default:
      return Outcome::Fail(ZEL_WRITE_ERROR, given + ": cannot be read (" + status.error + ")");
  }
}

Outcome ReadDirectory(const std::string& given, ProjectSide& side) {
  if (Outcome outcome = CheckProject(given); !outcome.ok()) return outcome;
  std::string text;
  if (const zu::Status exported = zu::ExportProject(given, text, /*with_history=*/false);
      !exported.ok)
    return ExportAnswer(given, exported);
  return ParseExport(given, text, side);
}

// A file is imported into a scratch project of its own, then exported: the
// import's checks and messages, and the export's one form for both sides.
Outcome ReadInterchangeFile(const std::string& given, ProjectSide& side) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> input{zu::platform::OpenFile(given, "rb"),
                                                        &std::fclose};
  if (!input) return Outcome::Fail(ZEL_BAD_INPUT, given + ": cannot be read");
  std::error_code error;
  const fs::path temp = fs::temp_directory_path(error);
  if (error) return Outcome::Fail(ZEL_WRITE_ERROR, "no temporary folder: " + error.message());
  zu::StagedOutput scratch("the scratch project");
  if (const zu::Status made =
          scratch.Prepare(zu::TextOf(temp / "zel-diff-project"), /*open_file=*/false);
      !made.ok)
    return Outcome::Fail(ZEL_WRITE_ERROR, made.error);
  const std::string dir = scratch.folder() + "/project";
  if (const zu::Status imported = zu::ImportProject(dir, input.get(), given); !imported.ok) {
    // A fault in the file's content stays ZEL_BAD_INPUT; other failures concern the scratch
    // project, not what the user gave.
    return Outcome::Fail(
        imported.code == zu::StatusCode::kBadInput ? ZEL_BAD_INPUT : ZEL_WRITE_ERROR,
        imported.error);
  }
  std::string text;
  // The status is held back until the stores are forgotten, so that a failed export lets go of
  // them too.
  const zu::Status exported = zu::ExportProject(dir, text, /*with_history=*/false);
  // The scratch stores are let go before their folder is removed: Windows
  // keeps a file that is open, and so its folder, until its last handle goes.
  for (const char* store : {kStandardBasisStore, kFlatFileName})
    zu::StoreFile::Forget(zu::TextOf(zu::PathOf(dir) / store));
  if (!exported.ok) return ExportAnswer(given, exported);
  return ParseExport(given, text, side);
}

std::string TextOf(const nlohmann::ordered_json& document, const char* key) {
  const auto at = document.find(key);
  return at != document.end() && at->is_string() ? at->get<std::string>() : "";
}

// "NAME (CODE)" of the plant location the project's standard basis names.
std::string LocationOf(const nlohmann::ordered_json& document) {
  const auto records = document.find("records");
  if (records == document.end() || !records->is_object()) return "";
  const auto basis = records->find(std::to_string(kStandardBasisRecord));
  if (basis == records->end() || !basis->is_object()) return "";
  const auto symbol = basis->find("Country Symbol");
  if (symbol == basis->end()) return "";
  // The symbol may be a text or a number; dump turns 12 into "12". Padding blanks are stripped
  // below, so "AB  " is looked up as "AB", and a symbol of blanks alone gives no location.
  std::string code = symbol->is_string() ? symbol->get<std::string>() : symbol->dump();
  while (!code.empty() && code.back() == ' ') code.pop_back();
  while (!code.empty() && code.front() == ' ') code.erase(code.begin());
  if (code.empty()) return "";
  // Without a usable database the comparison still goes on, and the header shows "ZEL code AB" in
  // place of the name.
  const Location location = CheckRelocationDatabase().ok() ? LocationOfCode(code) : Location{};
  return location.name.empty() ? "ZEL code " + code : location.name + " (" + code + ")";
}

// "NAME" when both sides have it, else "A / B".
std::string BothOrEach(const std::string& before, const std::string& after) {
  // Two empty names give an empty text, while "A" against an empty one gives "A / (none)".
  if (before == after) return before;
  return (before.empty() ? "(none)" : before) + " / " + (after.empty() ? "(none)" : after);
}

ReviewHeader DiffHeader(const ProjectSide& before, const ProjectSide& after) {
  ReviewHeader header;
  header.title = "Differences between projects";
  header.project =
      BothOrEach(TextOf(before.document, "project"), TextOf(after.document, "project"));
  header.scenario =
      BothOrEach(TextOf(before.document, "scenario"), TextOf(after.document, "scenario"));
  header.present_plant = LocationOf(before.document);
  header.new_plant = LocationOf(after.document);
  header.source = "zel diff " + before.given + " " + after.given + ": \"before\" is " +
                  before.given + ", \"after\" is " + after.given;
  header.unknown_note =
      "Two projects compared, not a run: there is no date, no factors, no engineering "
      "location and no messages of the system.";
  return header;
}

}  // namespace

bool ParseHistoryReference(const std::string& given, std::string& dir, std::string& entry) {
  if (Exists(given)) return false;
  // The last @ splits, so "a@b@12" gives dir "a@b" and entry "12". An @ at either end would leave
  // one half empty and makes no reference.
  const std::size_t at = given.rfind('@');
  if (at == std::string::npos || at == 0 || at + 1 == given.size()) return false;
  for (std::size_t i = at + 1; i < given.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(given[i]))) return false;
  }
  // Set once the whole text has passed, so a false answer leaves dir and entry as they were.
  dir = given.substr(0, at);
  entry = given.substr(at + 1);
  return true;
}

Outcome ReadHistoryState(const std::string& dir, const std::string& entry, std::string& text) {
  const std::string given = dir + "@" + entry;
  long long n = 0;
  // from_chars stops at the first character that is no digit and reports a number too large for
  // long long. Asking that it stop at the text's end refuses "12x", and n < 1 refuses "0" and
  // "-3".
  const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), n);
  if (entry.empty() || error != std::errc() || end != entry.data() + entry.size() || n < 1)
    return Outcome::Fail(ZEL_BAD_ARGUMENT, given + ": N must be a history entry's number");
  if (!IsDirectory(dir))
    return Outcome::Fail(ZEL_BAD_ARGUMENT, given + ": " + dir + " is no project directory");
  if (Outcome outcome = CheckProject(dir); !outcome.ok()) return outcome;
  nlohmann::ordered_json document;
  if (Outcome outcome = ProjectAfterEntry(dir, n, document); !outcome.ok()) {
    if (outcome.status == ZEL_NOT_FOUND) {
      // ProjectAfterEntry puts dir in front of its message; it is cut off so that the full
      // reference can take its place: "p: the history has no entry 9" becomes "p@9: the history
      // has no entry 9".
      std::string why = outcome.message;
      if (why.starts_with(dir + ": ")) why.erase(0, dir.size() + 2);
      return Outcome::Fail(ZEL_BAD_ARGUMENT, given + ": " + why);
    }
    return outcome;
  }
  // The replace handler puts a substitute character for invalid UTF-8, where the default one would
  // throw.
  text = document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return Outcome::Ok();
}

Outcome ReadProjectSide(const std::string& given, ProjectSide& side) {
  if (given.empty()) return Outcome::Fail(ZEL_BAD_ARGUMENT, "an empty name is no project");
  std::string dir, entry;
  if (ParseHistoryReference(given, dir, entry)) {
    std::string text;
    if (Outcome outcome = ReadHistoryState(dir, entry, text); !outcome.ok()) return outcome;
    return ParseExport(given, text, side);
  }
  if (IsDirectory(given)) return ReadDirectory(given, side);
  if (!Exists(given))
    return Outcome::Fail(ZEL_BAD_ARGUMENT,
                         given + ": no project directory or interchange file of that name");
  // A FIFO or a device could keep the comparison waiting, or reading, forever.
  std::error_code error;
  if (!fs::is_regular_file(zu::PathOf(given), error))
    return Outcome::Fail(ZEL_BAD_ARGUMENT, given + ": not a project directory or a regular file");
  return ReadInterchangeFile(given, side);
}

std::vector<Change> DiffSides(const ProjectSide& before, const ProjectSide& after) {
  std::vector<Change> changes = DiffProjects(before.document, after.document);
  // The card order is worked out from the changes themselves, so the list has to be complete
  // before it is sorted.
  OrderByCards(changes, ReportLikeCardOrder(changes));
  return changes;
}

bool IsPagePath(const std::string& path) {
  return EndsWithNoCase(path, ".html") || EndsWithNoCase(path, ".htm");
}

std::string WriteProjectDiff(const ProjectSide& before, const ProjectSide& after,
                             const std::vector<Change>& changes, const std::string& path) {
  const ReviewHeader header = DiffHeader(before, after);
  if (IsWorkbookPath(path)) {
    ChangesWorkbookFacts facts;
    facts.header = header;
    const zu::Status placed =
        PlaceWorkbook(path, ChangesWorkbook(facts, changes), "the differences");
    return placed.ok ? "" : placed.error;
  }
  const std::string text = IsPagePath(path)
                               ? RenderReviewPage(header, changes, ReportLikeCardOrder(changes))
                               : FormatChanges(changes, IsJsonLinesPath(path));
  zu::StagedOutput staged("the differences");
  // Each step runs only if the one before it went well, so an incomplete text is not placed at
  // path, and the error returned is that of the first step to fail.
  zu::Status status = staged.Prepare(path);
  if (status.ok) status = staged.Write(text);
  if (status.ok) status = staged.Place();
  return status.ok ? "" : status.error;
}

}  // namespace zel_api
