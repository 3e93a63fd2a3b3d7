// The hint for a run without a picture: the run-time's failed opens of kaax.ovr and kaax.dat
// heard, and one line at the picture's.
#include "host/no_picture_hint.h"

#include <strings.h>

#include <ostream>

namespace host {

namespace {

// The name as the intro gives it, in any letter case, as DOS matches names.
bool Names(std::string_view name, const char* file) {
  return name.size() == std::char_traits<char>::length(file) &&
         ::strncasecmp(name.data(), file, name.size()) == 0;
}

}  // namespace

void NoPictureHint::BeforeProgram(pc::Machine& machine, RunReport& /*report*/) {
  machine.dos.SetOpenFailureObserver(
      [this](std::string_view name, uint8_t code, std::string_view why) {
        OnFailedOpen(name, code, why);
      });
}

void NoPictureHint::OnFailedOpen(std::string_view name, uint8_t code, std::string_view why) {
  if (Names(name, ScrollerFileName)) scroller_why_ = std::string(why);
  if (!Names(name, PictureFileName) || told_) return;
  told_ = true;
  err_ << "kaax: " << NoPictureLine(search_, code, std::string(why), scroller_why_) << std::endl;
}

}  // namespace host
