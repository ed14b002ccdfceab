// The relocation report's line shapes.
#include "report/report.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/report_folder.h"
#include "host/system_constants.h"
#include "report/report_rows.h"
#include "support/test_support.h"

namespace {

using zel_test::ReadFile;
using zel_test::TempDir;

// Writes through a report stream of a fresh file and gives back the file text
// (opened as binary: the bytes the report writes, LF line ends on Windows too).
template <typename Write>
std::string Written(Write write) {
  TempDir dir;
  const std::string path = dir / kReportFileName;
  FILE* stream = std::fopen(path.c_str(), "wb");
  EXPECT_NE(stream, nullptr);
  write(stream);
  std::fclose(stream);
  return ReadFile(path);
}

// A value row has no tag, only five blanks before its first bar. Numbers are right-aligned in 21
// columns with three decimals, so 33 reads 33.000.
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
  // The search starts at 1 because the text itself begins with a line feed, and this one has to be
  // the second row's.
  const auto second = text.find('\n', 1);
  ASSERT_NE(second, std::string::npos);
  // In the first row the bar is 5 characters after its line feed, in the value row 6. Both sides
  // measure from the line feed of their own row.
  EXPECT_EQ(text.find('|', second) - second, text.find('|') + 1);
}

TEST(ReportTest, NamesCutAtFortyAndTextsAtTwentyOne) {
  const std::string name(45, 'N');
  const std::string value = "abcdefghijklmnopqrstuvwxyz";
  const std::string text = Written([&](FILE* f) {
    ReportFormat(f, "\n xx |%-40.40s | %21.21s | %21.21s", name.c_str(), value.c_str(), "x");
    // The name is cut like the text row's, but numbers are rounded and padded: -1.23456 becomes
    // -1.235 behind 15 blanks, and 1e6 takes 11 characters behind 10 blanks.
    ReportValueRow(f, name.c_str(), -1.23456, 1e6);
  });
  EXPECT_EQ(text, "\n xx |" + std::string(40, 'N') + " | abcdefghijklmnopqrstu | " +
                      std::string(20, ' ') + "x" + "\n     |" + std::string(40, 'N') + " | " +
                      std::string(15, ' ') + "-1.235 | " + std::string(10, ' ') + "1000000.000");
}

// Each line brings its line feed at its front, so a row is ended only by the next one and the last
// row stays open. Code that appends to or splits a report has to allow for this.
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

// ReportText does not read its argument as a format, so a percent sign passes through.
// ReportFormat composes a line in a buffer of fixed size: of 600 characters 511 remain.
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
      // The shapes of the general-data, power-distribution and rebuilt
      // engineering cards.
      {"wide heading", [](FILE* f) { ReportWideHeading(f, "PD MAIN information"); },
       "\n\n----------PD MAIN information----------"},
      {"rate row", [](FILE* f) { ReportRateRow(f, "  2 ", "Currency Conversion Rate", "1", 1.38); },
       "\n  2 |Currency Conversion Rate                 |                     1 |"
       "                 1.380"},
      {"before-only row", [](FILE* f) { ReportBeforeOnlyRow(f, "PdMainVoltage", 34.5); },
       "\n     |PdMainVoltage                            |                34.500 |" +
           std::string(22, ' ')},
      {"before-only row, not finite",
       [](FILE* f) { ReportBeforeOnlyRow(f, "PdMainVoltage", -HUGE_VAL); },
       "\n     |PdMainVoltage                            |                  -inf |" +
           std::string(22, ' ')},
      {"rebuilt row", [](FILE* f) { ReportRebuiltRow(f, "  7 ", "EnPhase", "Deleted", "Basic"); },
       "\n  7 |EnPhase                                  |               Deleted |"
       "                 Basic "},
      {"numbered entry line",
       [](FILE* f) { ReportNumberedEntryLine(f, "Engineering Workforce", "1"); },
       "\n\n ******* For Engineering Workforce # 1 *******"},
      {"rebuilt field line", [](FILE* f) { ReportRebuiltFieldLine(f, "EnPhase", "Basic"); },
       "\n  ..........EnPhase= Basic .......... "},
      {"entry line, blank before the colon", [](FILE* f) { ReportEntryLine(f, "PD MAIN ", "1"); },
       "\n\n ******* For PD MAIN : 1 *******"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Written(c.write), c.text) << c.shape;
    EXPECT_EQ(Written([&](FILE*) { c.write(nullptr); }), "") << c.shape;
  }
}

// A null stream or a null text is passed over, but a null name still gives a full row, with 40
// blanks in the name's place, so the columns keep their positions.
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

#ifndef _WIN32
  // The device that is always full: every write of the stream fails. Windows
  // has no such device; the open that fails below still shows the note.
  std::remove(kReportFileName);
  ASSERT_EQ(symlink("/dev/full", kReportFileName), 0);
  FILE* full = OpenReport("a");
  ASSERT_NE(full, nullptr);
  for (int i = 0; i < 1000; ++i) ReportText(full, "\na row that cannot be kept");
  CloseReport(full);
  EXPECT_TRUE(ReportWritesFailed());
  ResetReportWriteFailures();
  EXPECT_FALSE(ReportWritesFailed());
#endif

  // A report that cannot be opened at all is no whole report either.
  std::remove(kReportFileName);
  ASSERT_TRUE(std::filesystem::create_directory(kReportFileName));
  EXPECT_EQ(OpenReport("w"), nullptr);
  EXPECT_TRUE(ReportWritesFailed());
  ResetReportWriteFailures();
}

