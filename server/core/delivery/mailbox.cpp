#include "server/core/delivery/mailbox.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/mutex.h"
#include "server/core/base/prefetch.h"
#include "server/core/diagnostics/diagnostic_log.h"
#include "server/core/delivery/item_merge.h"

namespace mv {

Mailbox::Mailbox(std::string name) : name_(std::move(name)) {}

Mailbox::~Mailbox() = default;

bool Mailbox::IsControlKind(ItemKind kind) {
  return kind == ItemKind::kStop || kind == ItemKind::kBatchBegins || kind == ItemKind::kBatchEnds;
}

bool Mailbox::Post(ItemKind kind, Payload payload, int priority, bool* wake_put_off) {
  if (priority < 1 || priority > kMaxPriority) return false;
  bool first_drop = false;
  bool wake = false;
  Pushed pushed;
  uint64_t dropped_total = 0;
  {
    MutexLock lock(mutex_);
    pushed = PushLocked(kind, std::move(payload), ItemRef(), priority, LevelOf(priority),
                        std::this_thread::get_id(), &first_drop, &wake);
    if (first_drop) dropped_total = dropped_.load();
  }
  if (first_drop) ReportDrop(kind, dropped_total);
  WakeReader(wake, wake_put_off);
  return pushed != Pushed::kDropped;
}

namespace {

const ItemPlace& PlaceOf(const ItemRef& item) { return item.place(); }
const ItemPlace& PlaceOf(const ItemPlace& place) { return place; }

// The hold of one entry standing for `items`, which lie back to back as
// `whole`: the items' own holds, one kept and the others let go together,
// or one added for places.
ItemRef HoldOf(std::span<ItemRef> items, const ItemPlace& whole) {
  if (items.size() == 1) return std::move(items.front());
  for (ItemRef& item : items) (void)item.Forget();
  whole.items->Release(items.size() - 1);  // never the last: one is kept
  return ItemRef(whole);
}
ItemRef HoldOf(std::span<const ItemPlace>, const ItemPlace& whole) {
  whole.items->AddHolds(1);
  return ItemRef(whole);
}

// Lets go of the hold of the item `ref_of` gives for each element of
// `range`. Items of one batch lie in one shared buffer and follow each other,
// so the holds on one buffer go together in one atomic operation.
template <typename Range, typename RefOf>
void LetGoOfHolds(Range& range, RefOf ref_of) {
  SharedItems* group = nullptr;
  size_t holds = 0;
  for (auto& element : range) {
    SharedItems* buffer = ref_of(element).Forget();
    if (buffer == nullptr) continue;
    if (buffer != group) {
      if (group != nullptr) group->Release(holds);
      group = buffer;
      holds = 0;
    }
    ++holds;
  }
  if (group != nullptr) group->Release(holds);
}

// Lets go of the holds of items dropped; places hold nothing.
void LetGoOfDropped(std::span<ItemRef> items) {
  LetGoOfHolds(items, [](ItemRef& item) -> ItemRef& { return item; });
}
void LetGoOfDropped(std::span<const ItemPlace>) {}

}  // namespace

size_t Mailbox::PostItemsMany(ItemKind kind, std::span<ItemRef> items, int priority,
                              bool* wake_put_off) {
  return PostMany(kind, items, priority, wake_put_off);
}

size_t Mailbox::PostItemPlaces(ItemKind kind, std::span<const ItemPlace> places, int priority,
                               bool* wake_put_off) {
  return PostMany(kind, places, priority, wake_put_off);
}

template <typename Item>
size_t Mailbox::PostMany(ItemKind kind, std::span<Item> items, int priority, bool* wake_put_off) {
  if (priority < 1 || priority > kMaxPriority || IsControlKind(kind)) return 0;
  const int level = LevelOf(priority);
  const std::thread::id sender = std::this_thread::get_id();
  bool first_drop = false;
  bool wake = false;
  size_t queued = 0;
  uint64_t dropped_total = 0;
  {
    MutexLock lock(mutex_);
    // The items that fit are queued, as single posts would be; the rest
    // are dropped as one burst would drop them.
    queued = std::min(items.size(), count_ < kMaxItems ? kMaxItems - count_ : 0);
    PushManyLocked(kind, items.first(queued), priority, level, sender, &wake);
    if (queued < items.size()) {
      // The drop report counts up to the first drop, as a single post's.
      dropped_total = dropped_.fetch_add(items.size() - queued) + 1;
      first_drop = !in_drop_burst_;
      in_drop_burst_ = true;
      // The holds of the dropped items go at once.
      LetGoOfDropped(items.subspan(queued));
    }
  }
  if (first_drop) ReportDrop(kind, dropped_total);
  WakeReader(wake, wake_put_off);
  return queued;
}

void Mailbox::WakeReader(bool wake, bool* wake_put_off) {
  if (!wake) return;
  if (wake_put_off != nullptr) {
    *wake_put_off = true;
  } else {
    cv_.NotifyAll();
  }
}

Mailbox::Pushed Mailbox::PushLocked(ItemKind kind, Payload payload, ItemRef ref, int priority,
                                    int level, std::thread::id sender, bool* first_drop,
                                    bool* wake) {
  bool beyond_bound = false;
  if (count_ >= kMaxItems) {
    RingQueue<Entry, kKeptLevelSlots>& same_level = levels_[level];
    if (kind == ItemKind::kBatchEnds && !same_level.empty() &&
        same_level.back().kind == ItemKind::kBatchBegins && same_level.back().beyond_bound) {
      // The begin this end closes was queued beyond the bound and nothing
      // of its level followed it: the pair would only announce an empty
      // batch, so both go.
      same_level.pop_back();
      --count_;
      return Pushed::kAbsorbed;
    }
    if (!IsControlKind(kind)) {
      ++dropped_;
      *first_drop = !in_drop_burst_;
      in_drop_burst_ = true;
      return Pushed::kDropped;
    }
    beyond_bound = true;
  } else if (!IsControlKind(kind)) {
    in_drop_burst_ = false;
  }
  levels_[level].push_back(Entry{kind, static_cast<int8_t>(priority), beyond_bound, 1, sender,
                                 ++posts_, std::move(payload), std::move(ref)});
  ++count_;
  if (ReaderMustHearLocked(kind, level, levels_[level].size() == 1, posts_)) *wake = true;
  return Pushed::kQueued;
}

bool Mailbox::ReaderMustHearLocked(ItemKind kind, int level, bool new_head,
                                   uint64_t posted) const {
  // The reader waiting for a head needs a look only when this item is it
  // and is what it waits for.
  if (waiting_ == Waiting::kAnyItem) return true;
  return waiting_ == Waiting::kHead && new_head && TopLevelLocked() == level &&
         (posted < head_posted_before_ ||
          std::find(head_kinds_.begin(), head_kinds_.end(), kind) != head_kinds_.end());
}

template <typename Item>
void Mailbox::PushManyLocked(ItemKind kind, std::span<Item> items, int priority, int level,
                             std::thread::id sender, bool* wake) {
  if (items.empty()) return;
  RingQueue<Entry, kKeptLevelSlots>& queue = levels_[level];
  const bool was_empty = queue.empty();
  const uint64_t first_posted = posts_ + 1;
  queue.reserve_more(items.size());
  for (size_t i = 0; i < items.size();) {
    // The slots were last read on the reader's processor: those a few
    // entries on are claimed for writing while this one is written.
    if (i + kSlotsAhead < items.size()) PrefetchLineForWrite(queue.slot_ahead(kSlotsAhead));
    // The items of one size that follow this one directly in its buffer
    // go into its entry.
    const ItemPlace first = PlaceOf(items[i]);
    size_t n = 1;
    if (first.items != nullptr && first.size != 0) {
      const size_t most = std::min<size_t>({items.size() - i, kMaxEntryItems,
                                            UINT32_MAX / first.size});
      uint64_t next_at = uint64_t{first.offset} + first.size;
      while (n < most) {
        const ItemPlace& next = PlaceOf(items[i + n]);
        if (next.items != first.items || next.size != first.size || next.offset != next_at) break;
        next_at += first.size;
        ++n;
      }
    }
    ItemRef ref;
    if (first.items != nullptr) {
      ref = HoldOf(items.subspan(i, n),
                   ItemPlace{first.items, first.offset, static_cast<uint32_t>(n * first.size)});
    }
    queue.push_back(Entry{kind, static_cast<int8_t>(priority), false, static_cast<uint16_t>(n),
                          sender, posts_ + 1, Payload{}, std::move(ref)});
    posts_ += n;
    i += n;
  }
  count_ += items.size();
  in_drop_burst_ = false;
  // The later items are never a new head: the first decides.
  if (ReaderMustHearLocked(kind, level, was_empty, first_posted)) *wake = true;
}

void Mailbox::ReportDrop(ItemKind kind, uint64_t dropped_total) const {
  // Written outside the mailbox lock: the log has its own lock and does I/O.
  LogLine("Mailbox %s full: items dropped (kind %u first, %llu dropped in all)", name_.c_str(),
          static_cast<unsigned>(kind), static_cast<unsigned long long>(dropped_total));
}

int Mailbox::TopLevelLocked() const {
  for (int level = kMaxPriority; level >= 1; --level) {
    if (!levels_[level].empty()) return level;
  }
  return 0;
}

MailboxStatus Mailbox::WaitLocked(std::chrono::milliseconds timeout) {
  auto ready = [this]() REQUIRES(mutex_) { return count_ > 0 || woken_; };
  if (timeout <= kPoll) return count_ > 0 ? MailboxStatus::kOk : MailboxStatus::kEmpty;
  if (!WaitAs(Waiting::kAnyItem, timeout, ready)) return MailboxStatus::kTimeout;
  if (count_ > 0) return MailboxStatus::kOk;
  woken_ = false;
  return MailboxStatus::kWoken;
}

void Mailbox::TakeChainLocked(std::vector<Entry>* chain, uint64_t merge_before) {
  int level = TopLevelLocked();
  const ItemKind kind = levels_[level].front().kind;
  const bool merges = IsMergeableKind(kind);
  // The first item is always taken; each directly following item of the
  // same kind while the bytes taken before it are within the limit. An
  // entry of several items counts as its items one after the other.
  size_t taken_bytes = 0;
  bool first = true;
  for (;;) {
    if (!first) {
      if (!merges || taken_bytes > kMergeLimitBytes) break;
      // The item directly following in queue order: the next of this
      // level, else the first of the next lower non-empty level.
      while (level >= 1 && levels_[level].empty()) --level;
      if (level < 1 || levels_[level].front().kind != kind) break;
      if (levels_[level].front().posted >= merge_before) break;
    }
    Entry& head = levels_[level].front();
    size_t n = 0;
    if (head.items == 1) {
      n = 1;
      taken_bytes += head.size();
    } else {
      const size_t item_size = head.item_size();
      if (first) {
        n = 1;
        taken_bytes += item_size;
      }
      if (merges) {
        while (n < head.items && taken_bytes <= kMergeLimitBytes) {
          ++n;
          taken_bytes += item_size;
        }
      }
    }
    if (n == 0) break;
    first = false;
    count_ -= n;
    if (n < head.items) {
      SplitHeadLocked(level, static_cast<uint16_t>(n), chain);
      break;  // the rest of the entry is what did not fit
    }
    chain->push_back(levels_[level].take_front());
  }
}

void Mailbox::SplitHeadLocked(int level, uint16_t n, std::vector<Entry>* chain) {
  Entry& head = levels_[level].front();
  const ItemPlace whole = head.ref.place();
  const uint32_t bytes = static_cast<uint32_t>(n * head.item_size());
  // The part taken gets a hold of its own; the rest keeps the entry's.
  whole.items->AddHolds(1);
  chain->push_back(Entry{head.kind, head.priority, false, n, head.sender, head.posted, Payload{},
                         ItemRef(ItemPlace{whole.items, whole.offset, bytes})});
  (void)head.ref.Forget();
  head.ref = ItemRef(ItemPlace{whole.items, whole.offset + bytes, whole.size - bytes});
  head.items = static_cast<uint16_t>(head.items - n);
  head.posted += n;
}

MailboxStatus Mailbox::Read(MailboxItem* item, std::chrono::milliseconds timeout,
                            uint64_t merge_before) {
  return ReadItem(item, nullptr, timeout, merge_before);
}

MailboxStatus Mailbox::ReadValues(MailboxItem* item, ValueColumns* values,
                                  std::chrono::milliseconds timeout, uint64_t merge_before) {
  values->Clear();
  return ReadItem(item, values, timeout, merge_before);
}

MailboxStatus Mailbox::ReadItem(MailboxItem* item, ValueColumns* values,
                                std::chrono::milliseconds timeout, uint64_t merge_before) {
  std::vector<Entry>& chain = chain_;
  chain.clear();
  {
    MutexLock lock(mutex_);
    const MailboxStatus status = WaitLocked(timeout);
    if (status != MailboxStatus::kOk) return status;
    TakeChainLocked(&chain, merge_before);
  }
  // What the chain still holds goes as the read ends; its buffer stays.
  struct Release {
    std::vector<Entry>& chain;
    ~Release() { ReleaseChain(&chain); }
  } release{chain};
  Entry& first = chain.front();
  item->kind = first.kind;
  item->priority = first.priority;
  item->sender = first.sender;
  item->posted = first.posted;
  auto take = [](Entry& e) {
    if (e.ref) {
      const PayloadView bytes = e.bytes();
      return Payload(bytes.begin(), bytes.end());
    }
    return std::move(e.payload);
  };
  const bool as_columns = values != nullptr && (first.kind == ItemKind::kValues ||
                                                first.kind == ItemKind::kChannelValues);
  if (chain.size() == 1 && first.items == 1) {
    // A lone item comes as it was posted. One that does not decode is
    // refused like a payload the reader cannot decode, without a word in
    // the log.
    if (!as_columns) {
      item->payload = take(first);
      return MailboxStatus::kOk;
    }
    item->payload.clear();
    if (!AppendValuePayload(first.kind, first.bytes(), values)) values->Clear();
    return MailboxStatus::kOk;
  }
  std::vector<PayloadView>& payloads = views_;
  payloads.clear();
  for (const Entry& e : chain) {
    const PayloadView bytes = e.bytes();
    if (e.items == 1) {
      payloads.push_back(bytes);
      continue;
    }
    const size_t item_size = e.item_size();
    for (size_t at = 0; at < bytes.size(); at += item_size) {
      payloads.push_back(bytes.subspan(at, item_size));
    }
  }
  ItemKind merged_kind = first.kind;
  size_t skipped = 0;
  if (as_columns) {
    item->payload.clear();
    if (MergeValuePayloads(first.kind, std::span<const PayloadView>(payloads), values,
                           &merged_kind, nullptr, &skipped)) {
      item->kind = merged_kind;
    } else {
      values->Clear();
      skipped = payloads.size() - 1;
    }
  } else if (Payload merged; MergePayloads(first.kind, std::span<const PayloadView>(payloads),
                                           &merged_kind, &merged, &skipped)) {
    item->kind = merged_kind;
    item->payload = std::move(merged);
  } else {
    // Nothing of the chain decodes: hand on the first as it is; the reader's
    // own decoding refuses it.
    item->payload = take(first);
    skipped = payloads.size() - 1;
  }
  if (skipped != 0) {
    LogLine("Mailbox %s: %zu malformed items of kind %u left out", name_.c_str(), skipped,
            static_cast<unsigned>(first.kind));
  }
  return MailboxStatus::kOk;
}

void Mailbox::ReleaseChain(std::vector<Entry>* chain) {
  LetGoOfHolds(*chain, [](Entry& e) -> ItemRef& { return e.ref; });
  chain->clear();
}

MailboxStatus Mailbox::PeekHead(ItemKind* kind, std::chrono::milliseconds timeout) {
  MutexLock lock(mutex_);
  const MailboxStatus status = WaitLocked(timeout);
  if (status == MailboxStatus::kOk) *kind = levels_[TopLevelLocked()].front().kind;
  return status;
}

MailboxStatus Mailbox::WaitForHead(std::initializer_list<ItemKind> kinds,
                                   std::chrono::milliseconds timeout, uint64_t or_posted_before) {
  MutexLock lock(mutex_);
  auto matches = [&]() REQUIRES(mutex_) {
    const int level = TopLevelLocked();
    if (level == 0) return false;
    const Entry& head = levels_[level].front();
    return head.posted < or_posted_before ||
           std::find(kinds.begin(), kinds.end(), head.kind) != kinds.end();
  };
  auto ready = [&]() REQUIRES(mutex_) { return matches() || woken_; };
  if (timeout <= kPoll) {
    if (matches()) return MailboxStatus::kOk;
    return count_ == 0 ? MailboxStatus::kEmpty : MailboxStatus::kTimeout;
  }
  head_kinds_ = std::span<const ItemKind>(kinds.begin(), kinds.size());
  head_posted_before_ = or_posted_before;
  const bool came = WaitAs(Waiting::kHead, timeout, ready);
  head_kinds_ = {};
  if (!came) return MailboxStatus::kTimeout;
  if (matches()) return MailboxStatus::kOk;
  woken_ = false;
  return MailboxStatus::kWoken;
}

void Mailbox::Wake() {
  {
    MutexLock lock(mutex_);
    woken_ = true;
  }
  cv_.NotifyAll();
}

size_t Mailbox::size() const {
  MutexLock lock(mutex_);
  return count_;
}

}  // namespace mv
