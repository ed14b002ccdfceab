// Fuzz target: a location as the user types it (--plant, --engineering,
// siting lists), resolved against the shipped relocation database.
//
// Properties: a text resolves to the listed location of that name (letter
// case aside) or of that ZEL code, or fails as an unknown location with a
// message that names it; the suggestions are listed names, nearest first,
// within the distance that makes them a slip of the keys.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "api/host_checks.h"
#include "fuzz/fuzz_support.h"
#include "host/nearest_names.h"

namespace {

using zel_fuzz::Require;

zel_fuzz::Tally resolved{"location_names_fuzz", "texts resolved to a listed location"};
zel_fuzz::Tally suggested{"location_names_fuzz", "unknown texts given suggestions"};

// Names longer than any listed one are cut, so that the edit distances stay
// quick; the cut text is still a name no location has.
constexpr std::size_t kLongestText = 200;

const std::vector<zel_api::Location>& Listed() {
  static const std::vector<zel_api::Location> locations = [] {
    zel_api::UseCacheDirectory(zel_fuzz::SampleCacheDir().string());
    std::vector<zel_api::Location> listed;
    Require(zel_api::ListLocations(listed) && !listed.empty());
    return listed;
  }();
  return locations;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void Resolve(const std::string& text) {
  zel_api::Location location;
  const zel_api::Outcome outcome =
      zel_api::ResolveLocation("--plant", text, location, /*need_country_data=*/false);
  if (outcome.ok()) {
    const bool by_name = Upper(location.name) == Upper(text);
    const bool by_code = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
      return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
    Require(by_name || by_code);
    Require(std::any_of(Listed().begin(), Listed().end(), [&](const zel_api::Location& listed) {
      return listed.name == location.name && listed.code == location.code;
    }));
    ++resolved.count;
  } else {
    Require(outcome.status == ZEL_UNKNOWN_LOCATION);
    Require(outcome.message.rfind("--plant ", 0) == 0);
    if (outcome.message.find("(did you mean ") != std::string::npos) ++suggested.count;
  }
}

void Suggest(const std::string& text) {
  std::vector<std::string> names;
  for (const zel_api::Location& listed : Listed()) names.push_back(listed.name);
  const std::vector<std::string> nearest = zu::NearestNames(text, names, 3);
  Require(nearest.size() <= 3);
  std::size_t previous = 0;
  for (const std::string& name : nearest) {
    Require(std::find(names.begin(), names.end(), name) != names.end());
    const std::size_t distance = zu::EditDistance(text, name);
    Require(distance == zu::EditDistance(name, text));
    Require(distance >= previous);
    Require(distance <= std::max<std::size_t>(2, std::max(text.size(), name.size()) / 3));
    previous = distance;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), std::min(size, kLongestText));
  Listed();
  Resolve(text);
  Suggest(text);
  return 0;
}
