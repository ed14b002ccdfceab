// The units table against GNU units as an independent oracle, and the
// conversions that must not happen.
#include "host/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/system_constants.h"

namespace {

// The shell's exit status is 0 only if it finds the program. The oracle tests skip themselves
// otherwise.
bool OracleAvailable() { return std::system("command -v units >/dev/null 2>&1") == 0; }

// How many `to` in one `from`, as GNU units computes it.
double OracleFactor(const std::string& from, const std::string& to) {
  // The -t option prints the bare number and -d 15 gives enough digits for the 1e-12 comparison
  // below. The quotes keep ^ and / from the shell, and 2>&1 sends error messages into the pipe
  // too, where they fail to parse as a number.
  const std::string command = "units -t -d 15 -- '1 " + from + "' '" + to + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return NAN;
  char answer[256] = "";
  const bool read = std::fgets(answer, sizeof answer, pipe) != nullptr;
  pclose(pipe);
  char* end = nullptr;
  const double value = read ? std::strtod(answer, &end) : NAN;
  // strtod leaves end at the start of the text when it finds no number, so an error message
  // becomes NAN instead of a factor of 0.
  return (read && end != answer) ? value : NAN;
}

// The two names are kept apart because the table's spelling may be unknown to GNU units or mean
// something else there: TON is written shortton, and SF is ft^2.
struct UnitCase {
  const char* unit;
  const char* oracleUnit;  // the same unit as GNU units names it
};

// Every unit of the table, with its family's base unit first.
const std::vector<std::vector<UnitCase>> kFamilies = {
    {{"V", "V"}, {"KV", "kV"}, {"MV", "megavolt"}},
    {{"M", "m"},
     {"MM", "mm"},
     {"CM", "cm"},
     {"KM", "km"},
     {"IN", "inch"},
     {"FT", "ft"},
     {"YD", "yd"},
     {"MILE", "mile"}},
    {{"M2", "m^2"},
     {"MM2", "mm^2"},
     {"CM2", "cm^2"},
     {"KM2", "km^2"},
     {"HA", "hectare"},
     {"IN2", "inch^2"},
     {"FT2", "ft^2"},
     {"SF", "ft^2"},
     {"YD2", "yd^2"},
     {"ACRE", "acre"},
     {"MILE2", "mile^2"}},
    {{"M3", "m^3"},
     {"L", "liter"},
     {"CM3", "cm^3"},
     {"IN3", "inch^3"},
     {"FT3", "ft^3"},
     {"CF", "ft^3"},
     {"CY", "yd^3"},
     {"YD3", "yd^3"},
     {"GAL", "usgallon"},
     {"BBL", "bbl"}},
    {{"KG", "kg"}, {"G", "g"}, {"T", "tonne"}, {"LB", "lb"}, {"TON", "shortton"}},
    {{"M/S", "m/s"}, {"KPH", "km/hr"}, {"KM/H", "km/hr"}, {"MPH", "mph"}, {"FT/S", "ft/s"}},
    {{"PA", "Pa"},
     {"KPA", "kPa"},
     {"MPA", "MPa"},
     {"BAR", "bar"},
     {"MBAR", "millibar"},
     {"ATM", "atm"},
     {"PSI", "psi"},
     {"KG/CM2", "kgf/cm^2"},
     {"MMHG", "mmHg"}},
    {{"KW", "kW"}, {"W", "W"}, {"MW", "megawatt"}, {"HP", "hp"}},
    {{"PERCENT", "percent"}, {"%", "percent"}},
};

// Converts a value of 1.0, so that the result is the conversion factor itself. A failed ASSERT
// leaves only this function, so the caller's loop goes on to the next unit.
void ExpectMatchesOracle(const std::string& from, const std::string& to,
                         const std::string& oracleFrom, const std::string& oracleTo) {
  const double expected = OracleFactor(oracleFrom, oracleTo);
  ASSERT_FALSE(std::isnan(expected))
      << "GNU units does not know " << oracleFrom << " or " << oracleTo;
  double result = 0;
  char unitsText[kTextSize] = "";
  ASSERT_EQ(units_adjust(from.c_str(), to.c_str(), 1.0, result, unitsText, "", "b"), 1)
      << from << " -> " << to;
  // The tolerance is relative because the factors span many magnitudes: M2 to MM2 is 1e6 and
  // allows 1e-6, while MM to M is 0.001 and allows 1e-15.
  EXPECT_NEAR(result, expected, 1e-12 * std::fabs(expected)) << from << " -> " << to;
  EXPECT_EQ(std::string(unitsText), to);
}

// Each unit is converted to the base and back from it, which checks both directions. The base is
// also paired with itself, where the factor must be 1.
TEST(UnitsOracleTest, EveryUnitAgainstItsFamilyBase) {
  if (!OracleAvailable()) GTEST_SKIP() << "GNU units (Debian package units) is not installed";
  for (const auto& family : kFamilies) {
    const UnitCase& base = family.front();
    for (const UnitCase& unit : family) {
      ExpectMatchesOracle(unit.unit, base.unit, unit.oracleUnit, base.oracleUnit);
      ExpectMatchesOracle(base.unit, unit.unit, base.oracleUnit, unit.oracleUnit);
    }
  }
}

TEST(UnitsOracleTest, QuantitiesPerUnit) {
  if (!OracleAvailable()) GTEST_SKIP() << "GNU units (Debian package units) is not installed";
  ExpectMatchesOracle("EUR/M3", "EUR/CY", "1/m^3", "1/yd^3");
  ExpectMatchesOracle("usd/ft2", "USD/M2", "1/ft^2", "1/m^2");
  ExpectMatchesOracle("EUR/T", "EUR/TON", "1/tonne", "1/shortton");
  ExpectMatchesOracle("KG/M3", "LB/FT3", "kg/m^3", "lb/ft^3");
}

TEST(UnitsTest, LetterCaseIgnoredAndValueScaled) {
  double result = 0;
  // A null units text is allowed when only the number is wanted: 13.8 kV gives 13800 V.
  EXPECT_EQ(units_adjust("kv", "v", 13.8, result, nullptr, "", "b"), 1);
  EXPECT_DOUBLE_EQ(result, 13800);
  EXPECT_TRUE(zu::UnitsConvertible("Ft", "m"));
}

TEST(UnitsTest, NoConversionLeavesResultAndUnitsAlone) {
  // The pairs cover different kinds of quantity, such as length and area, unknown, empty and null
  // units, two currencies, different kinds of unit below the slash, and a slash with nothing
  // before it.
  const struct {
    const char *from, *to;
  } cases[] = {
      {"KV", "M"},    {"FT", "FT2"},        {"XYZ", "M"},         {"M", ""},
      {"", ""},       {"EUR/M3", "USD/CY"}, {"EUR/M3", "EUR/KG"}, {"EUR/M3", "M3"},
      {"/M3", "/CY"}, {"PERCENT", "V"},     {nullptr, "M"},
  };
  for (const auto& c : cases) {
    // The values -7 and "kept" could not come from a conversion of 2.0, so any write to either
    // output would show.
    double result = -7;
    char unitsText[kTextSize] = "kept";
    EXPECT_EQ(units_adjust(c.from, c.to, 2.0, result, unitsText, "", "b"), 0)
        << (c.from ? c.from : "(null)") << " -> " << c.to;
    EXPECT_EQ(result, -7);
    EXPECT_STREQ(unitsText, "kept");
    EXPECT_FALSE(zu::UnitsConvertible(c.from, c.to));
  }
}

TEST(UnitsTest, UnitsTextIsCutToItsBuffer) {
  double result = 0;
  char small[4] = "";
  // MILE needs five bytes with its terminator and the buffer has four, so three letters and the
  // terminator remain. The conversion still counts as done.
  EXPECT_EQ(units_adjust("CM", "MILE", 1.0, result, small, "", "b", sizeof small), 1);
  EXPECT_STREQ(small, "MIL");
}

TEST(UnitsTest, ConversionInPlaceOfTheUnitsText) {
  // The store passes the units it converts to and receives them back in one buffer.
  char units[kTextSize] = "KV";
  double value = 0.415;
  // Here value is both input and result, and units is both target and output. Clearing the output
  // before reading the target would lose the units. KV to KV has the factor 1, so 0.415 must come
  // back unchanged.
  EXPECT_EQ(units_adjust("KV", units, value, value, units, "", "b"), 1);
  EXPECT_DOUBLE_EQ(value, 0.415);
  EXPECT_STREQ(units, "KV");
}

}  // namespace
