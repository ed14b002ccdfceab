/*
 * Turns a stat result into a FileStatus of kind, identity and ownership. LookAt gets it by path,
 * either following a final link or describing the link itself.
 */
#include "host/platform/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include "host/platform/posix/stat_status.h"

namespace zu::platform {
namespace {

struct KindOfMode {
  mode_t type;
  FileKind kind;
};
constexpr KindOfMode kKinds[] = {
    {S_IFREG, FileKind::kRegular},    {S_IFDIR, FileKind::kDirectory},
    {S_IFLNK, FileKind::kLink},       {S_IFIFO, FileKind::kFifo},
    {S_IFCHR, FileKind::kCharDevice}, {S_IFBLK, FileKind::kBlockDevice},
    {S_IFSOCK, FileKind::kSocket}};

}  // namespace

FileStatus StatusOf(const struct stat& info) {
  FileStatus status;
  for (const KindOfMode& kind : kKinds)
    if ((info.st_mode & S_IFMT) == kind.type) status.kind = kind.kind;
  // Inode numbers repeat across file systems, so the device is part of the identity.
  status.identity = {static_cast<unsigned long long>(info.st_dev),
                     static_cast<unsigned long long>(info.st_ino)};
  // Compares with the effective user, the one that file permission checks go by.
  status.owned = info.st_uid == ::geteuid();
  return status;
}

bool LookAt(const std::string& path, Links links, FileStatus& status) {
  struct stat info {};
  const int rc =
      links == Links::kFollow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  if (rc != 0) return false;
  status = StatusOf(info);
  return true;
}

}  // namespace zu::platform
