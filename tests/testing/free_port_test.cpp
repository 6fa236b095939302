/*
 * Checks ReservedPort against real sockets and lock files: live reservations differ, a lock lasts
 * as long as its object, and Renew() leaves a port that was taken.
 */
#include "tests/testing/free_port.h"

#include <gtest/gtest.h>

#include <sys/file.h>

#include <set>
#include <string>

namespace mv {
namespace {

// Binds `port` on `address`; the descriptor, or -1.
int Bind(const char* address, uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  ::inet_pton(AF_INET, address, &sa.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return fd;
  ::close(fd);
  return -1;
}

TEST(ReservedPortTest, LiveReservationsNeverShareAPortAndTheServerCanBindIt) {
  // All three must be alive together, since a port may be picked again once its reservation ends.
  ReservedPort a({"127.0.0.1", "127.0.0.2"}), b({"127.0.0.1", "127.0.0.2"}), c;
  ASSERT_NE(a.port(), 0);
  ASSERT_NE(b.port(), 0);
  ASSERT_NE(c.port(), 0);
  EXPECT_EQ(3u, (std::set<uint16_t>{a.port(), b.port(), c.port()}.size()));
  for (const char* address : {"127.0.0.1", "127.0.0.2"}) {
    const int fd = Bind(address, a.port());
    EXPECT_GE(fd, 0) << address;
    if (fd >= 0) ::close(fd);
  }
}

TEST(ReservedPortTest, APortHeldByAnotherTestIsLockedUntilItIsGivenUp) {
  std::string lock_path;
  {
    ReservedPort held;
    ASSERT_NE(held.port(), 0);
    lock_path = "/tmp/mv-test-ports/" + std::to_string(held.port());
    // Another process's reservation opens the file on its own: its lock fails.
    const int other = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // flock ties a lock to the open file description, so a second open conflicts even within one
    // process.
    EXPECT_NE(0, ::flock(other, LOCK_EX | LOCK_NB));
    ::close(other);
  }
  // Opens without O_CREAT, so this also relies on the lock file outliving its reservation.
  const int other = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_EQ(0, ::flock(other, LOCK_EX | LOCK_NB));
  ::close(other);
}

TEST(ReservedPortTest, RenewMovesToAnotherPortAfterAForeignProgramTookIt) {
  ReservedPort port;
  ASSERT_NE(port.port(), 0);
  const uint16_t first = port.port();
  // Binding succeeds because a reservation holds only the lock file and keeps no socket on the
  // port.
  const int squatter = Bind("127.0.0.1", first);  // a program that ignores our locks
  ASSERT_GE(squatter, 0);
  ASSERT_TRUE(port.Renew());
  EXPECT_NE(first, port.port());
  EXPECT_NE(0, port.port());
  ::close(squatter);
}

}  // namespace
}  // namespace mv
