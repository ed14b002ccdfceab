// Excel workbooks for sign-off: sheets of rows, each with a heading row that
// stays in view (frozen) and a filter on every column.
//
// A cell is a text or a number; a number is written as a number cell, so a
// spreadsheet sums and sorts it, never as a text that looks like one. Texts
// are the system's 8-bit texts: what is not valid UTF-8 is read as Latin-1,
// and a text longer than a cell holds is cut (at a character).
//
// Sheet names follow the workbook's rules: at most 31 characters, none of
// []:*?/\ , not beginning or ending with "'", unique without regard to case.
// SheetNames makes such names of any wanted names.
#pragma once

#include <string>
#include <vector>

#include "host/status.h"

namespace zel_api {

struct WorkbookCell {
  enum class Type { kText, kNumber, kFraction };  // a fraction is shown as a percentage
  Type type = Type::kText;
  std::string text;   // for kText
  double number = 0;  // for kNumber and kFraction
};

struct WorkbookSheet {
  std::string name;                  // as wanted: SheetNames makes it valid
  std::vector<std::string> heading;  // the frozen first row
  std::vector<std::vector<WorkbookCell>> rows;
};

WorkbookCell TextCell(const std::string& text);
WorkbookCell NumberCell(double number);
WorkbookCell FractionCell(double fraction);
// A number cell when text is a plain finite number (host/csv_text.h), else a
// text cell.
WorkbookCell NumberOrTextCell(const std::string& text);

// True when path names a workbook (".xlsx", letter case ignored).
bool IsWorkbookPath(const std::string& path);

// False in a build without the workbook library (the Windows build), or when
// the library cannot be loaded; every write then fails with
// WorkbooksNotAvailable(): kWorkbooksNotAvailable, with why the library did
// not load when it did not.
bool WorkbooksAvailable();
inline constexpr const char* kWorkbooksNotAvailable = "xlsx output is not available in this build";
std::string WorkbooksNotAvailable();

// Valid, unique sheet names for wanted, in its order: forbidden characters
// made "_", cut to fit, an empty name "Sheet", a taken name given " (2)",
// " (3)", ...
std::vector<std::string> SheetNames(const std::vector<std::string>& wanted);

// Writes sheets, in order, as the workbook at path, replacing what is there;
// the library's scratch files go in scratch_dir. REQUIRES: path is a staged
// file (host/staged_output.h) in a folder no one else can write, scratch_dir
// such a folder: the file is written by name. kFailed, naming what, when the
// workbook could not be made or written (a sheet of more rows than a sheet
// holds, a full disk) or this build has no workbooks.
zu::Status WriteWorkbook(const std::string& path, const std::string& scratch_dir,
                         const std::vector<WorkbookSheet>& sheets, const std::string& what);

// Stages sheets beside target, writes them and puts the workbook in place
// (host/staged_output.h). kFailed, target left as it was, when any step fails.
zu::Status PlaceWorkbook(const std::string& target, const std::vector<WorkbookSheet>& sheets,
                         const std::string& what);

}  // namespace zel_api
