#ifndef MV_SERVER_CORE_DELIVERY_MAILBOX_H_
#define MV_SERVER_CORE_DELIVERY_MAILBOX_H_

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/mutex.h"
#include "server/core/base/queue_items.h"
#include "server/core/delivery/ring_queue.h"
#include "server/core/delivery/shared_items.h"
#include "server/core/delivery/value_columns.h"

namespace mv {

// One item as a reader receives it. The reader owns the payload.
struct MailboxItem {
  ItemKind kind = ItemKind::kStop;
  int priority = 0;       // as the sender gave it, 1..16 (of the first item of a merged chain)
  std::thread::id sender;  // the posting thread (of the first item of a merged chain)
  // The item's place in posting order over all levels (of the first item of
  // a merged chain): 1 for the mailbox's first post, rising by one a post.
  uint64_t posted = 0;
  Payload payload;
};

enum class MailboxStatus {
  kOk,       // an item was returned / the head matched
  kEmpty,    // polled (timeout 0) and nothing was there
  kTimeout,  // nothing came within the timeout
  kWoken,    // Wake() was called while nothing was there
};

// The bounded priority queue through which the server's threads hand work to
// each other: a sink's "PUSHER", a peer link's "NETWORK", the "DCOM_IN"
// inbox. Any thread may post; exactly one thread reads.
//
// Order: a priority p (1..16) is kept at level min(p + 1, 16), so 15 and 16
// rank equally. A reader gets the highest level first and, within a level,
// items in posting order.
//
// Bound: at most kMaxItems (30000) ordinary items. A post to a full mailbox
// is dropped (payload freed, counted in dropped(), and the first drop of a
// burst writes one diagnostic line) rather than block the poster, so a
// stalled reader never holds up value intake. The control items - stop
// (kind 0), batch begins (19) and batch ends (20) - are accepted even when
// full, so a reader can always leave batch mode and stop. To keep that from
// growing without bound, a batch-ends posted while full whose batch-begins
// is still the newest item of its level (and was itself accepted beyond the
// bound) takes that begin out instead: the pair announced an empty batch.
//
// Merging: Read() of a kind 2, 5, 6, 8, 9, 14 or 17 also takes the directly
// following items of the same kind while the bytes taken so far are at most
// kMergeLimitBytes, and returns them as one item (see item_merge.h; kind-9
// items of several channels come back as one kind 8).
//
// Wake-ups: a post wakes the reader only when it waits for an item and
// none was there, or waits for a head of given kinds and the posted item
// became the head and is one of them (a batch's items do not wake a reader
// waiting for the batch's end); so a batch of many value items costs the
// reader two wake-ups, not one per item.
//
// Locking: the mailbox lock guards the lists only and is never held while
// waiting, merging or logging; it may be taken while the caller holds the
// server's global lock and the archive manager's lock (it is always last).
class Mailbox {
 public:
  static constexpr size_t kMaxItems = 30000;
  static constexpr int kMaxPriority = 16;
  static constexpr size_t kMergeLimitBytes = 19999;
  // Timeouts for the reading calls: kPoll answers at once, kForever waits
  // until an item comes or Wake() is called.
  static constexpr std::chrono::milliseconds kPoll{0};
  static constexpr std::chrono::milliseconds kForever = std::chrono::milliseconds::max();
  // No limit on the posting order of the items a read merges.
  static constexpr uint64_t kAnyPost = UINT64_MAX;

  explicit Mailbox(std::string name);
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;
  // Frees every queued payload. No thread may still use the mailbox.
  ~Mailbox();

  // Queues `payload` as `kind` with `priority` 1..16 and wakes the reader.
  // True when queued (or, for a batch-ends, absorbed as described above);
  // false when dropped for lack of room or when the priority is outside
  // 1..16 (then nothing changes). Senders may ignore it: drops are counted
  // (dropped()) and control items are never dropped.
  // With `wake_put_off` the reader is not woken here: *wake_put_off becomes
  // true when it must be, and the sender calls NotifyReader() later (a
  // reader that looks meanwhile finds the item all the same).
  [[nodiscard]] bool Post(ItemKind kind, Payload payload, int priority,
                          bool* wake_put_off = nullptr);
  // Queues `items`, which lie in buffers several mailboxes share
  // (SharedItems), in their order as items of one ordinary (not control)
  // kind, as Post would one after the other - the same bound, drops and drop
  // report, posting numbers, order and merging - but under one lock
  // acquisition and with at most one wake-up of the reader. Takes each item
  // with its hold (the span's elements are left empty); the hold of an item
  // dropped goes at once, and a reader lets go of the holds of a chain
  // together; the reader gets its own copy only when an item is read alone
  // (a merged chain is read in place). Items of one size lying back to back
  // in one buffer are queued as one entry that stands for each of them: it
  // costs the poster and the reader one entry, not one per item, and a read
  // takes as many of them as it would take single items. Returns how many
  // were queued; 0 when the priority is outside 1..16 or `kind` is a
  // control kind (then nothing changes). `wake_put_off` as for Post.
  size_t PostItemsMany(ItemKind kind, std::span<ItemRef> items, int priority,
                       bool* wake_put_off = nullptr);
  // The same for items given by where they lie, whose buffers the caller
  // holds during the call: the mailbox adds the holds of what it queues
  // (one an entry) and none for what it drops.
  size_t PostItemPlaces(ItemKind kind, std::span<const ItemPlace> places, int priority,
                        bool* wake_put_off = nullptr);

