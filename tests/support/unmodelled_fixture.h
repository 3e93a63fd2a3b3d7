// A fresh emulated PC as MachineTest gives it, whose notices of what it does not model go to
// a stream of the test's own: one line a notice, "kaax: not modelled: " and the kind.
#pragma once

#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "machine_fixture.h"

namespace kaax_test {

inline pc::MachineOptions WithNotices(pc::MachineOptions options, std::ostream& out) {
  options.unmodelled_output = &out;
  return options;
}

// The line a notice of `kind` is, and the lines written to `notices` so far.
inline std::string NoticeLine(const std::string& kind) { return "kaax: not modelled: " + kind; }
inline std::vector<std::string> LinesOf(const std::ostringstream& notices) {
  std::vector<std::string> lines;
  std::istringstream in(notices.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A base of its own so that the stream is built before the machine that writes to it.
struct NoticeStream {
  std::ostringstream notices;
};

class NoticesTest : protected NoticeStream, public MachineTest {
 protected:
  explicit NoticesTest(const pc::MachineOptions& options = {})
      : MachineTest(WithNotices(options, notices)) {}

  std::vector<std::string> NoticeLines() const { return LinesOf(notices); }
};

// A machine without a notices output takes every notice and writes nothing: `touch` runs the
// program's part, `kinds` are what it must have noted all the same.
inline void ExpectNoticedButNothingWritten(const pc::Machine& machine,
                                           const std::function<void()>& touch,
                                           const std::vector<std::string>& kinds) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  touch();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  for (const std::string& kind : kinds) EXPECT_TRUE(machine.unmodelled.seen(kind)) << kind;
}

}  // namespace kaax_test
