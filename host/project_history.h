// The history of a project: one entry for each committed run, kept in the
// project's flat file "INDEXING.DAT", which every run commits with "STD": the
// reads of a run's cards never pass over it.
//
// An entry is a JSON object (api/project_history.h says what it holds) kept as
// an object of its own class (ObjectClass::kHistoryEntry) named by its number,
// zero-padded so that the names sort as the numbers do, with one text field
// "entry" holding the object's compact JSON text. Entries are only ever added;
// numbers start at 1 and each entry's "n" is its number. Writes go through the
// store's batch when one is open, so an entry commits with the run it records.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zu {

class StoreFile;

// The command of an entry that an import of an interchange file adds.
inline constexpr const char* kImportCommand = "project import";

// Every entry of the history, oldest first. false (error names the entry)
// when one is not a JSON object with its number in "n".
bool ReadHistory(StoreFile& store, std::vector<nlohmann::ordered_json>& entries,
                 std::string& error);
// Adds entry as the next number, setting its "n"; false with error.
bool AppendHistory(StoreFile& store, nlohmann::ordered_json entry, std::string& error);
// As AppendHistory for entry with "parts" as its last member, given as the
// members' compact JSON text separated by commas (the array without its
// brackets), so that a large entry is never held as a tree: the same text
// AppendHistory stores for the parsed parts.
bool AppendHistoryWithParts(StoreFile& store, nlohmann::ordered_json entry, std::string parts_text,
                            std::string& error);
// Stores entry under the number it holds (an import that carries a history);
// false with error when it holds none, or not above the last one stored.
bool StoreHistoryEntry(StoreFile& store, const nlohmann::ordered_json& entry, std::string& error);

// True when some entry records more than an import: a project that nothing
// has been done to since it came in exports as the file it came from.
bool HistoryWorthExporting(const std::vector<nlohmann::ordered_json>& entries);

// Who runs this process (the login name, else "unknown"), and now in UTC as
// "YYYY-MM-DDTHH:MM:SSZ".
std::string HistoryUserName();
// The library's version as an entry records it (the build's ZEL_VERSION).
const char* HistoryVersion();
std::string UtcTimestamp();

}  // namespace zu
