// Where an output path leads once its symbolic links are followed, and so how it is written:
// a file made beside the name and renamed into place, or a device or descriptor written as is.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace files {

enum class DestinationKind {
  NewFile,          // nothing of that name yet: made beside it, then renamed into place
  ExistingFile,     // a regular file: replaced the same way, keeping its mode
  StraightThrough,  // a device, FIFO or socket, or what a link of /proc leads to: opened as it is
  Descriptor,       // one of this process's descriptors, named as /dev/stdout or /dev/fd/N are
};

struct Destination {
  DestinationKind kind = DestinationKind::NewFile;
  std::filesystem::path
      path;             // the name at the end of the links; a straight-through output's as given
  int descriptor = -1;  // Descriptor: the descriptor itself
  mode_t mode = 0;      // ExistingFile: its permission bits,
  uid_t owner = 0;      // its owner
  gid_t group = 0;      // and group
};

// Follows the links of `path` to what it names. Gives 0, or the errno that refuses it: EISDIR for
// a folder, EACCES for a file this process may not write, ELOOP for links without end, and
// whatever looking at the path gave.
int FindDestination(const std::filesystem::path& path, Destination& destination);

}  // namespace files
