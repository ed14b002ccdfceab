/*
 * Checks the generator of enlarged projects at two levels. The in-process tests compare its output
 * with the sample entry by entry, and check entry names and error texts. The others write a
 * generated text to a temporary folder and run the zel tool on it, so a text that is valid JSON
 * but not importable fails too. Generate supplies the text for all but the naming and rejection
 * tests, which call the generator directly.
 */
#include "bench/project_generator.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "support/test_support.h"

namespace {

using Json = nlohmann::ordered_json;
using zel_test::ReadFile;
using zel_test::RunZel;
using zel_test::TempDir;

// The macro must expand to a string literal, as the compiler joins it to the literal beside it.
const std::string kSamplePath = ZEL_TEST_DATA_DIR "/sample-project.json";

// EXPECT does not stop the test: after a failed generation the caller still receives whatever was
// written.
std::string Generate(const std::string& sample, long n) {
  std::ostringstream out;
  std::string error;
  EXPECT_TRUE(zel_bench::WriteGeneratedProject(sample, n, out, error)) << error;
  return out.str();
}

// The number is set off by one space even where the sample has none (OPS1 gives OPS 2), but an
// empty name gives the bare number.
TEST(project_generator_test, entry_names) {
  static const struct {
    const char* sample;
    long k;
    const char* expected;
  } cases[] = {
      {"Item 1", 17, "Item 17"},
      {"Line 12", 3, "Line 3"},
      {"Process Unit", 17, "Process Unit 17"},
      {"OPS1", 2, "OPS 2"},
      {"", 4, "4"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zel_bench::GeneratedEntryName(c.sample, c.k), c.expected) << c.sample;
}

// Every grown section holds n entries cycling through the sample's, with unique
// names; everything else is the sample's own, in the sample's order.
TEST(project_generator_test, grows_the_named_sets_and_keeps_the_rest) {
  const std::string sample_text = ReadFile(kSamplePath);
  const Json sample = Json::parse(sample_text);
  constexpr long kN = 7;
  const Json generated = Json::parse(Generate(sample_text, kN));

  auto expect_grown = [&](const Json& from, const Json& grown, const std::string& what) {
    // ASSERT returns from this lambda only, so the remaining sections are still checked. It also
    // keeps the indexing of grown below in range.
    ASSERT_EQ(grown.size(), static_cast<std::size_t>(kN)) << what;
    std::set<std::string> names;
    for (long k = 1; k <= kN; ++k) {
      // With 3 sample entries, k = 7 reads index 6 % 3 = 0. from must not be empty, or the modulo
      // divides by zero.
      const Json& source = from[static_cast<std::size_t>((k - 1) % from.size())];
      const Json& entry = grown[static_cast<std::size_t>(k - 1)];
      EXPECT_EQ(entry["fields"], source["fields"]) << what << " entry " << k;
      names.insert(entry["name"].get<std::string>());
    }
    // The set drops duplicates, so it reaches kN only when all names differ.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kN)) << what;
  };

  // Equal sizes, with every sample section found below, rule out extra sections.
  ASSERT_EQ(generated.size(), sample.size());
  for (const auto& [section, value] : sample.items()) {
    ASSERT_TRUE(generated.contains(section)) << section;
    if (section == "areas") {
      expect_grown(value, generated[section], section);
    } else if (section == "itemsets") {
      ASSERT_EQ(generated[section].size(), value.size());
      for (const auto& [code, entries] : value.items()) {
        const bool grown =
            std::find(std::begin(zel_bench::kGrownItemSets), std::end(zel_bench::kGrownItemSets),
                      std::stoi(code)) != std::end(zel_bench::kGrownItemSets);
        if (grown)
          expect_grown(entries, generated[section][code], "itemset " + code);
        else
          EXPECT_EQ(generated[section][code], entries) << "itemset " << code;
      }
    } else {
      EXPECT_EQ(generated[section], value) << section;
    }
  }
}

// The generated file is a project that the tool imports as it is (export gives
// it back unchanged) and relocates.
TEST(project_generator_test, imports_and_relocates) {
  TempDir dir;
  const std::string text = Generate(ReadFile(kSamplePath), 25);
  zel_test::WriteFile(dir / "project.json", text);

  ASSERT_EQ(RunZel({"project", "import", dir / "p", dir / "project.json"}).status, 0);
  const zel_test::RunResult exported = RunZel({"project", "export", dir / "p"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  // Parsed values are compared, so whitespace may differ, but ordered_json still compares the
  // order of keys.
  EXPECT_EQ(Json::parse(exported.out), Json::parse(text));

  const zel_test::RunResult relocated = RunZel(
      {"relocate", dir / "p", "--plant", "GERMANY", "--engr", "UNITED KINGDOM"}, "", dir.path());
  EXPECT_EQ(relocated.status, 0) << relocated.err;
  EXPECT_NE(ReadFile(dir / "ZelReport.txt").find("For PD LINE: Line 25"), std::string::npos);
}

// A file of many blocks (the import reads, the export writes, 64 KiB at a
// time) streams both ways: from a file and from standard input alike, and its
// export imports again to the same bytes.
TEST(project_generator_test, a_large_file_round_trips_byte_for_byte) {
  TempDir dir;
  const std::string text = Generate(ReadFile(kSamplePath), 3000);
  // 4 MiB is 64 blocks of 64 KiB; a smaller text would no longer exercise streaming over many
  // blocks.
  ASSERT_GT(text.size(), 4u << 20);
  zel_test::WriteFile(dir / "project.json", text);

  ASSERT_EQ(RunZel({"project", "import", dir / "p", dir / "project.json"}).status, 0);
  ASSERT_EQ(RunZel({"project", "import", dir / "q", "-"}, text).status, 0);
  const zel_test::RunResult exported = RunZel({"project", "export", dir / "p"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(Json::parse(exported.out), Json::parse(text));
  EXPECT_EQ(RunZel({"project", "export", dir / "q"}).out, exported.out);

  zel_test::WriteFile(dir / "export.json", exported.out);
  ASSERT_EQ(RunZel({"project", "import", dir / "r", dir / "export.json"}).status, 0);
  EXPECT_EQ(RunZel({"project", "export", dir / "r"}).out, exported.out);
}

TEST(project_generator_test, rejects_a_sample_that_is_no_project) {
  static const struct {
    const char* sample;
    const char* error;
  } cases[] = {
      {"[1, 2]", "the sample is not a JSON object"},
      {"{\"areas\": {\"x\": 1}}", "an item set or the areas is not an array"},
      {"{\"itemsets\": {\"2302\": [{\"fields\": {}}]}}", "an entry has no name"},
      {"not json", "the sample is not a JSON object"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so an error left by an earlier one cannot satisfy the check.
    std::ostringstream out;
    std::string error;
    EXPECT_FALSE(zel_bench::WriteGeneratedProject(c.sample, 3, out, error)) << c.sample;
    EXPECT_EQ(error, c.error) << c.sample;
  }
}

}  // namespace
