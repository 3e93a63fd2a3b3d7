// The CPU's time: costs that add up exactly at any speed, DOSBox's port delays, the contract's
// calls charged as the loops they sit in, and retrace waits that end where a poll would.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <vector>

#include "bobs/bobs.h"
#include "display/display.h"
#include "platform/pc/cpu_costs.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "scroller/scroller.h"

namespace {

namespace costs = pc::cpu_costs;
constexpr uint16_t StatusPort = 0x3DA;
constexpr uint8_t VerticalRetrace = 0x08;

struct SpeedCase {
  uint32_t cycles;
  uint32_t read_delay;  // instructions
  uint32_t write_delay;
};
const SpeedCase kSpeeds[] = {
    {3000, 2, 2},  // DOSBox's default: 3000 / 1024 and 3000 / 1365
    {1800, 1, 1},  // the slow setting of the DOS build's timing check
    {1100, 1, 0},  // a read delay but no write delay
    {7, 0, 0},     // below both
    {1000000, 976, 732},
};

TEST(CpuTime, InstructionsAddUpToExactMillisecondsAtEverySpeed) {
  for (const SpeedCase& speed : kSpeeds) {
    pc::Clock clock;
    pc::Scheduler scheduler(clock);
    pc::CpuTime cpu(scheduler, speed.cycles);
    // One instruction at a time, priced and not: the fractions of a picosecond must not be lost.
    for (uint32_t i = 0; i < speed.cycles / 2; ++i) cpu.Charge(costs::Cost::MemoryAccess);
    for (uint32_t i = speed.cycles / 2; i < speed.cycles; ++i) cpu.ChargeQuarters(costs::Quarters);
    EXPECT_EQ(clock.now(), pc::PicosecondsPerMillisecond) << speed.cycles;
    cpu.ChargeQuarters(speed.cycles * 2 * costs::Quarters);
    EXPECT_EQ(clock.now(), 3 * pc::PicosecondsPerMillisecond) << speed.cycles;
    EXPECT_EQ(cpu.read_delay(), speed.read_delay * costs::Quarters) << speed.cycles;
    EXPECT_EQ(cpu.write_delay(), speed.write_delay * costs::Quarters) << speed.cycles;
  }
}

TEST(CpuTime, NoCpuTimeChargesNothingAndTooFastIsRefused) {
  pc::Clock clock;
  pc::Scheduler scheduler(clock);
  pc::CpuTime none(scheduler, pc::NoCpuTime);
  none.ChargeQuarters(1000 * costs::Quarters);
  none.Charge(costs::Cost::KeyTest, pc::PortDelay::Write);
  EXPECT_EQ(clock.now(), 0u);
  EXPECT_FALSE(none.charges());
  EXPECT_THROW(pc::CpuTime(scheduler, pc::MaxCycles + 1), std::invalid_argument);
}

// The counted turns of a wait end where turning one by one would end, fraction and all.
TEST(CpuTime, AWaitsCountedTurnsEndWhereTurnsOneByOneEnd) {
  for (const uint32_t cycles : {3000u, 1663u, 7u}) {
    pc::Clock clock_a, clock_b;
    pc::Scheduler scheduler_a(clock_a), scheduler_b(clock_b);
    pc::CpuTime a(scheduler_a, cycles), b(scheduler_b, cycles);
    const uint32_t turn = a.QuartersOf(costs::Cost::StatusPoll, pc::PortDelay::Read);
    a.ChargeQuarters(7);
    b.ChargeQuarters(7);
    const pc::Picoseconds change = 5'123'456'789;
    scheduler_a.WaitUntil(a.FirstTurnAtOrAfter(clock_a.now(), change, turn));
    while (clock_b.now() < change) b.Charge(costs::Cost::StatusPoll, pc::PortDelay::Read);
    EXPECT_EQ(clock_a.now(), clock_b.now()) << cycles;
    a.ChargeQuarters(1);
    b.ChargeQuarters(1);
    EXPECT_EQ(clock_a.now(), clock_b.now()) << cycles << ": the fraction went on alike";
  }
}

// A device whose events note the clock's time as they run and the charge they run in.
class Alarm final : public pc::TimedDevice {
 public:
  explicit Alarm(pc::Scheduler& scheduler) : scheduler_(scheduler) {}
  ~Alarm() { scheduler_.Cancel(*this); }
  struct Run {
    uint8_t event;
    pc::Picoseconds at;
    int charges;
    bool operator==(const Run&) const = default;
  };
  void At(pc::Picoseconds when, uint8_t event) { scheduler_.Schedule(when, *this, event); }
  void RunEvent(uint8_t event) override { runs.push_back({event, scheduler_.now(), charges}); }
  std::vector<Run> runs;
  int charges = 0;

