// `kaaxtool release`: someone's own intro as a DOS release ZIP.
#pragma once

namespace CLI {
class App;
}

namespace kaaxtool {

void AddReleaseCommand(CLI::App& app);

}  // namespace kaaxtool
