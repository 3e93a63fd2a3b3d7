// Booting the check variant's floppy in QEMU for the tests: the image written by kaaxtool with
// the check's command tail, QEMU headless with its debug console and exit device, and the
// console's records split back into the files the check wrote.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/real_pc/boot/debug_stream.h"

#include "test_files.h"

namespace kaax_test {

// The files of a debug console stream, by name, and the exit code of its end record; `error`
// says where the stream stops making sense, empty when it is whole.
struct DebugFiles {
  std::map<std::string, std::vector<uint8_t>> files;
  std::optional<uint8_t> exit_code;
  std::string error;
};

inline DebugFiles SplitDebugStream(const std::vector<uint8_t>& stream) {
  DebugFiles out;
  std::map<uint8_t, std::string> names;
  size_t at = 0;
  const auto fail = [&](const std::string& what) {
    out.error = fmt::format("at byte {} of {}: {}", at, stream.size(), what);
    return out;
  };
  while (at < stream.size()) {
    if (out.exit_code) return fail("a record after the end record");
    const uint8_t tag = stream[at];
    if (tag == debug_stream::OpenRecord) {
      size_t end = at + 2;
      while (end < stream.size() && stream[end] != 0) ++end;
      if (end >= stream.size()) return fail("an open record without its name's end");
      const std::string name(stream.begin() + static_cast<long>(at + 2),
                             stream.begin() + static_cast<long>(end));
      names[stream[at + 1]] = name;
      out.files[name];
      at = end + 1;
    } else if (tag == debug_stream::DataRecord) {
      if (at + 4 > stream.size()) return fail("a data record cut short");
      const size_t count = stream[at + 2] | stream[at + 3] << 8;
      if (!names.count(stream[at + 1])) return fail("data for a handle never opened");
      if (at + 4 + count > stream.size()) return fail("a data record's bytes cut short");
      std::vector<uint8_t>& file = out.files[names[stream[at + 1]]];
      file.insert(file.end(), stream.begin() + static_cast<long>(at + 4),
                  stream.begin() + static_cast<long>(at + 4 + count));
      at += 4 + count;
    } else if (tag == debug_stream::CloseRecord) {
      at += 2;
    } else if (tag == debug_stream::EndRecord && at + 1 < stream.size()) {
      out.exit_code = stream[at + 1];
      at += 2;
    } else {
      return fail(fmt::format("no record starts with {:02X}h", tag));
    }
  }
  if (!out.exit_code) return fail("no end record: the program did not end");
  return out;
}

// How QEMU shows the VGA's status to a program that polls it: "std" toggles the retrace bits
// at every read; "std,retrace=precise" follows the CRTC's timing on QEMU's virtual clock.
constexpr const char* ToggledRetrace = "std";
constexpr const char* PreciseRetrace = "std,retrace=precise";

struct QemuCheck {
  DebugFiles output;
  int exit_status = -1;  // QEMU's: 2 x the program's exit code + 1 from the exit device
  double seconds = 0;    // QEMU's run alone
};

// The floppy `image` booted in QEMU with the debug console and the exit device, in `folder`,
// for at most `timeout_s` seconds; the console's files come back split.
inline QemuCheck BootInQemu(const std::filesystem::path& folder, const std::filesystem::path& image,
                            const char* vga, int timeout_s = 240) {
  QemuCheck check;
  const std::filesystem::path stream = folder / "debugcon.bin";
  const std::string boot = fmt::format(
      "timeout {} '{}' -accel tcg -display none -no-reboot -nic none -vga {} "
      "-drive file='{}',format=raw,if=floppy,readonly=on -boot a "
      "-chardev file,id=kaaxcheck,path='{}' -device isa-debugcon,iobase=0x{:X},chardev=kaaxcheck "
      "-device isa-debug-exit,iobase=0x{:X},iosize=1 > '{}' 2>&1",
      timeout_s, KAAX_QEMU, vga, image.string(), stream.string(), debug_stream::ConsolePort,
      debug_stream::ExitPort, (folder / "qemu.log").string());
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(boot.c_str());
  check.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  check.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  check.output = SplitDebugStream(ReadBytes(stream));
  return check;
}

// The check floppy with `tail`, written by kaaxtool boot-image as a user would, booted in QEMU.
inline QemuCheck RunCheckFloppy(const std::filesystem::path& folder, const std::string& tail,
                                const char* vga, int timeout_s = 240) {
  const std::filesystem::path image = folder / "check.img";
  const std::string write = fmt::format(
      "'{}' boot-image --boot-sector '{}' --program '{}' --command-tail '{}' '{}' '{}' '{}' "
      "> '{}' 2>&1",
      KAAXTOOL_PATH, KAAX_BOOT_SECTOR, KAAX_BOOT_CHECK_PROGRAM, tail, KAAX_PICTURE_FILE,
      KAAX_SCROLLER_FILE, image.string(), (folder / "kaaxtool.log").string());
  EXPECT_EQ(std::system(write.c_str()), 0) << write;
  return BootInQemu(folder, image, vga, timeout_s);
}

}  // namespace kaax_test
