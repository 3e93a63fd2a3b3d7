// DOS file names on the host's file system: the current directory as the drive's root, either
// slash as the separator, and names matched without regard to ASCII case as DOS matches them.
#include <algorithm>
#include <system_error>

#include "platform/pc/runtime/dos.h"

namespace pc {

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return UpperAscii(x) == UpperAscii(y);
         });
}

// The entry of `directory` that DOS would take for `component`: the exact name when it
// exists, else the first, in byte order, of the names that differ from it only in case.
std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& directory,
                                               std::string_view component) {
  std::error_code error;
  const std::filesystem::path exact = directory / std::string(component);
  if (std::filesystem::exists(std::filesystem::symlink_status(exact, error))) return exact;
  std::optional<std::string> best;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (SameIgnoringCase(name, component) && (!best || name < *best)) best = name;
  }
  if (!best) return std::nullopt;
  return directory / *best;
}

// DOS's character devices, which it finds before any file of the name.
constexpr std::string_view DeviceNames[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                            "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

bool IsDirectory(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace

uint8_t ResolveDosName(const std::filesystem::path& directory, std::string_view name,
                       std::filesystem::path& path) {
  if (name.size() >= 2 && name[1] == ':' && UpperAscii(name[0]) >= 'A' &&
      UpperAscii(name[0]) <= 'Z')
    name.remove_prefix(2);

  std::vector<std::string_view> components;
  for (size_t start = 0; start <= name.size();) {
    const size_t end = std::min(name.find_first_of("\\/", start), name.size());
    const std::string_view component = name.substr(start, end - start);
    if (component == "..") {
      if (components.empty()) return dos_error::PathNotFound;  // above the drive's root
      components.pop_back();
    } else if (!component.empty() && component != ".") {
      components.push_back(component);
    }
    start = end + 1;
  }
  if (components.empty()) return dos_error::FileNotFound;

  std::filesystem::path current = directory;
  for (size_t i = 0; i < components.size(); ++i) {
    const bool last = i + 1 == components.size();
    std::optional<std::filesystem::path> entry = FindEntry(current, components[i]);
    if (!last && (!entry || !IsDirectory(*entry))) return dos_error::PathNotFound;
    if (last && !entry) return dos_error::FileNotFound;
    current = *entry;
  }
  path = current;
  return 0;
}

std::string_view DosDeviceName(std::string_view name) {
  const size_t separator = name.find_last_of(":\\/");
  std::string_view last = separator == std::string_view::npos ? name : name.substr(separator + 1);
  last = last.substr(0, last.find('.'));
  for (std::string_view device : DeviceNames) {
    if (SameIgnoringCase(last, device)) return device;
  }
  return {};
}

}  // namespace pc
