/*
 * Presents one channel of the virtual-channel control through the ordinary channel interface.
 * SetSource binds the adapter to a control and an id; after that, each access locks the weak
 * reference and asks the control again, so no value is cached here. Name, description, units and
 * exponent are addressed by position, value and interval by id.
 */
#include "app/document/virtual_channel.h"

#include "common/server_types.h"

namespace mv {
namespace {

constexpr double kMinimumIntervalMs = 50;

}  // namespace

void clsVirtualChannel::SetSource(const std::shared_ptr<VChannelControl>& control, int32_t id) {
  control_ = control;
  base().SetId(id);
}

// The position is looked up on every call because it can change while the id stays the same.
// Returning a shared pointer keeps the control alive until the caller has finished with it.
std::shared_ptr<VChannelControl> clsVirtualChannel::Control(int16_t* position) const {
  std::shared_ptr<VChannelControl> control = control_.lock();
  *position = control ? control->ChannelIndex(id()) : -1;
  return *position >= 0 ? control : nullptr;
}

std::string clsVirtualChannel::Name() const {
  int16_t position;
  const auto control = Control(&position);
  return control ? control->Name(position) : base().Name();
}

void clsVirtualChannel::SetName(const std::string& name) {
  int16_t position;
  // Without a live channel the new name is dropped; it does not go to the stored field that Name()
  // then reads.
  if (const auto control = Control(&position)) control->SetName(position, name);
}

std::string clsVirtualChannel::Description() const {
  int16_t position;
  const auto control = Control(&position);
  return control ? control->Description(position) : base().Description();
}

void clsVirtualChannel::SetDescription(const std::string& text) {
  int16_t position;
  if (const auto control = Control(&position)) control->SetDescription(position, text);
}

std::string clsVirtualChannel::Units() const {
  int16_t position;
  const auto control = Control(&position);
  return control ? control->Units(position) : base().Units();
}

int16_t clsVirtualChannel::DefaultExponent() const {
  int16_t position;
  const auto control = Control(&position);
  if (!control) return base().DefaultExponent();
  const int16_t exponent = control->Exponent(position);
  // Exponents above kAutomaticExponent are treated as automatic.
  return exponent > kAutomaticExponent ? kAutomaticExponent : exponent;
}

double clsVirtualChannel::CurrentValue() const {
  const auto control = control_.lock();
  VirtualValue value;
  // A missing control or a failed query reads as 0, not as NoValue.
  if (!control || !control->QueryValue(id(), &value)) return 0;
  return value.value;
}

double clsVirtualChannel::BalanceValue() const { return NoValue; }

double clsVirtualChannel::TareValue() const { return NoValue; }

double clsVirtualChannel::ScanInterval() const {
  const auto control = control_.lock();
  return control ? control->Interval(id()) : 0;
}

void clsVirtualChannel::PutScanInterval(double interval_ms) {
  const auto control = control_.lock();
  if (!control) return;
  // For example, -5 is stored as 0, 20 as 50, and 200 unchanged.
  double stored = interval_ms;
  if (interval_ms <= 0) {
    stored = 0;
  } else if (interval_ms < kMinimumIntervalMs) {
    stored = kMinimumIntervalMs;
  }
  control->SetInterval(id(), stored);
}

ChannelPtr MakeVirtualChannel(const std::shared_ptr<VChannelControl>& control, int32_t id) {
  // Checking membership first means an unknown id yields null instead of an adapter that could
  // only show its stored fields.
  if (!control || control->ChannelIndex(id) < 0) return nullptr;
  auto channel = std::make_shared<clsVirtualChannel>();
  channel->SetSource(control, id);
  return channel;
}

}  // namespace mv
