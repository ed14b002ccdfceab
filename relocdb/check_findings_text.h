// The findings of the relocation database's check (relocdb/relocdb_check.h)
// as `zel relocdb check` shows them: a table grouped by object and card, or a
// JSON document naming the database, and one line that counts them.
#pragma once

#include <string>
#include <vector>

#include "relocdb/relocdb_check.h"

namespace zel_relocdb {

// Each object's heading, then each card's, then every finding with what the
// system does instead; "" for no finding.
std::string FindingsTable(const std::vector<Finding>& findings);

// {"database": database_path, "findings": [...]} and a line feed.
std::string FindingsJson(const std::string& database_path, const std::vector<Finding>& findings);

// "relocation database PATH: no findings", or "...: N findings in M objects".
std::string FindingsCount(const std::string& database_path, const std::vector<Finding>& findings);

}  // namespace zel_relocdb
