// The intro's folder: a data file's presence in any letter case, and the installed folder
// found relative to the executable.
#include "host/intro_folder.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <system_error>

namespace host {

namespace {

constexpr const char* DataFileNames[] = {"kaax.dat", "kaax.ovr"};

// The data folder as the install lays it out, relative to the executable's folder: set by the
// build from the install's own bin and share folders.
#ifndef KAAX_DATA_FROM_BIN
#define KAAX_DATA_FROM_BIN "../share/kaax"
#endif

}  // namespace

// Straight through the folder's names, without a path object or a status per entry: kaax may
// start in a folder of thousands of files.
bool HoldsDataFile(const std::filesystem::path& folder) {
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = ::readdir(entries);
    if (entry == nullptr) break;
    for (const char* data_file : DataFileNames) {
      if (::strcasecmp(entry->d_name, data_file) != 0) continue;
      // A link or an unknown type is looked at; a folder called kaax.dat is no data file.
      struct stat status {};
      found = entry->d_type == DT_REG ||
              ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) &&
               ::stat((folder / entry->d_name).c_str(), &status) == 0 && S_ISREG(status.st_mode));
    }
  }
  ::closedir(entries);
  return found;
}

std::filesystem::path ChooseIntroFolder(const std::optional<std::filesystem::path>& named,
                                        const std::filesystem::path& current,
                                        const std::optional<std::filesystem::path>& installed) {
  if (named) return *named;
  if (HoldsDataFile(current)) return current;
  if (installed) return *installed;
  return current;
}

std::filesystem::path ChooseIntroFolder(const std::optional<std::filesystem::path>& named,
                                        const std::filesystem::path& current) {
  if (named) return *named;
  // Without an installed folder the current one is the answer, whatever it holds: no need to
  // read through it (a build tree, a test).
  const std::optional<std::filesystem::path> installed = InstalledDataFolder();
  if (!installed) return current;
  return ChooseIntroFolder(std::nullopt, current, installed);
}

std::optional<std::filesystem::path> InstalledDataFolder() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const std::filesystem::path folder =
      (executable.parent_path() / KAAX_DATA_FROM_BIN).lexically_normal();
  if (!std::filesystem::is_directory(folder, error) || !HoldsDataFile(folder)) return std::nullopt;
  return folder;
}

}  // namespace host
