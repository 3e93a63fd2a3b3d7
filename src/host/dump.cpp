// The display dump and the pass sums on the emulated PC: counts the program's key tests, reads
// the planes, the DAC and the start address through the machine's ports and memory as
// KAAXCHK.COM reads them, presses Space, and appends the text buffer when the run ends.
#include "host/dump.h"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <memory>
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

// The hash of the pass sums over `bytes`, four at a time as little-endian words.
template <size_t Count>
uint32_t HashOf(const std::array<uint8_t, Count>& bytes) {
  // The loop takes bytes i to i + 3 at each step, so a count that is no multiple of 4 would read
  // past the array's end.
  static_assert(Count % 4 == 0);
  uint32_t h = dump_layout::HashStart;
  for (size_t i = 0; i < Count; i += 4) {
    // The first byte lands lowest: 01 02 03 04 in hex becomes the word 0x04030201, whatever the
    // host's own byte order.
    const uint32_t word = static_cast<uint32_t>(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                                                bytes[i + 3] << 24);
    h = dump_layout::HashStep(h, word);
  }
  return h;
}

// Plane `plane` of display memory as the CPU reads it through Read Map Select.
void ReadPlane(pc::Machine& machine, uint8_t plane,
               std::array<uint8_t, dump_layout::PlaneBytes>& bytes) {
  // The index port chooses which register the data port reaches, so it is written first. Read Map
  // Select is left at `plane`; the callers save the program's value before and put it back after.
  machine.Out(GraphicsIndex, ReadMapSelect);
  machine.Out(GraphicsData, plane);
  for (size_t offset = 0; offset < bytes.size(); ++offset)
    bytes[offset] = machine.ReadByte(VideoSegment, static_cast<uint16_t>(offset));
}

std::array<uint8_t, dump_layout::DacBytes> ReadDac(pc::Machine& machine) {
  std::array<uint8_t, dump_layout::DacBytes> dac;
  // One index write is enough: the DAC moves on by itself after each level read, red, green, blue,
  // then the next colour.
  machine.Out(DacReadIndex, 0);
  for (uint8_t& level : dac) level = machine.In(DacData);
  return dac;
}

std::array<uint8_t, dump_layout::StartAddressBytes> ReadStartAddress(pc::Machine& machine) {
  std::array<uint8_t, dump_layout::StartAddressBytes> start;
  // High byte first: a start address of 0x1234 is kept as 0x12, 0x34.
  machine.Out(CrtcIndex, StartAddressHigh);
  start[0] = machine.In(CrtcData);
  machine.Out(CrtcIndex, StartAddressLow);
  start[1] = machine.In(CrtcData);
  return start;
}

}  // namespace

void Dump::BeforeProgram(pc::Machine& machine, RunReport& report) {
  if (sums_) {
    // Opened before the program starts, so a path that cannot be written fails the run at once and
    // no observer is added.
    if (const int error = sums_file_.Open(*sums_)) {
      return report.Fail(fmt::format("no pass sums: {} cannot be written: {}", sums_->string(),
                                     std::strerror(error)));
    }
  }
  // The observer holds `this` and a reference to the machine, so both must outlive it; AtEnd
  // removes it.
  machine.dos.AddKeyTestObserver([this, &machine] { OnKeyTest(machine); });
}

void Dump::OnKeyTest(pc::Machine& machine) {
  ++key_tests_;
  const uint32_t first = dump_layout::KeyTestOfDump(0);
  const uint32_t dump = dump_layout::KeyTestOfDump(request_.passes);
  // The sums come before the display at the dump's own key test, because TakeDisplay ends by
  // pressing a key. The lower bound also keeps the subtraction from wrapping: if `first` were 3,
  // test 3 would give 0 passes and test 5 would give 2.
  if (sums_ && key_tests_ >= first && key_tests_ <= dump) TakeSums(machine, key_tests_ - first);
  if (key_tests_ == dump) TakeDisplay(machine);
}

