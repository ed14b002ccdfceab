// The shared library exports exactly the system's names: every exported name
// resolves as a host application loading it looks it up (dlsym;
// GetProcAddress on Windows), and the host layer and internal helpers stay
// hidden.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <string>

namespace {

#ifdef _WIN32
void* Load(const char* path) {
  std::string native = path;
  std::replace(native.begin(), native.end(), '/', '\\');  // the loader takes '\' only
  return LoadLibraryA(native.c_str());
}
std::string LoadError() { return "error " + std::to_string(GetLastError()); }
void* Symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void Unload(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }
#else
void* Load(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
std::string LoadError() { return dlerror(); }
void* Symbol(void* library, const char* name) { return dlsym(library, name); }
void Unload(void* library) { dlclose(library); }
#endif

class LibraryExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_ = Load(ZEL_LIBRARY_PATH);
    ASSERT_NE(handle_, nullptr) << ZEL_LIBRARY_PATH << ": " << LoadError();
  }
  void TearDown() override {
    if (handle_) Unload(handle_);
  }
  void* Find(const char* name) { return Symbol(handle_, name); }

  void* handle_ = nullptr;
};

TEST_F(LibraryExportsTest, PlainFunctionsUnmangled) {
  for (const char* name :
       {"ZEL_RelocateProject", "ZEL_RelocateProject_TypeAll", "fnZEL1", "DllMain",
        "ZEL_RelocDB_GetCountrySymbol", "ZEL_Get_DisplayListPlantLocation", "ZEL_GetCurrencyInfo",
        "ZEL_GetCurrencyInfo_2", "ZEL_GetStdVoltage", "ZEL_Evaluate_MoneyManhrsMultipliers",
        "RelocScaleCostsHrs_ProjCards"}) {
    EXPECT_NE(Find(name), nullptr) << name;
  }
}

TEST_F(LibraryExportsTest, RelocationObjectClass) {
  // These are Itanium C++ ABI names, which spell out the parameter types: in
  // _ZN10CZelObject7ProcessEv, 10 and 7 are the name lengths and v stands for no parameters. A
  // changed parameter list therefore changes the name and breaks this test. _ZTV and _ZTI are the
  // vtable and the type information.
  for (const char* name :
       {"_ZN10CZelObjectC1ER10CzuProjectP7QUANDEX",    // constructor
        "_ZN10CZelObjectD0Ev", "_ZN10CZelObjectD1Ev",  // virtual destructor
        "_ZN10CZelObject7ProcessEv", "_ZN10CZelObject15Get_ConvFactorsERdS0_S0_S0_",
        "_ZN10CZelObject27Get_ConvFactors_PLCUperILCUERd",
        "_ZN10CZelObject17Get_GELEC_FREQ_PLER9CzuString",
        "_ZN10CZelObject17Get_GELEC_FREQ_ILER9CzuString",
        "_ZN10CZelObject17Get_USER_SPEC_VOLER8CStrList",
        "_ZN10CZelObject25Get_WIRE_SIZE_UNITS_INPUTER9CzuString",
        "_ZN10CZelObject18Get_UNIT_WIRE_SIZEEv", "_ZN10CZelObject22Process_GINSTRCardInfoEv",
        "_ZTV10CZelObject", "_ZTI10CZelObject"}) {
    EXPECT_NE(Find(name), nullptr) << name;
  }
}

TEST_F(LibraryExportsTest, InternalNamesStayHidden) {
  // Some functions are tried both mangled and plain, so a change of linkage can't let them out
  // unnoticed.
  for (const char* name : {"_ZN6CzuODB4OpenEi",                   // host store class
                           "_Z8m_printfPKcz",                     // host service
                           "_Z12units_adjustPKcS0_dRdPcS0_S0_m",  // host units service
                           "_Z19ZEL_RelocDB_GetPathPc",           // not exported by the system
                           "_Z17GetRelocationTypePKcS0_S0_S0_", "ZEL_RelocDB_GetPath",
                           "GetRelocationType", "m_printf"}) {
    EXPECT_EQ(Find(name), nullptr) << name;
  }
}

TEST_F(LibraryExportsTest, EntryPointsAnswer) {
  // dlsym gives an untyped address, so these signatures must be kept equal to the library's own by
  // hand.
  auto fnZEL1 = reinterpret_cast<int (*)()>(Find("fnZEL1"));
  auto dllMain = reinterpret_cast<int (*)(void*, unsigned long, void*)>(Find("DllMain"));
  ASSERT_NE(fnZEL1, nullptr);
  ASSERT_NE(dllMain, nullptr);
  EXPECT_EQ(fnZEL1(), 42);
  // Windows defines the reasons 0 to 3; the answer must be 1 for an unknown one such as 99 too.
  for (unsigned long reason : {0ul, 1ul, 2ul, 3ul, 99ul}) {
    EXPECT_EQ(dllMain(handle_, reason, nullptr), 1) << reason;
  }
}

}  // namespace
