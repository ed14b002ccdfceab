// The changes file of a run: exactly the values that differ between the
// project exported before and after it, nothing more and nothing less.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>

#include "pages/card_order.h"
#include "pages/changes.h"
#include "pages/report_summary.h"
#include "support/environment.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace zel_test {
namespace {

using nlohmann::ordered_json;
using Key = std::tuple<std::string, std::string, std::string>;  // set, entry, field

std::string TextOf(const ordered_json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_object() && value.contains("value")) {
    const ordered_json& number = value["value"];
    return (number.is_string() ? number.get<std::string>() : number.dump()) + " " +
           value.value("units", "");
  }
  return value.dump();
}

// Every field of an export by where it is; entries of a list are told apart
// by their name and their position among entries of the same name.
std::map<Key, std::string> Flatten(const ordered_json& project) {
  std::map<Key, std::string> fields;
  auto entries = [&](const std::string& set, const ordered_json& list) {
    std::map<std::string, int> seen;
    for (const ordered_json& entry : list) {
      const std::string name = entry.value("name", "");
      const std::string id = name + "#" + std::to_string(seen[name]++);
      fields[{set, id, ""}] = "(entry)";
      const ordered_json entry_fields = entry.value("fields", ordered_json::object());
      for (const auto& [field, value] : entry_fields.items())
        fields[{set, id, field}] = TextOf(value);
    }
  };
  // Sections are copied out: a range over a temporary's items would dangle.
  const ordered_json records = project.value("records", ordered_json::object());
  for (const auto& [code, record] : records.items()) {
    for (const auto& [field, value] : record.items()) fields[{code, "", field}] = TextOf(value);
  }
  const ordered_json itemsets = project.value("itemsets", ordered_json::object());
  for (const auto& [code, list] : itemsets.items()) entries(code, list);
  entries("areas", project.value("areas", ordered_json::array()));
  const ordered_json objects = project.value("objects", ordered_json::object());
  for (const auto& [name, object] : objects.items()) {
    for (const auto& [field, value] : object.items()) fields[{name, "", field}] = TextOf(value);
  }
  entries("INDEXING.DAT", project.value("indexing", ordered_json::array()));
  return fields;
}

class ChangesFileTest : public SampleProjectSuite {};