// The report opens in the calling thread's report folder: the current
// directory is never where it lands while one is set, scopes nest and put
// back the folder they found, and another thread (no folder of its own)
// opens its report in the current directory meanwhile, its failures its own.
TEST(ReportTest, TheReportOpensInTheCallingThreadsFolder) {
  TempDir cwd, outer, inner;
  zel_test::ScopedCurrentDir in_cwd(cwd.path());
  ResetReportWriteFailures();
  auto write = [](const char* text) {
    FILE* stream = OpenReport("a");
    ASSERT_NE(stream, nullptr);
    ReportText(stream, text);
    CloseReport(stream);
  };
  {
    zu::ScopedReportFolder in_outer(outer.path());
    write("\nouter");
    {
      zu::ScopedReportFolder in_inner(inner.path() + "/");
      write("\ninner");
    }
    write("\nouter again");
    std::thread other([&] {
      EXPECT_EQ(zu::ReportFolder(), "");
      write("\nother thread");
      // A report that cannot be opened on this thread fails this thread's
      // writes only.
      zu::ScopedReportFolder missing(cwd / "no-such-folder");
      EXPECT_EQ(OpenReport("w"), nullptr);
      EXPECT_TRUE(ReportWritesFailed());
    });
    other.join();
    EXPECT_FALSE(ReportWritesFailed());
  }
  EXPECT_EQ(zu::ReportFolder(), "");
  EXPECT_EQ(ReadFile(outer / kReportFileName), "\nouter\nouter again");
  EXPECT_EQ(ReadFile(inner / kReportFileName), "\ninner");
  EXPECT_EQ(ReadFile(cwd / kReportFileName), "\nother thread");
}

// The rows composed without printf read exactly as printf writes their
// formats, for texts of every length (cut, padded, past the line's cut, null)
// and numbers of every kind (rounding ties, negative zero, large, not finite).
TEST(ReportTest, RowsWithoutPrintfReadAsPrintfWritesThem) {
  const std::string long_tag(600, 'T');
  const std::string field40(40, 'f');
  const std::vector<const char*> texts = {"",
                                          "x",
                                          "ItemNumber",
                                          field40.c_str(),
                                          "FieldNameLongerThanFortyCharactersInAllOfIt!",
                                          "12345",
                                          "a very long before value that is cut at twenty-one",
                                          nullptr,
                                          long_tag.c_str()};
  std::vector<double> numbers = {
      0.0,     -0.0,    0.0005, 0.0015, 0.0625,     -0.0625,           1.0625,   2.5e-4,
      -2.5e-4, 1.0 / 3, 33,     34.5,   -1234.5675, 999999999999999.9, 1e15 - 1, 1e15,
      -1e15,   1e300,   5e-324, NAN,    -NAN,       INFINITY,          -INFINITY};
  std::mt19937_64 random(7);
  for (int i = 0; i < 2000; ++i) {
    const double magnitude = std::pow(10.0, std::uniform_real_distribution<>(-6, 17)(random));
    numbers.push_back((i % 2 ? -1 : 1) * magnitude *
                      std::uniform_real_distribution<>(0, 1)(random));
    numbers.push_back(
        std::ldexp(static_cast<double>(random() % 100000), -static_cast<int>(i % 12)));
  }
  auto printed = [](const char* format, auto... args) {
    char line[kTextSize];
    const int length = std::snprintf(line, sizeof line, format, args...);
    return std::string(line,
                       std::min<std::size_t>(static_cast<std::size_t>(length), kTextSize - 1));
  };
  // glibc's printf writes a null text cut shorter than "(null)" as nothing,
  // and the report does so on every system; Windows' runtime would write
  // "(nul" instead.
  auto NullCutAsGlibc = [](const char* text, int precision) {
    return text || precision >= 6 ? text : "";
  };
  for (const char* a : texts) {
    for (const char* b : texts) {
      EXPECT_EQ(Written([&](FILE* f) { ReportTextRow(f, a, b, a, b); }),
                printed("\n%s|%-40.40s | %21.21s | %21.21s", a, b, a, b));
      EXPECT_EQ(Written([&](FILE* f) { ReportItemRow(f, a, b, b, a); }),
                printed("\n%4.4s|%-40.40s | %21.21s | %21.21s", NullCutAsGlibc(a, 4), b, b, a));
    }
  }
  TempDir dir;
  FILE* stream = std::fopen((dir / kReportFileName).c_str(), "wb");
  ASSERT_NE(stream, nullptr);
  std::string expected;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const double before = numbers[i], after = numbers[(i * 7 + 3) % numbers.size()];
    const char* text = texts[i % texts.size()];
    ReportValueRow(stream, text, before, after);
    expected +=
        printed("\n%4.4s |%-40.40s | %21.3f | %21.3f", " ", text ? text : "", before, after);
    ReportNumberRow(stream, text, "Field", before, after);
    expected += printed("\n%s|%-40.40s | %21.3f | %21.3f", text, "Field", before, after);
  }
  std::fclose(stream);
  // Row by row, so that a difference shows the row it is in.
  auto rows = [](const std::string& text) {
    std::vector<std::string> split;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t next = std::min(text.find('\n', at + 1), text.size());
      split.push_back(text.substr(at, next - at));
      at = next;
    }
    return split;
  };
  const std::vector<std::string> written = rows(ReadFile(dir / kReportFileName));
  const std::vector<std::string> wanted = rows(expected);
  ASSERT_EQ(written.size(), wanted.size());
  for (std::size_t i = 0, differences = 0; i < wanted.size() && differences < 5; ++i) {
    EXPECT_EQ(written[i], wanted[i]) << "row " << i;
    if (written[i] != wanted[i]) ++differences;
  }
}
