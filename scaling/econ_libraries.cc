#include "scaling/econ_libraries.h"

#include <cstdio>
#include <string>

#include "host/czu_config.h"
#include "host/missing_value.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

// Where a section's column heading puts its first bars (report/report_rows.h).
enum class ColumnHeading { kScaling, kValue, kNarrow };

void WriteColumnHeading(FILE* report, ColumnHeading shape, const char* before) {
  switch (shape) {
    case ColumnHeading::kScaling:
      ReportScalingColumnHeading(report, before, "After Relocation");
      break;
    case ColumnHeading::kValue:
      ReportValueColumnHeading(report, before);
      break;
    case ColumnHeading::kNarrow:
      ReportNarrowColumnHeading(report, before);
      break;
  }
}

// A streams configuration and how its section is headed in the report.
struct StreamSection {
  int typeCode;
  const char* title;
  ColumnHeading columns;  // before "Unit Costs Before"
};
constexpr StreamSection kRawMaterials = {1805, "Raw Material Specification",
                                         ColumnHeading::kScaling};
constexpr StreamSection kProducts = {1905, "Product Specification", ColumnHeading::kValue};
constexpr StreamSection kUtilities = {2005, "Utilities Specification", ColumnHeading::kValue};

// A configuration record, the fields multiplied (in this order) and how its
// section is headed; its rows are ReportValueRow rows.
struct RecordSection {
  int typeCode;
  const char* title;
  ColumnHeading columns;
  const char* columnBefore;
  const char* const* fields;
};
// Field names of the operating-cost record 2305.
constexpr const char* kOperatingCostFields[] = {
    "Electricity", "Fuel", "Instrument Air", "Operator", "Potable Water", "Supervisor", nullptr};
// Field names of the investment-analysis record 2405.
constexpr const char* kInvestmentFields[] = {"Laboratory Charges", "Operating Supplies", nullptr};

constexpr RecordSection kOperatingCosts = {kOperatingCostRecordType, "Operating Cost Specification",
                                           ColumnHeading::kValue, "Before", kOperatingCostFields};
// The column heading has no blank before its first bar, unlike the rows.
constexpr RecordSection kInvestmentAnalysis = {2405, "Investment Analysis Specification",
                                               ColumnHeading::kNarrow, "Unit Costs Before",
                                               kInvestmentFields};

// Field names of a stream record.
constexpr const char* kDescriptionField = "Description";
constexpr const char* kUnitCostField = "Unit Cost";

// Multiplies field of object by multiplier when it holds a number; the units it
// carries stay. Returns 1 with old and new filled when it did.
int MultiplyField(CzuGenericObject& object, const char* field, double multiplier, double& before,
                  double& after) {
  char units[256] = {};
  if (!object.GetValue(field, before, units)) return 0;
  after = before * multiplier;
  object.SetValue(field, after, units, 0);
  return 1;
}

// Multiplies the unit cost of every stream of an opened configuration and
// commits it.
void AdjustStreams(CzuProjectStreamsConfig& streams, FILE* report, double multiplier) {
  CStrList names;
  streams.GetEntries(names, nullptr, nullptr);
  for (const std::string& name : names.items()) {
    CzuProjectConfig* stream = streams.InstantiateEntry(name.c_str());
    if (!stream) continue;
    char description[200] = {};
    stream->GetValue(kDescriptionField, description);
    // A missing description shows as nothing; a line feed inside would break
    // the row.
    if (IsMissingValue(description)) description[0] = '\0';
    replace_newline_withblank(description);
    double before = 0;
    double after = 0;
    if (MultiplyField(*stream, kUnitCostField, multiplier, before, after)) {
      ReportValueRow(report, description, before, after);
    }
    delete stream;
  }
  streams.Commit();
}

void WriteStreamHeadings(FILE* report, const StreamSection& section) {
  ReportSectionHeading(report, section.title);
  WriteColumnHeading(report, section.columns, "Unit Costs Before");
}

