/*
 * Generates a 100-location database in memory and checks its JSON directly, then writes the same
 * text to a temporary folder and has the zel tool import and query it. A text that parses but that
 * the tool rejects therefore fails too. A second case covers a sample without locations.
 */
#include "bench/relocdb_generator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "support/test_support.h"

namespace {

using Json = nlohmann::ordered_json;
using zel_test::ReadFile;
using zel_test::RunZel;
using zel_test::TempDir;

// A generated database lists the asked number of locations under unique names
// and codes, each with country data, and the tool takes it: every location
// lists with a code of its own.
TEST(relocdb_generator_test, lists_count_locations_each_with_country_data) {
  const std::string sample = ReadFile(ZEL_TEST_DATA_DIR "/relocdb.json");
  std::ostringstream out;
  std::string error;
  ASSERT_TRUE(zel_bench::WriteGeneratedRelocDB(sample, 100, out, error)) << error;
  const Json generated = Json::parse(out.str());
  const Json& objects = generated["objects"];
  const Json& symbols = objects["###___Location Symbols"];
  std::set<long> codes;
  long listed = 0;
  for (const auto& [name, code] : symbols.items()) {
    // A code of 0 marks no location, so counting it would push listed past the number asked for.
    if (code.get<double>() == 0) continue;  // the retain entry
    ++listed;
    codes.insert(code.get<long>());
    EXPECT_TRUE(objects.contains("$$$___Country Data - " + std::to_string(code.get<long>())))
        << name;
  }
  EXPECT_EQ(listed, 100);
  // The set drops repeated codes, so it reaches 100 only when no two locations share one.
  EXPECT_EQ(codes.size(), 100u);
  EXPECT_EQ(symbols["GERMANY"], 36);
  // First-round copy: 1000 * 1 + 36 = 1036.
  EXPECT_EQ(symbols["GERMANY - COPY 1"], 1036);

  TempDir dir;
  {
    // The inner scope closes the stream, so the whole text is on disk before the tool reads it.
    std::ofstream file(dir / "relocdb.json");
    file << out.str();
  }
  ASSERT_EQ(RunZel({"--cache-dir", dir.path(), "relocdb", "import", dir / "relocdb.json"}).status,
            0);
  // Uses the same cache folder as the import, which is how this separate run finds the imported
  // database.
  const zel_test::RunResult code = RunZel({"--cache-dir", dir.path(), "code", "GERMANY - COPY 1"});
  EXPECT_EQ(code.status, 0);
  EXPECT_NE(code.out.find("1036"), std::string::npos) << code.out;
}

TEST(relocdb_generator_test, refuses_a_text_without_locations) {
  std::ostringstream out;
  std::string error;
  EXPECT_FALSE(zel_bench::WriteGeneratedRelocDB(R"({"objects": {}})", 10, out, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