  // Takes the first item (merged with its followers where the kind merges,
  // leaving out followers posted at or after `merge_before`, a posting
  // number). Waits up to `timeout` for one; kPoll returns kEmpty at once
  // when empty. Returns kWoken when Wake() was called and no item is queued.
  MailboxStatus Read(MailboxItem* item, std::chrono::milliseconds timeout = kForever,
                     uint64_t merge_before = kAnyPost);

  // The same, except that a value item (kind 8 or 9, alone or merged) comes
  // as its entries in `*values`, sorted by identifier and time, and not as a
  // payload: item->payload stays empty, and no payload is built, copied or
  // decoded on the way. `*values` is emptied for every item and keeps its
  // memory for the next read.
  MailboxStatus ReadValues(MailboxItem* item, ValueColumns* values,
                           std::chrono::milliseconds timeout = kForever,
                           uint64_t merge_before = kAnyPost);

  // Looks at the first item without taking it: its kind, waiting up to
  // `timeout` for one (kPoll: kEmpty at once).
  MailboxStatus PeekHead(ItemKind* kind, std::chrono::milliseconds timeout);

  // Waits up to `timeout` until the first item is of one of `kinds`
  // (for example batch ends or stop, to leave batch mode), or was posted
  // before the posting number `or_posted_before` (0: never), and returns kOk;
  // the item stays queued. kTimeout when the head stayed otherwise, kWoken
  // when Wake() was called before.
  MailboxStatus WaitForHead(std::initializer_list<ItemKind> kinds,
                            std::chrono::milliseconds timeout, uint64_t or_posted_before = 0);

  // Makes the reader's current or next wait on an empty mailbox (or
  // WaitForHead) return kWoken; consumed by the wait it ends.
  void Wake();
  // Wakes a waiting reader to look at what was posted with its wake-up put
  // off; its wait goes on when there is nothing for it.
  void NotifyReader() { cv_.NotifyAll(); }

  const std::string& name() const { return name_; }
  // Items queued now (merged items count as they were posted).
  size_t size() const;
  // Items dropped for lack of room since the mailbox was made.
  uint64_t dropped() const { return dropped_.load(); }

 private:
  // One cache line: a post writes one line per entry, and the reader on
  // another processor reads one.
  struct alignas(64) Entry {
    ItemKind kind;
    int8_t priority;
    bool beyond_bound;  // a control item accepted while the mailbox was full
    // The items the entry stands for: one, or (shared items only) that many
    // of one size lying back to back in `ref`, under one hold.
    uint16_t items;
    std::thread::id sender;
    // The posting number of the entry's first item; its other items have
    // the numbers following it.
    uint64_t posted;
    Payload payload;  // owned, or empty when `ref` holds the bytes
    ItemRef ref;

    PayloadView bytes() const { return ref ? ref.bytes() : PayloadView(payload); }
    size_t size() const { return ref ? ref.size() : payload.size(); }
    size_t item_size() const { return size() / items; }
  };
  static_assert(sizeof(Entry) == 64);

  // What the reader is waiting for, if anything.
  enum class Waiting { kNothing, kAnyItem, kHead };