// Writes the section's heading and column heading, then adjusts its streams.
// 0 when the configuration cannot be opened.
int AdjustStreamSection(CzuProject& project, const StreamSection& section, FILE* report,
                        double multiplier) {
  WriteStreamHeadings(report, section);
  CzuProjectStreamsConfig streams(project, section.typeCode, 0);
  if (!streams.IsValid()) return 0;
  AdjustStreams(streams, report, multiplier);
  return 1;
}

int AdjustRecordSection(CzuProject* project, const RecordSection& section, double multiplier) {
  FILE* report = OpenReport("a");
  ReportSectionHeading(report, section.title);
  WriteColumnHeading(report, section.columns, section.columnBefore);
  int result = 0;
  if (project) {
    CzuProjectConfig record(*project, section.typeCode, nullptr, 0);
    if (record.IsValid()) {
      for (const char* const* field = section.fields; *field; ++field) {
        double before = 0;
        double after = 0;
        if (MultiplyField(record, *field, multiplier, before, after)) {
          ReportValueRow(report, *field, before, after);
        }
      }
      record.Commit();
      result = 1;
    }
  }
  CloseReport(report);
  return result;
}

// One step of the driver: its status line 3 and its section.
struct LibraryStep {
  int percent;
  const char* text;
  int (*adjust)(CzuProject*, double);
};
// "Utiliy" is the system's own status text.
constexpr LibraryStep kLibrarySteps[] = {
    {20, "Raw Material and Product Specifications", &AdjustRawMaterialProductSpecs},
    {40, "Utiliy Specifications", &AdjustUtilitySpecs},
    {60, "Operating Costs", &AdjustOperatingCosts},
    {80, "Investment Analysis", &AdjustInvestmentAnalysis},
};

}  // namespace

int AdjustRawMaterialProductSpecs(CzuProject* pProject, double dMoneyMultiplier) {
  FILE* report = OpenReport("a");
  int result = 0;
  if (pProject && AdjustStreamSection(*pProject, kRawMaterials, report, dMoneyMultiplier)) {
    // The products follow the raw materials, headed only once their
    // configuration has opened.
    CzuProjectStreamsConfig products(*pProject, kProducts.typeCode, 0);
    if (products.IsValid()) {
      WriteStreamHeadings(report, kProducts);
      AdjustStreams(products, report, dMoneyMultiplier);
      result = 1;
    }
  }
  CloseReport(report);
  return result;
}

int AdjustUtilitySpecs(CzuProject* pProject, double dMoneyMultiplier) {
  FILE* report = OpenReport("a");
  int result = 0;
  if (pProject) {
    result = AdjustStreamSection(*pProject, kUtilities, report, dMoneyMultiplier);
  } else {
    WriteStreamHeadings(report, kUtilities);
  }
  CloseReport(report);
  return result;
}

int AdjustOperatingCosts(CzuProject* pProject, double dMoneyMultiplier) {
  return AdjustRecordSection(pProject, kOperatingCosts, dMoneyMultiplier);
}

int AdjustInvestmentAnalysis(CzuProject* pProject, double dMoneyMultiplier) {
  return AdjustRecordSection(pProject, kInvestmentAnalysis, dMoneyMultiplier);
}

int AdjustEconLibraries(CzuProject* pProject, double dMoneyMultiplier) {
  status_init("Adjusting Libraries: ", 0, 0);
  status_write(5, 2, nullptr);
  status_write(5, 3, "");
  status_write(5, 4, "");

  if (!(dMoneyMultiplier > 0)) {
    m_printf("Warning: Invalid input for Money Multiplier = %f.  Value set to 1.0",
             dMoneyMultiplier);
    status_close();
    return 0;
  }

  int result = 0;
  for (const LibraryStep& step : kLibrarySteps) {
    status_write(step.percent, 3, step.text);
    result = step.adjust(pProject, dMoneyMultiplier);  // only the last result counts
  }
  status_close();
  return result;
}
