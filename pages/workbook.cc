/*
 * Makes cells, valid sheet names and the workbook file itself. PlaceWorkbook stages an output, has
 * WriteWorkbook fill it and then puts it in place. WriteWorkbook settles the names of all sheets
 * first, then drives one Writer through opening, one Sheet call per sheet and Close. Library calls
 * go through the table XlsxLibrary returns; a build without the library keeps the cell and name
 * helpers, and its writing functions report failure. Faults travel as texts, "" meaning success,
 * until WriteWorkbook makes a Status of them.
 */
#include "pages/workbook.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

#include "host/csv_text.h"
#include "host/staged_output.h"
#include "host/utf8_text.h"

#if ZEL_HAVE_XLSXWRITER
#include "pages/xlsx_library.h"
#endif

namespace zel_api {
namespace {

constexpr std::size_t kSheetNameLength = 31;  // characters
constexpr std::string_view kForbiddenInSheetNames = "[]:*?/\\";

// Counts characters, not bytes: the texts here are valid UTF-8.
bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::size_t CharacterCount(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char byte) { return !IsContinuationByte(byte); }));
}

// The first count characters of text.
std::string FirstCharacters(const std::string& text, std::size_t count) {
  // The cut falls where character number count + 1 begins, so the last one kept has all its bytes.
  // With count 2, "aéb" (four bytes) stops at "b" with end 3 and gives "aé".
  std::size_t end = 0, seen = 0;
  while (end < text.size()) {
    if (!IsContinuationByte(text[end]) && seen++ == count) break;
    ++end;
  }
  return text.substr(0, end);
}

std::string Folded(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

std::string CleanSheetName(const std::string& wanted) {
  // Converted first, since the character count below relies on valid UTF-8. The bytes of a
  // multi-byte character are all 0x80 or above, so the replacement loop leaves them alone.
  std::string name = Latin1FallbackUtf8(wanted);
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (kForbiddenInSheetNames.find(c) != std::string_view::npos || byte < 0x20) c = '_';
  }
  // A leading or trailing quote would be taken for the quoting of a reference.
  while (!name.empty() && (name.front() == '\'' || name.front() == ' ')) name.erase(0, 1);
  // Cut between the two trims: leading quotes and blanks do not use up the 31 characters, and the
  // cut may bring a quote or blank to the end, which the second trim removes.
  name = FirstCharacters(name, kSheetNameLength);
  while (!name.empty() && (name.back() == '\'' || name.back() == ' ')) name.pop_back();
  return name.empty() ? "Sheet" : name;
}

}  // namespace

WorkbookCell TextCell(const std::string& text) { return {WorkbookCell::Type::kText, text, 0}; }
WorkbookCell NumberCell(double number) { return {WorkbookCell::Type::kNumber, "", number}; }
// Takes the ratio, not the percentage: 0.125 is shown as 12.5%.
WorkbookCell FractionCell(double fraction) { return {WorkbookCell::Type::kFraction, "", fraction}; }

WorkbookCell NumberOrTextCell(const std::string& text) {
  if (zu::IsPlainNumber(text)) {
    const double number = std::strtod(text.c_str(), nullptr);
    // strtod gives infinity for a number beyond double's range; such a value keeps its text.
    if (std::isfinite(number)) return NumberCell(number);
  }
  return TextCell(text);
}

bool IsWorkbookPath(const std::string& path) {
  constexpr std::string_view kExtension = ".xlsx";
  // The length is tested first: for a shorter path the subtraction would wrap and substr would
  // throw.
  return path.size() >= kExtension.size() &&
         Folded(path.substr(path.size() - kExtension.size())) == kExtension;
}

std::vector<std::string> SheetNames(const std::vector<std::string>& wanted) {
  std::vector<std::string> names;
  std::set<std::string> taken;  // folded: the workbook ignores case
  for (const std::string& want : wanted) {
    const std::string base = CleanSheetName(want);
    std::string name = base;
    // Each try starts again from base, so suffixes do not pile up: "Costs", "costs", "COSTS"
    // become "Costs", "costs (2)", "COSTS (3)". A base of 31 characters is cut to 27 to make room
    // for " (2)".
    for (int copy = 2; taken.count(Folded(name)) != 0; ++copy) {
      const std::string suffix = " (" + std::to_string(copy) + ")";
      name = FirstCharacters(base, kSheetNameLength - suffix.size()) + suffix;
    }
    taken.insert(Folded(name));
    names.push_back(name);
  }
  return names;
}

