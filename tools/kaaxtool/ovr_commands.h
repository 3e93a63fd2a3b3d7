// The scroller-file side of kaaxtool's command line: `ovr encode` writes kaax.ovr from UTF-8
// text, `ovr decode` shows what the intro reads from one.
#pragma once

namespace CLI {
class App;
}

namespace kaaxtool {

// Adds the `ovr` group and its two commands to kaaxtool's command line.
void AddOvrCommands(CLI::App& app);

}  // namespace kaaxtool
