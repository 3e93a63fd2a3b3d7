// The intro's folder: a data file's presence in any letter case, the installed folder found
// relative to the executable, and the hint that says where kaax looked when there is no picture.
#include "host/intro_folder.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace host {

namespace {

constexpr const char* DataFileNames[] = {PictureFileName, ScrollerFileName};
// The DOS error codes of a name that is not there: run kaax where the files are.
constexpr uint8_t DosFileNotFound = 2;
constexpr uint8_t DosPathNotFound = 3;
constexpr const char* BesideTheProgram = "the data folder beside the program";

// The data folder as the install lays it out, relative to the executable's folder: set by the
// build from the install's own bin and share folders.
#ifndef KAAX_DATA_FROM_BIN
#define KAAX_DATA_FROM_BIN "../share/kaax"
#endif

// What kaax found in a folder it passed over, which holds no data file if it is there at all.
std::string FindingIn(const std::filesystem::path& folder) {
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr) {
    if (errno == ENOENT || errno == ENOTDIR) return "no such folder";
    return std::string("cannot read the folder: ") + std::strerror(errno);
  }
  ::closedir(entries);
  return std::string("no ") + PictureFileName + " or " + ScrollerFileName;
}

std::filesystem::path Shown(const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  const std::filesystem::path shown = (error ? folder : absolute).lexically_normal();
  // "/tmp/here/." comes out as "/tmp/here/": the folder's name without the separator.
  return shown.has_filename() || shown == shown.root_path() ? shown : shown.parent_path();
}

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

IntroFolderSearch SearchIntroFolder(const std::optional<std::filesystem::path>& named,
                                    const std::filesystem::path& current,
                                    const std::optional<std::filesystem::path>& installed) {
  if (named) return {*named, {{*named, "--dir", ""}}};
  const LookedIn here{current, "the current folder", ""};
  // Without an installed folder the current one is the answer, whatever it holds: no need to
  // read through it (a build tree, a test).
  std::error_code error;
  const bool installed_there = installed && std::filesystem::is_directory(*installed, error);
  if (installed_there && HoldsDataFile(current)) return {current, {here}};
  if (installed_there && HoldsDataFile(*installed)) {
    return {*installed,
            {{current, here.role, FindingIn(current)}, {*installed, BesideTheProgram, ""}}};
  }
  IntroFolderSearch search{current, {here}};
  if (installed) search.looked.push_back({*installed, BesideTheProgram, FindingIn(*installed)});
  return search;
}

IntroFolderSearch SearchIntroFolder(const std::optional<std::filesystem::path>& named,
                                    const std::filesystem::path& current) {
  return SearchIntroFolder(named, current, named ? std::nullopt : DataFolderBesideTheProgram());
}

std::optional<std::filesystem::path> DataFolderBesideTheProgram() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return (executable.parent_path() / KAAX_DATA_FROM_BIN).lexically_normal();
}

std::string NoPictureLine(const IntroFolderSearch& search, uint8_t code, const std::string& why,
                          const std::optional<std::string>& scroller_why) {
  std::string line = "the intro found no picture to show:";
  const char* separator = " ";
  for (const LookedIn& looked : search.looked) {
    std::string finding = looked.finding;
    if (looked.folder == search.folder && finding.empty()) {
      if (scroller_why == why) {
        finding = std::string(PictureFileName) + " and " + ScrollerFileName + ": " + why;
      } else {
        finding = std::string(PictureFileName) + ": " + why;
        if (scroller_why)
          finding += std::string(", and ") + ScrollerFileName + ": " + *scroller_why;
      }
    }
    line += separator + Shown(looked.folder).string() + " (" + looked.role + "): " + finding;
    separator = "; ";
  }
  if (code == DosFileNotFound || code == DosPathNotFound)
    line += std::string("; run kaax in a folder that holds ") + PictureFileName + " and " +
            ScrollerFileName + ", or name one with --dir";
  return line;
}

}  // namespace host
