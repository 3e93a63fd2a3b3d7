// Running DOS programs in DOSBox for the tests: a C: drive in a folder of the test's own, an
// [autoexec] that runs the commands and exits, no window and no sound.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kaax_test {

// A fresh folder under the test's temporary directory, named for the running test and this
// process, so that runs from two build trees at once keep apart.
inline std::filesystem::path FreshFolder(const std::string& name) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string test = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : test)
    if (c == '/') c = '_';
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                       ("kaax_dosbox." + std::to_string(::getpid())) / test / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

struct DosboxRun {
  std::filesystem::path drive;        // mounted as C:, the current directory
  std::vector<std::string> commands;  // run in order, then DOSBox exits
  // "max", "fixed N" for N instructions a millisecond, or DefaultSpeed: DOSBox's own settings
  // of core, CPU type and cycles, as a user who changed nothing has them.
  std::string cycles = "max";
};
constexpr const char* DefaultSpeed = "";

// Runs DOSBox to its end; returns its exit status (0 when it ran and exited). Its home, with the
// configuration it writes on a first start, is a folder beside the drive.
inline int RunDosbox(const DosboxRun& run) {
  const std::filesystem::path home =
      run.drive.parent_path() / (run.drive.filename().string() + ".home");
  std::filesystem::create_directories(home);
  const std::filesystem::path conf = home / "kaax.conf";
  {
    std::ofstream out(conf);
    out << "[sdl]\noutput=surface\n"
        << "[dosbox]\nmachine=vgaonly\nmemsize=16\n"
        << "[cpu]\n";
    if (run.cycles != DefaultSpeed)
      out << "core=normal\ncputype=386\ncycles=" << run.cycles << "\n";
    out << "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
        << "[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\n"
        << "[autoexec]\nmount c \"" << run.drive.string() << "\"\nc:\n";
    for (const std::string& command : run.commands) out << command << "\n";
    out << "exit\n";
  }
  const std::string command = "HOME='" + home.string() +
                              "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                              "timeout 180 '" KAAX_DOSBOX "' -conf '" + conf.string() + "' > '" +
                              (home / "dosbox.log").string() + "' 2>&1";
  return std::system(command.c_str());
}

}  // namespace kaax_test
