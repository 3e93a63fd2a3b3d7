// One show in the core: the intro's run on a thread of its own behind the shared link, let go
// one frame for each of the frontend's retro_run, and ended from outside at any moment.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frontend/console_lines.h"
#include "frontend/machine_link.h"
#include "frontend/scaler.h"
#include "platform/pc/frame.h"

namespace libretro {

class Session {
 public:
  // Starts the intro with `intro_folder` as its folder and `seed` (nothing: the time of day's);
  // its console lines and reports go to `log`, line by line, from the machine's thread.
  Session(const std::filesystem::path& intro_folder, std::optional<uint32_t> seed,
          std::function<void(const std::string&)> log);
  ~Session();  // stops the run wherever it is, and waits for its thread
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Lets the machine compose its next frame and waits for it (or for the run's end). Gives the
  // new frame as 32-bit XRGB pixels, a row `width` pixels long, or nothing when none came.
  struct Picture {
    const uint32_t* pixels;
    unsigned width, height;
  };
  std::optional<Picture> NextFrame();

  frontend::MachineLink& link() { return link_; }
  bool ended() const { return link_.exit_code().has_value(); }

 private:
  frontend::MachineLink link_{std::nullopt};
  frontend::LineStream console_, errors_;
  uint64_t asked_ = 0;
  pc::Frame frame_;
  frontend::PictureScaler scaler_{frontend::PixelOrder::Argb};
  std::vector<uint32_t> pixels_;
  std::thread machine_;
};

}  // namespace libretro
