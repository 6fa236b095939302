#ifndef MV_APP_DOCUMENT_VIRTUAL_CHANNEL_H_
#define MV_APP_DOCUMENT_VIRTUAL_CHANNEL_H_

#include <memory>
#include <string>

#include "app/document/forwarding_channel.h"
#include "controls/vchannel/vchannel_control.h"

namespace mv {

// A virtual channel as an ordinary channel (clsVirtualChannel): an adapter
// over the virtual-channel control, made on each request. The control owns
// name, description, units, exponent, interval and value; every other field
// lives in the adapter's own storage object. An adapter whose channel left
// the control (or whose control is gone) falls back to its stored fields.
class clsVirtualChannel final : public ForwardingChannel {
 public:
  // Binds the adapter to `control` (not kept alive) and `id`.
  void SetSource(const std::shared_ptr<VChannelControl>& control, int32_t id);

  std::string Name() const override;
  void SetName(const std::string& name) override;
  std::string Description() const override;
  void SetDescription(const std::string& text) override;
  std::string Units() const override;
  int16_t DefaultExponent() const override;
  void SetDefaultExponent(int16_t) override {}
  double CurrentValue() const override;
  void SetCurrentValue(double) override {}
  double BalanceValue() const override;
  void SetBalanceValue(double) override {}
  bool BalanceUse() const override { return false; }
  void SetBalanceUse(bool) override {}
  double TareValue() const override;
  bool TareUse() const override { return false; }
  // Reads the control's interval; writes 0 for values <= 0, 50 for values
  // between 0 and 50, else the value.
  double ScanInterval() const override;
  void PutScanInterval(double interval_ms) override;
  int32_t ChannelType() const override { return kChannelTypeVirtual; }
  void SendParameters() override {}
  bool PasteSettingsFromClipboard() override { return false; }

 private:
  // The control and this channel's position in it, or null / -1.
  std::shared_ptr<VChannelControl> Control(int16_t* position) const;

  std::weak_ptr<VChannelControl> control_;
};

// A new adapter for `id` when `control` holds it, else null.
ChannelPtr MakeVirtualChannel(const std::shared_ptr<VChannelControl>& control, int32_t id);

}  // namespace mv

#endif  // MV_APP_DOCUMENT_VIRTUAL_CHANNEL_H_
