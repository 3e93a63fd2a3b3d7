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
