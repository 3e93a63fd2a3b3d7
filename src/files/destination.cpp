// Following an output path's links one at a time up to what they name; the links /proc makes
// for descriptors are taken for what they stand for, since "pipe:[7]" is no name to follow.
#include "files/destination.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <string>
#include <vector>

namespace files {

namespace {

constexpr int MaxLinks = 40;             // the kernel's own limit, as ELOOP
constexpr mode_t PermissionBits = 0777;  // set-user and set-group bits are not carried over
constexpr char OwnDescriptors[] = "/proc/self/fd";

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

bool OnProcfs(const std::filesystem::path& folder) {
  struct statfs about {};
  return ::statfs(folder.c_str(), &about) == 0 && about.f_type == PROC_SUPER_MAGIC;
}

// The descriptor a link of /proc/self/fd (or /proc/<our pid>/fd) names, or -1 for another link
// of /proc.
int OwnDescriptorOf(const std::filesystem::path& link) {
  struct stat folder {
  }, own{};
  if (::stat(FolderOf(link).c_str(), &folder) != 0 || ::stat(OwnDescriptors, &own) != 0) return -1;
  if (folder.st_dev != own.st_dev || folder.st_ino != own.st_ino) return -1;
  const std::string name = link.filename().string();
  int descriptor = -1;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), descriptor);
  return error == std::errc{} && end == name.data() + name.size() ? descriptor : -1;
}

}  // namespace

int FindDestination(const std::filesystem::path& path, Destination& destination) {
  std::filesystem::path at = path;
  for (int links = 0;; ++links) {
    struct stat about {};
    if (::lstat(at.c_str(), &about) != 0) {
      if (errno != ENOENT) return errno;
      destination = Destination{DestinationKind::NewFile, at};
      return 0;
    }
    if (S_ISLNK(about.st_mode)) {
      if (links == MaxLinks) return ELOOP;
      if (OnProcfs(FolderOf(at))) {
        const int descriptor = OwnDescriptorOf(at);
        if (descriptor >= 0) {
          if (::fcntl(descriptor, F_GETFD) < 0) return errno;
          destination = Destination{DestinationKind::Descriptor, path, descriptor};
        } else {
          destination = Destination{DestinationKind::StraightThrough, at};
        }
        return 0;
      }
      std::vector<char> target(static_cast<size_t>(about.st_size > 0 ? about.st_size : PATH_MAX) +
                               1);
      const ssize_t length = ::readlink(at.c_str(), target.data(), target.size());
      if (length < 0) return errno;
      if (static_cast<size_t>(length) == target.size())
        return ENAMETOOLONG;  // it grew as we read it
      const std::filesystem::path next(std::string(target.data(), static_cast<size_t>(length)));
      at = next.is_absolute() ? next : FolderOf(at) / next;
      continue;
    }
    if (S_ISDIR(about.st_mode)) return EISDIR;
    if (!S_ISREG(about.st_mode)) {
      destination = Destination{DestinationKind::StraightThrough, at};
      return 0;
    }
    // Renaming over a file needs only the folder's permission; a write-protected file is
    // refused as a redirection or cp refuses it.
    if (::faccessat(AT_FDCWD, at.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    destination = Destination{DestinationKind::ExistingFile,  at,           -1,
                              about.st_mode & PermissionBits, about.st_uid, about.st_gid};
    return 0;
  }
}

}  // namespace files
