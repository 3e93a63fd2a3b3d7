// The tests' own files: a fresh folder for a test that leaves its files behind for a look
// afterwards, a scratch folder that goes with its test, and whole files read and written as bytes.
#pragma once

#include <gtest/gtest.h>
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
  for (char& c : test)
    if (c == '/') c = '_';
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                       ("kaax_test." + std::to_string(::getpid())) / test / name;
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

// A fixture's fresh folder for the test's files, removed with everything in it afterwards,
// files the test made unreadable or read-only included.
class ScratchFolder : public ::testing::Test {
 protected:
  ScratchFolder() : folder(FreshFolder("scratch")) {}
  ~ScratchFolder() override {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
    // The test's own folder, and this process's too once no other test's is left in it.
    const std::filesystem::path test_folder = folder.parent_path();
    std::filesystem::remove_all(test_folder, ignored);
    std::filesystem::remove(test_folder.parent_path(), ignored);
  }

  std::string PathOf(std::string_view name) const { return (folder / name).string(); }
  void Write(std::string_view name, const std::vector<uint8_t>& bytes) const {
    WriteBytes(folder / name, bytes);
  }
  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename());
    return names;
  }
  // Every file of the folder with its bytes: what a run must leave as it found it.
  std::map<std::string, std::vector<uint8_t>> Contents() const {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      files[entry.path().filename()] = ReadBytes(entry.path());
    return files;
  }

  std::filesystem::path folder;
};

}  // namespace kaax_test
