/*
 * Holds a table of channels with the latest value of each, renders it as text, and saves and
 * restores it together with its display options. Values come in through OnValues and reach
 * channels_ by way of AddValues; WantedChannels hands out the same list, so the list has to be
 * changed before connection_.Sync() is called. The option setters end in Changed, which tells the
 * host and then redraws, while Load raises no event except for a changed name.
 */
#include "controls/display/numerics_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/time_format.h"
#include "controls/display/channel_id_mapping.h"

namespace mv {
namespace {

constexpr int32_t kNumericsSinkMask =
    kDisplaySinkChannelChanges | kDisplaySinkValues | kDisplaySinkSelectedChannels;

// The fallback does two jobs: it is passed along as the default, and it is the result when the
// stored value does not convert, so an unreadable entry leaves the setting as it was.
bool ReadBool(const PropertyBag& bag, const char* key, bool fallback) {
  bool value = fallback;
  if (FAILED(bag.ReadProperty(key, Variant(fallback)).ToBool(&value))) return fallback;
  return value;
}

int32_t ReadInt(const PropertyBag& bag, const std::string& key, int32_t fallback) {
  int32_t value = fallback;
  if (FAILED(bag.ReadProperty(key, Variant(fallback)).ToInt32(&value))) return fallback;
  return value;
}

std::string ReadText(const PropertyBag& bag, const char* key, const std::string& fallback) {
  std::string value;
  if (FAILED(bag.ReadProperty(key, Variant(fallback)).ToString(&value))) return fallback;
  return value;
}

NumericChannel MakeChannel(int32_t id) {
  NumericChannel channel;
  channel.id = id;
  channel.name = std::to_string(id);
  return channel;
}

}  // namespace

// connection_ is declared first, so the members that WantedChannels and OnValues use do not exist
// yet here; callbacks may begin only after construction. The slow interval matches fast_refresh_,
// which starts out false.
NumericsModel::NumericsModel(DisplayServerFactory connect, const Clock& clock)
    : connection_(std::move(connect), this, kNumericsSinkMask, kNumericsSlowIntervalMs, clock) {}

NumericsModel::~NumericsModel() = default;

void NumericsModel::Changed() {
  if (events_ != nullptr) events_->SettingsChanged();
  RefreshDisplay();
}

void NumericsModel::SetFlag(bool* flag, bool on) {
  if (*flag == on) return;
  *flag = on;
  Changed();
}

void NumericsModel::SetName(const std::string& name) {
  if (name == name_) return;
  name_ = name;
  if (events_ != nullptr) events_->NameChanged();
  RefreshDisplay();
}

void NumericsModel::SetFastRefresh(bool on) {
  if (on == fast_refresh_) return;
  fast_refresh_ = on;
  connection_.SetMinInterval(on ? kNumericsFastIntervalMs : kNumericsSlowIntervalMs);
  Changed();
}

void NumericsModel::SetDecimals(int32_t decimals) {
  // Clamping comes before the comparison: with 9 decimals set, a request for 12 becomes 9 and ends
  // without an event.
  decimals = std::clamp(decimals, 0, 9);
  if (decimals == decimals_) return;
  decimals_ = decimals;
  Changed();
}

bool NumericsModel::AddChannel(int32_t id) {
  if (channels_.size() >= kMaxNumericChannels) return false;
  for (const NumericChannel& channel : channels_) {
    if (channel.id == id) return false;
  }
  channels_.push_back(MakeChannel(id));
  (void)connection_.Sync();
  Changed();
  return true;
}

void NumericsModel::SetChannels(const std::vector<int32_t>& ids) {
  // Removal comes first to make room under the limit. Kept channels hold on to their values and
  // their order, and new ones follow: a table of 1, 2, 3 given the ids 4, 3, 1 becomes 1, 3, 4.
  std::erase_if(channels_, [&ids](const NumericChannel& channel) {
    return std::find(ids.begin(), ids.end(), channel.id) == ids.end();
  });
  for (int32_t id : ids) {
    // Searches the growing table, so an identifier that occurs twice in ids is added once.
    const bool shown = std::any_of(channels_.begin(), channels_.end(),
                                   [id](const NumericChannel& c) { return c.id == id; });
    if (!shown && channels_.size() < kMaxNumericChannels) {
      channels_.push_back(MakeChannel(id));
    }
  }
  (void)connection_.Sync();
  Changed();
}

void NumericsModel::RequestConfigure(size_t index) {
  if (index < channels_.size() && events_ != nullptr) {
    events_->ConfigureChannelRequest(channels_[index].id);
  }
}

// Dashes mean no value yet, hash signs a NaN or an infinity; otherwise 2.5 with three decimals
// gives 2.500.
std::string NumericsModel::ValueText(const NumericChannel& channel) const {
  if (!channel.has_value) return "---";
  if (!std::isfinite(channel.value)) return "###";
  char text[64];
  std::snprintf(text, sizeof(text), "%.*f", decimals_, channel.value);
  return text;
}

std::string NumericsModel::AsText(const std::string& decimal_point) const {
  std::string text;
  for (const NumericChannel& channel : channels_) {
    std::string value = ValueText(channel);
    if (const size_t dot = value.find('.'); dot != std::string::npos) {
      value.replace(dot, 1, decimal_point);
    }
    text += channel.name + "\t" + value + "\t" + channel.units;
    // A channel without a value has no time to show, so its line ends after the units, one field
    // shorter.
    if (show_date_time_ && channel.has_value) {
      text += "\t" + FileTimeToText(static_cast<FileTime>(channel.time), LocaleInfo{});
    }
    text += "\n";
  }
  return text;
}

void NumericsModel::AddValues(std::span<const int32_t> ids, std::span<const double> values,
                              std::span<const int64_t> times, std::span<const uint8_t> qualities) {
  const size_t n = std::min({ids.size(), values.size(), times.size(), qualities.size()});
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    if (log_values_only_ && (qualities[i] & kQualityNotArchived) != 0) continue;
    for (NumericChannel& channel : channels_) {
      // Samples older than the shown one are dropped and equal times overwrite: after time 1000, a
      // sample of 999 is ignored and another of 1000 replaces the value.
      if (channel.id != ids[i] || (channel.has_value && times[i] < channel.time)) continue;
      channel.has_value = true;
      channel.value = values[i];
      channel.time = times[i];
      channel.quality = qualities[i];
      any = true;
    }
  }
  if (any) RefreshDisplay();
}

