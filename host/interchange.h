// Interchange files: a project's stores, and an object database (such as the
// relocation database), as plain JSON.
//
// Imports build the new store beside the old one and swap it in only when the
// whole file was read: a bad file leaves the existing store exactly as it was.
// Errors name the source and the place in the file: "<source>: <place>: <what
// is wrong>". A bad file or a missing store fails kBadInput; a project in use
// kBusy; a damaged store kDamaged; a failure after an import's commit point
// kAfterCommit (the new project is in place). An import replaces an old
// project store that is damaged or of the wrong kind, but one that the system
// failed to open (an I/O error, permissions) fails it, kFailed, with nothing
// changed: it is never taken for a store that is not there.
#pragma once

#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "host/status.h"
#include "host/store_file.h"

namespace zu {

// The deepest nesting of arrays and objects that an interchange file may
// have; the formats themselves need six levels.
inline constexpr int kMaxInterchangeDepth = 128;

// Creates (replacing) the project stores in dir (made when missing) from the
// project interchange text; source names the file in messages. Both files
// are replaced together or not at all, even when the process is killed (see
// host/project_dir.h); a run on the project is waited for up to wait_seconds
// (below 0: RunWaitSeconds()), and then the import fails "in use". The text is
// parsed on a thread of its own, started and ended by the call, while the
// calling thread stores what it read.
Status ImportProject(const std::string& dir, const std::string& json_text,
                     const std::string& source, double wait_seconds = -1);
// The same from an open file (or standard input), read to its end once: what
// it holds is stored as it is read, in the one transaction, so the import
// never holds the text or a tree of the document. Messages are those of the
// text form; a file that fails to read says "cannot be read (why)".
Status ImportProject(const std::string& dir, std::FILE* input, const std::string& source,
                     double wait_seconds = -1);

// Takes the text of an export in pieces, in order; a failure stops the
// export, which then returns it.
using TextSink = std::function<Status(std::string_view text)>;

// Writes the project stores of dir as a project interchange text: both files
// as one committed state. A store that is damaged, or holds what the
// interchange file cannot give back (a value that is not a number, a name
// given twice), is refused: an export always imports again.
// with_history: the project's history (host/project_history.h) ends the text
// as the key "history" when it holds more than imports; without, the text is
// the project's contents alone.
Status ExportProject(const std::string& dir, std::string& json_text, bool with_history = true);
// The same, handed to sink a block at a time as the stores are read. Damage
// found part-way stops the export after what sink already took (a staged file
// is then not placed).
Status ExportProject(const std::string& dir, const TextSink& sink, bool with_history = true);

// Inside a run on the project in dir (host/project_run.h): replaces every
// record, item set, area, named object and location-index entry of its stores
// with those of document (a project interchange document; its history is left
// out), keeping the history. The run's commit makes it durable, its rollback
// leaves the project as it was. An import then export of document gives
// document back, so does this.
Status ReplaceProjectContents(const std::string& dir, const nlohmann::ordered_json& document);

// The stored fields of an interchange file's object of named values (a
// record's, an entry's fields), as an import stores them; false (error says
// why) for what an import refuses.
bool FieldsOfInterchange(nlohmann::ordered_json fields, std::vector<Field>& stored,
                         std::string& error);

// Creates (replacing) the object database file store_path from a relocation
// database interchange text.
Status ImportObjectDatabase(const std::string& store_path, const std::string& json_text,
                            const std::string& source);
Status ExportObjectDatabase(const std::string& store_path, std::string& json_text);

}  // namespace zu
