// The fuzz targets' folder, their input files and the quiet machine they run on.
// Files go to a RAM-backed folder when the host has one, since every input is written once.
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "display/display.h"
#include "platform/platform.h"

namespace kaax_fuzz {

namespace {

std::filesystem::path MakeFolder() {
  const std::filesystem::path ram = "/dev/shm";
  const std::filesystem::path base =
      std::filesystem::is_directory(ram) ? ram : std::filesystem::temp_directory_path();
  // mkdtemp overwrites the six X's in place, so the pattern must be a writable string, and
  // afterwards it holds the path to return.
  std::string pattern = (base / "kaax_fuzz_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("kaax fuzz: cannot make a folder for the inputs");
    std::abort();
  }
  return pattern;
}

// Discards whatever is written to it: an ostream without a buffer only sets its bad bit.
std::ostream& Void() {
  static std::ostream sink(nullptr);
  return sink;
}

}  // namespace

const std::filesystem::path& Folder() {
  // The static's initialiser runs once, at the first call, so later calls get the same path
  // without making another folder.
  static const std::filesystem::path folder = [] {
    std::filesystem::path made = MakeFolder();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Folder(), ignored);
    });
    return made;
  }();
  return folder;
}

void WriteInput(std::string_view name, std::span<const uint8_t> bytes) {
  std::ofstream out(Folder() / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this one test after the write
  // catches it too.
  if (!out) Finding("cannot write the input file");
}

std::vector<uint8_t> ReadBack(std::string_view name) {
  std::ifstream in(Folder() / name, std::ios::binary);
  // Stream buffer iterators copy raw bytes, whitespace included. A file that cannot be opened
  // reads as an empty vector, the same as an empty file.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

pc::MachineOptions QuietMachine() {
  pc::MachineOptions options;
  options.current_directory = Folder();
  // Both outputs point at the one static sink, so the pointers stay valid after this function
  // returns.
  options.console_echo = &Void();
  options.error_output = &Void();
  return options;
}

// Works through the platform's ports and interrupts, so a machine must be bound to the contract
// before the call.
void SetUnchainedLayout() {
  platform::Registers regs{};
  regs.ax = SetMode13h;
  // The mode set comes first because it loads the VGA registers itself and would undo the changes
  // below.
  platform::Interrupt(VideoBios, regs);
  // Selects a register by its index, then reads, alters and writes it through the data port one
  // above. Bits in neither mask keep the value the mode set gave them.
  auto change = [](uint16_t index_port, uint8_t index, uint8_t clear_bits, uint8_t set_bits) {
    const auto data_port = static_cast<uint16_t>(index_port + 1);
    platform::OutPort(index_port, index);
    platform::OutPort(data_port,
                      static_cast<uint8_t>((platform::InPort(data_port) & ~clear_bits) | set_bits));
  };
  change(GraphicsIndex, GraphicsMode, HostOddEven, 0);
  change(GraphicsIndex, Miscellaneous, ChainOddEven, 0);
  change(SequencerIndex, MemoryMode, Chain4, OddEvenDisable);
  // Drawing starts on page 0, at the beginning of display memory.
  DrawBase = VideoSegment;
}

void Finding(std::string_view what) {
  // The message is flushed before the abort, which does not flush streams itself.
  std::cerr << "kaax fuzz finding: " << what << std::endl;
  std::abort();
}

}  // namespace kaax_fuzz
