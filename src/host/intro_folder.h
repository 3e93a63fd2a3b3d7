// Where kaax runs the intro: the folder whose kaax.dat and kaax.ovr the intro reads as its
// current folder, chosen from --dir, the current folder and the installed data folder.
#pragma once

#include <filesystem>
#include <optional>

namespace host {

// Whether `folder` holds kaax.dat or kaax.ovr, in any letter case (as DOS names match).
bool HoldsDataFile(const std::filesystem::path& folder);

// The folder named by --dir when there is one; else `current` when it holds a data file; else
// `installed` when there is one; else `current`, where the intro's own lines for a missing
// picture then show.
std::filesystem::path ChooseIntroFolder(const std::optional<std::filesystem::path>& named,
                                        const std::filesystem::path& current,
                                        const std::optional<std::filesystem::path>& installed);
// The same, looking for the installed data folder only when it matters: with --dir, or a
// current folder that holds a data file, there is no need.
std::filesystem::path ChooseIntroFolder(const std::optional<std::filesystem::path>& named,
                                        const std::filesystem::path& current);

// The installed data folder (share/kaax), found from where the running executable is, so a
// DESTDIR or relocated install finds its own; nothing when there is none beside it.
std::optional<std::filesystem::path> InstalledDataFolder();

}  // namespace host
