#ifndef MV_TESTS_TESTING_FREE_PORT_H_
#define MV_TESTS_TESTING_FREE_PORT_H_

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <initializer_list>

namespace mv {

// A TCP port that was free on every one of `addresses` (dotted IPv4) a
// moment ago, for a server that must be told its port before it starts; 0
// when none was found. Another process may take the port before the server
// binds it, so prefer letting the server bind port 0 where it can.
inline uint16_t FreeLoopbackPort(std::initializer_list<const char*> addresses = {"127.0.0.1"}) {
  for (int tries = 0; tries < 50; ++tries) {
    uint16_t port = 0;
    bool ok = addresses.size() > 0;
    int open[8];
    size_t opened = 0;
    for (const char* address : addresses) {
      if (!ok || opened == sizeof open / sizeof open[0]) {
        ok = false;
        break;
      }
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      if (fd < 0) {
        ok = false;
        break;
      }
      open[opened++] = fd;
      sockaddr_in sa{};
      sa.sin_family = AF_INET;
      sa.sin_port = htons(port);
      socklen_t len = sizeof sa;
      ok = ::inet_pton(AF_INET, address, &sa.sin_addr) == 1 &&
           ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
           ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0;
      if (ok) port = ntohs(sa.sin_port);
    }
    for (size_t i = 0; i < opened; ++i) ::close(open[i]);
    if (ok && port != 0) return port;
  }
  return 0;
}

}  // namespace mv

#endif  // MV_TESTS_TESTING_FREE_PORT_H_
