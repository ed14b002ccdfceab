// The relocation object: what construction takes from the request, the
// relocation database and the standard basis, its getters, and the status
// sequence of Process.
#include "relocation/zel_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

using ZelObjectTest = RelocationFixture;

// Construction alone fills the context; Process is never called here. The plant is asked for in
// lower case and still gets code 36, so location names match whatever their case. The null
// engineering location counts as retained, which leaves its relocated flag at 0.
TEST_F(ZelObjectTest, TakesRequestChoicesPathsAndStandardBasis) {
  Import();
  QUANDEX request = Request("germany", nullptr);
  request.bRetainSchedule = 1;
  // An odd value on purpose: the context must hold 7, so the flag is carried over as given and not
  // reduced to 0 or 1. The construction escalation flag is not set here and must come out as 0.
  request.bRetainEngrEscalation = 7;
  {
    Relocation zel(Project(), &request);
    EXPECT_EQ(zel.context.plant.relocated, 1);
    EXPECT_EQ(zel.context.engr.relocated, 0);
    EXPECT_STREQ(zel.context.plant.symbol, "36");
    EXPECT_EQ(zel.context.retainSchedule, 1);
    EXPECT_EQ(zel.context.retainConstrEscalation, 0);
    EXPECT_EQ(zel.context.retainEngrEscalation, 7);
    EXPECT_EQ(zel.context.userInstance, Project().UserInstance());
    EXPECT_STREQ(zel.context.projectName, "Demo Plant");
    EXPECT_STREQ(zel.context.scenarioName, "Base");
    EXPECT_EQ(std::string(zel.context.stdPath), ProjectDir() + "/STD");
    EXPECT_STREQ(zel.context.basis.countryBase, "US");
    EXPECT_STREQ(zel.context.basis.unitsOfMeasure, "IP");
    EXPECT_STREQ(zel.context.basis.currencySymbol, "USD");
    EXPECT_STREQ(zel.context.basis.currencyDescription, "US DOLLARS");
    EXPECT_EQ(zel.context.factors.IPCEX_wrtoCB, 1.0);
    // 15 can only come from the project's record, as the fallback for a missing percentage is 10.
    // The rate of 1.0 above equals its own fallback.
    EXPECT_EQ(zel.context.basis.contingencyPercent, 15.0);
  }
  EXPECT_EQ(Report(), "");  // created, truncated, nothing written yet
}

