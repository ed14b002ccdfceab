// The outputs of a command against the files it must never replace.
//
// Every command that writes a file beside a project or the relocation
// database (a run's report, changes file and review page, a table, a chart,
// a page) passes its outputs here before it changes anything. The files
// guarded are the project's two stores (when the command has a project), the
// stores of any project an output would be written into, the relocation
// database in use and the currency list beside it, each with its journals and
// working files; inputs names the files the command reads, which it must not
// write over either.
#pragma once

#include <string>
#include <vector>

#include "api/outcome.h"
#include "host/output_paths.h"

namespace zel_api {

// The files no output of a command may land on. project_dir: "" for a
// command without a project.
std::vector<zu::GuardedFile> GuardedFiles(const std::string& project_dir,
                                          const std::vector<zu::GuardedFile>& inputs = {});

// OK, or ZEL_BAD_ARGUMENT naming the first output refused and why, ending
// "; nothing was changed".
Outcome CheckOutputs(const std::vector<zu::OutputPath>& outputs, const std::string& project_dir,
                     const std::vector<zu::GuardedFile>& inputs = {});

}  // namespace zel_api
