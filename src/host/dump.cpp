// The display dump on the emulated PC: counts the program's key tests, reads the planes, the
// DAC and the start address through the machine's ports and memory as KAAXCHK.COM reads them,
// presses Space, and appends the text buffer when the program ends.
#include "host/dump.h"

#include <fmt/format.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "host/options.h"
#include "platform/pc/machine.h"

namespace host {

namespace {

// The card's own names: the dump reads the registers as a program on the PC would.
constexpr uint16_t GraphicsIndex = pc::vga::GraphicsIndexPort;
constexpr uint16_t GraphicsData = pc::vga::GraphicsDataPort;
constexpr uint8_t ReadMapSelect = pc::vga::gc::ReadMapSelect;
constexpr uint16_t DacReadIndex = pc::vga::DacReadIndexPort;
constexpr uint16_t DacData = pc::vga::DacDataPort;
constexpr uint16_t CrtcIndex = pc::vga::CrtcIndexColourPort;
constexpr uint16_t CrtcData = pc::vga::CrtcDataColourPort;
constexpr uint8_t StartAddressHigh = pc::vga::crtc::StartAddressHigh;
constexpr uint8_t StartAddressLow = pc::vga::crtc::StartAddressLow;
constexpr uint16_t VideoSegment = 0xA000;
constexpr uint16_t TextSegment = pc::TextBufferSegment;
constexpr pc::Key Space{0x39, ' '};

struct ArmedDump {
  DumpRequest request;
  void (*program)() = nullptr;
  uint32_t key_tests = 0;
  bool display_taken = false;
  std::optional<std::string> failure;
  std::ofstream file;
};
ArmedDump armed;

void Append(const uint8_t* bytes, size_t count) {
  armed.file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
}

void TakeDisplay(pc::Machine& machine) {
  armed.file.open(armed.request.file, std::ios::binary | std::ios::trunc);
  if (!armed.file) {
    // The run exists for its dump: without one, stop at once rather than show on forever.
    armed.failure = fmt::format("no dump: {} cannot be written", armed.request.file.string());
    throw pc::MachineStopped{ExitHostFailure};
  }
  machine.Out(GraphicsIndex, ReadMapSelect);
  const uint8_t read_map = machine.In(GraphicsData);
  std::array<uint8_t, DumpPlaneBytes> plane;
  for (uint8_t p = 0; p < 4; ++p) {
    machine.Out(GraphicsIndex, ReadMapSelect);
    machine.Out(GraphicsData, p);
    for (size_t offset = 0; offset < plane.size(); ++offset)
      plane[offset] = machine.ReadByte(VideoSegment, static_cast<uint16_t>(offset));
    Append(plane.data(), plane.size());
  }
  machine.Out(GraphicsIndex, ReadMapSelect);
  machine.Out(GraphicsData, read_map);

  std::array<uint8_t, DumpDacBytes> dac;
  machine.Out(DacReadIndex, 0);
  for (uint8_t& level : dac) level = machine.In(DacData);
  Append(dac.data(), dac.size());

  std::array<uint8_t, DumpStartBytes> start;
  machine.Out(CrtcIndex, StartAddressHigh);
  start[0] = machine.In(CrtcData);
  machine.Out(CrtcIndex, StartAddressLow);
  start[1] = machine.In(CrtcData);
  Append(start.data(), start.size());
  armed.display_taken = true;
  machine.keyboard.Press(Space);
}

void OnKeyTest() {
  ++armed.key_tests;
  if (armed.key_tests == armed.request.passes + KeyTestsBeforeFrameLoop + 1) TakeDisplay(pc::CurrentMachine());
}

void TakeText(pc::Machine& machine) {
  if (!armed.display_taken || !armed.file.is_open()) return;
  std::array<uint8_t, DumpTextBytes> text;
  for (size_t offset = 0; offset < text.size(); ++offset)
    text[offset] = machine.ReadByte(TextSegment, static_cast<uint16_t>(offset));
  Append(text.data(), text.size());
  armed.file.close();
  if (!armed.file) armed.failure = fmt::format("no dump: writing {} failed", armed.request.file.string());
}

// The program with the dump around it: the machine is the contract's while it runs, and the
// program's end, by return or by unwinding, is the text dump's point.
void DumpingProgram() {
  pc::Machine& machine = pc::CurrentMachine();
  machine.dos.SetKeyTestObserver(OnKeyTest);
  try {
    armed.program();
  } catch (...) {
    TakeText(machine);
    machine.dos.SetKeyTestObserver({});
    throw;
  }
  TakeText(machine);
  machine.dos.SetKeyTestObserver({});
}

}  // namespace

DumpRequest ParseDumpRequest(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
    throw std::invalid_argument("expected PASSES:FILE");
  uint32_t passes = 0;
  for (size_t i = 0; i < colon; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9' || passes > 100'000'000)
      throw std::invalid_argument("PASSES is a whole number of frame-loop passes from 0");
    passes = passes * 10 + static_cast<uint32_t>(c - '0');
  }
  DumpRequest request{passes, text.substr(colon + 1)};
  const std::filesystem::path folder = request.file.parent_path();
  if (!folder.empty() && !std::filesystem::is_directory(folder))
    throw std::invalid_argument(fmt::format("no folder {} for the dump", folder.string()));
  return request;
}

void (*ArmDump(const DumpRequest& request, void (*program)()))() {
  armed.request = request;
  armed.program = program;
  armed.key_tests = 0;
  armed.display_taken = false;
  armed.failure.reset();
  if (armed.file.is_open()) armed.file.close();
  armed.file.clear();
  return DumpingProgram;
}

std::optional<std::string> DumpFailure() {
  if (armed.failure) return armed.failure;
  if (!armed.display_taken) {
    const uint32_t passes = armed.key_tests > KeyTestsBeforeFrameLoop + 1 ? armed.key_tests - KeyTestsBeforeFrameLoop - 1 : 0;
    return fmt::format("no dump {}: the program ended after {} of {} frame-loop passes",
                       armed.request.file.string(), passes, armed.request.passes);
  }
  return std::nullopt;
}

}  // namespace host