zu::Status PlaceWorkbook(const std::string& target, const std::vector<WorkbookSheet>& sheets,
                         const std::string& what) {
  // Asked before anything is staged, so a missing library is reported without touching the
  // target's folder.
  if (!WorkbooksAvailable())
    return zu::Status::Failure(zu::StatusCode::kFailed, WorkbooksNotAvailable());
  zu::StagedOutput staged(what);
  if (zu::Status prepared = staged.Prepare(target); !prepared.ok) return prepared;
  if (zu::Status written = WriteWorkbook(staged.staged_path(), staged.folder(), sheets, what);
      !written.ok)
    return written;
  // Reached only when WriteWorkbook has also closed the file, so a half-written workbook does not
  // replace target.
  return staged.Place();
}

#if ZEL_HAVE_XLSXWRITER

bool WorkbooksAvailable() { return XlsxLibrary() != nullptr; }

std::string WorkbooksNotAvailable() {
  const std::string why = XlsxLibraryProblem();
  return why.empty() ? kWorkbooksNotAvailable
                     : std::string(kWorkbooksNotAvailable) + " (" + why + ")";
}

namespace {

constexpr std::size_t kCellTextBytes = 32767;  // a cell holds at most this many characters
constexpr double kWidestColumn = 60;

std::string CellText(const std::string& text) {
  const std::string utf8 = Latin1FallbackUtf8(text);
  // The limit is applied to bytes, of which a text has at least as many as characters, so the
  // result also fits when counted in characters. If the cut would fall on the second byte of a
  // character, it moves back to that character's first byte.
  if (utf8.size() <= kCellTextBytes) return utf8;
  std::size_t cut = kCellTextBytes;
  while (cut > 0 && IsContinuationByte(utf8[cut])) --cut;
  return utf8.substr(0, cut);
}

// The width a column needs to show its longest cell (numbers as about 12).
double WidthOf(const WorkbookSheet& sheet, std::size_t column) {
  std::size_t widest = column < sheet.heading.size() ? CharacterCount(sheet.heading[column]) : 0;
  for (const auto& row : sheet.rows) {
    if (column >= row.size()) continue;
    const WorkbookCell& cell = row[column];
    widest = std::max(widest, cell.type == WorkbookCell::Type::kText
                                  ? CharacterCount(Latin1FallbackUtf8(cell.text))
                                  : std::size_t{12});
  }
  // Two characters of margin, then the cap: a longest text of 20 gives 22, one of 100 gives 60.
  return std::min(kWidestColumn, static_cast<double>(widest) + 2);
}

// Owns one open workbook. Check opened() before calling Sheet, and call Close once after the last
// sheet; a Writer dropped earlier closes the book in its destructor.
class Writer {
 public:
  Writer(const XlsxCalls& x, const std::string& path, const std::string& scratch_dir)
      : x_(x), scratch_(scratch_dir) {
    lxw_workbook_options options = {};
    // The options hold a bare pointer, so it points at the Writer's own copy, which outlives the
    // closing of the book.
    options.tmpdir = scratch_.data();
    book_ = x_.workbook_new_opt(path.c_str(), &options);
    if (book_ == nullptr) return;
    bold_ = x_.workbook_add_format(book_);
    x_.format_set_bold(bold_);
    percent_ = x_.workbook_add_format(book_);
    x_.format_set_num_format(percent_, "0.0%");
  }
  ~Writer() {
    // Reached with a book when a sheet failed: closing is what frees the library's memory, and the
    // result is dropped because the earlier fault is the one reported.
    if (book_ != nullptr) x_.workbook_close(book_);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  bool opened() const { return book_ != nullptr; }

  // "" when the sheet was written, else what went wrong.
  std::string Sheet(const WorkbookSheet& sheet, const std::string& name) {
    lxw_worksheet* page = x_.workbook_add_worksheet(book_, name.c_str());
    if (page == nullptr) return "the sheet \"" + name + "\" cannot be made";
    // The heading takes row 0, so at most LXW_ROW_MAX - 1 data rows fit.
    if (sheet.rows.size() >= LXW_ROW_MAX) {
      return "the sheet \"" + name + "\" has " + std::to_string(sheet.rows.size()) +
             " rows, more than a sheet holds";
    }
    // Rows may be longer than the heading; widths and filter cover the widest of them.
    std::size_t columns = sheet.heading.size();
    for (const auto& row : sheet.rows) columns = std::max(columns, row.size());
    if (columns > LXW_COL_MAX) return "the sheet \"" + name + "\" has too many columns";
    lxw_error error = LXW_NO_ERROR;
    // Keeps the first fault, so that later successful writes do not hide it.
    auto keep = [&error](lxw_error result) {
      if (error == LXW_NO_ERROR) error = result;
    };
    for (std::size_t c = 0; c < sheet.heading.size(); ++c)
      keep(
          x_.worksheet_write_string(page, 0, Column(c), CellText(sheet.heading[c]).c_str(), bold_));
    // A fault ends the loop at the next row; the rest of the failing row is still tried.
    for (std::size_t r = 0; r < sheet.rows.size() && error == LXW_NO_ERROR; ++r) {
      const auto row = static_cast<lxw_row_t>(r + 1);
      for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
        const WorkbookCell& cell = sheet.rows[r][c];
        switch (cell.type) {
          // An empty text writes no cell, leaving the place blank.
          case WorkbookCell::Type::kText:
            if (!cell.text.empty())
              keep(x_.worksheet_write_string(page, row, Column(c), CellText(cell.text).c_str(),
                                             nullptr));
            break;
          case WorkbookCell::Type::kNumber:
            keep(x_.worksheet_write_number(page, row, Column(c), cell.number, nullptr));
            break;
          case WorkbookCell::Type::kFraction:
            keep(x_.worksheet_write_number(page, row, Column(c), cell.number, percent_));
            break;
        }
      }
    }
    if (error != LXW_NO_ERROR) return "the sheet \"" + name + "\": " + x_.lxw_strerror(error);
    for (std::size_t c = 0; c < columns; ++c)
      x_.worksheet_set_column(page, Column(c), Column(c), WidthOf(sheet, c), nullptr);
    x_.worksheet_freeze_panes(page, 1, 0);
    // Without columns, columns - 1 would wrap. The filter's last row is rows.size(), not one less,
    // because the heading is row 0: ten rows span 0 to 10.
    if (columns > 0) {
      x_.worksheet_autofilter(page, 0, 0, static_cast<lxw_row_t>(sheet.rows.size()),
                              Column(columns - 1));
    }
    return "";
  }

