// The DOS run-time services behind the platform contract: start-up, console, keyboard, delay,
// random, heap, files and the end of the program, on the emulated PC's BIOS and the host's files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/runtime/heap.h"
#include "platform/pc/runtime/random.h"
#include "platform/platform.h"

namespace pc {

class Machine;

// DOS error codes, the I/O results of the opens and the run-time error numbers of failed calls.
namespace dos_error {
constexpr uint8_t FileNotFound = 2;
constexpr uint8_t PathNotFound = 3;
constexpr uint8_t TooManyOpenFiles = 4;
constexpr uint8_t AccessDenied = 5;
constexpr uint8_t InvalidHandle = 6;
constexpr uint8_t InvalidAccessCode = 12;
constexpr uint8_t ReadFault = 30;
constexpr uint8_t GeneralFailure = 31;
}  // namespace dos_error

// The video modes the run-time counts as text; any other is a graphics mode.
constexpr uint8_t ColourTextMode = 0x03;
constexpr bool IsTextMode(uint8_t mode) { return mode <= 0x03 || mode == 0x07; }

// Characters the run-time's text services treat specially.
constexpr uint8_t CtrlZ = 0x1A;
constexpr uint8_t CarriageReturn = 0x0D;
constexpr uint8_t LineFeed = 0x0A;

class Dos {
 public:
  explicit Dos(Machine& machine);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // ---- Lifecycle and the end of the program (dos.cpp) ----------------------------------
  void PowerOn();
  // The run-time's start, before the program's first statement: text mode 3 unless the
  // video mode already is a text mode (0-3, 7); no key half pending.
  void StartUp();
  [[noreturn]] void Exit(uint8_t code);
  // The run-time error report on standard error, then the end with exit code `number`.
  // `where` tells a user what failed (service, file); video mode and lock states stay.
  [[noreturn]] void Fail(uint8_t number, std::string_view where = {});
  void Delay(uint16_t delay_ms);  // on the machine's clock
  void SeedRandom();              // the option seed, else the time of day
  uint16_t Random(uint16_t n) { return random_.Next(n); }
  void* Allocate(uint16_t size);  // exhaustion: run-time error 203

  // ---- Console and keys (console.cpp) --------------------------------------------------
  void ClearScreen();
  void WriteLine(std::string_view text);
  void TextMode(uint8_t mode);
  // Both go through INT 16h as a DOS run-time's do, so the key test (AH=01h) also brings the
  // LEDs in line. ReadKey gives an extended key (character 0) as 0, then its scan code.
  bool KeyAvailable();
  uint8_t ReadKey();
  // Told at the start of each key test, before it looks for a key, in the order they were
  // added: the display dump of kaax --dump and its pass timing count the frame loop's passes
  // by them. Cleared at a run's end.
  void AddKeyTestObserver(std::function<void()> observer) {
    key_test_observers_.push_back(std::move(observer));
  }
  void ClearKeyTestObservers() { key_test_observers_.clear(); }
  // The program's word that the pass under way is one of a text change's, passed on to
  // whoever times the passes. Empty for none.
  void TextChangePass() {
    if (text_change_pass_observer_) text_change_pass_observer_();
  }
  void SetTextChangePassObserver(std::function<void()> observer) {
    text_change_pass_observer_ = std::move(observer);
  }

  // ---- Files (files.cpp) ---------------------------------------------------------------
  // The name of a DOS device (CON, NUL, ...) is looked for as a file, and noted once in
  // machine.unmodelled as "DOS device NUL". A read-write open of a file that the host lets
  // us read but not write (another user's, on a read-only mount) is granted for reading; a
  // file without any write permission is read-only to DOS and refused.
  uint16_t OpenForBlocks(platform::File& file, const char* name, uint16_t record_size);
  uint16_t OpenText(platform::File& file, const char* name);
  // Reads up to `count` records and returns how many it read; stores that in `count_read`
  // when given, else fewer than `count` is run-time error 100.
  uint16_t BlockRead(platform::File& file, void* buffer, uint16_t count, uint16_t* count_read);
  void Seek(platform::File& file, uint32_t offset);
  uint32_t FileSize(platform::File& file);
  void ReadLine(platform::File& file, platform::ShortString<255>& line);
  bool EndOfFile(platform::File& file);
  void Close(platform::File& file);

  // DOS's handles 0-4 are the standard devices; FILES=20 leaves 5-19 for the program.
  static constexpr int16_t FirstFileHandle = 5;
  static constexpr size_t FileHandleCount = 15;

  // Told of every open that fails: the name as the program gave it, the DOS error code the
  // program gets, and why, in words for a user ("no such file"). Empty for none.
  using OpenFailureObserver =
      std::function<void(std::string_view name, uint8_t code, std::string_view why)>;
  void SetOpenFailureObserver(OpenFailureObserver observer) {
    open_failure_observer_ = std::move(observer);
  }

  const Heap& heap() const { return heap_; }
  const RandomGenerator& random() const { return random_; }

 private:
  struct OpenFile {
    int fd = -1;       // the host's descriptor
    std::string name;  // as the program named it, for the error report
    bool text = false;
    uint16_t record_size = 1;
    std::vector<uint8_t> buffer;  // text files: data read ahead of the program
    size_t buffer_position = 0;
  };
  uint16_t Open(platform::File& file, const char* name, bool write_access, bool text,
                uint16_t record_size);
  // The host's descriptor for `dos_name`, or minus the DOS error code, told to the observer.
  int OpenHostFile(std::string_view dos_name, bool write_access, uint16_t record_size);
  int Refuse(std::string_view dos_name, uint8_t code, std::string_view why);
  OpenFile* Find(const platform::File& file);
  // The open file a record names, else run-time error 103; of the kind `text` asks, else 104.
  OpenFile& Lookup(const platform::File& file, std::string_view service,
                   std::optional<bool> text = std::nullopt);
  [[noreturn]] void FailOn(const OpenFile& open, int host_errno, std::string_view service);
  std::optional<uint8_t> PeekTextByte(OpenFile& open);

  Machine& machine_;
  Heap heap_;
  RandomGenerator random_;
  uint8_t pending_scan_code_ = 0;  // the second half of an extended key, 0 when none
  std::vector<std::function<void()>> key_test_observers_;
  std::function<void()> text_change_pass_observer_;
  OpenFailureObserver open_failure_observer_;
  std::array<std::optional<OpenFile>, FileHandleCount> files_;
};

// The host path a DOS name stands for, relative to `directory`, which is the emulated drive's
// root: \ and / separate components, each matched without regard to ASCII case, a leading
// drive letter is the current drive. Returns 0 and sets `path`, or the DOS error code.
uint8_t ResolveDosName(const std::filesystem::path& directory, std::string_view name,
                       std::filesystem::path& path);
// The DOS device `name` stands for, as DOS takes it: the last component, any extension aside,
// matched without regard to ASCII case in any folder ("nul", "CON.TXT", "sub\PRN" are NUL, CON
// and PRN); empty for the name of a file. The run-time has no devices.
std::string_view DosDeviceName(std::string_view name);

}  // namespace pc
