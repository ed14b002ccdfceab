// The floor of a project export: every object of a store file with its field
// rows, read with plain SQLite in the export's order (objects by class, type
// and place; fields by place) and written out as text lines, one row a line,
// its columns joined by '|' as the sqlite3 shell lists them. What an export
// costs with no JSON to make.
#pragma once

#include <cstdio>
#include <string>

namespace zel_bench {

// Reads every row of the store file at store_path into out; the number of
// rows in rows. false with error set when the file cannot be read.
bool WriteEveryRow(const std::string& store_path, std::FILE* out, long& rows, std::string& error);

}  // namespace zel_bench