void NumericsModel::OnValues(std::span<const int32_t> ids, std::span<const double> values,
                             std::span<const int64_t> times, std::span<const uint8_t> qualities) {
  AddValues(ids, values, times, qualities);
}

void NumericsModel::OnChannelInfo(int32_t id, const DisplayChannelInfo& info) {
  for (NumericChannel& channel : channels_) {
    if (channel.id != id) continue;
    // An empty name from the server brings the identifier back, so the row keeps a readable label.
    channel.name = info.name.empty() ? std::to_string(id) : info.name;
    channel.units = info.units;
  }
  RefreshDisplay();
}

std::vector<int32_t> NumericsModel::WantedChannels() const {
  std::vector<int32_t> ids;
  for (const NumericChannel& channel : channels_) ids.push_back(channel.id);
  return ids;
}

void NumericsModel::SaveToBag(PropertyBag& bag) const {
  auto put = [&bag](const std::string& key, const Variant& value) {
    (void)bag.WriteProperty(key, value);
  };
  put("NumName", Variant(name_));
  put("ShowDateTime", Variant(show_date_time_));
  put("DataInRows", Variant(data_in_rows_));
  put("LogValuesOnly", Variant(log_values_only_));
  put("FastRefresh", Variant(fast_refresh_));
  put("Decimals", Variant(decimals_));
  put("FontName", Variant(font_.name));
  put("FontSize", Variant(font_.size));
  put("NumChannels", Variant(static_cast<int32_t>(channels_.size())));
  // Keys count from ChID_1 up to NumChannels; entries that a longer table left beyond that number
  // are ignored by Load.
  for (size_t i = 0; i < channels_.size(); ++i) {
    put("ChID_" + std::to_string(i + 1), Variant(channels_[i].id));
  }
}

void NumericsModel::Load(const PropertyBag& bag, bool mapped, int32_t base_id,
                         int32_t source_mask) {
  // Present settings act as fallbacks, but the channel list is always replaced. The name is read
  // here and applied near the end, so that a NameChanged handler finds the other loaded settings
  // in place.
  const std::string name = ReadText(bag, "NumName", name_);
  show_date_time_ = ReadBool(bag, "ShowDateTime", show_date_time_);
  data_in_rows_ = ReadBool(bag, "DataInRows", data_in_rows_);
  log_values_only_ = ReadBool(bag, "LogValuesOnly", log_values_only_);
  const bool fast = ReadBool(bag, "FastRefresh", fast_refresh_);
  decimals_ = std::clamp(ReadInt(bag, "Decimals", decimals_), 0, 9);
  font_.name = ReadText(bag, "FontName", font_.name);
  double size = font_.size;
  if (SUCCEEDED(bag.ReadProperty("FontSize", Variant(size)).ToDouble(&size)) &&
      std::isfinite(size)) {
    font_.size = std::clamp(size, 4.0, 200.0);
  }
  channels_.clear();
  const int32_t count = std::clamp(ReadInt(bag, "NumChannels", 0), 0,
                                   static_cast<int32_t>(kMaxNumericChannels));
  for (int32_t i = 1; i <= count; ++i) {
    const std::string key = "ChID_" + std::to_string(i);
    if (!bag.Contains(key)) continue;
    // -1 stands for an unreadable entry, so a channel with that identifier is not restored.
    int32_t id = ReadInt(bag, key, -1);
    if (id == -1) continue;
    if (mapped) id = MapStoredChannelId(id, base_id, source_mask);
    const bool shown = std::any_of(channels_.begin(), channels_.end(),
                                   [id](const NumericChannel& c) { return c.id == id; });
    if (!shown) channels_.push_back(MakeChannel(id));
  }
  // Set directly, because SetFastRefresh would raise SettingsChanged and would skip the interval
  // when the flag is unchanged.
  fast_refresh_ = fast;
  connection_.SetMinInterval(fast ? kNumericsFastIntervalMs : kNumericsSlowIntervalMs);
  (void)connection_.Sync();
  SetName(name);
  // SetName redraws only for a changed name, so the loaded table needs a redraw of its own.
  RefreshDisplay();
}

}  // namespace mv
