/*
 * Drives the blocking send and receive helpers over connected local sockets and checks how each
 * transfer ends: done, timed out, woken, closed by the peer or failed. Every result pairs that
 * status with a byte count, which tells how far a transfer got before it stopped. Large transfers
 * need a second thread, because a sender fills the socket buffers and then waits for the reader. A
 * thread's result is read only after join, which makes the access free of a race.
 */
#include "platform/socket_io.h"

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/testing/wait.h"

namespace mv {
namespace {

using std::chrono::milliseconds;

// A connected pair of stream sockets.
struct SocketPair {
  SocketPair() {
    int fds[2];
    EXPECT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
    a.reset(fds[0]);
    b.reset(fds[1]);
  }
  UniqueFd a, b;
};

// The i / 251 term keeps the bytes from simply repeating every 256: byte 0 is 0, while byte 256 is
// 1792 + 1 = 1793, which is 1 modulo 256. A lost, doubled or swapped block of that size therefore
// shows in the comparison.
std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return data;
}

TEST(SocketIoTest, MovesMoreThanTheSocketHoldsInEveryMode) {
  // Far beyond the socket buffers, so sends and receives come back short
  // and must go on where they stopped.
  const std::vector<uint8_t> data = Pattern(8u << 20);
  struct Mode {
    IoDeadline deadline;
    bool wake;
  };
  // The second mode passes a wake-up that is never raised and a deadline far away, so both are
  // watched during the transfer but neither may cut it short.
  for (const Mode mode : {Mode{kNoDeadline, false}, Mode{DeadlineAfter(milliseconds(60000)), true}}) {
    SocketPair s;
    WakeUp wake;
    const WakeUp* w = mode.wake ? &wake : nullptr;
    IoResult sent;
    // Sending 8 MiB from this thread would block for good, as nobody would be draining the other
    // end.
    std::thread sender([&] { sent = SendAll(s.a.get(), data.data(), data.size(), mode.deadline, w); });
    std::vector<uint8_t> got(data.size());
    const IoResult received = ReceiveExactly(s.b.get(), got.data(), got.size(), mode.deadline, w);
    sender.join();
    EXPECT_EQ(IoStatus::kDone, sent.status);
    EXPECT_EQ(data.size(), sent.bytes);
    EXPECT_EQ(IoStatus::kDone, received.status);
    EXPECT_EQ(data.size(), received.bytes);
    EXPECT_TRUE(got == data);
  }
}

TEST(SocketIoTest, TwoPartsArriveAsOneStreamWhereverTheSocketCutsThem) {
  // Sizes far beyond the socket buffers make the sends come back short
  // inside the first part, at the seam and inside the second.
  struct Case {
    size_t head;
    size_t body;
  };
  // The pairs cover a tiny head before a big body, two big parts, either part empty, and 4 + 5
  // bytes that go out without any waiting.
  for (const Case c : {Case{4, 8u << 20}, Case{3u << 20, 5u << 20}, Case{0, 3u << 20},
                       Case{3u << 20, 0}, Case{4, 5}}) {
    for (const IoDeadline deadline : {kNoDeadline, DeadlineAfter(milliseconds(60000))}) {
      const std::vector<uint8_t> data = Pattern(c.head + c.body);
      const std::span<const uint8_t> all(data);
      SocketPair s;
      IoResult sent;
      std::thread sender([&] {
        sent = SendAllParts(s.a.get(), all.first(c.head), all.subspan(c.head), deadline);
      });
      std::vector<uint8_t> got(data.size());
      const IoResult received = ReceiveExactly(s.b.get(), got.data(), got.size(), deadline);
      sender.join();
      SCOPED_TRACE(std::to_string(c.head) + " + " + std::to_string(c.body));
      EXPECT_EQ(IoStatus::kDone, sent.status);
      EXPECT_EQ(data.size(), sent.bytes);
      EXPECT_EQ(IoStatus::kDone, received.status);
      EXPECT_TRUE(got == data);
    }
  }
}

TEST(SocketIoTest, GatheredPartsArriveAsOneStreamWhereverTheSocketCutsThem) {
  // Part sizes in turn; large ones make the sends come back short inside a
  // part and at seams, and more parts than one system call takes make it
  // go on with the next ones.
  const std::vector<std::vector<size_t>> cases = {
      {4, 3u << 20, 17, 0, 5u << 20, 9},
      {0, 0, 6u << 20},
      std::vector<size_t>(150, 40000),
      {1, 0, 2, 0, 3},
      {},
  };
  for (const std::vector<size_t>& sizes : cases) {
    size_t total = 0;
    for (size_t size : sizes) total += size;
    const std::vector<uint8_t> data = Pattern(total);
    std::vector<std::span<const uint8_t>> parts;
    size_t at = 0;
    // The parts are adjacent views into `data`, so the stream must equal `data` whatever the cuts;
    // `data` has to outlive the sender.
    for (size_t size : sizes) {
      parts.push_back(std::span<const uint8_t>(data).subspan(at, size));
      at += size;
    }
    SocketPair s;
    IoResult sent;
    std::thread sender([&] { sent = SendAllGathered(s.a.get(), parts, kNoDeadline); });
    std::vector<uint8_t> got(data.size());
    // For the case without parts this asks for zero bytes, which is done at once.
    const IoResult received = ReceiveExactly(s.b.get(), got.data(), got.size(), kNoDeadline);
    sender.join();
    SCOPED_TRACE(std::to_string(sizes.size()) + " parts, " + std::to_string(total) + " bytes");
    EXPECT_EQ(IoStatus::kDone, sent.status);
    EXPECT_EQ(data.size(), sent.bytes);
    EXPECT_EQ(IoStatus::kDone, received.status);
    EXPECT_TRUE(got == data);
  }
}

TEST(SocketIoTest, ReceiveEndsAtTheDeadline) {
  SocketPair s;
  uint8_t byte;
  // Read before the deadline is made, so the full 30 ms must have passed on this clock when the
  // call returns.
  const auto start = std::chrono::steady_clock::now();
  const IoResult r = ReceiveExactly(s.b.get(), &byte, 1, DeadlineAfter(milliseconds(30)));
  EXPECT_EQ(IoStatus::kTimedOut, r.status);
  EXPECT_EQ(0u, r.bytes);
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(30));
  // No wait at all: only what has arrived.
  EXPECT_EQ(IoStatus::kTimedOut, ReceiveSome(s.b.get(), &byte, 1, kNoWait).status);
}

