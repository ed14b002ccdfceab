// The workbook writer library (libxlsxwriter), loaded when the first workbook
// is written rather than bound at every start: it and the libraries it pulls
// in (zip, crypto) made every process of the tool, and every host of the
// library, bind some 4,000 symbols it almost never used.
//
// XlsxLibrary() loads it once per process (thread-safe) and never unloads it;
// null when it cannot be loaded or lacks a call we need, and then
// XlsxLibraryProblem() says why. Only api/workbook.cc calls through it.
#pragma once

#include <xlsxwriter.h>

#include <string>

namespace zel_api {

// Every call the workbooks make, as one list: the table of pointers and the
// names looked up are both made from it.
#define ZEL_XLSX_CALLS(CALL)   \
  CALL(workbook_new_opt)       \
  CALL(workbook_add_format)    \
  CALL(workbook_add_worksheet) \
  CALL(workbook_close)         \
  CALL(format_set_bold)        \
  CALL(format_set_num_format)  \
  CALL(worksheet_write_string) \
  CALL(worksheet_write_number) \
  CALL(worksheet_set_column)   \
  CALL(worksheet_freeze_panes) \
  CALL(worksheet_autofilter)   \
  CALL(lxw_strerror)

struct XlsxCalls {
#define ZEL_XLSX_POINTER(name) decltype(&::name) name = nullptr;
  ZEL_XLSX_CALLS(ZEL_XLSX_POINTER)
#undef ZEL_XLSX_POINTER
};

const XlsxCalls* XlsxLibrary();
std::string XlsxLibraryProblem();  // "" when XlsxLibrary() is not null

}  // namespace zel_api
