#ifndef MV_CONTROLS_DISPLAY_NUMERICS_MODEL_H_
#define MV_CONTROLS_DISPLAY_NUMERICS_MODEL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "controls/display/display_connection.h"
#include "platform/clock.h"
#include "platform/property_bag.h"

namespace mv {

// The most channels one numeric table shows.
inline constexpr size_t kMaxNumericChannels = 256;
// Sink thinning of a numeric table: with and without FastRefresh.
inline constexpr int64_t kNumericsFastIntervalMs = 100;
inline constexpr int64_t kNumericsSlowIntervalMs = 1000;

// What the numerics control tells its host, in the control's event order.
class NumericsEvents {
 public:
  virtual ~NumericsEvents() = default;
  virtual void NameChanged() {}
  virtual void SettingsChanged() {}
  // The user asked to configure the channel (a double click on its value).
  virtual void ConfigureChannelRequest(int32_t /*id*/) {}
};

// One channel of the table with its latest value.
struct NumericChannel {
  int32_t id = 0;
  std::string name;  // from the server; the identifier until known
  std::string units;
  bool has_value = false;
  double value = 0;
  int64_t time = 0;  // FILETIME
  uint8_t quality = 0;
};

// The font the table is drawn with.
struct NumericsFont {
  std::string name = "Arial";
  double size = 12;
};

// The numerics control VXNumerics without its window: the shown channels
// with their latest values, the layout options and the settings it keeps in
// its host's property bag. It obtains its values itself through a sink of
// its own at the data-sharing server. User-interface thread only.
class NumericsModel : public DisplayConnectionClient {
 public:
  explicit NumericsModel(DisplayServerFactory connect = {},
                         const Clock& clock = SystemClock::Instance());
  ~NumericsModel() override;

  void SetEvents(NumericsEvents* events) { events_ = events; }

  // --- Properties ---
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  bool ShowDateTime() const { return show_date_time_; }
  void SetShowDateTime(bool on) { SetFlag(&show_date_time_, on); }
  bool DataInRows() const { return data_in_rows_; }
  void SetDataInRows(bool on) { SetFlag(&data_in_rows_, on); }
  bool LogValuesOnly() const { return log_values_only_; }
  void SetLogValuesOnly(bool on) { SetFlag(&log_values_only_, on); }
  bool FastRefresh() const { return fast_refresh_; }
  void SetFastRefresh(bool on);
  NumericsFont& Font() { return font_; }
  const NumericsFont& Font() const { return font_; }
  // Digits after the decimal point.
  int32_t Decimals() const { return decimals_; }
  void SetDecimals(int32_t decimals);

  // --- Methods ---
  bool AddChannel(int32_t id);
  void SetChannels(const std::vector<int32_t>& ids);
  void SaveToBag(PropertyBag& bag) const;
  void LoadFromBag(const PropertyBag& bag) { Load(bag, false, 0, 0); }
  void LoadFromBagMapped(const PropertyBag& bag, int32_t base_id, int32_t source_mask) {
    Load(bag, true, base_id, source_mask);
  }
  // Raises ConfigureChannelRequest for the channel at `index`.
  void RequestConfigure(size_t index);

  // --- What the window provides (no display: nothing) ---
  virtual void SelectChannels() {}
  virtual void ShowSettings() {}
  virtual void PrintDisplay() {}
  virtual void CopyToClipboard() {}
  virtual void RefreshDisplay() {}

  const std::vector<NumericChannel>& channels() const { return channels_; }
  // The value text of a channel: "---" before its first value.
  std::string ValueText(const NumericChannel& channel) const;
  // The table as tab-separated text, one line per channel (name, value,
  // units and, when shown, date and time).
  std::string AsText(const std::string& decimal_point = ".") const;
  void AddValues(std::span<const int32_t> ids, std::span<const double> values,
                 std::span<const int64_t> times, std::span<const uint8_t> qualities);
  DisplayConnection& connection() { return connection_; }

 protected:
  void OnValues(std::span<const int32_t> ids, std::span<const double> values,
                std::span<const int64_t> times, std::span<const uint8_t> qualities) override;
  void OnChannelInfo(int32_t id, const DisplayChannelInfo& info) override;
  std::vector<int32_t> WantedChannels() const override;

 private:
  void SetFlag(bool* flag, bool on);
  void Changed();
  void Load(const PropertyBag& bag, bool mapped, int32_t base_id, int32_t source_mask);

  DisplayConnection connection_;
  NumericsEvents* events_ = nullptr;
  std::string name_ = "Numerics";
  bool show_date_time_ = false;
  bool data_in_rows_ = true;
  bool log_values_only_ = false;
  bool fast_refresh_ = false;
  int32_t decimals_ = 3;
  NumericsFont font_;
  std::vector<NumericChannel> channels_;
};

}  // namespace mv

#endif  // MV_CONTROLS_DISPLAY_NUMERICS_MODEL_H_
