/*
 * Builds a larger relocation database from a sample by repeating its locations under new names and
 * codes, then writes it as indented JSON. A first pass separates the usable locations from entries
 * that pass through unchanged, and a second cycles over the usable ones until count is reached.
 */
#include "bench/relocdb_generator.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>
#include <utility>
#include <vector>

namespace zel_bench {
namespace {

constexpr const char* kLocationSymbols = "###___Location Symbols";
constexpr const char* kCountryDataPrefix = "$$$___Country Data - ";
// Usable codes stay below this step, so codes from different rounds cannot collide: code 49
// becomes 2049 in round 2.
constexpr long kCodesPerRound = 1000;

}  // namespace

bool WriteGeneratedRelocDB(const std::string& sample_text, long count, std::ostream& out,
                           std::string& error) {
  using Json = nlohmann::ordered_json;
  // With exceptions off, malformed text yields a discarded value, which the is_object test
  // rejects.
  Json sample = Json::parse(sample_text, nullptr, false);
  if (!sample.is_object() || !sample.contains("objects") || !sample["objects"].is_object() ||
      !sample["objects"].contains(kLocationSymbols) ||
      !sample["objects"][kLocationSymbols].is_object()) {
    error = "no relocation database with location symbols";
    return false;
  }
  Json& objects = sample["objects"];
  // The shipped locations with a usable code; the retain entry (code 0) stays as it is.
  std::vector<std::pair<std::string, long>> shipped;
  Json symbols = Json::object();
  for (const auto& [name, code] : objects[kLocationSymbols].items()) {
    if (!code.is_number() || !std::isfinite(code.get<double>()) || code.get<double>() <= 0 ||
        code.get<double>() >= kCodesPerRound) {
      symbols[name] = code;
      continue;
    }
    shipped.emplace_back(name, static_cast<long>(code.get<double>()));
  }
  if (shipped.empty()) {
    error = "the sample lists no location with a code";
    return false;
  }
  for (long k = 0; k < count; ++k) {
    const auto& [name, code] = shipped[static_cast<std::size_t>(k) % shipped.size()];
    // With 3 shipped locations, k = 7 gives index 1 in round 2; a count below 3 drops the
    // remaining symbols.
    const long round = k / static_cast<long>(shipped.size());
    if (round == 0) {
      symbols[name] = code;
      continue;
    }
    const long new_code = round * kCodesPerRound + code;
    symbols[name + " - COPY " + std::to_string(round)] = new_code;
    const std::string data = kCountryDataPrefix + std::to_string(code);
    // The explicit copy matters because ordered_json keeps members in a vector, so inserting a key
    // can move the source entry.
    if (objects.contains(data))
      objects[kCountryDataPrefix + std::to_string(new_code)] = Json(objects[data]);
  }
  objects[kLocationSymbols] = std::move(symbols);
  out << sample.dump(2) << '\n';
  return static_cast<bool>(out) || (error = "cannot write the database", false);
}

}  // namespace zel_bench
