// ZIP archives through libzip: an archive opened on a buffer source, the entries added from
// memory, and the buffer read back once libzip has closed it.
#include "zip_archive.h"

#include <zip.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace kaaxtool {

namespace {

// Builds an archive wholly in memory: libzip writes into a buffer source, and the finished bytes
// are copied out of that source after the archive is closed. Each libzip failure on the way ends
// in one exception carrying libzip's words. A separate function picks the timestamp a caller can
// date the entries with.
constexpr zip_uint32_t BestCompression = 9;

struct SourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceFree>;

[[noreturn]] void Fail(std::string_view what, zip_error_t* error) {
  // The message is copied first, since zip_error_strerror returns text owned by the error that
  // zip_error_fini releases.
  const std::string words = std::string("cannot make the ZIP archive: ") + std::string(what) +
                            ": " + zip_error_strerror(error);
  zip_error_fini(error);
  throw std::runtime_error(words);
}

}  // namespace

std::vector<uint8_t> WriteZip(std::span<const ZipEntry> entries, std::time_t modified) {
  zip_error_t error;
  zip_error_init(&error);
  Source buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) Fail("a buffer", &error);
  zip_source_keep(buffer.get());  // zip_close would free it: the bytes are read from it after
  zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
  if (!archive) {
    zip_source_free(buffer.get());  // the reference zip_open_from_source did not take
    Fail("an archive", &error);
  }
  for (const ZipEntry& entry : entries) {
    // The last argument, 0, leaves the bytes with the caller: libzip reads them in place, so they
    // must stay alive until zip_close.
    zip_source_t* data = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    const zip_int64_t index =
        data ? zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_CP437) : -1;
    if (index < 0) {
      // zip_file_add takes over the source only when it succeeds; after a failure it is still ours
      // to free.
      if (data) zip_source_free(data);
      // The code is copied out before zip_discard, which destroys the archive together with its
      // error.
      zip_error_set(&error, zip_error_code_zip(zip_get_error(archive)), 0);
      zip_discard(archive);
      Fail(entry.name, &error);
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, BestCompression) != 0 ||
        zip_file_set_mtime(archive, at, modified, 0) != 0) {
      zip_error_set(&error, zip_error_code_zip(zip_get_error(archive)), 0);
      zip_discard(archive);
      Fail(entry.name, &error);
    }
  }
  // Compression and writing happen here; a failed close leaves the archive open, so it must still
  // be discarded.
  if (zip_close(archive) != 0) {
    zip_error_set(&error, zip_error_code_zip(zip_get_error(archive)), 0);
    zip_discard(archive);
    Fail("closing it", &error);
  }

  zip_stat_t about;
  zip_stat_init(&about);
  if (zip_source_stat(buffer.get(), &about) != 0 || zip_source_open(buffer.get()) != 0)
    Fail("reading it back", zip_source_error(buffer.get()));
  std::vector<uint8_t> bytes(about.size);
  const zip_int64_t read = zip_source_read(buffer.get(), bytes.data(), bytes.size());
  zip_source_close(buffer.get());
  if (read < 0 || static_cast<zip_uint64_t>(read) != about.size)
    Fail("reading it back", zip_source_error(buffer.get()));
  zip_error_fini(&error);
  return bytes;
}

std::time_t ReleaseTime() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    // "86400" is taken as it is, while "12x" stops at the x and "-5" is negative, so both fall
    // through to the current time.
    if (*end == '\0' && seconds >= 0) return static_cast<std::time_t>(seconds);
  }
  return std::time(nullptr);
}

}  // namespace kaaxtool
