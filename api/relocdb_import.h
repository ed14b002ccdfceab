// Importing a relocation database interchange file over a database that is
// already there, as one recorded edit.
#pragma once

#include <string>

#include "host/status.h"

namespace zel_api {

// Creates the relocation database store_path from json_text when there is
// none yet, as the interchange import does. Over an existing database the
// file is read and checked into a private staging folder first; then, under
// the lock of the database's folder, the new data replaces the old in one
// step together with a history entry ("relocdb import SOURCE") and the old
// history: an import can be undone like any other edit. A file whose values
// an edit cannot write (numbers that are not finite) is put in place as the
// first import would, without the history, and a warning says so.
zu::Status ImportRelocationDatabase(const std::string& store_path, const std::string& json_text,
                                    const std::string& source);

}  // namespace zel_api
