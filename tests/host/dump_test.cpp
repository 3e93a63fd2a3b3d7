// kaax --dump when its file cannot be had: a missing folder is a usage error before the run,
// and a file that cannot be written stops the run at the dump instead of letting it show on.
#include <gtest/gtest.h>

#include "host_test_support.h"
#include "platform/platform.h"

namespace kaax_test {
namespace {

// A frame loop in miniature: a key test and a retrace wait per pass, until a key comes.
void KeyTestingLoop() {
  while (!platform::KeyAvailable()) {
    while (platform::InPort(0x3DA) & 0x08) {}
    while (!(platform::InPort(0x3DA) & 0x08)) {}
  }
}

class KaaxDump : public ScratchFolderTest {};

TEST_F(KaaxDump, AFolderThatDoesNotExistIsAUsageError) {
  const KaaxRun run = RunKaaxWith({"--headless", "--dump", "3:" + PathOf("missing/d.bin")}, KeyTestingLoop);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("--dump"), std::string::npos) << run.err;
}

TEST_F(KaaxDump, AnUnwritableFileStopsTheRunAtTheDumpWithExitCode1) {
  // The dump's name is a folder: opening it fails at the pass the dump belongs to. --until is
  // only the safety net that keeps a regression from running forever.
  std::filesystem::create_directories(folder / "taken");
  const KaaxRun run =
      RunKaaxWith({"--headless", "--until", "2000", "--dump", "3:" + PathOf("taken")}, KeyTestingLoop);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("cannot be written"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace kaax_test