TEST_F(ChangesFileTest, ListsExactlyWhatDiffersForEveryShippedLocation) {
  TempDir tmp;
  const RunResult listed = RunZel({"--cache-dir", Cache(), "locations"});
  ASSERT_EQ(listed.status, 0);
  std::stringstream names(listed.out);
  std::string location;
  int locations = 0;
  while (std::getline(names, location)) {
    if (location.rfind("_ORIGINAL_", 0) == 0) continue;
    SCOPED_TRACE(location);
    ++locations;
    const std::string dir = tmp / "project";
    std::filesystem::remove_all(dir);
    FreshCopy(dir);
    const std::string changes = tmp / "changes.jsonl";
    const RunResult run =
        RunZel({"--cache-dir", Cache(), "relocate", dir, "--plant", location, "--engr", location,
                "--changes", changes, "--quiet", "--report", tmp / "report.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string exported = ExportOf(dir);
    // The run records its changes as it writes: line for line what the
    // difference of the two exports gives, the cards in the report's order.
    const std::vector<zel_api::SectionCount> sections =
        zel_api::CountReportSections(ReadFile(tmp / "report.txt"));
    std::vector<zel_api::Change> diffed =
        zel_api::DiffProjects(ordered_json::parse(*original_), ordered_json::parse(exported));
    zel_api::OrderByCards(diffed, zel_api::CardOrder(diffed, sections));
    EXPECT_EQ(ReadFile(changes), zel_api::FormatChanges(diffed, /*json_lines=*/true));
    // Each card's lines together, and the report's cards in its order.
    std::vector<std::string> cards;
    {
      std::stringstream listed(ReadFile(changes));
      std::string line;
      while (std::getline(listed, line)) {
        const std::string card = ordered_json::parse(line)["card"];
        if (cards.empty() || cards.back() != card) cards.push_back(card);
      }
    }
    std::set<std::string> seen(cards.begin(), cards.end());
    EXPECT_EQ(seen.size(), cards.size()) << "a card's lines are apart";
    std::size_t last = 0;
    for (const std::string& card : cards) {
      for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].section != card) continue;
        EXPECT_GE(i, last) << card << " is listed out of the report's order";
        last = i;
      }
    }
    const std::map<Key, std::string> before = Flatten(ordered_json::parse(*original_));
    const std::map<Key, std::string> after = Flatten(ordered_json::parse(exported));

    // What differs, by where it is: each entry's fields, and the entries
    // that came or went.
    std::map<std::tuple<std::string, std::string, std::string>, int> expected;
    for (const auto& [key, text] : after) {
      const auto old = before.find(key);
      if (old == before.end() || old->second != text) {
        const auto& [set, entry, field] = key;
        if (!field.empty()) ++expected[{set, entry.substr(0, entry.rfind('#')), field}];
      }
    }
    for (const auto& [key, text] : before) {
      const auto& [set, entry, field] = key;
      if (!after.count(key) && !field.empty()) {
        ++expected[{set, entry.substr(0, entry.rfind('#')), field}];
      }
    }
    std::map<std::tuple<std::string, std::string, std::string>, int> found;
    std::stringstream lines(ReadFile(changes));
    std::string line;
    while (std::getline(lines, line)) {
      const ordered_json change = ordered_json::parse(line);
      const std::string before_text =
          change["before"].get<std::string>() + " " + change["units_before"].get<std::string>();
      const std::string after_text =
          change["after"].get<std::string>() + " " + change["units_after"].get<std::string>();
      EXPECT_NE(before_text, after_text) << line;  // nothing that did not change
      // An entry without fields that came or went has a line of its own.
      if (change["field"] == "") continue;
      ++found[{change["set"], change["entry"], change["field"]}];
    }
    EXPECT_EQ(found, expected);
  }
  EXPECT_GT(locations, 40);
}

TEST_F(ChangesFileTest, IsCsvByDefaultEmptyForNoChangeAndWrittenOnlyWithTheRun) {
  TempDir tmp;
  const std::string dir = tmp / "project";
  FreshCopy(dir);
  const std::string csv = tmp / "changes.csv";
  // A run that keeps both locations changes nothing.
  ASSERT_EQ(
      RunZel({"--cache-dir", Cache(), "relocate", dir, "--changes", csv, "--quiet"}, "", tmp.path())
          .status,
      0);
  EXPECT_EQ(ReadFile(csv),
            "card,set,entry,field,before,after,units before,units after,label,kind,"
            "before in after-currency,relative change,entry change\n");
  // ... and says so, claiming no report: the system writes none.
  const RunResult kept =
      RunZel({"--cache-dir", Cache(), "relocate", dir, "--report", tmp / "r.txt"}, "", tmp.path());
  ASSERT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.out.rfind("zel: nothing to relocate: both locations are kept", 0), 0u) << kept.out;
  EXPECT_NE(kept.out.find("  values changed: 0,"), std::string::npos) << kept.out;
  EXPECT_EQ(kept.out.find("report:"), std::string::npos) << kept.out;
  EXPECT_FALSE(std::filesystem::exists(tmp / "r.txt"));

  // A run that fails leaves the previous changes file as it was.
  WriteFile(csv, "previous\n");
  const RunResult refused = RunZel({"--cache-dir", Cache(), "relocate", dir, "--plant", "GERMANY",
                                    "--changes", csv, "--report", tmp / "no/such/dir/r.txt"},
                                   "", tmp.path());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(ReadFile(csv), "previous\n");

  const RunResult relocated =
      RunZel({"--cache-dir", Cache(), "relocate", dir, "--plant", "GERMANY", "--changes", csv}, "",
             tmp.path());
  ASSERT_EQ(relocated.status, 0) << relocated.err;
  const std::string text = ReadFile(csv);
  EXPECT_NE(text.find("\nT Card,2230,,Project Location,\"Houston, TX\",Ludwigshafen,,,"
                      "Project location,text,,,changed\n"),
            std::string::npos)
      << text.substr(0, 600);
  EXPECT_NE(
      text.find(
          "\nGCIVIL Card,2214,,GpFootingDepth,2,2.5,FT,FT,Footing depth,quantity,,0.25,changed\n"),
      std::string::npos);
  EXPECT_NE(relocated.out.find("  changes: "), std::string::npos);
  for (const auto& entry : std::filesystem::directory_iterator(tmp.path())) {
    const std::string name = entry.path().filename().string();
    if (IsFolderLockFile(name)) continue;
    EXPECT_NE(name.front(), '.') << "a staged file was left behind";
  }
}

