// kaax --key FRAME:KEY: the keys a run presses, each at the start of its frame's retrace.
#pragma once

#include <vector>

#include "host/options.h"
#include "host/run.h"

namespace host {

class KeyPresses : public RunComponent {
 public:
  explicit KeyPresses(std::vector<KeyRequest> keys) : keys_(std::move(keys)) {}

  // The keyboard holds them until their retrace comes.
  void BeforeProgram(pc::Machine& machine, RunReport& /*report*/) override {
    for (const KeyRequest& request : keys_) machine.keyboard.PressAt(request.frame, request.key);
  }

 private:
  std::vector<KeyRequest> keys_;
};

}  // namespace host
