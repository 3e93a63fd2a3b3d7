// The table of live temporary files: fixed slots of plain bytes, each claimed and released
// through an atomic state, so a handler reads only names that are whole.
#include "files/temporaries.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>

namespace files {

namespace {

// Each slot runs Free, Filling, Live, then back through Filling to Free. Noting and forgetting a
// file claim a slot by compare-exchange, so threads share the table without a lock; removal only
// reads states and unlinks.
enum SlotState : int { Free, Filling, Live };

struct Slot {
  std::atomic<int> state = Free;
  char name[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

std::array<Slot, MostTemporaries> slots;

}  // namespace

void NoteTemporary(const std::filesystem::path& file) {
  std::error_code failed;
  const std::string name = std::filesystem::absolute(file, failed).string();
  // The terminator needs a byte too, so a name of PATH_MAX bytes goes unnoted, as does a file that
  // finds no Free slot.
  if (failed || name.size() >= PATH_MAX) return;
  for (Slot& slot : slots) {
    int expected = Free;
    if (!slot.state.compare_exchange_strong(expected, Filling)) continue;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    // Set after the copy: a handler that interrupts the memcpy sees Filling and skips the slot.
    slot.state = Live;
    return;
  }
}

void ForgetTemporary(const std::filesystem::path& file) {
  std::error_code failed;
  const std::string name = std::filesystem::absolute(file, failed).string();
  if (failed) return;
  for (Slot& slot : slots) {
    if (slot.state != Live || name != slot.name) continue;
    int expected = Live;
    // Filling first, so neither a handler nor NoteTemporary takes the slot while its name is
    // cleared.
    if (slot.state.compare_exchange_strong(expected, Filling)) {
      slot.name[0] = '\0';
      slot.state = Free;
    }
    return;
  }
}

void RemoveTemporariesNow() {
  for (Slot& slot : slots) {
    if (slot.state == Live) ::unlink(slot.name);
  }
}

void ReportFileSizeLimitAsAnError() {
  static std::once_flag done;
  std::call_once(done, [] {
    struct sigaction now {};
    // A handler already installed stays. Once the signal is ignored, a write past the limit fails
    // with EFBIG, which OutputFile::Write returns after removing its temporary file.
    if (::sigaction(SIGXFSZ, nullptr, &now) == 0 && now.sa_handler == SIG_DFL)
      std::signal(SIGXFSZ, SIG_IGN);
  });
}

}  // namespace files
