// The tests' own files: fresh folders, left behind for a look afterwards or removed with their
// owner, and whole files read and written as bytes.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kaax_test {

// A fresh folder under the test's temporary directory, named for the running test and this
// process, so that runs from two build trees at once keep apart.
inline std::filesystem::path FreshFolder(const std::string& name) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string test = std::string(info->test_suite_name()) + "." + info->name();
  std::string leaf = name;
  for (std::string* part : {&test, &leaf})
    for (char& c : *part)
      if (c == '/') c = '_';  // parameterised names and a case's words may carry one
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                       ("kaax_test." + std::to_string(::getpid())) / test / leaf;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder for files the test makes, removed with everything in it when it goes, files
// the test made unreadable or read-only included. `name` keeps a test's folders apart.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& name = "scratch") : path_(FreshFolder(name)) {}
  ~TemporaryFolder() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
    // The test's folder and this process's above it, once no other folder is left in them.
    std::filesystem::remove(path_.parent_path(), ignored);
    std::filesystem::remove(path_.parent_path().parent_path(), ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string PathOf(std::string_view name) const { return (path_ / name).string(); }

  // `name` may hold / for a file in a subfolder; `mode` is the file's permission bits.
  void Write(const std::string& name, std::string_view bytes, mode_t mode = 0644) const {
    const std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ::chmod(file.c_str(), mode);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  void MakeFolder(const std::string& name) const {
    std::filesystem::create_directories(path_ / name);
  }

  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.push_back(entry.path().filename());
    return names;
  }
  // Every file of the folder with its bytes: what a run must leave as it found it.
  std::map<std::string, std::vector<uint8_t>> Contents() const {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      files[entry.path().filename()] = ReadBytes(entry.path());
    return files;
  }

 private:
  std::filesystem::path path_;
};

// A fixture with a temporary folder for the test's files as `folder`.
class ScratchFolder : public ::testing::Test, public TemporaryFolder {
 protected:
  const std::filesystem::path& folder = path();
};

}  // namespace kaax_test
