// The temporary files this process is writing beside outputs, kept where a signal handler can
// remove them all when the process is about to die from a signal it cannot finish.
#pragma once

#include <filesystem>

namespace files {

// Notes `file` (made absolute) as a live temporary file; Forget takes the note back once the
// file is renamed into place or removed. The table holds MostTemporaries names of at most
// PATH_MAX bytes; one that does not fit is not noted, and only that file can outlive a death.
constexpr int MostTemporaries = 16;
void NoteTemporary(const std::filesystem::path& file);
void ForgetTemporary(const std::filesystem::path& file);

// Removes every noted temporary file. Async-signal-safe: for a handler about to end the process.
void RemoveTemporariesNow();

// Makes a write past the process's file size limit (ulimit -f) fail with EFBIG, which the
// writer reports and cleans up after, instead of killing the process with SIGXFSZ; a handler of
// someone else's is left alone. Called by every output's Open.
void ReportFileSizeLimitAsAnError();

}  // namespace files
