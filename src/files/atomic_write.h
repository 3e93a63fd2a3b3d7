// Writing a whole file so that readers see the old one or the new one, never half of either:
// the bytes go to a fresh file beside it, which is then renamed over it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace files {

// Gives 0, or the errno of the step that failed; the temporary file never outlives a failure,
// and an existing file is left as it was. EEXIST: no free temporary name was found beside it.
int WriteFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// What a failed write says: "cannot write FILE: " and the reason `error` stands for.
std::string WriteFailure(const std::filesystem::path& file, int error);

}  // namespace files
