// KAAX.COM's start-up on the CPUs it refuses: the program's own bytes run in Unicorn's x86
// (a 386 and later), with PUSHF made to push what an 8086 or a 286 in real mode pushes.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kaax_test {
namespace {

// FLAGS bits 12-15 as each CPU pushes them: an 8086 always sets all four, a 286 in real mode
// always clears them; a 386 keeps what was last written to bits 12-14.
enum class Cpu { I8086, I286, I386 };

constexpr uint16_t ProgramSegment = 0x1000;  // where our DOS puts the PSP
constexpr uint16_t LoadOffset = 0x0100;      // a .COM's first byte
constexpr uint16_t FlagsTopNibble = 0xF000;
constexpr uint8_t PushfOpcode = 0x9C;

struct Outcome {
  std::string printed;            // what INT 21h AH=09h wrote
  int exit_code = -1;             // INT 21h AH=4Ch's AL, -1 when never asked
  bool reached_386_code = false;  // an instruction only a 386 has, where the run stops
  uint16_t reached_at = 0;
};

struct Emulation {
  uc_engine* engine = nullptr;
  Cpu cpu = Cpu::I386;
  Outcome outcome;
  bool fix_pushed_flags = false;  // the instruction before this one was a PUSHF
};

uint16_t Register(uc_engine* engine, int which) {
  uint16_t value = 0;
  uc_reg_read(engine, which, &value);
  return value;
}

uint32_t Linear(uint16_t segment, uint16_t offset) { return segment * 16u + offset; }

// An opcode byte (past the 8086's prefixes) of the 386's: its operand- and address-size
// prefixes, FS and GS, and the two-byte opcodes (the 286's few among them never occur here).
bool Is386Opcode(uint8_t opcode) {
  return opcode == 0x0F || opcode == 0x64 || opcode == 0x65 || opcode == 0x66 || opcode == 0x67;
}

// The 186's additions, which an 8086 lacks: PUSHA to OUTS, PUSH and IMUL with an immediate,
// shifts by an immediate, ENTER and LEAVE.
bool Is186Opcode(uint8_t opcode) {
  return (opcode >= 0x60 && opcode <= 0x6F) || opcode == 0xC0 || opcode == 0xC1 || opcode == 0xC8 ||
         opcode == 0xC9;
}

bool IsPrefix(uint8_t byte) {
  return byte == 0x26 || byte == 0x2E || byte == 0x36 || byte == 0x3E || byte == 0xF0 ||
         byte == 0xF2 || byte == 0xF3;
}

void OnInstruction(uc_engine* engine, uint64_t address, uint32_t, void* data) {
  Emulation& emulation = *static_cast<Emulation*>(data);
  if (emulation.fix_pushed_flags) {
    emulation.fix_pushed_flags = false;
    const uint32_t top = Linear(Register(engine, UC_X86_REG_SS), Register(engine, UC_X86_REG_SP));
    uint16_t pushed = 0;
    uc_mem_read(engine, top, &pushed, sizeof pushed);
    pushed = emulation.cpu == Cpu::I8086 ? (pushed | FlagsTopNibble) : (pushed & ~FlagsTopNibble);
    uc_mem_write(engine, top, &pushed, sizeof pushed);
  }
  uint8_t bytes[8] = {};
  uc_mem_read(engine, address, bytes, sizeof bytes);
  size_t first = 0;
  while (first < sizeof bytes - 1 && IsPrefix(bytes[first])) ++first;
  const uint8_t opcode = bytes[first];
  if (Is386Opcode(opcode) || (emulation.cpu == Cpu::I8086 && Is186Opcode(opcode))) {
    emulation.outcome.reached_386_code = true;
    emulation.outcome.reached_at = Register(engine, UC_X86_REG_IP);
    uc_emu_stop(engine);
    return;
  }
  if (opcode == PushfOpcode && emulation.cpu != Cpu::I386) emulation.fix_pushed_flags = true;
}

// INT 21h as far as the start-up uses it: AH=09h prints the $-terminated text at DS:DX,
// AH=4Ch ends the program. Anything else ends the run too: the start-up has no business there.
void OnInterrupt(uc_engine* engine, uint32_t number, void* data) {
  Emulation& emulation = *static_cast<Emulation*>(data);
  const uint16_t ax = Register(engine, UC_X86_REG_AX);
  if (number == 0x21 && (ax >> 8) == 0x09) {
    uint32_t at = Linear(Register(engine, UC_X86_REG_DS), Register(engine, UC_X86_REG_DX));
    for (char c = 0; emulation.outcome.printed.size() < 200; ++at) {
      uc_mem_read(engine, at, &c, 1);
      if (c == '$') break;
      emulation.outcome.printed += c;
    }
    return;
  }
  if (number == 0x21 && (ax >> 8) == 0x4C) emulation.outcome.exit_code = ax & 0xFF;
  uc_emu_stop(engine);
}

// Runs KAAX.COM from its first byte as DOS starts it, with `memory_top` as the PSP's first
// paragraph past the program's memory, until it ends or reaches an instruction of a 386 (for
// an 8086, of a 186).
Outcome RunStartUp(Cpu cpu, uint16_t memory_top) {
  std::ifstream in(KAAX_DOS_DIR "/KAAX.COM", std::ios::binary);
  const std::vector<char> program((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  Emulation emulation;
  emulation.cpu = cpu;
  EXPECT_FALSE(program.empty()) << KAAX_DOS_DIR "/KAAX.COM";
  if (program.empty()) return emulation.outcome;
  EXPECT_EQ(uc_open(UC_ARCH_X86, UC_MODE_16, &emulation.engine), UC_ERR_OK);
  uc_engine* engine = emulation.engine;
  uc_mem_map(engine, 0, 1 << 20, UC_PROT_ALL);
  const uint32_t psp = Linear(ProgramSegment, 0);
  const uint8_t int20[2] = {0xCD, 0x20};
  uc_mem_write(engine, psp, int20, sizeof int20);
  uc_mem_write(engine, psp + 2, &memory_top, sizeof memory_top);
  uc_mem_write(engine, psp + LoadOffset, program.data(), program.size());
  for (int segment : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS}) {
    uint16_t value = ProgramSegment;
    uc_reg_write(engine, segment, &value);
  }
  uint16_t sp = 0xFFFE, flags = 0x0202;
  uc_reg_write(engine, UC_X86_REG_SP, &sp);
  uc_reg_write(engine, UC_X86_REG_FLAGS, &flags);

  uc_hook code_hook, interrupt_hook;
  uc_hook_add(engine, &code_hook, UC_HOOK_CODE, reinterpret_cast<void*>(OnInstruction), &emulation,
              1, 0);
  uc_hook_add(engine, &interrupt_hook, UC_HOOK_INTR, reinterpret_cast<void*>(OnInterrupt),
              &emulation, 1, 0);
  constexpr size_t InstructionLimit = 10000;  // the start-up's checks take a few dozen
  uc_emu_start(engine, psp + LoadOffset, 0, 0, InstructionLimit);
  uc_close(engine);
  return emulation.outcome;
}

struct StartUpCase {
  const char* name;
  Cpu cpu;
  uint16_t memory_top;
  const char* printed;  // nullptr: prints nothing and goes on into the 386's code
};

constexpr uint16_t EnoughMemory = 0xA000;                      // 640 KiB
constexpr uint16_t TooLittleMemory = ProgramSegment + 0x0800;  // 32 KiB past the PSP

class KaaxComStartUp : public ::testing::TestWithParam<StartUpCase> {};

TEST_P(KaaxComStartUp, SaysWhatItNeedsAndEndsBeforeAnyInstructionTheCpuLacks) {
  const StartUpCase& c = GetParam();
  const Outcome outcome = RunStartUp(c.cpu, c.memory_top);
  if (c.printed == nullptr) {
    EXPECT_EQ(outcome.printed, "");
    EXPECT_EQ(outcome.exit_code, -1);
    EXPECT_TRUE(outcome.reached_386_code) << "the start-up never went on into the program";
    return;
  }
  EXPECT_EQ(outcome.printed, c.printed);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_FALSE(outcome.reached_386_code)
      << "an instruction this CPU does not have, at " << std::hex << outcome.reached_at;
}

INSTANTIATE_TEST_SUITE_P(
    Cpus, KaaxComStartUp,
    ::testing::Values(
        StartUpCase{"On8086", Cpu::I8086, EnoughMemory, "KAAX needs a 386 or later\r\n"},
        StartUpCase{"On286", Cpu::I286, EnoughMemory, "KAAX needs a 386 or later\r\n"},
        StartUpCase{"On8086WithTooLittleMemory", Cpu::I8086, TooLittleMemory,
                    "KAAX needs a 386 or later\r\n"},
        StartUpCase{"On386WithTooLittleMemory", Cpu::I386, TooLittleMemory,
                    "Not enough memory: KAAX needs 64 KB\r\n"},
        StartUpCase{"On386", Cpu::I386, EnoughMemory, nullptr}),
    [](const ::testing::TestParamInfo<StartUpCase>& each) { return each.param.name; });

}  // namespace
}  // namespace kaax_test
