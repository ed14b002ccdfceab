// For the benchmark's tests: a small generated project imported as "before",
// and a copy of it relocated as "after", with the relocated export.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "bench/project_generator.h"
#include "support/test_support.h"

namespace zel_bench_test {

struct RelocatedProject {
  zel_test::TempDir dir;
  std::string relocated_export;
  RelocatedProject() {
    std::ostringstream project;
    std::string error;
    EXPECT_TRUE(zel_bench::WriteGeneratedProject(
        zel_test::ReadFile(ZEL_TEST_DATA_DIR "/sample-project.json"), 12, project, error))
        << error;
    zel_test::WriteFile(dir / "project.json", project.str());
    EXPECT_EQ(zel_test::RunZel({"project", "import", dir / "before", dir / "project.json"}).status,
              0);
    std::filesystem::copy(dir / "before", dir / "after");
    EXPECT_EQ(zel_test::RunZel(
                  {"relocate", dir / "after", "--plant", "GERMANY", "--engr", "UNITED KINGDOM"}, "",
                  dir.path())
                  .status,
              0);
    relocated_export = zel_test::RunZel({"project", "export", dir / "after"}).out;
  }
};

}  // namespace zel_bench_test
