// Standard output as kaax and kaaxtool write it: std::cout through stdio's stdout, in step with
// what stdio prints itself, and the reason of the first write there that failed, for one message.
#pragma once

#include <string>

namespace files {

// Puts std::cout on a buffer of ours over stdio's stdout that keeps the errno of the first
// write or flush that fails; what is printed and in what order stays as with std::cout's own.
void KeepStandardOutputErrors();

// Flushes stdout and gives 0 when all that was printed there arrived, else the reason it did
// not: the failed write's errno, or EIO when stdio lost the reason before we saw it.
int StandardOutputError();

// What the programs say then: "cannot write standard output: " and the reason.
std::string StandardOutputFailure(int error);

}  // namespace files
