#ifndef MV_PLATFORM_THREAD_ANNOTATIONS_H_
#define MV_PLATFORM_THREAD_ANNOTATIONS_H_

// Lock contracts the compiler checks. Clang's -Wthread-safety reads these
// attributes and reports an access to a guarded member without its lock, a
// call that needs a lock the caller does not hold, and a lock taken twice or
// never released. Other compilers see nothing.
//
//   Mutex mutex_;
//   int count_ GUARDED_BY(mutex_);          // read and written under mutex_
//   void Bump() REQUIRES(mutex_);           // the caller holds mutex_
//   void Post() EXCLUDES(mutex_);           // takes mutex_ itself
//
// Locks are the annotated types of platform/mutex.h.

#if defined(__clang__)
#define MV_THREAD_ANNOTATION_(x) __attribute__((x))
#else
#define MV_THREAD_ANNOTATION_(x)
#endif

// A type that is a lock.
#define CAPABILITY(x) MV_THREAD_ANNOTATION_(capability(x))
// A type whose object holds a lock from construction to destruction.
#define SCOPED_CAPABILITY MV_THREAD_ANNOTATION_(scoped_lockable)

// The member is read and written only with the lock held.
#define GUARDED_BY(x) MV_THREAD_ANNOTATION_(guarded_by(x))
// What the pointer member points to is read and written only with the lock held.
#define PT_GUARDED_BY(x) MV_THREAD_ANNOTATION_(pt_guarded_by(x))

// Lock order: this lock is taken only after (before) the locks named.
#define ACQUIRED_AFTER(...) MV_THREAD_ANNOTATION_(acquired_after(__VA_ARGS__))
#define ACQUIRED_BEFORE(...) MV_THREAD_ANNOTATION_(acquired_before(__VA_ARGS__))

// The caller must hold the locks (exclusively / at least shared).
#define REQUIRES(...) MV_THREAD_ANNOTATION_(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) MV_THREAD_ANNOTATION_(requires_shared_capability(__VA_ARGS__))

// The function takes (gives back) the locks and returns holding them
// (without them). Without arguments on a member of a lock type: the object itself.
#define ACQUIRE(...) MV_THREAD_ANNOTATION_(acquire_capability(__VA_ARGS__))
#define RELEASE(...) MV_THREAD_ANNOTATION_(release_capability(__VA_ARGS__))
// The function takes the lock when it returns `x` (true or false).
#define TRY_ACQUIRE(...) MV_THREAD_ANNOTATION_(try_acquire_capability(__VA_ARGS__))

// The caller must not hold the locks: the function takes them itself.
#define EXCLUDES(...) MV_THREAD_ANNOTATION_(locks_excluded(__VA_ARGS__))

// The function checks at run time that the lock is held; afterwards the
// analysis treats it as held.
#define ASSERT_CAPABILITY(x) MV_THREAD_ANNOTATION_(assert_capability(x))

// The function returns a reference to the lock `x`.
#define RETURN_CAPABILITY(x) MV_THREAD_ANNOTATION_(lock_returned(x))

// Turns the analysis off for one function: for locking the analysis cannot
// follow (a lock handed over between functions). Say why beside each use.
#define NO_THREAD_SAFETY_ANALYSIS MV_THREAD_ANNOTATION_(no_thread_safety_analysis)

#endif  // MV_PLATFORM_THREAD_ANNOTATIONS_H_
