// Compiled by clang with -Werror=thread-safety, never linked: as written it
// must compile; with one of the MV_MISUSE_* macros defined it must fail.
#include "platform/mutex.h"

namespace {

// A counter guarded by one mutex, used in ways the analysis accepts. The misuse methods sit in a
// single #if/#elif chain, so one at most is compiled in and a failure can be put down to it.
class Counter {
 public:
  void Add() {
    mv::MutexLock lock(mutex_);
    Bump();
    changed_.NotifyAll();
  }
  int WaitForAny() {
    mv::MutexLock lock(mutex_);
    // The analysis checks a lambda as a function of its own and does not see the lock held around
    // it, so the predicate has to state REQUIRES itself.
    changed_.Wait(mutex_, [this]() REQUIRES(mutex_) { return count_ > 0; });
    return count_;
  }
  void Reset() {
    mv::MutexLock lock(mutex_);
    count_ = 0;
    // The analysis must follow the scoped lock through release and relocking, or the second write
    // would be rejected.
    lock.Unlock();
    lock.Lock();
    count_ = 0;
  }

#if defined(MV_MISUSE_UNGUARDED_READ)
  int Peek() const { return count_; }
#elif defined(MV_MISUSE_MISSING_LOCK)
  void AddQuickly() { Bump(); }
#elif defined(MV_MISUSE_AFTER_UNLOCK)
  void Clear() {
    mv::MutexLock lock(mutex_);
    lock.Unlock();
    count_ = 0;
  }
#elif defined(MV_MISUSE_PREDICATE)
  void WaitUnchecked() {
    mv::MutexLock lock(mutex_);
    changed_.Wait(mutex_, [this] { return count_ > 0; });
  }
#elif defined(MV_MISUSE_TWICE)
  void Twice() {
    mv::MutexLock lock(mutex_);
    mv::MutexLock again(mutex_);
  }
#endif

 private:
  void Bump() REQUIRES(mutex_) { ++count_; }

  mutable mv::Mutex mutex_;
  mv::CondVar changed_;
  int count_ GUARDED_BY(mutex_) = 0;
};

}  // namespace

int main() {
  Counter counter;
  counter.Add();
  counter.Reset();
  return counter.WaitForAny() == 1 ? 0 : 1;
}
