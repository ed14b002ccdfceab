// Fuzz target: the CSV record reader of location tables and changes files.
//
// Properties: any input reads to records or stops at a fault with a line
// inside the text; the records read, written back with CsvCell and read
// again, give the same cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/csv_text.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

bool ReadAll(const std::string& text, std::vector<std::vector<std::string>>& records) {
  zu::CsvReader reader(text);
  std::vector<std::string> cells;
  while (!reader.AtEnd()) {
    if (!reader.Next(cells)) {
      Require(reader.fault() != zu::CsvFault::kNone);
      Require(reader.fault_line() >= 1);
      Require(*zu::CsvFaultText(reader.fault()) != '\0');
      return false;
    }
    records.push_back(cells);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::vector<std::string>> records;
  if (!ReadAll(text, records)) return 0;

  std::string written;
  for (const auto& record : records) {
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (i) written += ',';
      written += zu::CsvCell(record[i]);
    }
    written += "\r\n";
  }
  std::vector<std::vector<std::string>> again;
  Require(ReadAll(written, again));
  Require(again == records);
  return 0;
}
