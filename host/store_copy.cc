#include "host/store_copy.h"

#include <vector>

#include "host/platform/durable_file.h"
#include "host/platform/system_error.h"

namespace zu {
namespace {

// The bytes of from appended to to, a buffer at a time.
bool CopyBytes(platform::File& from, platform::File& to) {
  constexpr std::size_t kBufferBytes = 1 << 20;
  std::vector<char> buffer(kBufferBytes);
  unsigned long long offset = 0;
  for (;;) {
    const long long read = from.ReadAt(buffer.data(), buffer.size(), offset);
    if (read < 0) return false;
    if (read == 0) return true;
    if (!to.WriteAll(std::string_view(buffer.data(), static_cast<std::size_t>(read)))) return false;
    offset += static_cast<unsigned long long>(read);
  }
}

bool MadeAnew(const std::string& path, platform::File& file) {
  if (!platform::RemoveFile(path) && !platform::LastErrorWasNotFound()) return false;
  return file.Open(path, platform::FileMode::kCreate);
}

}  // namespace

bool CopyStoreFile(platform::File& source, const std::string& from, const std::string& to,
                   std::string& error) {
  platform::File copy;
  bool ok = source.is_open() && MadeAnew(to, copy) && platform::CopyPermissions(source, copy);
  if (ok && !platform::CopyInSystem(source, copy)) {
    // What the system's copy left is dropped: the bytes go into a file of
    // their own.
    copy.Close();
    ok = MadeAnew(to, copy) && platform::CopyPermissions(source, copy) && CopyBytes(source, copy);
  }
  if (ok) return true;
  error = "cannot copy " + from + " to " + to + ": " + platform::LastErrorText();
  copy.Close();
  platform::RemoveFile(to);
  return false;
}

}  // namespace zu
