// QEMU with its human monitor on a unix socket, for the tests that drive the booted floppy as a
// user does: keys sent, memory read, waits bounded; QEMU ends with the object.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kaax_test {

class QemuWithMonitor {
 public:
  // How the BIOS sees the image: as the first floppy, or as the first hard disk, as a BIOS
  // that boots a USB stick in hard-disk emulation does. Writes go to a throw-away overlay.
  enum class Drive { Floppy, HardDisk };

  // Boots `image` headless; the monitor's socket lives in a folder of its own under /tmp, since
  // a socket's path must be shorter than 108 bytes.
  QemuWithMonitor(const std::filesystem::path& image, Drive drive) {
    std::string folder = "/tmp/kaax-monitor.XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) throw std::runtime_error("no folder for the socket");
    socket_folder_ = folder;
    socket_path_ = folder + "/monitor.sock";
    const bool floppy = drive == Drive::Floppy;
    const std::string disk =
        "file=" + image.string() + ",format=raw,snapshot=on,if=" + (floppy ? "floppy" : "ide");
    std::vector<std::string> args{KAAX_QEMU,
                                  "-accel",
                                  "tcg",
                                  "-display",
                                  "none",
                                  "-nic",
                                  "none",
                                  "-vga",
                                  "std",
                                  "-drive",
                                  disk,
                                  "-boot",
                                  floppy ? "a" : "c",
                                  "-monitor",
                                  "unix:" + socket_path_ + ",server,nowait"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, KAAX_QEMU, nullptr, nullptr, argv.data(), environ) != 0)
      throw std::runtime_error("cannot start QEMU");
    for (int tries = 0; tries < 200 && socket_ < 0; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      Connect();
    }
    if (socket_ < 0) throw std::runtime_error("QEMU's monitor did not open");
    Command("");  // the greeting, up to the first prompt
  }
  ~QemuWithMonitor() {
    if (socket_ >= 0) ::close(socket_);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(socket_folder_, ignored);
  }
  QemuWithMonitor(const QemuWithMonitor&) = delete;
  QemuWithMonitor& operator=(const QemuWithMonitor&) = delete;

  // A monitor command's reply, up to the next prompt.
  std::string Command(const std::string& command) {
    const std::string line = command + "\n";
    if (!command.empty() && ::send(socket_, line.data(), line.size(), MSG_NOSIGNAL) < 0)
      throw std::runtime_error("QEMU's monitor went away");
    std::string reply;
    char buffer[4096];
    while (reply.find("(qemu) ") == std::string::npos) {
      const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
      if (got <= 0) throw std::runtime_error("QEMU's monitor went away");
      reply.append(buffer, static_cast<size_t>(got));
    }
    return reply;
  }

  // `count` bytes of the guest's memory from `address` on.
  std::vector<uint8_t> Memory(uint32_t address, uint32_t count) {
    const std::string reply =
        Command("xp /" + std::to_string(count) + "bx " + std::to_string(address));
    std::vector<uint8_t> bytes;
    for (size_t at = reply.find(": "); at != std::string::npos && bytes.size() < count;) {
      at = reply.find("0x", at + 1);
      if (at == std::string::npos) break;
      bytes.push_back(static_cast<uint8_t>(std::stoul(reply.substr(at + 2, 2), nullptr, 16)));
    }
    if (bytes.size() != count) throw std::runtime_error("QEMU's monitor gave no memory: " + reply);
    return bytes;
  }

  // Polls `holds` every 100 ms for at most `seconds`; whether it came true.
  template <typename Condition>
  bool WaitFor(double seconds, Condition holds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (holds()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return holds();
  }

 private:
  void Connect() {
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket_path_.copy(address.sun_path, sizeof address.sun_path - 1);
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
      socket_ = s;
    else
      ::close(s);
  }

  pid_t pid_ = -1;
  int socket_ = -1;
  std::filesystem::path socket_folder_;
  std::string socket_path_;
};

inline void PrintTo(QemuWithMonitor::Drive drive, std::ostream* out) {
  *out << (drive == QemuWithMonitor::Drive::Floppy ? "a floppy" : "a hard disk");
}

}  // namespace kaax_test
