// The core's show: a run built as kaax builds it on the virtual clock (the frontend paces the
// frames), parked by the link between frames, its frames turned to XRGB at their own size.
#include "libretro/session.h"

#include <utility>

#include "host/machine_options.h"
#include "host/run.h"
#include "show/intro.h"

namespace libretro {

Session::Session(const std::filesystem::path& intro_folder, std::optional<uint32_t> seed,
                 std::function<void(const std::string&)> log)
    : console_(log), errors_(log) {
  host::KaaxOptions options;
  options.machine.seed = seed;
  options.machine.current_directory = intro_folder;
  const pc::MachineOptions machine =
      host::MachineOptionsFor(options, pc::ClockMode::Virtual, console_, errors_);
  machine_ = std::thread([this, machine] {
    int exit_code = 0;
    {
      host::Run run(machine, errors_);
      run.Attach(link_);
      exit_code = run.Execute(IntroMain);
    }
    console_.Finish();
    errors_.Finish();
    link_.Ended(exit_code);
  });
}

Session::~Session() {
  link_.Stop();
  machine_.join();
}

std::optional<Session::Picture> Session::NextFrame() {
  link_.RunUntilFrame(++asked_);
  link_.WaitUntilParked();
  if (!link_.TakeFrame(frame_) || frame_.width == 0 || frame_.height == 0) return std::nullopt;
  pixels_.resize(static_cast<size_t>(frame_.width) * frame_.height);
  // The scaler at the frame's own size: each pixel its DAC colour, widened as the window shows
  // it; rows that did not change keep what they had.
  scaler_.Draw(frame_, frontend::Scaling::Nearest, frame_.width, frame_.height, pixels_.data(),
               frame_.width, false);
  return Picture{pixels_.data(), frame_.width, frame_.height};
}

}  // namespace libretro
