// The run-time's files on the host: the open-file table behind the program's File records,
// block and text reading, and the DOS error code of every host failure.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/pc/machine.h"
#include "platform/pc/runtime/dos.h"

namespace pc {

namespace {

constexpr mode_t AnyWritePermission = S_IWUSR | S_IWGRP | S_IWOTH;
// The largest file DOS's FAT16 holds, and the reach of its signed 32-bit seek offsets.
constexpr off_t LargestDosFile = 0x7FFF'FFFF;
constexpr size_t TextReadAhead = 4096;  // bytes a text file's read-ahead takes at a time

// The DOS error code closest to a host failure.
uint8_t DosCodeOf(int host_errno) {
  switch (host_errno) {
    case ENOENT: return dos_error::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos_error::PathNotFound;
    case EMFILE:
    case ENFILE: return dos_error::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return dos_error::AccessDenied;
    case EBADF: return dos_error::InvalidHandle;
    case EIO: return dos_error::ReadFault;
    default: return dos_error::GeneralFailure;
  }
}

// The host will not let us write, but may let us read: another user's file, a read-only mount.
bool RefusesWritingOnly(int host_errno) {
  return host_errno == EACCES || host_errno == EPERM || host_errno == EROFS;
}

// A read-only medium (a CD-ROM, a read-only mount) marks no file read-only of its own: as on
// a CD-ROM drive, a read-write open of its files is granted for reading.
bool OnReadOnlyMedium(const std::filesystem::path& path) {
  struct statvfs medium {};
  return ::statvfs(path.c_str(), &medium) == 0 && (medium.f_flag & ST_RDONLY) != 0;
}

struct OpenRefusal {
  uint8_t code;     // the DOS error code
  const char* why;  // for a user
};

// DOS has folders and files, nothing else: a device, FIFO or socket of the host is no file
// the program could have, and neither is one larger than DOS can hold (reading it would never
// end for the program's purposes). Nothing for a file DOS could have.
std::optional<OpenRefusal> NoDosFile(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return OpenRefusal{dos_error::AccessDenied, "a folder"};
  if (!S_ISREG(status.st_mode))
    return OpenRefusal{dos_error::FileNotFound,
                       "no file DOS could have (a device, a FIFO or a socket)"};
  if (status.st_size > LargestDosFile)
    return OpenRefusal{dos_error::FileNotFound, "larger than a DOS file can be"};
  return std::nullopt;
}

}  // namespace

uint16_t Dos::OpenForBlocks(platform::File& file, const char* name, uint16_t record_size) {
  return Open(file, name, /*write_access=*/true, /*text=*/false, record_size);
}

uint16_t Dos::OpenText(platform::File& file, const char* name) {
  return Open(file, name, /*write_access=*/false, /*text=*/true, 1);
}

// An open that fails leaves the record closed and answers with the DOS error code.
uint16_t Dos::Open(platform::File& file, const char* name, bool write_access, bool text,
                   uint16_t record_size) {
  file.handle = -1;
  const std::string_view dos_name = name == nullptr ? std::string_view() : std::string_view(name);
  const int fd = OpenHostFile(dos_name, write_access, record_size);
  if (fd < 0) return static_cast<uint16_t>(-fd);
  size_t slot = 0;
  while (files_[slot]) ++slot;  // OpenHostFile made sure of a free one
  files_[slot] = OpenFile{fd, std::string(dos_name), text, record_size, {}, 0};
  file.handle = static_cast<int16_t>(FirstFileHandle + slot);
  file.record_size = record_size;
  file.text = text;
  return platform::IoOk;
}

int Dos::Refuse(std::string_view dos_name, uint8_t code, std::string_view why) {
  if (open_failure_observer_) open_failure_observer_(dos_name, code, why);
  return -code;
}

int Dos::OpenHostFile(std::string_view dos_name, bool write_access, uint16_t record_size) {
  if (record_size == 0) return Refuse(dos_name, dos_error::InvalidAccessCode, "a record size of 0");
  if (std::none_of(files_.begin(), files_.end(), [](const auto& open) { return !open; }))
    return Refuse(dos_name, dos_error::TooManyOpenFiles,
                  std::to_string(FileHandleCount) + " files open already");

  // DOS would open the device; the run-time has none and looks for a file of that name.
  if (const std::string_view device = DosDeviceName(dos_name); !device.empty()) {
    machine_.unmodelled.Note("DOS device " + std::string(device));
  }
  const std::filesystem::path& folder = machine_.options().current_directory;
  std::filesystem::path path;
  if (const uint8_t error = ResolveDosName(folder, dos_name, path)) {
    // A folder we may not read hides whatever it holds.
    if (::access(folder.c_str(), R_OK | X_OK) != 0)
      return Refuse(dos_name, error,
                    "cannot read the folder: " + std::string(std::strerror(errno)));
    return Refuse(dos_name, error,
                  error == dos_error::FileNotFound ? "no such file" : "no such folder on its path");
  }
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0)
    return Refuse(dos_name, DosCodeOf(errno), std::strerror(errno));
  if (const std::optional<OpenRefusal> refusal = NoDosFile(status))
    return Refuse(dos_name, refusal->code, refusal->why);
  // No write permission at all is DOS's read-only attribute; it refuses a read-write open
  // even where the host would not (root passes any permission check).
  if (write_access && (status.st_mode & AnyWritePermission) == 0 && !OnReadOnlyMedium(path))
    return Refuse(dos_name, dos_error::AccessDenied,
                  "read-only (no write permission), and the open asks for writing");
  // Without waiting, in case the name has become a FIFO since: opening one waits for a writer.
  constexpr int Flags = O_CLOEXEC | O_NONBLOCK;
  int fd = ::open(path.c_str(), (write_access ? O_RDWR : O_RDONLY) | Flags);
  // Where the host refuses us the writing alone, the read-write open reads all the same: the
  // descriptor refuses any write, as DOS refuses one to a file it may not write.
  if (fd < 0 && write_access && RefusesWritingOnly(errno))
    fd = ::open(path.c_str(), O_RDONLY | Flags);
  if (fd < 0) return Refuse(dos_name, DosCodeOf(errno), std::strerror(errno));
  if (::fstat(fd, &status) != 0 || NoDosFile(status) || ::fcntl(fd, F_SETFL, 0) != 0) {
    const std::optional<OpenRefusal> refusal = NoDosFile(status);
    ::close(fd);
    const OpenRefusal changed{dos_error::GeneralFailure, "changed while it was being opened"};
    return Refuse(dos_name, refusal.value_or(changed).code, refusal.value_or(changed).why);
  }
  return fd;
}

