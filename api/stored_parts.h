// Taking a run back (or re-applying it) straight on the project's stores,
// for parts that change values in place: no export of the project, no
// rewrite of what the parts leave alone.
//
// A part is in place when it names fields of a record or named object, or
// entries of a list that keep their places (none added or removed), or is
// the project's name or scenario; anything that adds, removes or moves a
// member or an entry is not (the stores place new members and entries last,
// so such parts go through the project's document instead).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "host/store_file.h"

namespace zel_api {

// True when every part of parts is in place.
bool PartsInPlace(const nlohmann::ordered_json& parts);

// Applies one part that is in place to the stores (std_store "STD",
// flat_file "INDEXING.DAT", both in the run's batch), as ApplyDelta
// (api/history_parts.h) applies it to a document: checked against the side
// `left` unless force, set to `wanted`. false, with expected and now as
// ApplyDelta gives them, or with why alone (a value removed, a damaged part,
// a store that fails).
bool ApplyStoredPart(zu::StoreFile& std_store, zu::StoreFile& flat_file,
                     const nlohmann::ordered_json& part, const char* left, const char* wanted,
                     bool force, nlohmann::ordered_json& expected, nlohmann::ordered_json& now,
                     std::string& why);

}  // namespace zel_api
