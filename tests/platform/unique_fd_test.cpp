/*
 * Follows a descriptor through moves, release and reset, and tells from the far end of a pipe
 * whether it was really closed. Tests hand the write end to the owner under test with release(),
 * so that the pipe object no longer closes it.
 */
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace mv {
namespace {

// Whether `fd` names an open descriptor of this process.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// A pipe whose read end tells whether every write end is closed (EOF).
struct Pipe {
  // Non-blocking, so a read with a writer still open fails at once instead of hanging.
  Pipe() { EXPECT_TRUE(MakePipe(&read_end, &write_end, O_NONBLOCK)); }
  bool WriterClosed() {
    char c;
    // Zero means end of file; an open but silent writer gives -1.
    return ::read(read_end.get(), &c, 1) == 0;
  }
  UniqueFd read_end, write_end;
};

TEST(UniqueFdTest, ClosesWhenItGoes) {
  Pipe p;
  {
    UniqueFd owner(p.write_end.release());
    EXPECT_FALSE(p.WriterClosed());
  }
  EXPECT_TRUE(p.WriterClosed());
}

TEST(UniqueFdTest, MoveHandsOwnershipOnAndClosesOnce) {
  Pipe p;
  const int fd = p.write_end.get();
  UniqueFd a(p.write_end.release());
  UniqueFd b(std::move(a));
  EXPECT_FALSE(a.valid());
  EXPECT_EQ(fd, b.get());
  UniqueFd c;
  c = std::move(b);
  EXPECT_FALSE(b.valid());
  // The alias makes this a self-move at run time; closing the old descriptor first would lose the
  // one being kept.
  UniqueFd& same = c;
  c = std::move(same);  // self-move keeps it
  EXPECT_EQ(fd, c.get());
  EXPECT_TRUE(IsOpen(fd));
  c.reset();
  EXPECT_FALSE(c.valid());
  EXPECT_TRUE(p.WriterClosed());
  EXPECT_TRUE(c.reset());  // nothing owned: nothing to close, no error
}

TEST(UniqueFdTest, ReleaseLeavesTheDescriptorOpen) {
  Pipe p;
  int fd = -1;
  {
    UniqueFd owner(p.write_end.release());
    fd = owner.release();
    EXPECT_FALSE(owner.valid());
  }
  EXPECT_TRUE(IsOpen(fd));
  // After release nobody else closes it, so the pipe would not reach its end without this call.
  EXPECT_TRUE(CloseFd(fd));
  EXPECT_TRUE(p.WriterClosed());
}

TEST(UniqueFdTest, ResetClosesTheOldAndKeepsTheNew) {
  Pipe first, second;
  UniqueFd owner(first.write_end.release());
  const int next = second.write_end.get();
  owner.reset(second.write_end.release());
  EXPECT_TRUE(first.WriterClosed());
  EXPECT_EQ(next, owner.get());
  EXPECT_FALSE(second.WriterClosed());
  owner.reset(owner.get());  // resetting to itself closes nothing
  EXPECT_TRUE(IsOpen(next));
}

TEST(UniqueFdTest, PipeEndsAreCloseOnExec) {
  Pipe p;
  EXPECT_TRUE(::fcntl(p.read_end.get(), F_GETFD) & FD_CLOEXEC);
  EXPECT_TRUE(::fcntl(p.write_end.get(), F_GETFD) & FD_CLOEXEC);
}

TEST(UniqueFdTest, ClosingABadDescriptorReportsIt) {
  // A number that is not open makes the close fail, while -1 means nothing to close and succeeds.
  EXPECT_FALSE(UniqueFd(1 << 20).reset());
  EXPECT_TRUE(CloseFd(-1));
}

}  // namespace
}  // namespace mv
