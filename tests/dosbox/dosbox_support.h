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

#include "test_files.h"

namespace kaax_test {

struct DosboxRun {
  std::filesystem::path drive;        // mounted as C:, the current directory
  std::vector<std::string> commands;  // run in order, then DOSBox exits
  // "max", "fixed N" for N instructions a millisecond, or DefaultSpeed: DOSBox's own settings
  // of core, CPU type and cycles, as a user who changed nothing has them.
  std::string cycles = "max";
};
constexpr const char* DefaultSpeed = "";

// DOSBox's home for a run, with the configuration it writes on a first start: a folder beside
// the drive.
inline std::filesystem::path DosboxHome(const DosboxRun& run) {
  return run.drive.parent_path() / (run.drive.filename().string() + ".home");
}

// The run's configuration, in its home; gives the file's path.
inline std::filesystem::path WriteDosboxConfig(const DosboxRun& run) {
  const std::filesystem::path home = DosboxHome(run);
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
  return conf;
}

// Runs DOSBox to its end, without a window; returns its exit status (0 when it ran and exited).
inline int RunDosbox(const DosboxRun& run) {
  const std::filesystem::path home = DosboxHome(run);
  const std::filesystem::path conf = WriteDosboxConfig(run);
  const std::string command = "HOME='" + home.string() +
                              "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                              "timeout 180 '" KAAX_DOSBOX "' -conf '" + conf.string() + "' > '" +
                              (home / "dosbox.log").string() + "' 2>&1";
  return std::system(command.c_str());
}

}  // namespace kaax_test
