#ifndef MV_CONTROLS_DISPLAY_GLOWROW_MODEL_H_
#define MV_CONTROLS_DISPLAY_GLOWROW_MODEL_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/hresult.h"
#include "platform/property_bag.h"

namespace mv {

// The most LEDs one row holds (the count is a 16-bit Integer).
inline constexpr int kMaxGlowrowLeds = 32767;

// What the LED control asks of its host, in the control's event order.
class GlowrowEvents {
 public:
  virtual ~GlowrowEvents() = default;
  // The user asked to configure the channel of an LED.
  virtual void ConfigureChannelRequest(int32_t /*id*/) {}
  // The user asked to show a channel before `*insert_before` (-1: at the end).
  virtual void AddChannelRequest(int32_t /*id*/, int32_t* /*insert_before*/) {}
  // The user asked to take a channel's LED away.
  virtual void RemoveChannelRequest(int32_t /*id*/) {}
};

// One LED: what the host put for it, and the last value.
struct GlowrowLed {
  int32_t channel_id = -1;
  float minimum = 0;
  float maximum = 0;
  std::string name{};
  std::string units{};
  int16_t exponent = 0;
  bool group_start = false;
  bool has_value = false;
  float value = 0;
};

// The LED-indicator control VXGlowrow without its window: a row of LEDs
// (indices 1 .. LedCount), each a bar on its channel's scale with name,
// units and the latest value the host put; a group start draws a gap
// before an LED. The host fills it; the control keeps only its own display
// options in the host's property bag. User-interface thread only.
class GlowrowModel {
 public:
  void SetEvents(GlowrowEvents* events) { events_ = events; }
  // Called after every change that needs drawing (may be empty).
  void SetChanged(std::function<void()> changed) { changed_ = std::move(changed); }

  // --- Members the host puts (indices 1 .. LedCount) ---
  int LedCount() const { return static_cast<int>(leds_.size()); }
  // Keeps the first LEDs, adds empty ones; a count outside 0 .. 32767 is
  // E_INVALIDARG.
  [[nodiscard]] HRESULT SetLedCount(int count);
  // DISP_E_BADINDEX outside 1 .. LedCount.
  [[nodiscard]] HRESULT SetLedChannelID(int index, int32_t id);
  [[nodiscard]] HRESULT SetLedMinimum(int index, float value);
  [[nodiscard]] HRESULT SetLedMaximum(int index, float value);
  [[nodiscard]] HRESULT SetLedName(int index, const std::string& name);
  [[nodiscard]] HRESULT SetLedUnits(int index, const std::string& units);
  [[nodiscard]] HRESULT SetLedExponent(int index, int16_t exponent);
  [[nodiscard]] HRESULT SetLedGroupStart(int index, bool start);
  [[nodiscard]] HRESULT SetLedValue(int index, float value);
  // Redraws now.
  void RefreshDisplay();
  const GlowrowLed& Led(int index) const { return leds_.at(static_cast<size_t>(index - 1)); }
  int refreshes() const { return refreshes_; }

  // --- The control's own options ---
  // Numbers beside the bars.
  bool ShowValues() const { return show_values_; }
  void SetShowValues(bool on);
  // Bars standing upright instead of lying.
  bool Vertical() const { return vertical_; }
  void SetVertical(bool on);
  // "LedShowValues", "LedVertical"; missing keys keep the options.
  void SaveToBag(PropertyBag& bag) const;
  void LoadFromBag(const PropertyBag& bag);

  // --- What the window asks for the user ---
  void RequestConfigure(int index);
  void RequestRemove(int index);
  // Adds `id` before the LED at `index` (0 or past the end: at the end).
  void RequestAdd(int32_t id, int index);

  // The fill of an LED's bar, 0 .. 1 (clamped; 0 without a value or scale).
  static double Fill(const GlowrowLed& led);
  // The last value as text: scaled by the preferred power of ten (none for
  // 9999 or outside -30 .. 30) and followed by "E<exponent>"; "" without one.
  static std::string ValueText(const GlowrowLed& led);

 private:
  GlowrowLed* At(int index);
  void Changed();

  std::vector<GlowrowLed> leds_;
  GlowrowEvents* events_ = nullptr;
  std::function<void()> changed_;
  bool show_values_ = true;
  bool vertical_ = false;
  int refreshes_ = 0;
};

}  // namespace mv

#endif  // MV_CONTROLS_DISPLAY_GLOWROW_MODEL_H_
