// The boot side of kaaxtool's command line: `boot-image`, which writes a bootable kaax floppy
// from a picture and a scroller file of the user's own.
#pragma once

namespace CLI {
class App;
}

namespace kaaxtool {

void AddBootImageCommand(CLI::App& app);

}  // namespace kaaxtool