TEST(SocketIoTest, SendEndsAtTheDeadlineWhenThePeerDoesNotRead) {
  SocketPair s;
  const std::vector<uint8_t> data = Pattern(16u << 20);
  // No reader thread is needed: the deadline ends the wait once the buffers are full, and the
  // count reports the part already handed over.
  const IoResult r = SendAll(s.a.get(), data.data(), data.size(), DeadlineAfter(milliseconds(30)));
  EXPECT_EQ(IoStatus::kTimedOut, r.status);
  EXPECT_GT(r.bytes, 0u);  // what fitted went
  EXPECT_LT(r.bytes, data.size());
}

TEST(SocketIoTest, AWakeUpEndsAWaitWithoutDeadline) {
  SocketPair s;
  WakeUp wake;
  ASSERT_TRUE(wake.ok());
  std::atomic<bool> waiting{false};
  IoResult r;
  std::thread reader([&] {
    uint8_t buffer[4];
    // Set just before the call, so the signal may come shortly before the wait or during it. Both
    // must end it, because a raised wake-up stays raised.
    waiting = true;
    r = ReceiveExactly(s.b.get(), buffer, sizeof buffer, kNoDeadline, &wake);
  });
  EXPECT_TRUE(WaitUntil([&] { return waiting.load(); }, std::chrono::seconds(20)));
  wake.Signal();
  reader.join();
  EXPECT_EQ(IoStatus::kWoken, r.status);
  // It stays raised: later waits end at once, until it is cleared.
  EXPECT_TRUE(wake.signalled());
  uint8_t byte;
  EXPECT_EQ(IoStatus::kWoken, ReceiveSome(s.b.get(), &byte, 1, kNoDeadline, &wake).status);
  // With the wake-up cleared, the same empty socket gives kTimedOut instead of kWoken.
  wake.Clear();
  EXPECT_FALSE(wake.signalled());
  EXPECT_EQ(IoStatus::kTimedOut, ReceiveSome(s.b.get(), &byte, 1, kNoWait, &wake).status);
}

TEST(SocketIoTest, DataAlreadyThereWinsOverAWakeUp) {
  SocketPair s;
  WakeUp wake;
  // Raised before anything is read, so the receive finds both the signal and the data and must
  // take the data.
  wake.Signal();
  ASSERT_EQ(IoStatus::kDone, SendAll(s.a.get(), "ab", 2, kNoDeadline).status);
  char got[2];
  const IoResult r = ReceiveExactly(s.b.get(), got, 2, kNoDeadline, &wake);
  EXPECT_EQ(IoStatus::kDone, r.status);
  EXPECT_EQ(0, std::memcmp(got, "ab", 2));
}

