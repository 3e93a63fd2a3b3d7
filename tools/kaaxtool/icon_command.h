// The icon side of kaaxtool's command line: `icon`, in a library of its own since it draws from
// the intro's art table.
#pragma once

namespace CLI {
class App;
}

namespace kaaxtool {

void AddIconCommand(CLI::App& app);

}  // namespace kaaxtool
