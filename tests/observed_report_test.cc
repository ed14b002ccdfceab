// A run's summary and review header come from what the report's writer told
// while writing (report/report_observer.h), and say what reading the report
// back would say: on a report written through every shape, and on a real
// relocation whose staged report is made unreadable and emptied before the
// summary is made.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "api/guarded_run.h"
#include "exports/entry_points.h"
#include "host/report_folder.h"
#include "pages/change_list.h"
#include "pages/report_observed.h"
#include "pages/review_page.h"
#include "report/report.h"
#include "report/report_rows.h"
#include "support/relocation_fixture.h"
#include "support/test_support.h"

namespace zel_test {
namespace {

using zel_api::ObservedReport;
using zel_api::ReportTally;
using zel_api::ReviewHeader;
using zel_api::SectionCount;

std::string Describe(const std::vector<SectionCount>& sections) {
  std::string text;
  for (const SectionCount& s : sections)
    text += s.section + ": " + std::to_string(s.changed) + " of " + std::to_string(s.rows) + "; ";
  return text;
}

std::string Describe(const std::vector<std::pair<std::string, std::string>>& factors) {
  std::string text;
  for (const auto& [name, value] : factors) text += name + "=" + value + "; ";
  return text;
}

std::string Describe(const ReviewHeader& header) {
  return header.project + " | " + header.scenario + " | " + header.date + " | " + header.new_plant +
         " | " + header.new_engineering + " | " + Describe(header.factors);
}

// The text written by write, and what an observer heard of it.
template <typename Write>
std::string WrittenAndObserved(Write write, ObservedReport& observed) {
  TempDir dir;
  const std::string path = dir / kReportFileName;
  FILE* stream = std::fopen(path.c_str(), "wb");
  EXPECT_NE(stream, nullptr);
  {
    ScopedReportObserver observing(&observed);
    write(stream);
  }
  std::fclose(stream);
  return ReadFile(path);
}

TEST(ObservedReport, TellsWhatReadingTheReportBackFinds) {
  const ReportOpening opening = {
      "  Plant 7 ",     "Base case", "Sun Jan  3 00:37:55 2027\n", " GERMANY", "36",
      "UNITED KINGDOM", "41",        {1, 0.8123, 1234.5, -2, NAN}};
  ObservedReport observed;
  const std::string text = WrittenAndObserved(
      [&](FILE* f) {
        ReportTextRow(f, "  1 ", "Before any section", "1", "2");  // not counted
        ReportRunOpening(f, opening);
        ReportWideHeading(f, "T Card information");
        ReportColumnHeading(f);
        ReportTextRow(f, " 20 ", "Currency Description", "US Dollar", "Euro");
        ReportTextRow(f, " 12 ", "Units of Measure", "METRIC", "METRIC");
        // Columns are compared as they show: cut to 21 characters.
        ReportTextRow(f, "    ", "Long", "abcdefghijklmnopqrstuvwxyz-1", "abcdefghijklmnopqrstu-2");
        ReportRateRow(f, "  2 ", "Currency Conversion Rate", "1", 0.8);
        ReportCardHeading(f, "GCIVIL");
        ReportTextRow(f, "6768", "ConcreteCost", "100 USD/CY", "90 EUR/M3");
        ReportTightTextRow(f, "71.12", "RebarCost", "1 USD/LB", "1 USD/LB");
        ReportBlankedRow(f, "JapanIndex", "1.2");
        ReportNumberRow(f, "    ", "Same to three decimals", 1.0001, 1.0004);
        ReportNumberRow(f, "    ", "Not finite", -HUGE_VAL, 2);
        ReportValueRow(f, "Value", 1, 2);
        ReportValueRow(f, "Value not finite", NAN, NAN);
        ReportInputRow(f, "6", "Money Multiplier", 1.25);
        ReportWideHeading(f, "PD LINE information");
        ReportScalingColumnHeading(f, "Before", "After Relocation");
        ReportEntryLine(f, "PD LINE", "Line 1");
        ReportBeforeOnlyRow(f, "PdTransmissionPrimaryVoltage", 34.5);
        ReportValueRow(f, "PdTransmissionPrimaryVoltage", 34.5, 33);
        ReportWideHeading(f, "PD MAIN information");
        ReportBeforeOnlyRow(f, "PdMainSubstationPrimaryVoltage", INFINITY);
        ReportCardHeading(f, "EN P");
        ReportNumberedEntryLine(f, "Engineering Workforce", "1");
        ReportRebuiltFieldLine(f, "EnPhase", "Basic");
        ReportRebuiltRow(f, "  1 ", "EnPhase", "Deleted", "Basic");
        ReportItemRow(f, "WELDER", " ", "deleted", "12.5");
        ReportCardHeading(f, "X4LOC");
        ReportIndexRangeRow(f, "Piping", "100", "199", "deleted", "1.1", "1.2");
        ReportIndexRangeRow(f, "Civil", "200", "299", "deleted", "1.0", "1.0");
        // A heading held whole that ends in a blank heads a section all the
        // same (scaling writes EN D's so), under the card's one name.
        ReportHeadingText(f, "\n\n----------EN D Card information---------- ");
        ReportTextRow(f, "    ", "EnD", "1", "2");
        ReportHeadingText(f, "\n\n----------CD Card information----------");
        ReportTextRow(f, "    ", "Cd", "1", "1");
        ReportSectionHeading(f, "Product Specification");
        ReportValueRow(f, "Unit Cost", 0.5, 0.5);
        ReportCardHeading(f, "T");  // a section that comes back adds to its count
        ReportTextRow(f, "    ", "Again", "a", "b");
      },
      observed);

  ReportTally read;
  read.Text(text);
  ASSERT_FALSE(read.sections().empty());
  EXPECT_EQ(Describe(observed.tally().sections()), Describe(read.sections()));
  EXPECT_EQ(Describe(observed.tally().factors()), Describe(read.factors()));
  // The counts stand on their own too, not only beside the reading's.
  EXPECT_EQ(Describe(observed.tally().sections()),
            "T Card: 3 of 5; GCIVIL Card: 5 of 8; PD Card: 3 of 3; ENP Card: 2 of 2; "
            "X4LOC Card: 1 of 2; END Card: 1 of 1; CD Card: 0 of 1; Product Specification: 0 of "
            "1; ");

  ReviewHeader told, read_back;
  zel_api::TakeReportedHeader(observed.opening(), observed.tally().factors(), told);
  zel_api::ReadReportHeader(text, read_back);
  EXPECT_EQ(Describe(told), Describe(read_back));
  EXPECT_EQ(told.new_plant, "GERMANY (36)");
  EXPECT_EQ(told.date, "Sun Jan  3 00:37:55 2027");
}

TEST(ObservedReport, HearsNothingOfAnAbsentStreamOrAnotherScope) {
  ObservedReport observed;
  {
    ScopedReportObserver observing(&observed);
    ReportCardHeading(nullptr, "T");
    ReportTextRow(nullptr, "  1 ", "Field", "1", "2");
    ReportValueRow(nullptr, "Value", 1, 2);
  }
  TempDir dir;
  FILE* stream = std::fopen((dir / "report.txt").c_str(), "wb");
  ASSERT_NE(stream, nullptr);
  ReportCardHeading(stream, "T");  // no observer in scope
  ReportTextRow(stream, "  1 ", "Field", "1", "2");
  std::fclose(stream);
  EXPECT_TRUE(observed.tally().sections().empty());
  EXPECT_FALSE(observed.opening().seen);
  EXPECT_EQ(CurrentReportObserver(), nullptr);
}

// A real relocation through the guarded run: the staged report is emptied and
// its read access removed as soon as the system has written it, before the
// summary and the review page are made; both still say what the report said.
class UnreadableReportRun : public RelocationFixture {};

TEST_F(UnreadableReportRun, SummaryAndReviewHeaderDoNotReadTheReport) {
  Import();
  std::string written;      // the report as the system wrote it
  std::string page_header;  // the review page's header facts
  zel_api::RunSettings settings;
  settings.report = tmp_ / (std::string("out/") + kReportFileName);
  settings.review = tmp_ / "out/review.html";
  std::filesystem::create_directories(tmp_ / "out");
  zel_api::RunRecord record;
  const zel_api::Outcome outcome = zel_api::GuardedRun(
      ProjectDir(), settings, /*append=*/false,
      [&] {
        CzuProject project = CzuProject::FromDirectory(ProjectDir());
        QUANDEX request = Request("GERMANY", "UNITED KINGDOM");
        const bool ok = ZEL_RelocateProject(&project, &request) != 0;
        const std::string staged = zu::InReportFolder(kReportFileName);
        written = ReadFile(staged);
        std::FILE* emptied = std::fopen(staged.c_str(), "wb");
        if (emptied) std::fclose(emptied);
#ifndef _WIN32
        chmod(staged.c_str(), 0);  // root reads it all the same: emptied too
#endif
        return ok;
      },
      record,
      [&](const zel_api::RunRecord& run, const zel_api::ChangeList&,
          const zel_api::PageSink& sink) {
        ReviewHeader header;
        zel_api::TakeReportedHeader(run.opening, run.factors, header);
        page_header = Describe(header);
        return sink("page");
      });
  ASSERT_TRUE(outcome.ok()) << outcome.message;
#ifndef _WIN32
  chmod(settings.report.c_str(), 0600);
#endif
  ASSERT_EQ(ReadFile(settings.report), "");  // what was left on disk says nothing

  ASSERT_NE(written.find("T Card information"), std::string::npos);
  ReportTally read;
  read.Text(written);
  EXPECT_EQ(Describe(record.sections), Describe(read.sections()));
  EXPECT_EQ(Describe(record.factors), Describe(read.factors()));
  zel_api::RunRecord read_record = record;
  read_record.sections = read.sections();
  EXPECT_EQ(zel_api::RunSummaryTail(record, false), zel_api::RunSummaryTail(read_record, false));
  EXPECT_GT(zel_api::ValuesChanged(record), 0);

  ReviewHeader read_back;
  zel_api::ReadReportHeader(written, read_back);
  EXPECT_EQ(page_header, Describe(read_back));
  EXPECT_NE(read_back.new_plant.find("GERMANY"), std::string::npos);
}

}  // namespace
}  // namespace zel_test
