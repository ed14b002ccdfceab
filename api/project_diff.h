// The differences between two projects, each a project directory, a project
// interchange file or "DIR@N" (the project in DIR as it stood after entry N
// of its history), written as a changes file or a review page.
//
// A directory is read through the export, under the project's lock as every
// reader takes it; it is never changed. A file is imported into a private
// temporary project and exported again, so that it is checked exactly as an
// import checks it and both sides are compared in the export's one form.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/outcome.h"
#include "pages/changes.h"

namespace zel_api {

// One side of a comparison: what the user named and the project it holds.
struct ProjectSide {
  std::string given;
  nlohmann::ordered_json document;
};

// "DIR@N" with N a number of one or more digits: true with dir and entry set.
// A path that exists as named is never taken for one (a file may be named
// "plant@2.json" or even "plant@2").
bool ParseHistoryReference(const std::string& given, std::string& dir, std::string& entry);

// The interchange text of the project in dir as it stood after history entry
// entry. The one place the project history answers for "DIR@N"; until a
// project keeps a history it fails ZEL_BAD_ARGUMENT, "project history not
// available".
Outcome ReadHistoryState(const std::string& dir, const std::string& entry, std::string& json_text);

// Reads the project given names. OK with side filled; ZEL_BAD_ARGUMENT when
// given names nothing (or is empty); ZEL_NO_PROJECT for a directory that
// holds no project; ZEL_BAD_INPUT for a file that is not a project
// interchange file (the message names the place); ZEL_BUSY, ZEL_DAMAGED as
// the export gives them.
Outcome ReadProjectSide(const std::string& given, ProjectSide& side);

// The differences from before to after, as DiffProjects lists them.
std::vector<Change> DiffSides(const ProjectSide& before, const ProjectSide& after);

// The differences as the file at path takes them, by its extension: a review
// page (.html, .htm), a workbook (.xlsx), JSON lines (.jsonl, .json) or CSV.
// The page and the workbook's summary name both projects and the location of
// each, as far as the relocation database in use names it.
// "" when written (staged beside path and renamed into place), else why not.
std::string WriteProjectDiff(const ProjectSide& before, const ProjectSide& after,
                             const std::vector<Change>& changes, const std::string& path);

// True for ".html" and ".htm", letter case ignored.
bool IsPagePath(const std::string& path);

}  // namespace zel_api
