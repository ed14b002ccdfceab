/*
 * Copies a sample project's JSON out section by section, with the areas and listed item sets
 * replaced by n renamed copies of the sample's entries. The sample is parsed whole into an ordered
 * document, so sections keep their order, while the output goes straight to the stream. A failure
 * part way therefore leaves text already written, and the helper's error passes up unchanged.
 */
#include "bench/project_generator.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>

namespace zel_bench {
namespace {

using Json = nlohmann::ordered_json;

bool IsGrownSet(const std::string& type_code) {
  return std::any_of(std::begin(kGrownItemSets), std::end(kGrownItemSets),
                     [&](int code) { return std::to_string(code) == type_code; });
}

// The n entries of a grown section, written one at a time so that a project of
// millions of entries never sits in memory as one document.
bool WriteGrownEntries(const Json& sample_entries, long n, std::ostream& out, std::string& error) {
  if (!sample_entries.is_array()) {
    error = "an item set or the areas is not an array";
    return false;
  }
  out << '[';
  // An empty array stays [] whatever n is, which also keeps the modulo below from dividing by
  // zero.
  if (!sample_entries.empty()) {
    for (long k = 1; k <= n; ++k) {
      const Json& sample =
          sample_entries[static_cast<std::size_t>((k - 1) % sample_entries.size())];
      if (!sample.is_object() || !sample.contains("name") || !sample["name"].is_string()) {
        error = "an entry has no name";
        return false;
      }
      Json entry = sample;
      entry["name"] = GeneratedEntryName(sample["name"].get<std::string>(), k);
      if (k > 1) out << ',';
      out << '\n' << entry.dump();
    }
  }
  out << ']';
  return true;
}

}  // namespace

std::string GeneratedEntryName(const std::string& sample_name, long k) {
  std::string base = sample_name;
  while (!base.empty() && base.back() >= '0' && base.back() <= '9') base.pop_back();
  // The base is now empty or ends in a non-digit, so a different k gives a different name: "OPS1"
  // becomes "OPS" and then "OPS 2", while "12" leaves just k.
  if (!base.empty() && base.back() != ' ') base += ' ';
  return base + std::to_string(k);
}

bool WriteGeneratedProject(const std::string& sample_text, long n, std::ostream& out,
                           std::string& error) {
  // With exceptions off, unparsable text gives a discarded value, which is_object() rejects just
  // as it does an array.
  Json sample = Json::parse(sample_text, nullptr, /*allow_exceptions=*/false);
  if (!sample.is_object()) {
    error = "the sample is not a JSON object";
    return false;
  }
  out << '{';
  bool first = true;
  for (const auto& [section, value] : sample.items()) {
    if (!first) out << ',';
    first = false;
    out << '\n' << Json(section).dump() << ':';
    if (section == "areas") {
      if (!WriteGrownEntries(value, n, out, error)) return false;
    } else if (section == "itemsets" && value.is_object()) {
      out << '{';
      bool first_set = true;
      for (const auto& [type_code, entries] : value.items()) {
        if (!first_set) out << ',';
        first_set = false;
        out << '\n' << Json(type_code).dump() << ':';
        if (IsGrownSet(type_code)) {
          if (!WriteGrownEntries(entries, n, out, error)) return false;
        } else {
          out << entries.dump();
        }
      }
      out << '}';
    } else {
      out << value.dump();
    }
  }
  out << "\n}\n";
  // Stream errors persist, so this one check also catches a write that failed earlier.
  if (!out) {
    error = "the output could not be written";
    return false;
  }
  return true;
}

}  // namespace zel_bench
