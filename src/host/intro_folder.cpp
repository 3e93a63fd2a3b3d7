// The intro's folder: a data file's presence in any letter case, and the installed folder
// found relative to the executable.
#include "host/intro_folder.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

namespace host {

namespace {

constexpr const char* DataFileNames[] = {"kaax.dat", "kaax.ovr"};

// The data folder as the install lays it out, relative to the executable's folder: set by the
// build from the install's own bin and share folders.
#ifndef KAAX_DATA_FROM_BIN
#define KAAX_DATA_FROM_BIN "../share/kaax"
#endif

std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

bool HoldsDataFile(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return false;
  for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    if (error) return false;
    const std::string name = LowerCase(entries->path().filename().string());
    for (const char* data_file : DataFileNames) {
      if (name == data_file && entries->is_regular_file(error)) return true;
    }
  }
  return false;
}

std::filesystem::path ChooseIntroFolder(const std::optional<std::filesystem::path>& named,
                                        const std::filesystem::path& current,
                                        const std::optional<std::filesystem::path>& installed) {
  if (named) return *named;
  if (HoldsDataFile(current)) return current;
  if (installed) return *installed;
  return current;
}

std::optional<std::filesystem::path> InstalledDataFolder() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const std::filesystem::path folder = (executable.parent_path() / KAAX_DATA_FROM_BIN).lexically_normal();
  if (!std::filesystem::is_directory(folder, error) || !HoldsDataFile(folder)) return std::nullopt;
  return folder;
}

}  // namespace host