// The plant code of a retained plant location follows the project's country
// symbol; the engineering code is always the database's.
TEST_F(ZelObjectTest, RetainedPlantLocationTakesTheProjectsCode) {
  // Letter symbols are turned into codes whatever their case ("jp" gives 11, "Eu" gives 36), while
  // a symbol that is already a number passes through ("24" stays 24). An empty symbol takes the
  // code the database lists for the sentinel name, 99 in the last case, or stays empty when none
  // is listed.
  struct Case {
    const char* countrySymbol;
    bool sentinelListed;
    const char* plantCode;
  } cases[] = {
      {"US", false, "66"}, {"jp", false, "11"}, {"Eu", false, "36"}, {"uk", false, "41"},
      {"24", false, "24"}, {"", false, ""},     {"", true, "99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("country symbol '") + c.countrySymbol + "'");
    // Each case edits the documents between Restart and Import: Restart drops what the case before
    // it changed, and an edit made after Import would not reach the stores.
    Restart();
    if (c.sentinelListed)
      relocdb_["objects"]["###___Location Symbols"]["_ORIGINAL_  RETAIN UNRELOCATED"] = 99;
    Import();
    // The sentinel is recognised in mixed case too, but its two blanks count.
    QUANDEX request = Request("_ORIGINAL_  retain unrelocated", "germany");
    std::snprintf(request.szProjCountrySymbol, sizeof request.szProjCountrySymbol, "%s",
                  c.countrySymbol);
    Relocation zel(Project(), &request);
    EXPECT_EQ(zel.context.plant.relocated, 0);
    EXPECT_EQ(zel.context.engr.relocated, 1);
    EXPECT_STREQ(zel.context.plant.symbol, c.plantCode);
    EXPECT_STREQ(zel.context.engr.symbol, "36");
  }
}

// Unlike the plant, a retained engineering location does not look at the project's country symbol:
// its code is the one listed for the sentinel name, or empty when the database lists none.
TEST_F(ZelObjectTest, RetainedEngineeringLocationKeepsTheListedCode) {
  relocdb_["objects"]["###___Location Symbols"]["_ORIGINAL_  RETAIN UNRELOCATED"] = 66;
  Import();
  QUANDEX request = Request("GERMANY", nullptr);
  {
    // Closed before the stores are imported again (see plant_values_test).
    Relocation listed(Project(), &request);
    EXPECT_EQ(listed.context.engr.relocated, 0);
    EXPECT_STREQ(listed.context.engr.symbol, "66");
  }

  // Restart also takes the listed 66 out again, so the same request now meets a database without
  // the sentinel.
  Restart();
  Import();
  Relocation unlisted(Project(), &request);
  EXPECT_EQ(unlisted.context.engr.relocated, 0);
  EXPECT_STREQ(unlisted.context.engr.symbol, "");
  // A sentinel with one blank is an ordinary location name.
  QUANDEX oneBlank = Request("GERMANY", "_Original_ Retain Unrelocated");
  Relocation ordinary(Project(), &oneBlank);
  EXPECT_EQ(ordinary.context.engr.relocated, 1);
}

TEST_F(ZelObjectTest, StandardBasisRateAndContingencyFallBack) {
  // A rate or percentage is used only when it is above zero; otherwise the rate becomes 1 and the
  // contingency 10. So -2 and -5 give 1 and 10, as do zeros. Text is read as a number where it can
  // be: "3" gives 3, while "not a number" falls back to 1. A null here stands for a key that is
  // absent.
  struct Case {
    ordered_json rate;
    ordered_json contingency;
    double ipcex;
    double contingencyPercent;
  } cases[] = {
      {4.0, 12.5, 4.0, 12.5},        {0.0, 0.0, 1.0, 10.0},           {-2.0, -5.0, 1.0, 10.0},
      {nullptr, nullptr, 1.0, 10.0}, {"not a number", "3", 1.0, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate.dump() + " / " + c.contingency.dump());
    Restart();
    auto& basis = project_["records"]["2326"];
    // Both keys go first, so that a null case leaves the record without the key instead of with a
    // JSON null.
    basis.erase("Currency Conversion Rate");
    basis.erase("Contingencies - %");
    if (!c.rate.is_null()) basis["Currency Conversion Rate"] = c.rate;
    if (!c.contingency.is_null()) basis["Contingencies - %"] = c.contingency;
    Import();
    QUANDEX request = Request("GERMANY", nullptr);
    Relocation zel(Project(), &request);
    EXPECT_EQ(zel.context.factors.IPCEX_wrtoCB, c.ipcex);
    EXPECT_EQ(zel.context.basis.contingencyPercent, c.contingencyPercent);
  }
}

// Values beginning with a line feed count as missing; values too long for
// their member are cut to fit it.
TEST_F(ZelObjectTest, StandardBasisTextsMissingOrCut) {
  // Only a line feed at the start empties a value; the one at the end of "USD\n" is kept. The cuts
  // leave 24 characters of the currency description and 9 of the country base.
  auto& basis = project_["records"]["2326"];
  basis["Units of Measure"] = "\nMETRIC";
  basis["Currency Symbol"] = "USD\n";
  basis["Currency Description"] = "UNITED STATES DOLLARS, 2026 BASIS";
  basis["Country Base"] = "USA-EXTENDED-BASE";
  Import();
  QUANDEX request = Request("GERMANY", nullptr);
  Relocation zel(Project(), &request);
  EXPECT_STREQ(zel.context.basis.unitsOfMeasure, "");
  EXPECT_STREQ(zel.context.basis.currencySymbol, "USD\n");
  EXPECT_STREQ(zel.context.basis.currencyDescription, "UNITED STATES DOLLARS, 2");
  EXPECT_STREQ(zel.context.basis.countryBase, "USA-EXTEN");
}

// A missing record does not stop construction: texts stay empty, the numbers take the same
// fallbacks as unusable values, and two messages reach the host in this order.
TEST_F(ZelObjectTest, StandardBasisRecordMissing) {
  project_["records"].erase("2326");
  Import();
  QUANDEX request = Request("GERMANY", "GERMANY");
  Relocation zel(Project(), &request);
  EXPECT_STREQ(zel.context.basis.countryBase, "");
  EXPECT_EQ(zel.context.factors.IPCEX_wrtoCB, 1.0);
  EXPECT_EQ(zel.context.basis.contingencyPercent, 10.0);
  EXPECT_EQ(host_.Messages(),
            (std::vector<std::string>{
                "FATAL ERROR: Tcards Validity failed in DetermineZelValues_fromSTD: Please report "
                "to Technical Support",
                "CODE ERROR -  ERROR in ZEL_DetermineZelValues_RelocDB\n"}));
}

// Without the database, construction gives up before it reads the request's locations or the
// project's path, so both relocated flags stay 0 although GERMANY was asked for. Process can still
// be called: it returns 1 after a single message box and writes no status line.
TEST_F(ZelObjectTest, RelocationDatabaseMissingSkipsInitialisation) {
  relocdb_ = nullptr;
  Import();
  QUANDEX request = Request("GERMANY", "GERMANY");
  Relocation zel(Project(), &request);
  EXPECT_EQ(host_.Messages(),
            std::vector<std::string>{"ERROR - Could not instantiate pZELDB_Obj\n"});
  EXPECT_EQ(zel.context.plant.relocated, 0);
  EXPECT_EQ(zel.context.engr.relocated, 0);
  EXPECT_STREQ(zel.context.stdPath, "");
  host_.Clear();
  EXPECT_EQ(zel.object->Process(), 1);
  EXPECT_EQ(Calls("MessageBoxA").size(), 1u);
  EXPECT_TRUE(StatusLines().empty());
}

// The locations come from the relocation database and are still resolved; only what depends on the
// project stays empty or at its fallback. The single message also shows that the absent standard
// basis is not reported on top of the unknown project.
TEST_F(ZelObjectTest, UnknownProjectIsReportedAndCardsFindNothing) {
  Import();
  CzuProject unknown(1, "No Such Project", "");
  QUANDEX request = Request("GERMANY", "GERMANY");
  Relocation zel(unknown, &request);
  EXPECT_EQ(host_.Messages(), std::vector<std::string>{"Invalid Project:  Unable to relocate"});
  EXPECT_EQ(zel.context.plant.relocated, 1);
  EXPECT_STREQ(zel.context.plant.symbol, "36");
  EXPECT_STREQ(zel.context.stdPath, "");
  EXPECT_STREQ(zel.context.basis.countryBase, "");
  EXPECT_EQ(zel.context.factors.IPCEX_wrtoCB, 1.0);
}

TEST_F(ZelObjectTest, GettersReturnTheFactorsInTheirOrder) {
  Import();
  QUANDEX request = Request("GERMANY", "FRANCE");
  CZelObject zel(Project(), &request);
  double a = 0, b = 0, c = 0, d = 0;
  EXPECT_EQ(zel.Get_ConvFactors(a, b, c, d), 1);
  EXPECT_EQ(a, 2.0);         // PLCEX_wrtoCB
  EXPECT_EQ(b, 2.0);         // ConvRatePLCUperILCU = 2 / 1
  EXPECT_EQ(c, 4.0);         // ConvRatePLCUperELCU = 2 / 0.5
  // 100 / 80 = 1.25.
  EXPECT_EQ(d, 100 / 80.0);  // man-hour multiplier
  double e = 0;
  EXPECT_EQ(zel.Get_ConvFactors_PLCUperILCU(e), 1);
  EXPECT_EQ(e, 2.0);
  CzuString pl, il, units;
  zel.Get_GELEC_FREQ_PL(pl);
  zel.Get_GELEC_FREQ_IL(il);
  zel.Get_WIRE_SIZE_UNITS_INPUT(units);
  EXPECT_STREQ(pl.Text(), "50");
  EXPECT_STREQ(il.Text(), "60");
  EXPECT_STREQ(units.Text(), "M");
  EXPECT_EQ(zel.Get_UNIT_WIRE_SIZE(), 1);
  CStrList voltages;
  // The getter appends to the caller's list and does not clear it, so this entry must remain in
  // front of the six voltages.
  voltages.Append("kept");
  zel.Get_USER_SPEC_VOL(voltages);
  EXPECT_EQ(voltages, CStrList({"kept", "138", "13.8", "4.16", "0.48", "0.12", "0.277"}));
}

TEST_F(ZelObjectTest, ProcessWithNothingToRelocateOnlyWarns) {
  Import();
  // Left there before construction, so that the empty report at the end shows the old text was
  // dropped even though nothing was relocated.
  WriteFile(ReportPath(), "an earlier report");
  QUANDEX request = Request("_original_  retain unrelocated", "_ORIGINAL_  RETAIN UNRELOCATED");
  {
    CZelObject zel(Project(), &request);
    // Forgets what construction sent to the host, so the comparison below covers Process alone. It
    // takes in every recorded call, so a status window opened here would fail it too.
    host_.Clear();
    EXPECT_EQ(zel.Process(), 1);
  }
  EXPECT_EQ(
      host_.lines(),
      std::vector<std::string>{
          R"({"call":"MessageBoxA","text":"Neither Plant nor Engineering Location has been relocated.","title":"ZEL","style":"warning"})"});
  EXPECT_EQ(Report(), "");
}

TEST_F(ZelObjectTest, ProcessShowsTheStatusSequence) {
  Import();
  QUANDEX request = Request("GERMANY", nullptr);
  CZelObject zel(Project(), &request);
  host_.Clear();
  zel.Process();
  // append, not "\"" + ...: GCC 12 at -O3 warns falsely on the latter (-Wrestrict).
  auto write = [](int percent, int line, const char* text) {
    return std::string(R"({"call":"status_write","percent":)") + std::to_string(percent) +
           ",\"line\":" + std::to_string(line) +
           ",\"text\":" + (text ? std::string("\"").append(text) + "\"" : std::string("null")) +
           "}";
  };
  // The order is that in which Process runs its steps, and the percentages do not rise steadily:
  // M1 Specs shows 95 before Equipment shows 20. The engineering steps appear although that
  // location is retained. A step added, moved or renamed in Process needs the same change here, as
  // the whole list is compared.
  const std::vector<std::string> expected = {
      R"({"call":"status_init","title":"Relocation: "})",
      write(5, 2, nullptr),
      write(5, 3, "Setting/Updating Info"),
      write(5, 4, ""),
      write(10, 4, "General Project Data (T)"),
      write(95, 4, "M1 Specs"),
      write(20, 4, "Equipment"),
      write(30, 4, "Civil"),
      write(40, 4, "Steel"),
      write(30, 4, "Electrical"),
      write(40, 4, "General Escalation"),
      write(40, 4, "Equip Rental"),
      write(50, 4, "Contractor"),
      write(60, 4, "Engineering - Phase"),
      write(60, 4, "Engineering - Discipline rates"),
      write(60, 4, "Engineering - DRWG COUNT rates"),
      write(70, 4, "General Wage Rate"),
      write(80, 4, "Craft Wage Rates"),
      write(95, 4, "Area Specs"),
      write(95, 4, "PD Specs"),
      write(95, 4, "PS Specs"),
      write(100, 2, "Relocation: Completed"),
      R"({"call":"status_close"})",
  };
  EXPECT_EQ(StatusLines(), expected);
}

}  // namespace
}  // namespace zel_test
