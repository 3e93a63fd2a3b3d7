// The run-time's files on the system's handle calls (DOS's, or the boot disk's file table): blocks
// read straight into the program's buffer, text through a small read-ahead per open text file.
#include "platform/real_pc/real_pc.h"

namespace {

constexpr uint8_t CarriageReturn = 0x0D;
constexpr uint8_t LineFeed = 0x0A;
constexpr uint8_t CtrlZ = 0x1A;

// The read-ahead of one open text file. Two files of text open at once are plenty here.
constexpr uint16_t ReadAheadBytes = 128;
struct ReadAhead {
  int16_t handle;  // -1: the slot is free
  uint8_t length;
  uint8_t position;
  uint8_t data[ReadAheadBytes];
};
constexpr uint8_t ReadAheadSlots = 2;
ReadAhead ReadAheads[ReadAheadSlots];
bool ReadAheadsReady = false;

ReadAhead* FindReadAhead(int16_t handle) {
  if (!ReadAheadsReady) {
    for (ReadAhead& slot : ReadAheads) slot.handle = -1;
    ReadAheadsReady = true;
  }
  for (ReadAhead& slot : ReadAheads) {
    if (slot.handle == handle) return &slot;
  }
  return nullptr;
}

// The record's file, open, of the kind asked for, else the run-time error for that.
void RequireOpen(const platform::File& file, bool text) {
  if (file.handle < 0) platform::RunTimeError(platform::ErrorFileNotOpen);
  if (file.text != text) platform::RunTimeError(platform::ErrorFileNotOpenForInput);
}

uint16_t Open(platform::File& file, const char* name, uint8_t access, bool text,
              uint16_t record_size) {
  file.handle = -1;
  if (record_size == 0) return real_pc::ErrorInvalidAccessCode;
  if (text && FindReadAhead(-1) == nullptr) return real_pc::ErrorTooManyOpenFiles;
  int16_t handle = -1;
  if (const uint16_t error = real_pc::SystemOpen(name, access, handle)) return error;
  file.handle = handle;
  file.record_size = record_size;
  file.text = text;
  if (text) *FindReadAhead(-1) = ReadAhead{file.handle, 0, 0, {}};
  return platform::IoOk;
}

// The next byte of a text file without taking it; false at the end of the data.
bool PeekText(ReadAhead& ahead, uint8_t& c) {
  if (ahead.position == ahead.length) {
    ahead.position = 0;
    ahead.length =
        static_cast<uint8_t>(real_pc::SystemRead(ahead.handle, ahead.data, ReadAheadBytes));
    if (ahead.length == 0) return false;
  }
  c = ahead.data[ahead.position];
  return true;
}

ReadAhead& TextFile(const platform::File& file) {
  RequireOpen(file, true);
  ReadAhead* ahead = FindReadAhead(file.handle);
  if (ahead == nullptr) platform::RunTimeError(platform::ErrorFileNotOpen);
  return *ahead;
}

}  // namespace

namespace platform {

// Read and write access, as the run-time asks for block files: a read-only file fails.
uint16_t OpenForBlocks(File& file, const char* name, uint16_t record_size) {
  return Open(file, name, real_pc::ReadWriteAccess, false, record_size);
}

uint16_t OpenText(File& file, const char* name) {
  return Open(file, name, real_pc::ReadAccess, true, 1);
}

void BlockRead(File& file, void* buffer, uint16_t count, uint16_t& count_read) {
  RequireOpen(file, false);
  // The bytes of `count` records; the program's buffers all lie in its one 64 KiB segment.
  const uint32_t wanted = static_cast<uint32_t>(count) * file.record_size;
  const uint16_t got = real_pc::SystemRead(
      file.handle, buffer, wanted > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(wanted));
  // A record cut short by the end of the file is delivered but not counted, as DOS counts.
  count_read = static_cast<uint16_t>(got / file.record_size);
}

void BlockRead(File& file, void* buffer, uint16_t count) {
  uint16_t count_read = 0;
  BlockRead(file, buffer, count, count_read);
  if (count_read < count) RunTimeError(ErrorDiskRead);
}

void Seek(File& file, uint32_t offset) {
  RequireOpen(file, false);
  real_pc::SystemMovePointer(file.handle, real_pc::FromStart, offset * file.record_size);
}

uint32_t FileSize(File& file) {
  RequireOpen(file, false);
  const uint32_t position = real_pc::SystemMovePointer(file.handle, real_pc::FromCurrent, 0);
  const uint32_t size = real_pc::SystemMovePointer(file.handle, real_pc::FromEnd, 0);
  real_pc::SystemMovePointer(file.handle, real_pc::FromStart, position);
  return size / file.record_size;
}

// A line ends at CR, which takes one LF right after it along; Ctrl-Z and the end of the data
// end the line and stay. A lone LF is an ordinary character; past 255 the rest is skipped.
void ReadLine(File& file, ShortString<255>& line) {
  ReadAhead& ahead = TextFile(file);
  uint8_t length = 0;
  uint8_t c = 0;
  while (PeekText(ahead, c) && c != CtrlZ) {
    ++ahead.position;
    if (c == CarriageReturn) {
      if (PeekText(ahead, c) && c == LineFeed) ++ahead.position;
      break;
    }
    if (length < sizeof line.text) line.text[length++] = static_cast<char>(c);
  }
  line.length = length;
}

bool EndOfFile(File& file) {
  if (file.handle < 0) RunTimeError(ErrorFileNotOpen);
  if (file.text) {
    uint8_t c = 0;
    return !PeekText(TextFile(file), c) || c == CtrlZ;
  }
  const uint32_t position = real_pc::SystemMovePointer(file.handle, real_pc::FromCurrent, 0);
  const uint32_t size = real_pc::SystemMovePointer(file.handle, real_pc::FromEnd, 0);
  real_pc::SystemMovePointer(file.handle, real_pc::FromStart, position);
  return position >= size;
}

void Close(File& file) {
  if (file.handle < 0) RunTimeError(ErrorFileNotOpen);
  if (ReadAhead* ahead = FindReadAhead(file.handle)) ahead->handle = -1;
  const int16_t handle = file.handle;
  file.handle = -1;
  real_pc::SystemClose(handle);
}

}  // namespace platform
