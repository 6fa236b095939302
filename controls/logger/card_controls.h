#ifndef MV_CONTROLS_LOGGER_CARD_CONTROLS_H_
#define MV_CONTROLS_LOGGER_CARD_CONTROLS_H_

#include <memory>

#include "controls/logger/card_channel_ctrl.h"

namespace mv {

// The bridge-amplifier channel control (TX2B and TX4B cards): tx2b:: and
// the settings of Tx2bSettings(); 35 and 36 show the R- and C-balance
// values (5 and 6), 34 the trip hysteresis.
class Tx2bCtrl final : public CardChannelCtrl {
 public:
  explicit Tx2bCtrl(std::shared_ptr<LoggerBus> bus);
  static std::shared_ptr<Tx2bCtrl> Create(std::shared_ptr<LoggerBus> bus);
};

// The analog-input channel control (TX4V cards): rvc:: and the settings of
// Tx4vSettings(); 1017 shows the trip hysteresis (1014). The method
// "MeasureSensor" is reached by name.
class RvcCtrl final : public CardChannelCtrl {
 public:
  explicit RvcCtrl(std::shared_ptr<LoggerBus> bus);
  static std::shared_ptr<RvcCtrl> Create(std::shared_ptr<LoggerBus> bus);
  HRESULT GetIdOfName(const std::string& name, DispId* dispid) const override;
};

}  // namespace mv

#endif  // MV_CONTROLS_LOGGER_CARD_CONTROLS_H_
