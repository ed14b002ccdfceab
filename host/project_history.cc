/*
 * Stores a project's history as numbered JSON entries, one store object each, and reads them back
 * in order. The appending functions take the number after the last stored name, put it into the
 * entry as "n" and save the compact text under the zero-padded number. StoreHistoryEntry instead
 * keeps the number that the entry brings. ReadHistory checks that name and "n" agree, so both must
 * come from the same number.
 */
#include "host/project_history.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#if !defined(_WIN32)
#include <pwd.h>
#include <unistd.h>
#endif

#include "host/czu_object.h"
#include "host/store_file.h"

namespace zu {
namespace {

using json = nlohmann::ordered_json;

constexpr int kHistoryType = 0;
constexpr const char* kEntryField = "entry";

// Entry 7 becomes "000000000007". The padding keeps name order equal to number order up to twelve
// digits; changing the width would mix the order with names already stored.
std::string NameOf(long long number) {
  char name[32];
  std::snprintf(name, sizeof name, "%012lld", number);
  return name;
}

// Zero means no usable number, as entries count from 1. Text that failed to parse is not an object
// and so gives zero too.
long long NumberOf(const json& entry) {
  if (!entry.is_object()) return 0;
  const auto n = entry.find("n");
  if (n == entry.end() || !n->is_number_integer()) return 0;
  return n->get<long long>();
}

long long LastNumber(StoreFile& store) {
  const std::vector<std::string> names =
      store.ObjectNames(ObjectClass::kHistoryEntry, kHistoryType);
  // Relies on ObjectNames listing the names in ascending order. An empty history gives 0, so the
  // first appended entry gets 1.
  return names.empty() ? 0 : std::atoll(names.back().c_str());
}

std::string CompactText(const json& value) {
  // Writes one line without spaces. Bytes that are not valid UTF-8 become U+FFFD; the default
  // handler would throw instead.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool StoreText(StoreFile& store, std::string text, long long number, std::string& error) {
  const std::int64_t id =
      store.EnsureObject(ObjectClass::kHistoryEntry, kHistoryType, NameOf(number));
  if (id == 0 || !store.SaveFields(id, {{kEntryField, Value::Text(std::move(text))}})) {
    error =
        "the history entry " + std::to_string(number) + " cannot be stored: " + store.last_error();
    return false;
  }
  return true;
}

bool Store(StoreFile& store, const json& entry, long long number, std::string& error) {
  return StoreText(store, CompactText(entry), number, error);
}

// Puts "n" first and drops one the entry already had; the other members keep their order.
json Numbered(json entry, long long number) {
  json numbered = json::object();
  numbered["n"] = number;
  for (auto& [key, value] : entry.items())
    if (key != "n") numbered[key] = std::move(value);
  return numbered;
}

}  // namespace

bool ReadHistory(StoreFile& store, std::vector<json>& entries, std::string& error) {
  entries.clear();
  for (const auto& [name, id] : store.ObjectNamesAndIds(ObjectClass::kHistoryEntry, kHistoryType)) {
    std::vector<Field> fields;
    if (!store.LoadFields(id, fields) || fields.size() != 1 || fields[0].first != kEntryField ||
        fields[0].second.kind != ValueKind::kText) {
      error = "the history entry " + name + " cannot be read";
      return false;
    }
    json entry = json::parse(fields[0].second.text, nullptr, /*allow_exceptions=*/false);
    // An object named "000000000003" whose text holds "n":4 is refused here, as is text that is
    // not JSON. The entries read before it stay in the vector, so a caller must heed the false
    // result.
    if (NumberOf(entry) != std::atoll(name.c_str())) {
      error = "the history entry " + name + " is damaged";
      return false;
    }
    entries.push_back(std::move(entry));
  }
  return true;
}

bool AppendHistory(StoreFile& store, json entry, std::string& error) {
  const long long number = LastNumber(store) + 1;
  return Store(store, Numbered(std::move(entry), number), number, error);
}

bool AppendHistoryWithParts(StoreFile& store, nlohmann::ordered_json entry, std::string parts_text,
                            std::string& error) {
  const long long number = LastNumber(store) + 1;
  // Left in, an old "parts" member would appear twice in the text.
  entry.erase("parts");
  // The numbered entry is never empty: its text ends in the brace that the
  // parts go before, as they would as its last member. The parts' text is
  // the larger: the rest goes in front of it rather than it being copied.
  std::string head = CompactText(Numbered(std::move(entry), number));
  head.pop_back();
  head += ",\"parts\":[";
  // With entry 7 and the parts {"a":1},{"b":2} the text becomes {"n":7,"parts":[{"a":1},{"b":2}]}.
  // The parts are not parsed here, so the caller must pass valid JSON; an empty text gives an
  // empty array.
  parts_text.insert(0, head);
  parts_text += "]}";
  return StoreText(store, std::move(parts_text), number, error);
}

bool StoreHistoryEntry(StoreFile& store, const json& entry, std::string& error) {
  const long long number = NumberOf(entry);
  if (number <= 0) {
    error = "an entry without its number (\"n\", a whole number from 1)";
    return false;
  }
  // Gaps are allowed: after 3 an entry 7 is stored, but 3 or 2 is refused, so a stored entry is
  // not overwritten.
  if (number <= LastNumber(store)) {
    error = "the entry " + std::to_string(number) + " is not numbered above the one before";
    return false;
  }
  return Store(store, entry, number, error);
}

bool HistoryWorthExporting(const std::vector<json>& entries) {
  for (const json& entry : entries) {
    const auto command = entry.find("command");
    // An entry without a command counts as more than an import; an empty history does not.
    if (command == entry.end() || *command != kImportCommand) return true;
  }
  return false;
}

std::string HistoryUserName() {
  for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
    const char* name = std::getenv(variable);
    if (name && *name) return name;
  }
#if !defined(_WIN32)
  // A process started without a login's variables (a service, a cron job)
  // is still someone's.
  if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name && *entry->pw_name)
    return entry->pw_name;
#endif
  return "unknown";
}

const char* HistoryVersion() {
#if defined(ZEL_VERSION)
  return ZEL_VERSION;
#else
  return "unknown";  // a build of the host alone (the fuzz targets)
#endif
}

std::string UtcTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
#if defined(_WIN32)
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace zu
