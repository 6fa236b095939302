#ifndef MV_SERVER_VCHANNELS_DATA_CHANNEL_H_
#define MV_SERVER_VCHANNELS_DATA_CHANNEL_H_

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "common/channel_id.h"
#include "platform/filetime.h"
#include "common/quality.h"
#include "server/core/base/prefetch.h"
#include "server/vchannels/formula/formula_lookups.h"
#include "server/vchannels/vchannel.h"

namespace mv {

// Orders virtual channels by identifier.
struct VChannelIdLess {
  using is_transparent = void;
  bool operator()(const CVChannel* a, const CVChannel* b) const { return a->id < b->id; }
  bool operator()(const CVChannel* a, ChannelID b) const { return a->id < b; }
  bool operator()(ChannelID a, const CVChannel* b) const { return a < b->id; }
};
// The channels waiting to be calculated, in identifier order.
using MarkedChannels = std::set<CVChannel*, VChannelIdLess>;

// The quality of a constant and of a value a client writes: good, with both
// limit bits set.
inline constexpr Quality kQualityGoodConstant = 0xC3;

// Whether a result of quality `q` is withheld: results of 0x05, 0x06 and
// 0xC4 are never published. (Input samples follow IsWithheldQuality of
// common/quality.h, which also takes them with the core's not-archived bit.)
constexpr bool IsWithheldResult(Quality q) { return q == 0x05 || q == 0x06 || q == 0xC4; }

// The input record of one channel: its name as formulas write it, its latest
// and previous sample, and the event-driven virtual channels whose formulas
// read it. Owned by the CVChannelServer; the subscribers are borrowed (a
// channel cancels its subscriptions before it goes). Requires the server's
// global lock.
class CDataChannel {
 public:
  CDataChannel(ChannelID id, std::optional<std::string> name) : id_(id), name_(std::move(name)) {}

  ChannelID id() const { return id_; }
  const std::optional<std::string>& name() const { return name_; }
  void set_name(std::optional<std::string> name) { name_ = std::move(name); }

  // The latest sample (0) or the previous one (1).
  const InputSample& GetSample(int which) const { return which == 0 ? latest_ : previous_; }
  InputSample& latest() { return latest_; }
  const InputSample* SampleAddress(bool previous) const { return previous ? &previous_ : &latest_; }

  // Takes a sample. With `force_newer`, a time before the latest sample's
  // becomes that time plus one unit. A sample older than the latest, or of a
  // withheld quality, is dropped; one at the same time replaces the latest;
  // a strictly newer one makes the latest the previous. Marks every idle
  // event-driven subscriber (adding it to *marked) and returns how many it
  // marked.
  int AddSample(double value, FileTime time, Quality quality, bool force_newer,
                MarkedChannels* marked);
  // Sets the latest and previous sample at once: for a caller that has
  // applied AddSample's rules to a run itself because there is nothing to
  // mark (no subscriber).
  void SetSamples(const InputSample& latest, const InputSample& previous) {
    latest_ = latest;
    previous_ = previous;
  }

  // Asks for the record to be loaded from memory ahead of its use (a hint
  // that changes nothing).
  void Prefetch() const {
    const char* bytes = reinterpret_cast<const char*>(this);
    for (size_t at = 0; at < sizeof(CDataChannel); at += 64) PrefetchLine(bytes + at);
  }

  void SetSubscriber(CVChannel* channel, bool on);
  bool HasSubscriber(ChannelID id) const { return subscribers_.count(id) != 0; }
  size_t SubscriberCount() const { return subscribers_.size(); }

 private:
  const ChannelID id_;
  std::optional<std::string> name_;
  InputSample latest_;
  InputSample previous_;
  std::map<ChannelID, CVChannel*> subscribers_;
};

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_DATA_CHANNEL_H_
