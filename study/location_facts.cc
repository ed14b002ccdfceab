/*
 * Collects descriptive facts about listed locations and renders them as an aligned table, CSV or
 * JSON. ReadLocationFacts builds one row per listed name through a shared country data cache, then
 * AddRateStamps adds the newest recorded rate setting from the database's history.
 * FormatLocationFacts passes the finished rows to one of three writers. All three take their
 * columns from kColumns through ShownColumns, so they agree on which columns appear and in what
 * order.
 */
#include "study/location_facts.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <span>

#include "host/csv_text.h"
#include "host/object_snapshot.h"
#include "relocdb/country_data_cache.h"
#include "relocdb/database_history.h"
#include "relocdb/relocdb_check.h"
#include "relocdb/wire_size_units.h"
#include "study/location_figures.h"

namespace zel_study {
namespace {

// The columns, in order: heading (table and CSV), JSON key, member.
constexpr struct Column {
  const char* heading;
  const char* key;
  // A pointer to member lets every writer fetch a cell with row.*member, so a new column needs
  // only a new row in kColumns.
  std::string LocationFacts::*member;
} kColumns[] = {
    {"name", "name", &LocationFacts::name},
    {"code", "code", &LocationFacts::code},
    {"country", "country", &LocationFacts::country},
    {"currency", "currency", &LocationFacts::currency_symbol},
    {"currency name", "currency_name", &LocationFacts::currency_name},
    {"frequency", "frequency", &LocationFacts::frequency},
    {"wire sizes", "wire_sizes", &LocationFacts::wire_sizes},
    {"country base", "country_base", &LocationFacts::country_base},
    {"rate set", "rate_set", &LocationFacts::rate_set},
    {"rate source", "rate_source", &LocationFacts::rate_source},
};
// The columns without the rate's date and source.
constexpr std::size_t kPlainColumns = std::size(kColumns) - 2;

// One row with a rate date is enough to show both rate columns for all rows. Otherwise the last
// two of the ten are cut off, which is why they must stay at the end of kColumns.
std::span<const Column> ShownColumns(const std::vector<LocationFacts>& facts) {
  for (const LocationFacts& row : facts)
    if (!row.rate_set.empty()) return kColumns;
  return std::span<const Column>(kColumns, kPlainColumns);
}

std::string Table(const std::vector<LocationFacts>& facts) {
  const std::span<const Column> columns = ShownColumns(facts);
  std::vector<std::size_t> widths;
  for (const Column& column : columns) {
    std::size_t width = std::string(column.heading).size();
    for (const LocationFacts& row : facts) width = std::max(width, (row.*column.member).size());
    widths.push_back(width);
  }
  // Takes a function from column to text, so the heading and the data rows go through the same
  // padding.
  const auto line = [&](auto cell) {
    std::string text;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      std::string value = cell(columns[c]);
      // Never shortens a value, since the width is the largest in its column; the extra 2 is the
      // gap to the next one. The last column needs no padding.
      if (c + 1 < columns.size()) value.resize(widths[c] + 2, ' ');
      text += value;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text + "\n";
  };
  std::string text = line([](const Column& column) { return std::string(column.heading); });
  for (const LocationFacts& row : facts) {
    text += line([&](const Column& column) { return row.*column.member; });
  }
  return text;
}

std::string Csv(const std::vector<LocationFacts>& facts) {
  const std::span<const Column> columns = ShownColumns(facts);
  const auto record = [&](auto cell) {
    std::string text;
    for (const Column& column : columns) {
      if (!text.empty()) text += ',';
      text += zu::CsvCell(cell(column));
    }
    return text + "\n";
  };
  std::string text = record([](const Column& column) { return std::string(column.heading); });
  for (const LocationFacts& row : facts) {
    text += record([&](const Column& column) { return row.*column.member; });
  }
  return text;
}

std::string Json(const std::vector<LocationFacts>& facts) {
  const std::span<const Column> columns = ShownColumns(facts);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const LocationFacts& row : facts) {
    nlohmann::ordered_json object;
    for (const Column& column : columns) object[column.key] = row.*column.member;
    // Replaces the text stored by the loop above with a number, or null when empty. The ordered
    // object keeps the key in its column position. std::stoi needs the text to begin with a
    // number.
    object["frequency"] = row.frequency.empty() ? nlohmann::ordered_json(nullptr)
                                                : nlohmann::ordered_json(std::stoi(row.frequency));
    list.push_back(object);
  }
  // The replace handler substitutes invalid UTF-8 bytes, where the default handler would throw.
  return list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// The newest recorded rate setting of each location, from the database's
// history; a database that cannot be read whole adds nothing.
void AddRateStamps(const std::string& database_path, std::vector<LocationFacts>& facts) {
  std::vector<zu::NamedObject> database;
  if (!zu::LoadObjectDatabase(database_path, database).ok) return;
  const auto stamps = zel_relocdb::RateStamps(zel_relocdb::ReadHistory(database));
  if (stamps.empty()) return;
  for (LocationFacts& row : facts) {
    if (row.code.empty()) continue;
    const std::string object = zel_relocdb::CountryDataName(row.code);
    std::string newest;
    // The empty second key part makes the search land on the object's first stamp. Stopping at the
    // next object relies on the keys being sorted by object first.
    for (auto it = stamps.lower_bound({object, ""});
         it != stamps.end() && it->first.object == object; ++it) {
      // Times are compared as text, so their text order has to be their time order. On a tie the
      // stamp met first stays, and an empty time is passed over because newest starts empty.
      if (it->second.when <= newest) continue;
      newest = it->second.when;
      row.rate_set = newest.substr(0, 10);
      row.rate_source = it->second.source;
    }
  }
}

}  // namespace

std::vector<LocationFacts> ReadLocationFacts(const std::string& database_path,
                                             const std::vector<ListedName>& listed) {
  CountryDataCache cache(database_path);
  std::vector<LocationFacts> facts;
  for (const ListedName& location : listed) {
    LocationFacts row;
    row.name = location.name;
    row.code = location.code;
    const PlaceFacts place = ReadPlaceFacts(cache, location.code);
    // A location that is not found still gets its row, with just the name and code filled in, so
    // the result matches the listed names in number and order.
    if (place.found) {
      row.wire_sizes = IsWireGaugeLocation(location.code.c_str()) ? "AWG" : "mm2";
      row.country = place.country.empty() ? location.name : place.country;
      row.currency_symbol = place.currency_symbol;
      row.currency_name = place.currency_name;
      row.frequency = place.frequency;
      row.country_base = place.country_base;
    }
    facts.push_back(row);
  }
  // Runs last because it fills in rows that must already carry their codes.
  AddRateStamps(database_path, facts);
  return facts;
}

// Any format other than exactly "csv" or "json", including an empty one, gives the table.
std::string FormatLocationFacts(const std::vector<LocationFacts>& facts,
                                const std::string& format) {
  if (format == "csv") return Csv(facts);
  if (format == "json") return Json(facts);
  return Table(facts);
}

}  // namespace zel_study