 private:
  pc::Scheduler& scheduler_;
};

void PrintTo(const Alarm::Run& run, std::ostream* os) {
  *os << "event " << int{run.event} << " at " << run.at << " after " << run.charges << " charges";
}

// The work is owed to the clock and added up when it is read, yet each event still runs at the
// charge whose end reaches its time, with the clock at that time: with a read of the clock on
// the way, an event scheduled sooner than the one waiting, and a wait between the charges.
TEST(CpuTime, OwedWorkRunsEachEventAtTheChargeThatReachesIt) {
  for (const uint64_t cycles : {3000u, 1663u, 7u}) {
    SCOPED_TRACE(cycles);
    pc::Clock clock;
    pc::Scheduler scheduler(clock);
    pc::CpuTime cpu(scheduler, static_cast<uint32_t>(cycles));
    Alarm alarm(scheduler);
    const uint64_t units = costs::Quarters * cycles;  // in 1 / units ps a charge is 10^9 x 4
    const uint64_t charge = costs::Quarters * pc::PicosecondsPerMillisecond;
    const auto end_of = [&](uint64_t k) { return k * charge / units; };  // k charges from 0
    const pc::Picoseconds waited = end_of(70);
    // Five charges after the wait, the rest of sixty charges carried on.
    const pc::Picoseconds after_wait = waited + (60 * charge % units + 5 * charge) / units;
    alarm.At(end_of(40) + 1, 0);
    for (int k = 1; k <= 60; ++k) {
      ++alarm.charges;
      cpu.Charge(costs::Cost::MemoryAccess);
      if (k == 10) alarm.At(end_of(20), 1);
      if (k == 15) {
        EXPECT_EQ(clock.now(), end_of(15));
      }
      if (k == 50) alarm.At(after_wait, 2);
    }
    EXPECT_EQ(clock.now(), end_of(60));
    scheduler.WaitUntil(waited);
    alarm.charges = 0;
    for (int k = 1; k <= 10; ++k) {
      ++alarm.charges;
      cpu.Charge(costs::Cost::MemoryAccess);
    }
    const std::vector<Alarm::Run> expected = {
        {1, end_of(20), 20}, {0, end_of(40) + 1, 41}, {2, after_wait, 5}};
    EXPECT_EQ(alarm.runs, expected);
  }
}

// The machine behind the contract, at DOSBox's default speed, in mode 13h.
class ContractCosts : public ::testing::Test {
 protected:
  ContractCosts() : machine(Options()), binding(machine) {
    platform::Registers regs{};
    regs.ax = 0x0013;
    platform::Interrupt(0x10, regs);
  }
  static pc::MachineOptions Options() {
    pc::MachineOptions options;
    options.cycles = 3000;
    return options;
  }
  // The picoseconds `call` takes.
  template <typename Call>
  double TimeOf(Call call) {
    const pc::Picoseconds start = machine.clock.now();
    call();
    return static_cast<double>(machine.clock.now() - start);
  }
  static double Instructions(double count) { return count * 1e9 / 3000; }
  pc::Machine machine;
  pc::ContractBinding binding;
};

TEST_F(ContractCosts, EachCallCostsWhatItsLoopCostsKaaxCom) {
  constexpr uint16_t Vga = 0xA000;
  constexpr double Delay = 2;  // DOSBox's port delay at 3000
  // A pixel of a line: its Map Mask write and its byte.
  EXPECT_NEAR(TimeOf([] {
                platform::OutPortWord(0x3C4, 0x0102);
                platform::PokeByte(Vga, 10, 1);
              }),
              Instructions(25 + Delay), 1);
  // A glyph's row and one of its pixels: the pixels after a font read are the glyph's.
  EXPECT_NEAR(TimeOf([] { platform::PeekByte(0xC000, 0x100); }), Instructions(81.75), 1);
  EXPECT_NEAR(TimeOf([] {
                platform::OutPortWord(0x3C4, 0x0102);
                platform::PokeByte(Vga, 11, 1);
              }),
              Instructions(9.5 + Delay), 1);
  // A group of the masked latch copy: its Map Mask, its read and its write.
  EXPECT_NEAR(TimeOf([] {
                platform::OutPort(0x3C5, 0x0F);
                platform::PokeByte(Vga, 12, platform::PeekByte(Vga, 20));
              }),
              Instructions(12.5 + Delay), 1);
  // After the latch copy's read a line's pixel costs a line's again.
  EXPECT_NEAR(TimeOf([] {
                platform::OutPortWord(0x3C4, 0x0102);
                platform::PokeByte(Vga, 13, 1);
              }),
              Instructions(25 + Delay), 1);
  // A row of the plain copy: the loop and a byte a byte.
  EXPECT_NEAR(TimeOf([] { platform::MoveBytes(Vga, 0, Vga, 100, 9); }), Instructions(10 + 9), 1);
}

// The preparation's work: a word of the mode set's clear, the picture's decoded bytes, and a
// pixel drawn after a service call, which is a line's even after a font row (the picture's
// pixels after the signature's text).
TEST_F(ContractCosts, ThePreparationsWorkCostsWhatKaaxComSpendsOnIt) {
  constexpr uint16_t Vga = 0xA000;
  constexpr double Delay = 2;  // DOSBox's port delay at 3000
  EXPECT_NEAR(TimeOf([] { platform::PokeWord(Vga, 0, 0); }), Instructions(6), 1);
  EXPECT_NEAR(TimeOf([] { platform::OwnWork(platform::Work::PictureBytes, 100); }),
              Instructions(100 * 13.5), 1);
  platform::PeekByte(0xC000, 0x100);  // a font row
  platform::Random(2);                // a service: the picture's block read, say
  EXPECT_NEAR(TimeOf([] {
                platform::OutPortWord(0x3C4, 0x0102);
                platform::PokeByte(Vga, 10, 1);
              }),
              Instructions(25 + Delay), 1);
}

// The program's work in its own memory, beside the contract's calls it makes: each costs what
// CALLCOST.COM single-steps KAAX.COM's code for, the show's bob image and scroller file and a
// text of another length (tests/cpu/short_text.txt).
struct OwnWorkCase {
  const char* name;
  const char* scroller_file;  // copied in as kaax.ovr
  void (*work)();
  double single_stepped;  // CALLCOST's instructions
};
const OwnWorkCase kOwnWork[] = {
    {"the show's first bob image", KAAX_SCROLLER_FILE,
     [] { BuildImage(ArtTable[0].bytes, ArtRows, 3, 100, 'A', 16); }, 219366},
    {"the show's scroller file", KAAX_SCROLLER_FILE, [] { FillTextLines(); }, 68914},
    {"a short text of our own", KAAX_SHORT_SCROLLER_FILE, [] { FillTextLines(); }, 10174},
};

TEST(OwnWorkCosts, TheProgramsOwnWorkCostsWhatKaaxComSpendsOnIt) {
  for (const OwnWorkCase& work : kOwnWork) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "own_work";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(work.scroller_file, folder / "kaax.ovr",
                               std::filesystem::copy_options::overwrite_existing);
    std::ostringstream sink;
    pc::MachineOptions options;
    options.cycles = 3000;
    options.current_directory = folder;
    options.console_echo = &sink;
    options.error_output = &sink;
    pc::Machine machine(options);
    pc::ContractBinding binding(machine);
    platform::Registers regs{};
    regs.ax = 0x0013;
    platform::Interrupt(0x10, regs);
    InitUnchained();
    const pc::Picoseconds start = machine.clock.now();
    work.work();
    const double instructions = static_cast<double>(machine.clock.now() - start) * 3000 / 1e9;
    EXPECT_NEAR(instructions, work.single_stepped, work.single_stepped * 0.005) << work.name;
  }
}

// A retrace wait ends at the first turn of its loop at or after the retrace's start, whatever
// the speed: never before it, never a whole turn after it.
TEST_F(ContractCosts, ARetraceWaitEndsWithinOneTurnOfTheRetracesStart) {
  while (platform::InPort(StatusPort) & VerticalRetrace) {}
  const uint64_t retraces = machine.vga.retrace_count();
  while (!(platform::InPort(StatusPort) & VerticalRetrace)) {}
  EXPECT_EQ(machine.vga.retrace_count(), retraces + 1);
  // The retrace began within the last turn (in, test, jump and DOSBox's read delay).
  const pc::Picoseconds now = machine.clock.now();
  const auto turn = static_cast<pc::Picoseconds>(Instructions(3 + 2));
  EXPECT_LE(machine.vga.NextStatusChange(now - turn), now);
  EXPECT_GT(machine.vga.NextStatusChange(now - turn), now - turn);
}

}  // namespace