Dos::OpenFile* Dos::Find(const platform::File& file) {
  const int slot = file.handle - FirstFileHandle;
  if (slot < 0 || static_cast<size_t>(slot) >= files_.size() || !files_[slot]) return nullptr;
  return &*files_[slot];
}

Dos::OpenFile& Dos::Lookup(const platform::File& file, std::string_view service,
                           std::optional<bool> text) {
  OpenFile* found = Find(file);
  if (found == nullptr)
    Fail(platform::ErrorFileNotOpen,
         std::string(service) + " of handle " + std::to_string(file.handle));
  OpenFile& open = *found;
  if (text && open.text != *text)
    Fail(platform::ErrorFileNotOpenForInput, std::string(service) + " of " + open.name +
                                                 ", opened as " + (open.text ? "text" : "blocks"));
  return open;
}

void Dos::FailOn(const OpenFile& open, int host_errno, std::string_view service) {
  Fail(DosCodeOf(host_errno),
       std::string(service) + " of " + open.name + ": " + std::strerror(host_errno));
}

uint16_t Dos::BlockRead(platform::File& file, void* buffer, uint16_t count, uint16_t* count_read) {
  OpenFile& open = Lookup(file, "BlockRead", false);
  const size_t wanted = static_cast<size_t>(count) * open.record_size;
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t got = 0;
  while (got < wanted) {
    machine_.CheckStop();
    const ssize_t n = ::read(open.fd, bytes + got, wanted - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FailOn(open, errno, "BlockRead");
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  // A record cut short by the end of the file is delivered but not counted, as DOS counts.
  const auto records = static_cast<uint16_t>(got / open.record_size);
  if (count_read != nullptr) {
    *count_read = records;
  } else if (records < count) {
    Fail(platform::ErrorDiskRead, "BlockRead of " + open.name + ": " + std::to_string(wanted) +
                                      " bytes wanted, " + std::to_string(got) + " read");
  }
  return records;
}

void Dos::Seek(platform::File& file, uint32_t offset) {
  OpenFile& open = Lookup(file, "Seek", false);
  const auto position = static_cast<off_t>(offset) * open.record_size;
  if (::lseek(open.fd, position, SEEK_SET) < 0) FailOn(open, errno, "Seek");
}

uint32_t Dos::FileSize(platform::File& file) {
  OpenFile& open = Lookup(file, "FileSize", false);
  struct stat status {};
  if (::fstat(open.fd, &status) != 0) FailOn(open, errno, "FileSize");
  return static_cast<uint32_t>(static_cast<uint64_t>(status.st_size) / open.record_size);
}

// The next byte of a text file without taking it; none at the end of the data.
std::optional<uint8_t> Dos::PeekTextByte(OpenFile& open) {
  if (open.buffer_position < open.buffer.size()) return open.buffer[open.buffer_position];
  // A line can run through the whole of a big file: a stop may come between two reads.
  machine_.CheckStop();
  open.buffer.resize(TextReadAhead);
  open.buffer_position = 0;
  ssize_t n;
  do {
    n = ::read(open.fd, open.buffer.data(), open.buffer.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    open.buffer.clear();
    FailOn(open, errno, "ReadLine");
  }
  open.buffer.resize(static_cast<size_t>(n));
  if (n == 0) return std::nullopt;
  return open.buffer[0];
}

// A line ends at CR, which goes with one LF right after it; Ctrl-Z and the end of the data
// end the line and stay, so the file stays at its end. A lone LF is an ordinary character.
void Dos::ReadLine(platform::File& file, platform::ShortString<255>& line) {
  OpenFile& open = Lookup(file, "ReadLine", true);
  uint8_t length = 0;
  for (;;) {
    const std::optional<uint8_t> c = PeekTextByte(open);
    if (!c || *c == CtrlZ) break;
    ++open.buffer_position;
    if (*c == CarriageReturn) {
      if (PeekTextByte(open) == LineFeed) ++open.buffer_position;
      break;
    }
    if (length < sizeof line.text)
      line.text[length++] = static_cast<char>(*c);  // the rest is skipped
  }
  line.length = length;
}

bool Dos::EndOfFile(platform::File& file) {
  OpenFile& open = Lookup(file, "EndOfFile");
  if (open.text) {
    const std::optional<uint8_t> c = PeekTextByte(open);
    return !c || *c == CtrlZ;
  }
  const off_t position = ::lseek(open.fd, 0, SEEK_CUR);
  struct stat status {};
  if (position < 0 || ::fstat(open.fd, &status) != 0) FailOn(open, errno, "EndOfFile");
  return position >= status.st_size;
}

void Dos::Close(platform::File& file) {
  OpenFile& open = Lookup(file, "Close");
  const int fd = open.fd;
  const std::string name = open.name;
  files_[static_cast<size_t>(file.handle - FirstFileHandle)].reset();
  file.handle = -1;
  if (::close(fd) != 0) {
    const int host_errno = errno;
    Fail(DosCodeOf(host_errno), "Close of " + name + ": " + std::strerror(host_errno));
  }
}

}  // namespace pc
