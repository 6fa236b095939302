#ifndef MV_SERVER_CORE_VCHANNEL_PORT_H_
#define MV_SERVER_CORE_VCHANNEL_PORT_H_

#include <cstdint>
#include <span>
#include <vector>

#include "common/channel_id.h"
#include "server/core/base/value_record.h"

namespace mv {

// The calls the server core makes on the virtual-channel server that runs in
// the same process. The core owns nothing behind this interface; the
// virtual-channel server may call back into CExeModule (its global lock is
// re-entrant for the calls made under it). Implementations must not throw.
class VChannelPort {
 public:
  virtual ~VChannelPort() = default;

  // Registers its source and starts its calculation thread; called once the
  // other server threads run.
  virtual void Start() = 0;
  // Asks the calculation thread to stop and returns at once; called before
  // the channels are deleted at shutdown.
  virtual void RequestStop() = 0;
  // Ends the calculation, removes its own channels and releases its source.
  // Called at shutdown without the global lock (it takes it itself).
  virtual void Stop() = 0;

  // One batch of values, one entry per channel run, as the sinks receive it
  // (qualities already marked for archiving, first-value markers included).
  // Called under the global lock; copy what is needed and return at once.
  // The runs stay owned by the caller.
  virtual void OnNewValues(std::span<const ChannelRun> runs) = 0;

  // A channel was defined, changed or removed. Called under the global lock
  // after every such change, removals included; ask
  // CExeModule::GetChannelDefinition for the details (false = removed).
  virtual void OnChannelChanged(ChannelID id) = 0;

  // Whether `id` is one of its rosette output channels.
  virtual bool IsRosetteChannel(ChannelID id) const = 0;

  // Its source identifier; 0 while it is not started.
  virtual uint32_t SourceId() const = 0;
  // The number of virtual channels it holds.
  virtual int VirtualChannelCount() const = 0;
};

// A virtual-channel server that does nothing: the core runs without one
// until the real server is plugged in, and tests that do not care use it.
class NullVChannelPort final : public VChannelPort {
 public:
  void Start() override {}
  void RequestStop() override {}
  void Stop() override {}
  void OnNewValues(std::span<const ChannelRun>) override {}
  void OnChannelChanged(ChannelID) override {}
  bool IsRosetteChannel(ChannelID) const override { return false; }
  uint32_t SourceId() const override { return 0; }
  int VirtualChannelCount() const override { return 0; }
};

}  // namespace mv

#endif  // MV_SERVER_CORE_VCHANNEL_PORT_H_