  static int LevelOf(int priority) { return priority + 1 > kMaxPriority ? kMaxPriority : priority + 1; }
  static bool IsControlKind(ItemKind kind);
  // What became of one post.
  enum class Pushed { kQueued, kAbsorbed, kDropped };
  // Queues one item at `level` by the rules of the bound (see the class
  // comment); counts a drop and sets `*first_drop` when it is the first of a
  // burst. `*wake` becomes true when the reader must hear of the item.
  Pushed PushLocked(ItemKind kind, Payload payload, ItemRef ref, int priority, int level,
                    std::thread::id sender, bool* first_drop, bool* wake) REQUIRES(mutex_);
  // PostItemsMany and PostItemPlaces, `Item` ItemRef or const ItemPlace.
  template <typename Item>
  size_t PostMany(ItemKind kind, std::span<Item> items, int priority, bool* wake_put_off);
  // Queues `items` (ordinary, shared) at `level` when the bound leaves room
  // for all of them, as PushLocked would one by one.
  template <typename Item>
  void PushManyLocked(ItemKind kind, std::span<Item> items, int priority, int level,
                      std::thread::id sender, bool* wake) REQUIRES(mutex_);
  // Whether the reader must hear of an item of `kind` just queued at `level`
  // as posting number `posted`; `new_head` when it is alone at its level.
  bool ReaderMustHearLocked(ItemKind kind, int level, bool new_head, uint64_t posted) const
      REQUIRES(mutex_);
  // How many slots ahead PushManyLocked loads the slot it will write.
  static constexpr size_t kSlotsAhead = 8;
  // The most items one entry stands for.
  static constexpr size_t kMaxEntryItems = UINT16_MAX;
  // Moves the first `n` items of the head entry of `level`, which stands
  // for more, into `chain` as an entry of their own.
  void SplitHeadLocked(int level, uint16_t n, std::vector<Entry>* chain) REQUIRES(mutex_);
  // Wakes the reader when a post decided it must (`wake`), or tells the
  // sender so through `wake_put_off` when it puts the wake-up off.
  void WakeReader(bool wake, bool* wake_put_off);
  // Lets go of what the entries of a chain hold; the holds on one shared
  // buffer together.
  static void ReleaseChain(std::vector<Entry>* chain);
  // The diagnostic line of the first drop of a burst (outside the lock).
  void ReportDrop(ItemKind kind, uint64_t dropped_total) const;
  // Highest non-empty level, or 0 when empty.
  int TopLevelLocked() const REQUIRES(mutex_);
  // Waits for an item, a wake-up or the deadline.
  MailboxStatus WaitLocked(std::chrono::milliseconds timeout) REQUIRES(mutex_);
  // Waits as `what` until ready() holds or `timeout` (kForever: none) passed;
  // false when the time ran out first.
  template <typename Ready>
  bool WaitAs(Waiting what, std::chrono::milliseconds timeout, Ready ready) REQUIRES(mutex_) {
    waiting_ = what;
    bool came = true;
    if (timeout == kForever) {
      cv_.Wait(mutex_, ready);
    } else {
      came = cv_.WaitFor(mutex_, timeout, ready);
    }
    waiting_ = Waiting::kNothing;
    return came;
  }
  // Read() and, with `values`, ReadValues().
  MailboxStatus ReadItem(MailboxItem* item, ValueColumns* values,
                         std::chrono::milliseconds timeout, uint64_t merge_before);
  // Moves the first item and the directly following items it merges with
  // (posted before `merge_before`) into `chain`.
  void TakeChainLocked(std::vector<Entry>* chain, uint64_t merge_before) REQUIRES(mutex_);

  const std::string name_;
  mutable Mutex mutex_;
  CondVar cv_;
  // levels_[l] holds the items of level l (1..16) in posting order; their
  // buffers are kept up to the mailbox's bound, so a reader that keeps
  // emptying a deep mailbox does not make each refill grow it again, and
  // posting and reading allocate nothing per item.
  static constexpr size_t kKeptLevelSlots = 32768;  // the power of two above kMaxItems
  static_assert(kKeptLevelSlots >= kMaxItems);
  RingQueue<Entry, kKeptLevelSlots> levels_[kMaxPriority + 1] GUARDED_BY(mutex_);
  size_t count_ GUARDED_BY(mutex_) = 0;
  uint64_t posts_ GUARDED_BY(mutex_) = 0;
  bool woken_ GUARDED_BY(mutex_) = false;
  Waiting waiting_ GUARDED_BY(mutex_) = Waiting::kNothing;
  // What the reader waiting for a head waits for (the kinds live as long as
  // its WaitForHead call, during which alone they are looked at).
  std::span<const ItemKind> head_kinds_ GUARDED_BY(mutex_);
  uint64_t head_posted_before_ GUARDED_BY(mutex_) = 0;
  bool in_drop_burst_ GUARDED_BY(mutex_) = false;
  std::atomic<uint64_t> dropped_{0};
  // The reader's buffers for the chain it takes and its payloads' views;
  // kept between reads. Used by the one reading thread only.
  std::vector<Entry> chain_;
  std::vector<PayloadView> views_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_DELIVERY_MAILBOX_H_
