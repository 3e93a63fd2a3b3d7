// Runs the intro with a frame observer that keeps the show's frames and stops the machine when
// it has them all.
#include "show_frames.h"

#include <sstream>

#include "host/run.h"
#include "show/intro.h"

namespace bench {
namespace {

class KeepFrames : public host::RunComponent {
 public:
  explicit KeepFrames(std::vector<pc::Frame>& frames) : frames_(frames) {}
  bool WantsFrame(uint64_t number) const override { return number >= FirstShowFrame; }
  void OnFrame(const pc::Frame& frame) override {
    frames_.push_back(frame);
    if (frames_.size() == ShowFrames) throw pc::MachineStopped{0};
  }

 private:
  std::vector<pc::Frame>& frames_;
};

}  // namespace

std::vector<pc::Frame> ComposeShowFrames(const std::string& data_folder) {
  std::vector<pc::Frame> kept;
  pc::MachineOptions options;
  options.current_directory = data_folder;
  options.seed = 1;
  std::ostringstream err;
  host::Run run(options, err);
  run.Add<KeepFrames>(kept);
  run.Execute(IntroMain);
  return kept;
}

}  // namespace bench
