// The relocation report's line shapes.
#include "report/report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "report/report_rows.h"
#include "support/test_support.h"

namespace {

using zel_test::ReadFile;
using zel_test::TempDir;

// Writes through a report stream of a fresh file and gives back the file text.
template <typename Write>
std::string Written(Write write) {
  TempDir dir;
  const std::string path = dir / kReportFileName;
  FILE* stream = std::fopen(path.c_str(), "w");
  EXPECT_NE(stream, nullptr);
  write(stream);
  std::fclose(stream);
  return ReadFile(path);
}

TEST(ReportTest, ValueRowHasTheNumericShape) {
  const std::string text =
      Written([](FILE* f) { ReportValueRow(f, "PdTransmissionPrimaryVoltage", 33, 34.5); });
  EXPECT_EQ(text,
            "\n     |PdTransmissionPrimaryVoltage             | "
            "               33.000 |                34.500");
}

TEST(ReportTest, ValueRowBarIsOneColumnRightOfTextRows) {
  const std::string text = Written([](FILE* f) {
    ReportFormat(f, "\n 47 |%-40.40s | %21.21s | %21.21s", "Name", "a", "b");
    ReportValueRow(f, "Name", 1, 2);
  });
  const auto second = text.find('\n', 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(text.find('|', second) - second, text.find('|') + 1);
}

TEST(ReportTest, NamesCutAtFortyAndTextsAtTwentyOne) {
  const std::string name(45, 'N');
  const std::string value = "abcdefghijklmnopqrstuvwxyz";
  const std::string text = Written([&](FILE* f) {
    ReportFormat(f, "\n xx |%-40.40s | %21.21s | %21.21s", name.c_str(), value.c_str(), "x");
    ReportValueRow(f, name.c_str(), -1.23456, 1e6);
  });
  EXPECT_EQ(text, "\n xx |" + std::string(40, 'N') + " | abcdefghijklmnopqrstu | " +
                      std::string(20, ' ') + "x" + "\n     |" + std::string(40, 'N') + " | " +
                      std::string(15, ' ') + "-1.235 | " + std::string(10, ' ') + "1000000.000");
}

TEST(ReportTest, SectionsBeginWithLineFeedsAndFileEndsWithoutOne) {
  const std::string text = Written([](FILE* f) {
    ReportText(f, "\n\n--------PS Card information--------");
    ReportFormat(f, "\nZEQ#|%-40.40s | %21.21s | %21.21s", " ", "Before", "After Relocation");
    ReportValueRow(f, "PsDuration", 10, 12);
  });
  EXPECT_EQ(text.substr(0, 2), "\n\n");
  EXPECT_NE(text.back(), '\n');
  const std::string opening = "\n\n--------PS Card information--------\nZEQ#|" +
                              std::string(40, ' ') +
                              " |                Before |      After Relocation";
  EXPECT_EQ(text.substr(0, opening.size()), opening);
}

TEST(ReportTest, TextIsWrittenExactlyAndLongLinesAreCutToTheBuffer) {
  const std::string exact = "percent % and \\ stay as they are";
  const std::string longText(600, 'L');
  const std::string text = Written([&](FILE* f) {
    ReportText(f, exact.c_str());
    ReportFormat(f, "%s", longText.c_str());
  });
  EXPECT_EQ(text, exact + std::string(511, 'L'));
}

// The named shapes of the scaling and library sections, byte for byte: where
// each puts its bars is what lines the columns up under their headings.
TEST(ReportTest, ScalingAndLibraryShapes) {
  const std::string blank40(40, ' ');
  struct Case {
    const char* shape;
    std::function<void(FILE*)> write;
    std::string text;
  } cases[] = {
      {"section heading", [](FILE* f) { ReportSectionHeading(f, "Product Specification"); },
       "\n\n--------Product Specification--------"},
      {"scaling column heading", [](FILE* f) { ReportScalingColumnHeading(f, "Before", "After"); },
       "\n     | " + blank40 + " |                " + "Before |                 After"},
      {"value column heading", [](FILE* f) { ReportValueColumnHeading(f, "Unit Costs Before"); },
       "\n     |" + blank40 + " |     Unit Costs Before |      After Relocation"},
      {"narrow column heading", [](FILE* f) { ReportNarrowColumnHeading(f, "Before"); },
       "\n    |" + blank40 + " |                Before |      After Relocation"},
      {"input row", [](FILE* f) { ReportInputRow(f, "6", "Money Multiplier", 1.25); },
       "\n   6 | Money Multiplier                         |                       |"
       "                 1.250"},
      {"entry line", [](FILE* f) { ReportEntryLine(f, "PC PLC", "Item 1"); },
       "\n\n ******* For PC PLC: Item 1 *******"},
      {"shown field line", [](FILE* f) { ReportShownFieldLine(f, "EnEngineeringPhase", " "); },
       "\n  .......... EnEngineeringPhase =   .......... "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Written(c.write), c.text) << c.shape;
    EXPECT_EQ(Written([&](FILE*) { c.write(nullptr); }), "") << c.shape;
  }
}

TEST(ReportTest, AbsentStreamWritesNothing) {
  ReportText(nullptr, "text");
  ReportValueRow(nullptr, "name", 1, 2);
  ReportFormat(nullptr, "%s", "text");
  const std::string text = Written([](FILE* f) {
    ReportText(f, nullptr);
    ReportValueRow(f, nullptr, 0, 0);
  });
  EXPECT_EQ(text, "\n     |" + std::string(40, ' ') + " | " + std::string(16, ' ') + "0.000 | " +
                      std::string(16, ' ') + "0.000");
}

}  // namespace

// A report that does not reach the disk in full is noticed: the host fails the
// run instead of keeping a cut report.
TEST(ReportTest, AWriteThatDidNotReachTheFileIsNoted) {
  TempDir dir;
  zel_test::ScopedCurrentDir in_dir(dir.path());
  ResetReportWriteFailures();
  FILE* whole = OpenReport("w");
  ASSERT_NE(whole, nullptr);
  ReportText(whole, "\nall of it");
  CloseReport(whole);
  EXPECT_FALSE(ReportWritesFailed());
  EXPECT_EQ(ReadFile(dir / kReportFileName), "\nall of it");

  // The device that is always full: every write of the stream fails.
  std::remove(kReportFileName);
  ASSERT_EQ(symlink("/dev/full", kReportFileName), 0);
  FILE* full = OpenReport("a");
  ASSERT_NE(full, nullptr);
  for (int i = 0; i < 1000; ++i) ReportText(full, "\na row that cannot be kept");
  CloseReport(full);
  EXPECT_TRUE(ReportWritesFailed());
  ResetReportWriteFailures();
  EXPECT_FALSE(ReportWritesFailed());

  // A report that cannot be opened at all is no whole report either.
  std::remove(kReportFileName);
  ASSERT_EQ(mkdir(kReportFileName, 0700), 0);
  EXPECT_EQ(OpenReport("w"), nullptr);
  EXPECT_TRUE(ReportWritesFailed());
  ResetReportWriteFailures();
}
