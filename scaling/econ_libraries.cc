#include "scaling/econ_libraries.h"

#include <cstdio>
#include <string>

#include "host/czu_config.h"
#include "host/services.h"
#include "report/report.h"

namespace {

// A streams configuration and how its section is headed in the report.
struct StreamSection {
  int typeCode;
  const char* heading;
  const char* columnFormat;  // filled with " ", " ", "Unit Costs Before", "After Relocation"
};
constexpr StreamSection kRawMaterials = {1805, "\n\n--------Raw Material Specification--------",
                                         "\n%4.4s | %-40.40s | %21.21s | %21.21s"};
constexpr StreamSection kProducts = {1905, "\n\n--------Product Specification--------",
                                     "\n%4.4s |%-40.40s | %21.21s | %21.21s"};
constexpr StreamSection kUtilities = {2005, "\n\n--------Utilities Specification--------",
                                      "\n%4.4s |%-40.40s | %21.21s | %21.21s"};

// A configuration record, the fields multiplied (in this order) and its
// report shapes.
struct RecordSection {
  int typeCode;
  const char* heading;
  const char* columnFormat;
  const char* columnBefore;
  const char* rowFormat;
  const char* const* fields;
};
// Field names of the operating-cost record 2305.
constexpr const char* kOperatingCostFields[] = {
    "Electricity", "Fuel", "Instrument Air", "Operator", "Potable Water", "Supervisor", nullptr};
// Field names of the investment-analysis record 2405.
constexpr const char* kInvestmentFields[] = {"Laboratory Charges", "Operating Supplies", nullptr};

constexpr RecordSection kOperatingCosts = {2305,
                                           "\n\n--------Operating Cost Specification--------",
                                           "\n%4.4s |%-40.40s | %21.21s | %21.21s",
                                           "Before",
                                           "\n%4.4s |%-40.40s | %21.3f | %21.3f",
                                           kOperatingCostFields};
// The column heading has no blank before its first bar, unlike the rows.
constexpr RecordSection kInvestmentAnalysis = {
    2405,
    "\n\n--------Investment Analysis Specification--------",
    "\n%-4.4s|%-40.40s | %21.21s | %21.21s",
    "Unit Costs Before",
    "\n%-4.4s |%-40.40s | %21.3f | %21.3f",
    kInvestmentFields};

constexpr const char* kStreamRowFormat = "\n%4.4s |%-40.40s | %21.3f | %21.3f";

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

void WriteColumnHeading(FILE* report, const char* format, const char* before) {
  ReportFormat(report, format, " ", " ", before, "After Relocation");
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
    // A description that begins with a line feed is missing; one inside would
    // break the row.
    if (description[0] == '\n') description[0] = '\0';
    replace_newline_withblank(description);
    double before = 0;
    double after = 0;
    if (MultiplyField(*stream, kUnitCostField, multiplier, before, after)) {
      ReportFormat(report, kStreamRowFormat, " ", description, before, after);
    }
    delete stream;
  }
  streams.Commit();
}

void WriteStreamHeadings(FILE* report, const StreamSection& section) {
  ReportText(report, section.heading);
  WriteColumnHeading(report, section.columnFormat, "Unit Costs Before");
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
  ReportText(report, section.heading);
  WriteColumnHeading(report, section.columnFormat, section.columnBefore);
  int result = 0;
  if (project) {
    CzuProjectConfig record(*project, section.typeCode, nullptr, 0);
    if (record.IsValid()) {
      for (const char* const* field = section.fields; *field; ++field) {
        double before = 0;
        double after = 0;
        if (MultiplyField(record, *field, multiplier, before, after)) {
          ReportFormat(report, section.rowFormat, " ", *field, before, after);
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
