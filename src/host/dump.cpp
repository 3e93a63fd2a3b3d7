// The display dump on the emulated PC: counts the program's key tests, reads the planes, the
// DAC and the start address through the machine's ports and memory as KAAXCHK.COM reads them,
// presses Space, and appends the text buffer when the run ends.
#include "host/dump.h"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <span>

#include "host/exit_codes.h"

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
constexpr pc::Key Space{dump_layout::SpaceScanCode, dump_layout::SpaceCharacter};

}  // namespace

void Dump::BeforeProgram(pc::Machine& machine, RunReport& /*report*/) {
  machine.dos.SetKeyTestObserver([this, &machine] { OnKeyTest(machine); });
}

void Dump::OnKeyTest(pc::Machine& machine) {
  ++key_tests_;
  if (key_tests_ == dump_layout::KeyTestOfDump(request_.passes)) TakeDisplay(machine);
}

// A failed write spoils the file, which then gives its error at the end.
void Dump::Append(const uint8_t* bytes, size_t count) { file_.Write(std::span<const uint8_t>(bytes, count)); }

void Dump::TakeDisplay(pc::Machine& machine) {
  if (const int error = file_.Open(request_.file)) {
    failure_ = fmt::format("no dump: {} cannot be written: {}", request_.file.string(), std::strerror(error));
    throw pc::MachineStopped{ExitHostFailure};
  }
  machine.Out(GraphicsIndex, ReadMapSelect);
  const uint8_t read_map = machine.In(GraphicsData);
  std::array<uint8_t, dump_layout::PlaneBytes> plane;
  for (uint8_t p = 0; p < 4; ++p) {
    machine.Out(GraphicsIndex, ReadMapSelect);
    machine.Out(GraphicsData, p);
    for (size_t offset = 0; offset < plane.size(); ++offset)
      plane[offset] = machine.ReadByte(VideoSegment, static_cast<uint16_t>(offset));
    Append(plane.data(), plane.size());
  }
  machine.Out(GraphicsIndex, ReadMapSelect);
  machine.Out(GraphicsData, read_map);

  std::array<uint8_t, dump_layout::DacBytes> dac;
  machine.Out(DacReadIndex, 0);
  for (uint8_t& level : dac) level = machine.In(DacData);
  Append(dac.data(), dac.size());

  std::array<uint8_t, dump_layout::StartAddressBytes> start;
  machine.Out(CrtcIndex, StartAddressHigh);
  start[0] = machine.In(CrtcData);
  machine.Out(CrtcIndex, StartAddressLow);
  start[1] = machine.In(CrtcData);
  Append(start.data(), start.size());
  display_taken_ = true;
  machine.keyboard.Press(Space);
}

void Dump::TakeText(pc::Machine& machine) {
  std::array<uint8_t, dump_layout::TextBytes> text;
  for (size_t offset = 0; offset < text.size(); ++offset)
    text[offset] = machine.ReadByte(TextSegment, static_cast<uint16_t>(offset));
  Append(text.data(), text.size());
  if (const int error = file_.Commit()) {
    failure_ = fmt::format("no dump: writing {} failed: {}", request_.file.string(), std::strerror(error));
  }
}

// The program's end, by return or by a stop, is the text dump's point.
void Dump::AtEnd(pc::Machine& machine, RunReport& report) {
  machine.dos.SetKeyTestObserver({});
  if (display_taken_) TakeText(machine);
  if (failure_) {
    report.Fail(*failure_);
  } else if (!display_taken_) {
    const uint32_t first_pass_test = dump_layout::KeyTestOfDump(0);
    const uint32_t passes = key_tests_ > first_pass_test ? key_tests_ - first_pass_test : 0;
    report.Fail(fmt::format("no dump {}: the program ended after {} of {} frame-loop passes",
                            request_.file.string(), passes, request_.passes));
  }
}

void Dump::OnFailure() { file_.Abandon(); }

}  // namespace host
