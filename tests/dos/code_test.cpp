// KAAX.COM's code as a 386 without a coprocessor runs it: the disassembly of what the .COM loads
// as code holds no x87 instruction, so no FPU is needed (DOSBox always emulates one).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace kaax_test {
namespace {

// The mnemonics of the program's code section, counted, from objdump's 16-bit disassembly of
// the linked program: its .text is the first part of the .COM, byte for byte.
std::map<std::string, int> Mnemonics(const std::string& program) {
  const std::string command =
      std::string("'" KAAX_OBJDUMP "' -d -j .text -Maddr16,data16 --no-show-raw-insn '") +
      KAAX_DOS_DIR + "/" + program + ".elf'";
  std::map<std::string, int> mnemonics;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return mnemonics;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    // "     31a:\tpush   %ebp": an address, a tab, the instruction.
    const std::string line = buffer;
    const size_t tab = line.find(":\t");
    if (tab == std::string::npos) continue;
    std::istringstream instruction(line.substr(tab + 2));
    std::string mnemonic;
    instruction >> mnemonic;
    if (mnemonic == "rep" || mnemonic == "repz" || mnemonic == "repnz" || mnemonic == "lock")
      instruction >> mnemonic;
    if (!mnemonic.empty()) ++mnemonics[mnemonic];
  }
  ::pclose(pipe);
  return mnemonics;
}

// Every x87 mnemonic begins with f; WAIT (FWAIT) is the one other instruction that needs one.
bool IsX87(const std::string& mnemonic) { return mnemonic[0] == 'f' || mnemonic == "wait"; }

class DosCode : public ::testing::TestWithParam<const char*> {};

TEST_P(DosCode, HoldsNoX87Instruction) {
  const std::map<std::string, int> mnemonics = Mnemonics(GetParam());
  ASSERT_GT(mnemonics.count("out"), 0u)
      << "no port write found: the disassembly is not the program's code";
  ASSERT_GT(mnemonics.count("movsb"), 0u)
      << "no block move found: the disassembly is not the program's code";
  for (const auto& [mnemonic, count] : mnemonics)
    EXPECT_FALSE(IsX87(mnemonic)) << count << " x " << mnemonic;
}

INSTANTIATE_TEST_SUITE_P(Programs, DosCode, ::testing::Values("KAAX.COM", "KAAXCHK.COM"),
                         [](const ::testing::TestParamInfo<const char*>& program) {
                           std::string name = program.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace kaax_test