void Dump::TakeSums(pc::Machine& machine, uint32_t passes) {
  dump_layout::PassSums sums{};
  sums.passes = passes;
  machine.Out(GraphicsIndex, ReadMapSelect);
  // The program may have selected a plane of its own for reading, and ReadPlane overwrites that
  // choice.
  const uint8_t read_map = machine.In(GraphicsData);
  auto plane = std::make_unique<std::array<uint8_t, dump_layout::PlaneBytes>>();
  for (uint8_t p = 0; p < 4; ++p) {
    ReadPlane(machine, p, *plane);
    sums.planes[p] = HashOf(*plane);
  }
  machine.Out(GraphicsIndex, ReadMapSelect);
  machine.Out(GraphicsData, read_map);
  sums.dac = HashOf(ReadDac(machine));
  const auto start = ReadStartAddress(machine);
  sums.start[0] = start[0];
  sums.start[1] = start[1];

  char line[dump_layout::SumsLineBytes];
  dump_layout::FormatSumsLine(sums, line);
  if (const int error = sums_file_.Write(
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(line), sizeof line))) {
    // The exception carries only an exit code, so the reason waits in failure_ until AtEnd reports
    // it.
    failure_ =
        fmt::format("no pass sums: writing {} failed: {}", sums_->string(), std::strerror(error));
    throw pc::MachineStopped{ExitHostFailure};
  }
}

// A failed write spoils the file, which then gives its error when it is committed.
void Dump::Append(const uint8_t* bytes, size_t count) {
  file_.Write(std::span<const uint8_t>(bytes, count));
}

void Dump::TakeDisplay(pc::Machine& machine) {
  // Opened only when the dump's key test is reached; a run that ends sooner never opens it.
  if (const int error = file_.Open(request_.file)) {
    failure_ = fmt::format("no dump: {} cannot be written: {}", request_.file.string(),
                           std::strerror(error));
    throw pc::MachineStopped{ExitHostFailure};
  }
  machine.Out(GraphicsIndex, ReadMapSelect);
  const uint8_t read_map = machine.In(GraphicsData);
  auto plane = std::make_unique<std::array<uint8_t, dump_layout::PlaneBytes>>();
  for (uint8_t p = 0; p < 4; ++p) {
    ReadPlane(machine, p, *plane);
    // The file's order is planes 0 to 3, the DAC, the start address, then the text that TakeText
    // appends.
    Append(plane->data(), plane->size());
  }
  machine.Out(GraphicsIndex, ReadMapSelect);
  machine.Out(GraphicsData, read_map);

  const auto dac = ReadDac(machine);
  Append(dac.data(), dac.size());
  const auto start = ReadStartAddress(machine);
  Append(start.data(), start.size());
  // Set once every display part has been passed to the file; AtEnd appends the text and commits
  // only then.
  display_taken_ = true;
  machine.keyboard.Press(Space);
}

void Dump::TakeText(pc::Machine& machine) {
  std::array<uint8_t, dump_layout::TextBytes> text;
  for (size_t offset = 0; offset < text.size(); ++offset)
    text[offset] = machine.ReadByte(TextSegment, static_cast<uint16_t>(offset));
  Append(text.data(), text.size());
  if (const int error = file_.Commit()) {
    failure_ =
        fmt::format("no dump: writing {} failed: {}", request_.file.string(), std::strerror(error));
  }
}

// The program's end, by return or by a stop, is the text dump's point.
void Dump::AtEnd(pc::Machine& machine, RunReport& report) {
  machine.dos.ClearKeyTestObservers();
  if (display_taken_) TakeText(machine);
  if (sums_file_.is_open()) {
    const int error = sums_file_.Commit();
    // An earlier failure keeps its message, since it is the one that stopped the run or spoiled
    // the dump.
    if (error != 0 && !failure_) {
      failure_ =
          fmt::format("no pass sums: writing {} failed: {}", sums_->string(), std::strerror(error));
    }
  }
  if (failure_) {
    report.Fail(*failure_);
  } else if (!display_taken_) {
    const uint32_t first_pass_test = dump_layout::KeyTestOfDump(0);
    // Clamped at 0 for a run that ended before the frame loop: if the first pass test were 3, 5
    // key tests would mean 2 passes, and 1 would mean none.
    const uint32_t passes = key_tests_ > first_pass_test ? key_tests_ - first_pass_test : 0;
    report.FellShort(fmt::format("no dump {}: the run ended after {} of {} frame-loop passes",
                                 request_.file.string(), passes, request_.passes));
  }
}

void Dump::OnFailure() {
  // Both files are given up together, whichever one the failure concerned.
  file_.Abandon();
  sums_file_.Abandon();
}

}  // namespace host
