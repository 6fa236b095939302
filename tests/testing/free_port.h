#ifndef MV_TESTS_TESTING_FREE_PORT_H_
#define MV_TESTS_TESTING_FREE_PORT_H_

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace mv {

// A TCP port kept for one test, for a server that must be told its port
// before it binds it (a server that can bind port 0 and say which port it
// got needs none). The port is free on every one of `addresses` (dotted
// IPv4) when picked, and stays reserved for the object's lifetime against
// every other test of the suite on this machine, in any checkout: each
// reservation holds an exclusive lock on /tmp/mv-test-ports/<port>, and a
// port whose lock is held is skipped. Ports are picked just below the
// kernel's range of ephemeral ports, which it never hands out to outgoing
// connections, so only a foreign program binding that very port can take
// it; Renew() picks another for a retry then. (Where the ephemeral range
// starts too low to leave room below it, ports above it are taken.) port()
// is 0 when none was found.
class ReservedPort {
 public:
  explicit ReservedPort(std::initializer_list<const char*> addresses = {"127.0.0.1"})
      : addresses_(addresses) {
    // A failure leaves port() at 0, which callers check.
    (void)Renew();
  }
  ~ReservedPort() { Release(); }
  ReservedPort(const ReservedPort&) = delete;
  ReservedPort& operator=(const ReservedPort&) = delete;

  uint16_t port() const { return port_; }

  // Gives the port up and reserves another one; false when none was found.
  [[nodiscard]] bool Renew() {
    const uint16_t previous = port_;
    Release();
    // Below the ephemeral range, or above it where it starts too low.
    const auto [first, last] = EphemeralPorts();
    int low = std::max(first - kSpan, 1024);
    int span = first - low;
    if (span < kSpan / 8) {
      low = last + 1;
      span = std::min(kSpan, 65536 - low);
    }
    if (span <= 0) return false;
    std::random_device seed;
    const int start = static_cast<int>(seed() % static_cast<unsigned>(span));
    if (::mkdir(kLockFolder, 0777) == 0) ::chmod(kLockFolder, 01777);  // shared, like /tmp
    for (int i = 0; i < span; ++i) {
      const auto candidate = static_cast<uint16_t>(low + (start + i) % span);
      if (candidate == previous) continue;
      std::string lock_path = kLockFolder;
      lock_path += '/';
      lock_path += std::to_string(candidate);
      const int fd = ::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
      if (fd < 0) continue;
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && FreeOnAll(candidate)) {
        lock_fd_ = fd;
        port_ = candidate;
        return true;
      }
      ::close(fd);  // held by another test, or in use: its lock goes with the descriptor
    }
    return false;
  }

 private:
  // How many ports below the ephemeral range are tried.
  static constexpr int kSpan = 8000;
  // Lock files are never removed: removing one while another test opens it
  // would let two tests lock different files for one port.
  static constexpr const char* kLockFolder = "/tmp/mv-test-ports";

  void Release() {
    if (lock_fd_ >= 0) ::close(lock_fd_);
    lock_fd_ = -1;
    port_ = 0;
  }

  // The first and last port the kernel hands out to outgoing connections.
  static std::pair<int, int> EphemeralPorts() {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int first = 0, last = 0;
    if (range >> first >> last && first > 0 && first <= last && last < 65536) return {first, last};
    return {32768, 60999};
  }

  // Whether `port` can be bound on every address now.
  bool FreeOnAll(uint16_t port) const {
    if (addresses_.empty()) return false;
    for (const char* address : addresses_) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) return false;
      sockaddr_in sa{};
      sa.sin_family = AF_INET;
      sa.sin_port = htons(port);
      const bool bound = ::inet_pton(AF_INET, address, &sa.sin_addr) == 1 &&
                         ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
      ::close(fd);
      if (!bound) return false;
    }
    return true;
  }

  std::vector<const char*> addresses_;
  uint16_t port_ = 0;
  int lock_fd_ = -1;
};

}  // namespace mv

#endif  // MV_TESTS_TESTING_FREE_PORT_H_
