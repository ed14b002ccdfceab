// Relocating a project in-process as the tool does it: one all-or-nothing run
// around ZEL_RelocateProject, committed at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "exports/entry_points.h"
#include "host/czu_project.h"
#include "host/project_run.h"
#include "host/quandex.h"
#include "host/text_buffer.h"

namespace zel_test {

// Relocates the project in dir to the two locations (kRetainSentinel keeps
// one) and commits the run; commit: false rolls it back instead. Returns the
// result of ZEL_RelocateProject.
inline int RelocateInRun(const std::string& dir, const std::string& plant, const std::string& engr,
                         bool commit = true) {
  zu::ProjectRun run(dir);
  EXPECT_TRUE(run.Started()) << run.status().error;
  EXPECT_TRUE(zu::SetCurrentProject(dir));
  CzuProject project = CzuProject::FromDirectory(dir);
  QUANDEX request{};
  CopyText(request.szPlantLocation, plant);
  CopyText(request.szEngrLocation, engr);
  const int result = ZEL_RelocateProject(&project, &request);
  if (commit) {
    EXPECT_TRUE(run.Commit().ok) << run.status().error;
  } else {
    run.Rollback();
  }
  return result;
}

}  // namespace zel_test
