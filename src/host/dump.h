// kaax --dump PASSES:FILE: the display dump that KAAXCHK.COM writes on a real PC, taken at the
// same points of the same program on the emulated PC, so the two files compare byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace host {

// The dump's layout: four planes of 65536 bytes read through Read Map Select; the 256 DAC
// entries as red, green, blue; the CRTC start address, high byte first; all taken at the key
// test that follows pass PASSES of the frame loop, which then sees a Space key. When the
// program ends, the 80x25 text buffer at B800:0000 follows, character and attribute.
constexpr size_t DumpPlaneBytes = 65536;
constexpr size_t DumpDacBytes = 256 * 3;
constexpr size_t DumpStartBytes = 2;
constexpr size_t DumpDisplayBytes = 4 * DumpPlaneBytes + DumpDacBytes + DumpStartBytes;
constexpr size_t DumpTextBytes = 80 * 25 * 2;
constexpr size_t DumpBytes = DumpDisplayBytes + DumpTextBytes;

// The frame loop tests for a key once before each pass, and the show's preparation once
// before the loop: the dump after PASSES passes comes at key test PASSES + 2.
constexpr uint32_t KeyTestsBeforeFrameLoop = 1;

struct DumpRequest {
  uint32_t passes;
  std::filesystem::path file;
};

// "PASSES:FILE"; throws std::invalid_argument saying what is wrong, in words for the user.
DumpRequest ParseDumpRequest(const std::string& text);

// Arms the dump for one run of `program` and returns the program to run in its place, which
// takes the dump from inside the run. One dump at a time.
void (*ArmDump(const DumpRequest& request, void (*program)()))();
// After the run: what went wrong with the dump, if anything (not reached, not written).
std::optional<std::string> DumpFailure();

}  // namespace host
