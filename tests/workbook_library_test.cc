// The workbook library is loaded when a workbook is written: a command that
// writes none runs without it, and one that writes one where the library
// cannot be loaded says why and writes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using zel_test::RunResult;
using zel_test::RunZel;

class WorkbookLibraryTest : public zel_test::SampleProjectSuite {
 protected:
  zel_test::TempDir tmp_;
};

#if defined(__linux__) && defined(ZEL_XLSXWRITER_SONAME)
// A file of the library's name that is no library, found first by the loader.
class BrokenLibraryInTheWay {
 public:
  explicit BrokenLibraryInTheWay(const std::string& folder) {
    fs::create_directories(folder);
    zel_test::WriteFile(folder + "/" + ZEL_XLSXWRITER_SONAME, "not a shared library\n");
    const char* previous = std::getenv("LD_LIBRARY_PATH");
    had_ = previous != nullptr;
    if (had_) previous_ = previous;
    setenv("LD_LIBRARY_PATH", folder.c_str(), 1);
  }
  ~BrokenLibraryInTheWay() {
    if (had_)
      setenv("LD_LIBRARY_PATH", previous_.c_str(), 1);
    else
      unsetenv("LD_LIBRARY_PATH");
  }

 private:
  bool had_ = false;
  std::string previous_;
};

TEST_F(WorkbookLibraryTest, OnlyAWorkbookNeedsTheLibraryAndOneThatCannotLoadIsSaidSo) {
  const std::string dir = tmp_ / "project";
  FreshCopy(dir);
  const std::string book = tmp_ / "scenarios.xlsx";
  const std::vector<std::string> scenarios = {"--cache-dir", Cache(),   "scenarios", dir,
                                              "--plant",     "GERMANY", "-o",        book};
  {
    const BrokenLibraryInTheWay broken(tmp_ / "lib");
    // Without a workbook the library is never loaded: the command runs as always.
    const RunResult page = RunZel({"--cache-dir", Cache(), "scenarios", dir, "--plant", "GERMANY"});
    ASSERT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(page.out.rfind("<!DOCTYPE html>", 0), 0u);

    const RunResult refused = RunZel(scenarios);
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find("xlsx output is not available in this build ("), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find(ZEL_XLSXWRITER_SONAME), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(book));
  }
  // With the library where the loader finds it, the same command writes the workbook.
  const RunResult written = RunZel(scenarios);
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(zel_test::ReadFile(book).substr(0, 4), std::string("PK\x03\x04", 4));
  EXPECT_EQ(zel_test::ExportOf(dir), *original_);
}
#endif

}  // namespace
