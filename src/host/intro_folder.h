// Where kaax runs the intro: the folder whose kaax.dat and kaax.ovr the intro reads as its
// current folder, chosen from --dir, the current folder and the installed data folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host {

constexpr const char* PictureFileName = "kaax.dat";
constexpr const char* ScrollerFileName = "kaax.ovr";

// Whether `folder` holds kaax.dat or kaax.ovr, in any letter case (as DOS names match).
bool HoldsDataFile(const std::filesystem::path& folder);

// A folder kaax looked in for the data files: which one it is to the user, and, for one it
// passed over, what it found there.
struct LookedIn {
  std::filesystem::path folder;
  std::string role;     // "--dir", "the current folder", "the data folder beside the program"
  std::string finding;  // "no such folder", ...; empty for the folder chosen
};

// The folder chosen and every folder looked in, in the order kaax looked.
struct IntroFolderSearch {
  std::filesystem::path folder;
  std::vector<LookedIn> looked;
};

// The folder named by --dir when there is one; else `current` when it holds a data file; else
// `installed` when it holds one; else `current`, where the intro's own lines for a missing
// picture then show. `installed` is the data folder beside the program, there or not.
IntroFolderSearch SearchIntroFolder(const std::optional<std::filesystem::path>& named,
                                    const std::filesystem::path& current,
                                    const std::optional<std::filesystem::path>& installed);
// The same with the data folder beside the running program.
IntroFolderSearch SearchIntroFolder(const std::optional<std::filesystem::path>& named,
                                    const std::filesystem::path& current);

// The data folder as the install lays it out beside the running executable (share/kaax from
// bin/), so a DESTDIR or relocated install finds its own, whether it is there or not; nothing
// when the executable cannot be found.
std::optional<std::filesystem::path> DataFolderBesideTheProgram();

// The one line kaax says when the intro could not open its picture in `search.folder`, `why`
// (the run-time's words), without "kaax: ": where kaax looked and what it found. `scroller_why`
// is why kaax.ovr did not open there too, when it did not.
std::string NoPictureLine(const IntroFolderSearch& search, uint8_t code, const std::string& why,
                          const std::optional<std::string>& scroller_why);

}  // namespace host
