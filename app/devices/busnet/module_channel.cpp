/*
 * Adapts a module-network channel, known by its id, to the program's channel interface.
 * Control-backed members first turn the id into the control's current index and then read or edit
 * that entry; without an index, reads give a base value, NoValue or 0, and edits are dropped. The
 * two subclasses differ in how the control keeps the scan interval, as milliseconds or as a rate
 * in Hz. The free functions at the end do the same lookup for callers holding just a control and
 * an id.
 */
#include "app/devices/busnet/module_channel.h"

#include <cmath>
#include <limits>

#include "common/server_types.h"
#include "platform/rounding.h"

namespace mv {

void ModuleChannelAdapter::SetSource(std::shared_ptr<ModuleNetworkCtrl> control,
                                     std::shared_ptr<DocumentDevice> device, int32_t id) {
  control_ = std::move(control);
  device_ = std::move(device);
  SetId(id);
}

int16_t ModuleChannelAdapter::Index() const {
  // A null control also yields -1, so the callers' single test for a non-negative index protects
  // their use of the control as well.
  return control_ != nullptr ? control_->ChannelIndex(id()) : int16_t{-1};
}

double ModuleChannelAdapter::CurrentValue() const {
  const int16_t index = Index();
  // Falls back to NoValue and not to the base, so a vanished channel shows no measurement instead
  // of a stored number.
  return index >= 0 ? control_->ChnValue(index) : NoValue;
}

std::string ModuleChannelAdapter::Name() const {
  const int16_t index = Index();
  return index >= 0 ? control_->Channel(index).name : base().Name();
}

std::string ModuleChannelAdapter::Description() const {
  const int16_t index = Index();
  return index >= 0 ? control_->Channel(index).description : base().Description();
}

void ModuleChannelAdapter::SetDescription(const std::string& text) {
  const int16_t index = Index();
  // The text is dropped, not kept in the base, although Description reads the base in this state.
  if (index < 0) return;
  (void)control_->EditChannel(index, [&text](ModuleChannel& c) { c.description = text; });
}

std::string ModuleChannelAdapter::InputTypeName() {
  const int16_t index = Index();
  return index >= 0 ? control_->Channel(index).type_name : base().InputTypeName();
}

std::string ModuleChannelAdapter::Units() const {
  const int16_t index = Index();
  return index >= 0 ? control_->Channel(index).units : base().Units();
}

std::string ModuleChannelAdapter::BalanceUnits() const {
  const int16_t index = Index();
  return index >= 0 ? control_->Channel(index).units : base().BalanceUnits();
}

std::string ModuleChannelAdapter::TareUnits() const {
  const int16_t index = Index();
  return index >= 0 ? control_->Channel(index).units : base().TareUnits();
}

int16_t ModuleChannelAdapter::Digits() const {
  const int16_t index = Index();
  return index >= 0 ? control_->Channel(index).digits : base().Digits();
}

int16_t ModuleChannelAdapter::PostcommaDigits() const {
  const int16_t index = Index();
  return index >= 0 ? control_->Channel(index).postcomma_digits : base().PostcommaDigits();
}

double ModuleChannelAdapter::BalanceValue() const { return NoValue; }
double ModuleChannelAdapter::TareValue() const { return NoValue; }

double clsIsmChannel::ScanInterval() const {
  const int16_t index = Index();
  return index >= 0 ? control()->Channel(index).interval_ms : 0;
}

void clsIsmChannel::PutScanInterval(double interval_ms) {
  const int16_t index = Index();
  if (index < 0) return;
  int32_t whole = 0;
  if (interval_ms >= 10) {
    const double rounded = RoundHalfEven(interval_ms);
    // The limit is tested before the cast, because converting a larger double would be undefined.
    // 10.5 becomes 10, 11.5 becomes 12, and 3e9 or infinity becomes 2147483647.
    whole = rounded >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                           : static_cast<int32_t>(rounded);
  }
  (void)control()->EditChannel(index, [whole](ModuleChannel& c) { c.interval_ms = whole; });
}

double clsEGateChannel::CurrentValue() const {
  const int16_t index = Index();
  // Passing through float cuts the reading to single precision: 0.1 comes back as about
  // 0.1000000015.
  return index >= 0 ? static_cast<double>(static_cast<float>(control()->ChnValue(index))) : NoValue;
}

double clsEGateChannel::ScanInterval() const {
  const int16_t index = Index();
  if (index < 0) return 0;
  const float rate = control()->Channel(index).rate_hz;
  // A rate of 50 Hz reads as 20 ms; the test keeps a zero rate out of the division.
  return rate > 0 ? 1000.0 / static_cast<double>(rate) : 0;
}

void clsEGateChannel::PutScanInterval(double interval_ms) {
  const int16_t index = Index();
  if (index < 0) return;
  // An interval of 20 ms is stored as 50 Hz, while exactly 0.1 ms already gives 0. Since the rate
  // is a float, an interval such as 30 ms may read back slightly changed.
  const float rate = interval_ms > 0.1 ? static_cast<float>(1000.0 / interval_ms) : 0.0f;
  (void)control()->EditChannel(index, [rate](ModuleChannel& c) { c.rate_hz = rate; });
}

int16_t ModuleOfChannel(const ModuleNetworkCtrl* control, int32_t id) {
  const int16_t index = control ? control->ChannelIndex(id) : int16_t{-1};
  return index < 0 ? int16_t{0} : control->Channel(index).module;
}

std::string ModuleCaptionOfChannel(const ModuleNetworkCtrl* control, int32_t id) {
  const int16_t index = control ? control->ChannelIndex(id) : int16_t{-1};
  // ModuleCaption is given the channel's index, not the module number that ModuleOfChannel
  // returns.
  return index < 0 ? "" : control->ModuleCaption(index);
}

}  // namespace mv
