// The window's screenshot hot key: the frame on show as an indexed PNG in a folder, under a
// name no other file has.
#pragma once

#include <filesystem>
#include <string>

#include "platform/pc/frame.h"

namespace host {

// Writes `frame` as kaax-frame-N.png in `folder` (N its number), or kaax-frame-N-2.png and so
// on when that name is taken; never overwrites. Gives the line to tell the user.
std::string WriteWindowScreenshot(const pc::Frame& frame, const std::filesystem::path& folder);

}  // namespace host
