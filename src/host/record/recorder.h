// kaax --record FILE as a part of the run: opens the recording on the powered-on machine, hands
// it the frames it wants, and finishes it at the end or removes it when the run fails.
#pragma once

#include <cstdint>
#include <memory>

#include "host/options.h"
#include "host/record/recording.h"
#include "host/run.h"

namespace host {

class Recorder : public RunComponent {
 public:
  explicit Recorder(RecordRequest request) : request_(std::move(request)) {}

  void BeforeProgram(pc::Machine& machine, RunReport& report) override;
  bool WantsFrame(uint64_t number) const override {
    return recording_ && recording_->WantsFrame(number);
  }
  void OnFrame(const pc::Frame& frame) override { recording_->OnFrame(frame); }
  void AtEnd(pc::Machine& machine, RunReport& report) override;
  void OnFailure() override;

 private:
  RecordRequest request_;
  std::unique_ptr<Recording> recording_;
};

}  // namespace host