// A large changes file is written in pieces of whole lines that add up to
// the file's text; a sink that fails stops the writing.
TEST(ChangesStreamTest, PiecesOfWholeLinesAddUpToTheFile) {
  std::vector<zel_api::Change> changes;
  for (int i = 0; i < 20000; ++i) {
    changes.push_back({"W2 Card", "2309", "Item " + std::to_string(i), "CwCraftCode",
                       std::to_string(i), std::to_string(i + 1)});
  }
  for (const bool json_lines : {false, true}) {
    SCOPED_TRACE(json_lines ? "JSON lines" : "CSV");
    std::string joined;
    int pieces = 0;
    ASSERT_TRUE(
        zel_api::StreamChanges(changes, json_lines, /*dry_run=*/true, [&](std::string_view piece) {
          EXPECT_EQ(piece.back(), '\n');
          joined += piece;
          ++pieces;
          return true;
        }));
    EXPECT_EQ(joined, zel_api::FormatChanges(changes, json_lines, /*dry_run=*/true));
    EXPECT_GT(pieces, 1);
    int calls = 0;
    EXPECT_FALSE(zel_api::StreamChanges(changes, json_lines, false, [&](std::string_view) {
      ++calls;
      return false;
    }));
    EXPECT_EQ(calls, 1);
  }
}

// What became of an entry is what its marker says; a file of an older
// version, without markers, is read by its values.
TEST(ChangesMarkerTest, AnEntryIsAddedOrRemovedOnlyAsItsMarkerSays) {
  const std::string heading =
      "card,set,entry,field,before,after,units before,units after,label,kind,"
      "before in after-currency,relative change";
  struct Case {
    const char* what;
    std::string text;
    std::vector<zel_api::EntryChange> read;
  };
  using E = zel_api::EntryChange;
  const Case cases[] = {
      {"one field of a kept entry went",
       heading + ",entry change\nER Card,2315,Item 1,ErNote,old,,,,l,text,,,changed\n",
       {E::kKept}},
      {"the same without markers reads as a removed entry",
       heading + "\nER Card,2315,Item 1,ErNote,old,,,,l,text,,\n",
       {E::kRemoved}},
      {"a removed and an added entry",
       heading + ",entry change\nW2 Card,2309,Item 2,CwCraftCode,60,,,,l,code,,,removed\n"
                 "W2 Card,2309,Item 3,CwCraftCode,,65,,,l,code,,,added\n",
       {E::kRemoved, E::kAdded}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<zel_api::Change> changes;
    std::string error;
    ASSERT_TRUE(zel_api::ParseChanges(c.text, /*json_lines=*/false, changes, error)) << error;
    std::vector<E> read;
    for (const zel_api::Change& change : changes) read.push_back(change.entry_change);
    EXPECT_EQ(read, c.read);
    // Written again, the file says the same.
    std::vector<zel_api::Change> again;
    ASSERT_TRUE(zel_api::ParseChanges(zel_api::FormatChanges(changes, false), false, again, error));
    for (std::size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].entry_change, read[i]);
  }
  std::vector<zel_api::Change> changes;
  std::string error;
  EXPECT_FALSE(zel_api::ParseChanges(
      heading + ",entry change\nT Card,2230,,F,a,b,,,l,text,,,gone\n", false, changes, error));
  EXPECT_NE(error.find("line 2: the entry change \"gone\""), std::string::npos) << error;
}

}  // namespace
}  // namespace zel_test
