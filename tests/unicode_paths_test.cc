// Project folders with names beyond ASCII: a project imported, relocated and
// exported in "Projekt Müller" or "项目" ends exactly as the same project in a
// plain folder, with its report beside its stores.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

using zel_test::RunResult;
using zel_test::RunZel;

struct Relocated {
  std::string exported;
  std::string report;
};

Relocated ImportRelocateExport(const std::string& dir) {
  const RunResult imported = RunZel({"project", "import", dir, zel_test::kSampleProject});
  EXPECT_EQ(imported.status, 0) << imported.err;
  const RunResult relocated =
      RunZel({"relocate", dir, "--plant", "GERMANY", "--report", dir + "/report.txt"});
  EXPECT_EQ(relocated.status, 0) << relocated.err;
  const std::string said = relocated.out + relocated.err;
  EXPECT_NE(said.find("values changed: "), std::string::npos) << said;
  Relocated result;
  result.exported = zel_test::ExportOf(dir);
  if (std::filesystem::exists(std::filesystem::u8path(dir + "/report.txt")))
    result.report = zel_test::ReadFile(dir + "/report.txt");
  return result;
}

// The report without its date line, which differs from run to run.
std::string WithoutDateLine(const std::string& report) {
  std::string kept;
  std::size_t from = 0;
  while (from < report.size()) {
    std::size_t end = report.find('\n', from);
    end = end == std::string::npos ? report.size() : end + 1;
    const std::string line = report.substr(from, end - from);
    if (line.find(" Date ") == std::string::npos) kept += line;
    from = end;
  }
  return kept;
}

TEST(UnicodePathsTest, NonAsciiProjectFoldersWorkAsPlainOnes) {
  zel_test::TempDir tmp;
  const Relocated plain = ImportRelocateExport(tmp / "plain");
  ASSERT_FALSE(plain.exported.empty());
  ASSERT_FALSE(plain.report.empty());
  for (const char* name : {"Projekt M\xc3\xbcller", "\xe9\xa1\xb9\xe7\x9b\xae"}) {
    SCOPED_TRACE(name);
    const Relocated named = ImportRelocateExport(tmp / name);
    EXPECT_EQ(named.exported, plain.exported);
    EXPECT_EQ(WithoutDateLine(named.report), WithoutDateLine(plain.report));
  }
}

}  // namespace
