// The run's component that says once, on standard error, where kaax looked and what it found
// when the intro cannot open its picture; the intro's own lines for it stay as they are.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/intro_folder.h"
#include "host/run.h"

namespace host {

class NoPictureHint final : public RunComponent {
 public:
  NoPictureHint(IntroFolderSearch search, std::ostream& err)
      : search_(std::move(search)), err_(err) {}

  // Listens to the run-time's failed opens of the data files.
  void BeforeProgram(pc::Machine& machine, RunReport& report) override;

 private:
  void OnFailedOpen(std::string_view name, uint8_t code, std::string_view why);

  IntroFolderSearch search_;
  std::ostream& err_;
  std::optional<std::string> scroller_why_;  // why kaax.ovr did not open, when it did not
  bool told_ = false;
};

}  // namespace host
