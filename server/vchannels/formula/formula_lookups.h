#ifndef MV_SERVER_VCHANNELS_FORMULA_FORMULA_LOOKUPS_H_
#define MV_SERVER_VCHANNELS_FORMULA_FORMULA_LOOKUPS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/channel_id.h"
#include "platform/filetime.h"
#include "common/quality.h"

namespace mv {

// One sample of a channel as formulas read it. A channel the server has no
// record of reads as this default: 0 at time 0, out of service.
struct InputSample {
  double value = 0.0;
  FileTime time = 0;
  Quality quality = kQualityOutOfService;
};

// What the formula engine needs to know about channels. The virtual-channel
// server implements it over its input records; tests use small fakes. All
// calls come from the engine while the caller holds whatever lock guards the
// implementation's state (the server's global lock).
class FormulaLookups {
 public:
  virtual ~FormulaLookups() = default;

  // The channel called `name` (enclosing quotes already removed): among all
  // channels in ascending identifier order, the first whose name equals it
  // exactly, else the first that equals it ignoring ASCII case.
  // kNoChannel when none matches or the name is empty.
  virtual ChannelID FindInputByName(std::string_view name) const = 0;

  // The plain name of a channel (no quotes added); nullopt when the channel
  // is unknown or has no name. The printer decides how to write it.
  [[nodiscard]] virtual std::optional<std::string> GetInputName(ChannelID id) const = 0;

  // The latest sample of a channel, or with `previous` the sample that was
  // latest before it.
  virtual InputSample GetInputSample(ChannelID id, bool previous) const = 0;

  // Whether `id` is a virtual channel (only those keep block-function state).
  virtual bool IsVirtualChannel(ChannelID id) const = 0;

  // Optional fast path for calculations. The address where the sample that
  // GetInputSample(id, previous) would return is kept, or null when there is
  // none (the engine then calls GetInputSample). The engine keeps such
  // addresses between calculations and uses them only while
  // SampleGeneration() returns the value it had when they were taken, so an
  // implementation that returns addresses must change the generation
  // whenever a record is created or deleted (or anything else moves a
  // sample). The defaults take no fast path.
  virtual const InputSample* FindSample(ChannelID /*id*/, bool /*previous*/) const { return nullptr; }
  virtual uint64_t SampleGeneration() const { return 0; }
};

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_FORMULA_LOOKUPS_H_
