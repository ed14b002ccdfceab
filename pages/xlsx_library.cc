// Only a build with the workbook library (not the Windows build) has one to load.
#if ZEL_HAVE_XLSXWRITER

#include "pages/xlsx_library.h"

#include <dlfcn.h>

namespace zel_api {
namespace {

struct Loaded {
  XlsxCalls calls;
  std::string problem;  // "" when every call was found
};

Loaded Load() {
  Loaded loaded;
  // RTLD_LOCAL: its names stay out of the process's global scope, so a host
  // application's own copy of the library (or of zip, crypto) is not touched.
  void* library = dlopen(ZEL_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    loaded.problem = why != nullptr ? why : ZEL_XLSXWRITER_SONAME " cannot be loaded";
    return loaded;
  }
#define ZEL_XLSX_LOOK_UP(name)                                                                 \
  if (loaded.problem.empty()) {                                                                \
    loaded.calls.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));            \
    if (loaded.calls.name == nullptr) loaded.problem = ZEL_XLSXWRITER_SONAME " has no " #name; \
  }
  ZEL_XLSX_CALLS(ZEL_XLSX_LOOK_UP)
#undef ZEL_XLSX_LOOK_UP
  return loaded;
}

const Loaded& Library() {
  static const Loaded loaded = Load();
  return loaded;
}

}  // namespace

const XlsxCalls* XlsxLibrary() { return Library().problem.empty() ? &Library().calls : nullptr; }

std::string XlsxLibraryProblem() { return Library().problem; }

}  // namespace zel_api

#endif  // ZEL_HAVE_XLSXWRITER
