// Wire sizes between the AWG/kcmil and the IEC 60228 metric series.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/system_constants.h"
#include "host/units.h"
#include "support/test_support.h"

namespace {

using zel_test::RecordingHost;
using Messages = std::vector<std::string>;

struct SizeCase {
  const char* size;
  const char* expected;
};

// Runs one conversion and checks its status, 1 for converted and 0 for left unchanged. The buffer
// starts with a marker text, so a call that returned without writing a result would show up in the
// comparison.
std::string Convert(const char* from, const char* to, const char* size, int expectedStatus = 1) {
  char result[kTextSize] = "untouched";
  EXPECT_EQ(units_factor_ver2_lookup_WireSizes(from, to, size, result), expectedStatus)
      << from << " " << size;
  return result;
}

// Each gauge size to the least metric size with at least its cross-section
// (AWG 14 is 2.08 mm2, 1/0 is 53.5 mm2, 250 kcmil is 126.7 mm2).
TEST(WireSizesTest, GaugeToMetric) {
  // AWG 3 is about 26.7 mm2, just too large for 25, so it shares 35 with AWG 2. The last entries
  // are other spellings: blanks around the size, 00 for 2/0, and a KCMIL or MCM suffix.
  const SizeCase cases[] = {
      {"22", "0.5"},        {"20", "0.75"},    {"18", "1"},      {"16", "1.5"},  {"14", "2.5"},
      {"12", "4"},          {"10", "6"},       {"8", "10"},      {"6", "16"},    {"4", "25"},
      {"3", "35"},          {"2", "35"},       {"1", "50"},      {"1/0", "70"},  {"2/0", "70"},
      {"3/0", "95"},        {"4/0", "120"},    {"250", "150"},   {"300", "185"}, {"350", "185"},
      {"400", "240"},       {"500", "300"},    {"600", "400"},   {"750", "400"}, {"1000", "630"},
      {"1250", "800"},      {"1500", "800"},   {"1750", "1000"}, {" 12 ", "4"},  {"00", "70"},
      {"250 KCMIL", "150"}, {"500MCM", "300"},
  };
  // Must exist before the first conversion to catch its messages; a listed size has to convert
  // without any.
  RecordingHost host;
  for (const SizeCase& c : cases) EXPECT_EQ(Convert("AWG", "MM2WG", c.size), c.expected) << c.size;
  EXPECT_EQ(host.Messages(), Messages{});
}

// The rounding goes up in this direction too, so the two tables are not inverses: AWG 14 gives
// 2.5, but 2.5 gives AWG 12. Likewise 35 mm2 skips AWG 2, which has 33.6 mm2, and gives AWG 1. The
// system names are accepted in lower case.
TEST(WireSizesTest, MetricToGauge) {
  const SizeCase cases[] = {
      {"0.5", "20"},   {"0.75", "18"},  {"1", "16"},     {"1.5", "14"},    {"2.5", "12"},
      {"4", "10"},     {"6", "8"},      {"10", "6"},     {"16", "4"},      {"25", "3"},
      {"35", "1"},     {"50", "1/0"},   {"70", "3/0"},   {"95", "4/0"},    {"120", "250"},
      {"150", "300"},  {"185", "400"},  {"240", "500"},  {"300", "600"},   {"400", "1000"},
      {"500", "1000"}, {"630", "1250"}, {"800", "1750"}, {"1000", "2000"}, {"2.50", "12"},
      {"16 mm2", "4"},
  };
  RecordingHost host;
  for (const SizeCase& c : cases) EXPECT_EQ(Convert("mm2wg", "awg", c.size), c.expected) << c.size;
  EXPECT_EQ(host.Messages(), Messages{});
}

// On status 0 the result buffer still receives the size as it was given. Each cause has its own
// message: a size not in the series, one above the largest target size, and an unknown system. An
// empty size counts as not in the series.
TEST(WireSizesTest, SizeOutsideTheSeriesIsKeptAndReported) {
  RecordingHost host;
  EXPECT_EQ(Convert("AWG", "MM2WG", "13", 0), "13");
  EXPECT_EQ(Convert("MM2WG", "AWG", "3", 0), "3");
  EXPECT_EQ(Convert("MM2WG", "AWG", "", 0), "");
  EXPECT_EQ(Convert("AWG", "MM2WG", "2000", 0), "2000");  // 1013 mm2: larger than 1000
  EXPECT_EQ(Convert("AWG", "INCH", "12", 0), "12");
  EXPECT_EQ(
      host.Messages(),
      (Messages{"Wire size 13 is not a standard AWG size: left unchanged\n",
                "Wire size 3 is not a standard MM2WG size: left unchanged\n",
                "Wire size  is not a standard MM2WG size: left unchanged\n",
                "Wire size 2000 AWG is larger than every standard MM2WG size: left unchanged\n",
                "Unknown wire size system AWG or INCH: wire size 12 left unchanged\n"}));
}

// Converting within one system is not a plain copy: the size is looked up and returned in the
// spelling of the series.
TEST(WireSizesTest, SameSystemGivesTheStandardForm) {
  EXPECT_EQ(Convert("AWG", "AWG", "0000"), "4/0");
  EXPECT_EQ(Convert("MM2WG", "MM2WG", "2.50"), "2.5");
}

// Input and output may be the same buffer, so the size has to be read completely before the result
// is written.
TEST(WireSizesTest, ResultInPlaceAndCutToItsBuffer) {
  char size[kTextSize] = "4/0";
  EXPECT_EQ(units_factor_ver2_lookup_WireSizes("AWG", "MM2WG", size, size), 1);
  EXPECT_STREQ(size, "120");
  // "1/0" needs four characters with its terminator. In three it is cut to "1/", still terminated,
  // and the status stays 1.
  char small[3] = "";
  EXPECT_EQ(units_factor_ver2_lookup_WireSizes("MM2WG", "AWG", "50", small, sizeof small), 1);
  EXPECT_STREQ(small, "1/");
}

}  // namespace