  // "" when the workbook reached its file, else what went wrong.
  std::string Close() {
    const lxw_error closed = x_.workbook_close(book_);
    // Cleared even after a failed close, since the library frees the book in closing and the
    // destructor must not close it again.
    book_ = nullptr;
    return closed == LXW_NO_ERROR ? "" : x_.lxw_strerror(closed);
  }

 private:
  // The narrowing loses nothing, as Sheet has already refused more than LXW_COL_MAX columns.
  static lxw_col_t Column(std::size_t c) { return static_cast<lxw_col_t>(c); }

  const XlsxCalls& x_;
  std::string scratch_;
  lxw_workbook* book_ = nullptr;
  lxw_format* bold_ = nullptr;
  lxw_format* percent_ = nullptr;
};

}  // namespace

zu::Status WriteWorkbook(const std::string& path, const std::string& scratch_dir,
                         const std::vector<WorkbookSheet>& sheets, const std::string& what) {
  auto failed = [&](const std::string& why) {
    return zu::Status::Failure(zu::StatusCode::kFailed,
                               what + " " + path + " could not be written (" + why + ")");
  };
  const XlsxCalls* library = XlsxLibrary();
  if (library == nullptr) return failed(XlsxLibraryProblem());
  Writer writer(*library, path, scratch_dir);
  if (!writer.opened()) return failed("the workbook cannot be made");
  std::vector<std::string> wanted;
  for (const WorkbookSheet& sheet : sheets) wanted.push_back(sheet.name);
  // Named together, because uniqueness depends on the whole list; names[i] belongs to sheets[i].
  const std::vector<std::string> names = SheetNames(wanted);
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (const std::string why = writer.Sheet(sheets[i], names[i]); !why.empty()) return failed(why);
  }
  // Closed explicitly, as the library assembles the file at this point and a full disk may show
  // only now.
  if (const std::string why = writer.Close(); !why.empty()) return failed(why);
  return zu::Status::Ok();
}

#else  // a build without the workbook library

bool WorkbooksAvailable() { return false; }

std::string WorkbooksNotAvailable() { return kWorkbooksNotAvailable; }

// Fails without creating a file; PlaceWorkbook already stops at WorkbooksAvailable, so this
// answers direct callers.
zu::Status WriteWorkbook(const std::string&, const std::string&, const std::vector<WorkbookSheet>&,
                         const std::string&) {
  return zu::Status::Failure(zu::StatusCode::kFailed, kWorkbooksNotAvailable);
}

#endif

}  // namespace zel_api
