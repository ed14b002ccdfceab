/*
 * Finds the per-user data folder from the environment and reads installation settings from the
 * registry's local-machine hive, both returned as UTF-8. Each lookup asks Windows for the size
 * first, then reads into a buffer of that size. An empty string reports every failure, so a caller
 * cannot tell a missing value from an unreadable one.
 */
#include "host/platform/user_settings.h"

#include <windows.h>

#include <string>

#include "host/platform/windows/wide_text.h"

namespace zu::platform {
namespace {

constexpr const wchar_t* kInstallationKey = L"Software\\ZEL1";

std::wstring EnvironmentValue(const wchar_t* name) {
  const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return L"";
  std::wstring value(size, L'\0');
  // The first size counts the terminating null and this length does not: "C:\a" gives 5, then 4. A
  // length of size or more means the value grew between the calls.
  const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
  if (length == 0 || length >= size) return L"";
  value.resize(length);
  return value;
}

// An absolute folder: a drive's root ("C:\...") or a share ("\\server\...").
bool IsAbsoluteFolder(const std::wstring& folder) {
  // "C:data" fails here: without the slash it depends on the drive's current folder.
  if (folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/'))
    return true;
  return folder.size() >= 2 && (folder[0] == L'\\' || folder[0] == L'/') && folder[0] == folder[1];
}

}  // namespace

std::string OwnDataFolder() {
  const std::wstring local = EnvironmentValue(L"LOCALAPPDATA");
  // As on POSIX, a relative folder would differ in every working directory.
  if (!IsAbsoluteFolder(local)) return "";
  return Utf8FromWide(local) + "\\zel";
}

const char* OwnDataFolderMissing() { return "LOCALAPPDATA is not set"; }

std::string InstalledSetting(const char* name) {
  if (!name) return "";
  const std::wstring value_name = WideFromUtf8(name);
  DWORD bytes = 0;
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, kInstallationKey, value_name.c_str(), RRF_RT_REG_SZ,
                     nullptr, nullptr, &bytes) != ERROR_SUCCESS ||
      bytes < sizeof(wchar_t)) {
    return "";
  }
  std::wstring value(bytes / sizeof(wchar_t), L'\0');
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, kInstallationKey, value_name.c_str(), RRF_RT_REG_SZ,
                     nullptr, value.data(), &bytes) != ERROR_SUCCESS) {
    return "";
  }
  // The value ends in its terminating null (RegGetValueW guarantees one).
  value.resize(bytes / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  return Utf8FromWide(value);
}

}  // namespace zu::platform