TEST(SocketIoTest, AClosedPeerIsToldApartFromAnError) {
  SocketPair s;
  ASSERT_EQ(IoStatus::kDone, SendAll(s.a.get(), "xy", 2, kNoDeadline).status);
  s.a.reset();
  char got[4];
  // Bytes sent before the close are still delivered. Four are wanted and two arrive, so the count
  // of 2 marks a message cut short; the next receive ends with 0, a clean end.
  IoResult r = ReceiveExactly(s.b.get(), got, sizeof got, kNoDeadline);
  EXPECT_EQ(IoStatus::kClosed, r.status);
  EXPECT_EQ(2u, r.bytes);  // cut short: two bytes came first
  r = ReceiveSome(s.b.get(), got, sizeof got, DeadlineAfter(milliseconds(1000)));
  EXPECT_EQ(IoStatus::kClosed, r.status);
  EXPECT_EQ(0u, r.bytes);
  // Sending to a peer that is gone is an error, not a SIGPIPE.
  r = SendAll(s.b.get(), "z", 1, kNoDeadline);
  EXPECT_EQ(IoStatus::kError, r.status);
  EXPECT_EQ(EPIPE, r.error);
}

TEST(SocketIoTest, ReceiveSomeTakesWhatHasArrived) {
  SocketPair s;
  ASSERT_EQ(IoStatus::kDone, SendAll(s.a.get(), "abc", 3, kNoDeadline).status);
  char got[16];
  const IoResult r = ReceiveSome(s.b.get(), got, sizeof got, DeadlineAfter(milliseconds(1000)));
  EXPECT_EQ(IoStatus::kDone, r.status);
  EXPECT_EQ(3u, r.bytes);
}

TEST(SocketIoTest, ABadDescriptorIsAnError) {
  char byte;
  // The number 1048576 is far above the descriptors this process opens.
  const IoResult r = ReceiveSome(1 << 20, &byte, 1, DeadlineAfter(milliseconds(1000)));
  EXPECT_EQ(IoStatus::kError, r.status);
  EXPECT_EQ(EBADF, r.error);
}

// It must exist though it does nothing: by default SIGUSR1 ends the process, and an ignored signal
// would not interrupt a call.
void NoOp(int) {}

TEST(SocketIoTest, SignalsDuringAWaitDoNotEndIt) {
  // A handler without SA_RESTART makes the blocked calls return EINTR.
  struct sigaction action {}, former {};
  action.sa_handler = NoOp;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(0, ::sigaction(SIGUSR1, &action, &former));
  // Both kinds of wait are tried, with and without a deadline, as each must resume after EINTR.
  for (const bool blocking : {true, false}) {
    SocketPair s;
    std::atomic<bool> done{false};
    IoResult r;
    char got[4] = {};
    std::thread reader([&] {
      r = ReceiveExactly(s.b.get(), got, sizeof got,
                         blocking ? kNoDeadline : DeadlineAfter(milliseconds(60000)));
      done = true;
    });
    const pthread_t target = reader.native_handle();
    for (int i = 0; i < 50; ++i) ::pthread_kill(target, SIGUSR1);
    // Half of the four bytes goes out between two bursts of signals, so interruptions also meet a
    // receive that is partly filled. It must keep "ab" and append "cd".
    ASSERT_EQ(IoStatus::kDone, SendAll(s.a.get(), "ab", 2, kNoDeadline).status);
    for (int i = 0; i < 50 && !done; ++i) ::pthread_kill(target, SIGUSR1);
    ASSERT_EQ(IoStatus::kDone, SendAll(s.a.get(), "cd", 2, kNoDeadline).status);
    reader.join();
    EXPECT_EQ(IoStatus::kDone, r.status) << blocking;
    EXPECT_EQ(0, std::memcmp(got, "abcd", 4));
  }
  ::sigaction(SIGUSR1, &former, nullptr);
}

TEST(SocketIoTest, DeadlineAfterANegativeTimeoutIsNone) {
  // A negative timeout means waiting without end, whereas zero is a real moment that has already
  // come.
  EXPECT_EQ(kNoDeadline, DeadlineAfter(milliseconds(-1)));
  EXPECT_LT(DeadlineAfter(milliseconds(0)), kNoDeadline);
}

}  // namespace
}  // namespace mv
