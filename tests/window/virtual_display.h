// What the window tests run on: an Xvfb display of the test's own, processes started on it
// with their output kept, xdotool for keys, and captures of a window as RGB pixels.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <lodepng.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace window_test {

using Clock = std::chrono::steady_clock;

struct Capture {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;
  uint32_t at(int x, int y) const {  // as 0xFFRRGGBB
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return 0xFF000000u | uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
  }
};

struct Process {
  pid_t pid = -1;
  std::filesystem::path out_file, err_file;
};

class VirtualDisplay {
 public:
  // Starts Xvfb on a free display number that it picks itself; fails quietly (see started()).
  VirtualDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // -noreset: Xvfb otherwise resets each time its last client leaves (an xdotool run, a
    // capture), and a window that opens just then can find no display.
    std::vector<std::string> args = {"Xvfb",        "-displayfd", "3",   "-screen", "0",
                                     "1024x768x24", "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&xvfb_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
      xvfb_ = -1;
      ::close(fds[0]);
      return;
    }
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&wait, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (xvfb_ > 0) {
      ::kill(xvfb_, SIGTERM);
      ::waitpid(xvfb_, nullptr, 0);
    }
  }

  bool started() const { return !name_.empty(); }
  const std::string& name() const { return name_; }

  // Starts `args` with DISPLAY set to this display, in `folder`, its output into files there.
  Process Start(const std::vector<std::string>& args, const std::filesystem::path& folder,
                const std::string& tag) const {
    Process process;
    process.out_file = folder / (tag + ".out");
    process.err_file = folder / (tag + ".err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, process.out_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, process.err_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry(*e);
      if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0)
        env_strings.push_back(entry);
    }
    env_strings.push_back("DISPLAY=" + name_);
    // The window's libraries (X11, Mesa) keep memory until exit; a sanitizer build of kaax
    // must not count that as our leak.
    env_strings.push_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> env;
    for (std::string& entry : env_strings) env.push_back(entry.data());
    env.push_back(nullptr);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& arg : copy) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&process.pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0)
      process.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return process;
  }

  // Runs a helper (xdotool, import) to its end; gives its exit code.
  int Run(const std::vector<std::string>& args, const std::filesystem::path& folder) const {
    const Process process = Start(args, folder, "helper");
    if (process.pid < 0) return -1;
    int status = 0;
    ::waitpid(process.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The id of the window called kaax, once it is there (up to 20 s).
  std::optional<std::string> FindWindow(const std::filesystem::path& folder) const {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      if (Run({"xdotool", "search", "--onlyvisible", "--name", "^kaax$"}, folder) == 0) {
        std::ifstream out(folder / "helper.out");
        std::string id;
        if (out >> id) return id;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
  }

  Capture CaptureWindow(const std::string& window, const std::filesystem::path& folder) const {
    Capture capture;
    const std::filesystem::path file = folder / "capture.png";
    std::filesystem::remove(file);
    if (Run({"import", "-window", window, file.string()}, folder) != 0) return capture;
    lodepng::decode(capture.rgb, capture.width, capture.height, file.string(), LCT_RGB, 8);
    return capture;
  }

  // Captures until `wanted` holds, up to `patience`; gives the last capture either way.
  Capture CaptureUntil(const std::string& window, const std::filesystem::path& folder,
                       const std::function<bool(const Capture&)>& wanted,
                       std::chrono::milliseconds patience = std::chrono::seconds(10)) const {
    const auto deadline = Clock::now() + patience;
    Capture capture;
    do {
      capture = CaptureWindow(window, folder);
      if (capture.width > 0 && wanted(capture)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    return capture;
  }

 private:
  pid_t xvfb_ = -1;
  std::string name_;
};

// Waits for `process` to end (up to `patience`, then kills it); gives its exit code, -1 if it
// had to be killed or did not exit.
inline int WaitForExit(const Process& process,
                       std::chrono::seconds patience = std::chrono::seconds(20)) {
  const auto deadline = Clock::now() + patience;
  int status = 0;
  while (::waitpid(process.pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(process.pid, SIGKILL);
      ::waitpid(process.pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Contents(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

}  // namespace window_test
