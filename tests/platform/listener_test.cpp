/*
 * Tests binding, accepting and the retry delay on real sockets. Listeners bind to port 0, which
 * lets the kernel choose a free port, and LocalPortOf reads that port back for the client to
 * connect to. Accept results fall into three kinds that steer an accept loop: a connection, try
 * again, or stop.
 */
#include "platform/listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

namespace mv {
namespace {

using std::chrono::milliseconds;

UniqueFd TcpSocket(int flags = 0) { return UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | flags, 0)); }

TEST(ListenerTest, AcceptsAPendingConnectionWithItsPeer) {
  UniqueFd listener = TcpSocket();
  ASSERT_TRUE(BindIPv4(listener.get(), "127.0.0.1", 0));
  ASSERT_EQ(0, ::listen(listener.get(), 4));
  const uint16_t port = LocalPortOf(listener.get());
  ASSERT_NE(0, port);

  // Nothing pending on a non-blocking listener: try again later.
  ASSERT_EQ(0, ::fcntl(listener.get(), F_SETFL, O_NONBLOCK));
  UniqueFd connection;
  EXPECT_EQ(AcceptStatus::kRetry, AcceptConnection(listener.get(), true, &connection));
  EXPECT_FALSE(connection.valid());

  UniqueFd client = TcpSocket();
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The kernel completes the connection into the listen backlog, so this returns before anything
  // accepts it and the accept below finds it pending.
  ASSERT_EQ(0, ::connect(client.get(), reinterpret_cast<sockaddr*>(&to), sizeof to));
  sockaddr_in peer{};
  ASSERT_EQ(AcceptStatus::kAccepted, AcceptConnection(listener.get(), true, &connection, &peer));
  ASSERT_TRUE(connection.valid());
  EXPECT_EQ(htonl(INADDR_LOOPBACK), peer.sin_addr.s_addr);
  EXPECT_EQ(LocalPortOf(client.get()), ntohs(peer.sin_port));
  EXPECT_TRUE(::fcntl(connection.get(), F_GETFD) & FD_CLOEXEC);
  // On Linux an accepted socket does not inherit O_NONBLOCK from its listener, so the flag must
  // have been set on the connection itself.
  EXPECT_TRUE(::fcntl(connection.get(), F_GETFL) & O_NONBLOCK);
}

TEST(ListenerTest, AClosedOrShutListenerSaysSo) {
  UniqueFd connection;
  // A descriptor number far above those in use stands for a listener already closed. The socket
  // below is open but was never put into listening; both must end a loop rather than be retried.
  EXPECT_EQ(AcceptStatus::kClosed, AcceptConnection(1 << 20, false, &connection));
  UniqueFd not_listening = TcpSocket();
  EXPECT_EQ(AcceptStatus::kClosed, AcceptConnection(not_listening.get(), false, &connection));
}

TEST(ListenerTest, BindRefusesWhatIsNoDottedAddress) {
  UniqueFd s = TcpSocket();
  // Cleared so that the value checked below comes from this call.
  errno = 0;
  EXPECT_FALSE(BindIPv4(s.get(), "localhost", 0));
  EXPECT_EQ(EADDRNOTAVAIL, errno);
  EXPECT_EQ(0, LocalPortOf(-1));
  EXPECT_TRUE(BindIPv4(s.get(), "", 0));  // every address
  EXPECT_NE(0, LocalPortOf(s.get()));
}

TEST(ListenerTest, BackoffDoublesUpToItsLimitAndStartsOverAfterASuccess) {
  AcceptBackoff backoff(milliseconds(10), milliseconds(50));
  // The fourth delay would be 80 ms and is held at the limit of 50.
  for (const int expected : {10, 20, 40, 50, 50}) EXPECT_EQ(milliseconds(expected), backoff.Next());
  backoff.Reset();
  EXPECT_EQ(milliseconds(10), backoff.Next());
  // With the start equal to the limit, the delay is constant.
  AcceptBackoff fixed(milliseconds(50), milliseconds(50));
  EXPECT_EQ(milliseconds(50), fixed.Next());
  EXPECT_EQ(milliseconds(50), fixed.Next());
}

}  // namespace
}  // namespace mv
