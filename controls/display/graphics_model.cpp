/*
 * Holds the channels, axes and options of a graph and decides which time and value range it shows.
 * Each entry in channels_ has a TrendBuffer in trends_; both change together, and
 * connection_.Sync() then adjusts the server registration. Live values arrive through OnValues and
 * AddValues, while ShowTimeRange requests archived ones that arrive through OnArchive;
 * locked_range_ decides which of the two are accepted. Setters report through Changed, which tells
 * the host and redraws, whereas Load restores the state without SettingsChanged.
 */
#include "controls/display/graphics_model.h"

#include <algorithm>
#include <cmath>

#include "controls/display/channel_id_mapping.h"
#include "platform/filetime.h"

namespace mv {
namespace {

// Graphs take every value the server has (no thinning).
constexpr int32_t kGraphicsSinkMask = kDisplaySinkChannelChanges | kDisplaySinkValues |
                                      kDisplaySinkArchiveAnswers | kDisplaySinkSelectedChannels;
// Bounds the undo history of Zoom; beyond this the oldest step is forgotten.
constexpr size_t kMaxZoomSteps = 32;
// Limits of the moving window in seconds. The lower one also stops Zoom from shrinking a fixed
// time axis to nothing.
constexpr double kMinSpanSeconds = 0.001;
constexpr double kMaxSpanSeconds = 86400;
// One archive request asks for no more values than each channel's TrendBuffer is created to hold.
constexpr int32_t kArchiveValuesPerChannel = static_cast<int32_t>(kTrendCapacity);

constexpr uint32_t kPalette[] = {0x1F77B4, 0xD62728, 0x2CA02C, 0xFF7F0E, 0x9467BD, 0x8C564B,
                                 0xE377C2, 0x17BECF, 0xBCBD22, 0x7F7F7F, 0x003F7F, 0x7F0000,
                                 0x007F3F, 0xB35900, 0x4B0082, 0x008080};

bool ReadBool(const PropertyBag& bag, const char* key, bool fallback) {
  bool value = fallback;
  if (FAILED(bag.ReadProperty(key, Variant(fallback)).ToBool(&value))) return fallback;
  return value;
}

double ReadDouble(const PropertyBag& bag, const char* key, double fallback) {
  double value = fallback;
  // Non-finite numbers must be refused here: a NaN would pass through the std::clamp that Load
  // applies to the time span.
  if (FAILED(bag.ReadProperty(key, Variant(fallback)).ToDouble(&value)) || !std::isfinite(value)) {
    return fallback;
  }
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

// Indexed by axis number, from kAxisX to kAxisRightY. SaveToBag and Load both build their keys
// from these prefixes, so changing one loses the axis settings in bags already saved.
constexpr const char* kAxisKeys[3] = {"X", "LY", "RY"};

}  // namespace

// The connection stores this pointer without calling back during construction, so handing it over
// before the other members exist is allowed. The interval 0 goes with the unthinned sink.
GraphicsModel::GraphicsModel(DisplayServerFactory connect, const Clock& clock)
    : connection_(std::move(connect), this, kGraphicsSinkMask, 0, clock), clock_(clock) {}

GraphicsModel::~GraphicsModel() = default;

uint32_t GraphicsModel::DefaultColour(size_t n) {
  // Wraps after the 16 palette entries, so n = 17 gives the second colour again.
  return kPalette[n % (sizeof(kPalette) / sizeof(kPalette[0]))];
}

void GraphicsModel::Changed() {
  if (events_ != nullptr) events_->SettingsChanged();
  RefreshDisplay();
}

void GraphicsModel::SetFlag(bool* flag, bool on) {
  // Setting the same state again neither notifies the host nor redraws.
  if (*flag == on) return;
  *flag = on;
  Changed();
}

void GraphicsModel::SetName(const std::string& name) {
  if (name == name_) return;
  name_ = name;
  if (events_ != nullptr) events_->NameChanged();
  RefreshDisplay();
}

void GraphicsModel::SetTitleText(const std::string& text) {
  if (text == title_text_) return;
  title_text_ = text;
  Changed();
}

void GraphicsModel::SetMovingXAxis(bool on) {
  if (locked_range_) return;
  SetFlag(&moving_x_axis_, on);
}

void GraphicsModel::SetAxisSelect(int32_t axis) {
  if (axis >= kAxisX && axis <= kAxisRightY) axis_select_ = axis;
}

void GraphicsModel::SetAxisAutoscale(bool on) {
  if (axis_select_ == kAxisX && locked_range_) return;
  GraphAxis& axis = axes_[axis_select_];
  if (axis.autoscale == on) return;
  if (!on) {
    // The axis stays where it is now.
    if (axis_select_ == kAxisX) {
      // The current range has to be read while autoscale is still on; once the flag is off, both
      // range methods would return the old stored min and max.
      const auto [first, last] = VisibleTimeRange();
      axis.min = static_cast<double>(first);
      axis.max = static_cast<double>(last);
    } else {
      std::tie(axis.min, axis.max) = CurrentYRange(axis_select_);
    }
  }
  axis.autoscale = on;
  Changed();
}

void GraphicsModel::SetTimeSpanSeconds(double seconds) {
  if (!std::isfinite(seconds)) return;
  // Clamping comes before the comparison, so asking for 100000 seconds while the span is already
  // 86400 counts as no change.
  seconds = std::clamp(seconds, kMinSpanSeconds, kMaxSpanSeconds);
  if (seconds == span_seconds_) return;
  span_seconds_ = seconds;
  Changed();
}

void GraphicsModel::SetAxisRange(int32_t axis, double min, double max) {
  if (axis < kAxisX || axis > kAxisRightY || !std::isfinite(min) || !std::isfinite(max) ||
      !(min < max)) {
    return;
  }
  // Setting a range by hand also turns autoscaling off for that axis; otherwise the new limits
  // would be ignored.
  axes_[axis] = GraphAxis{false, min, max};
  Changed();
}

bool GraphicsModel::AddGraphChannel(int32_t id) {
  if (channels_.size() >= kMaxGraphChannels) return false;
  for (const GraphChannel& channel : channels_) {
    if (channel.id == id) return false;
  }
  // The identifier serves as the name until OnChannelInfo brings the real one. Channel and buffer
  // must both exist before Sync, which reads WantedChannels() and may deliver that description
  // during the call.
  channels_.push_back(GraphChannel{id, kAxisLeftY, DefaultColour(colours_used_++),
                                   std::to_string(id), ""});
  trends_.emplace(id, std::make_unique<TrendBuffer>(kTrendCapacity));
  (void)connection_.Sync();
  Changed();
  return true;
}

bool GraphicsModel::RemoveGraphChannel(int32_t id) {
  const auto it = std::find_if(channels_.begin(), channels_.end(),
                               [id](const GraphChannel& c) { return c.id == id; });
  if (it == channels_.end()) return false;
  channels_.erase(it);
  trends_.erase(id);
  (void)connection_.Sync();
  Changed();
  return true;
}

void GraphicsModel::SetGraphChannels(const std::vector<int32_t>& ids) {
  std::vector<int32_t> gone;
  for (const GraphChannel& channel : channels_) {
    if (std::find(ids.begin(), ids.end(), channel.id) == ids.end()) gone.push_back(channel.id);
  }
  // Removing first frees places under kMaxGraphChannels for the new channels. Channels in both
  // lists are refused by AddGraphChannel as duplicates and so keep their colour, axis and values.
  for (int32_t id : gone) RemoveGraphChannel(id);
  for (int32_t id : ids) AddGraphChannel(id);
}

void GraphicsModel::ClearGraph() {
  channels_.clear();
  trends_.clear();
  colours_used_ = 0;
  locked_range_ = false;
  // After ShowTimeRange this axis holds a fixed archive range; without autoscaling the graph would
  // stay at those old times.
  axes_[kAxisX].autoscale = true;
  zoom_stack_.clear();
  (void)connection_.Sync();
  Changed();
}

void GraphicsModel::ExportVisible() {
  const auto [first, last] = VisibleTimeRange();
  if (events_ != nullptr) events_->ExportRequest(first, last, false, 0);
}

void GraphicsModel::Zoom(bool x, bool y, double factor) {
  if (zoom_stack_.size() == kMaxZoomSteps) zoom_stack_.erase(zoom_stack_.begin());
  // Saved before anything changes, and even if a locked range then keeps the time axis still, so
  // each Zoom call has a step for ZoomBack to undo.
  zoom_stack_.push_back(AxesState{axes_, span_seconds_});
  if (x && !locked_range_) {
    if (moving_x_axis_) {
      span_seconds_ = std::clamp(span_seconds_ * factor, kMinSpanSeconds, kMaxSpanSeconds);
    } else {
      const auto [first, last] = VisibleTimeRange();
      // A fixed or autoscaled time axis is scaled around its middle and becomes fixed. A moving
      // one changes only its span above, so its right edge stays at the latest value.
      const double centre = (static_cast<double>(first) + static_cast<double>(last)) / 2;
      const double half = std::max((static_cast<double>(last) - first) * factor / 2,
                                   kMinSpanSeconds * kTicksPerSecond / 2);
      axes_[kAxisX] = GraphAxis{false, centre - half, centre + half};
    }
  }
  if (y) {
    for (int32_t axis : {kAxisLeftY, kAxisRightY}) {
      const auto [low, high] = CurrentYRange(axis);
      const double centre = (low + high) / 2;
      // A factor below 1 zooms in: 0 to 10 with factor 0.5 has centre 5 and half 2.5, giving 2.5
      // to 7.5. The tiny minimum keeps low below high on a flat range.
      const double half = std::max((high - low) * factor / 2, 1e-12);
      axes_[axis] = GraphAxis{false, centre - half, centre + half};
    }
  }
  Changed();
}

void GraphicsModel::ZoomBack() {
  if (zoom_stack_.empty()) return;
  axes_ = zoom_stack_.back().axes;
  span_seconds_ = zoom_stack_.back().span_seconds;
  zoom_stack_.pop_back();
  Changed();
}

std::pair<double, double> GraphicsModel::CurrentYRange(int32_t axis) const {
  if (!axes_[axis].autoscale) return {axes_[axis].min, axes_[axis].max};
  // An autoscaled axis reports the range last drawn; if that is empty, 0 to 1 stands in so that
  // callers get a usable span.
  const auto [low, high] = drawn_y_[axis];
  if (low < high) return {low, high};
  return {0.0, 1.0};
}

void GraphicsModel::ShowTimeRange(int64_t start, int64_t end, const std::string& name) {
  if (end < start) std::swap(start, end);
  if (end == start) end = start + 1;
  // Set before the request below, because OnArchive drops answers while the range is not locked.
  // It also makes AddValues ignore live values, which would otherwise mix with the archived ones.
  locked_range_ = true;
  moving_x_axis_ = false;
  axes_[kAxisX] = GraphAxis{false, static_cast<double>(start), static_cast<double>(end)};
  // Earlier zoom steps hold time axes from before the lock; ZoomBack would put one of them in
  // place of the archive range.
  zoom_stack_.clear();
  if (!name.empty()) title_text_ = name;
  std::vector<int32_t> ids;
  for (const GraphChannel& channel : channels_) {
    ids.push_back(channel.id);
    trends_[channel.id]->Clear();
  }
  (void)connection_.RequestArchive(ids, start, end, kArchiveValuesPerChannel);
  Changed();
}

int64_t GraphicsModel::LatestTime() const {
  bool any = false;
  int64_t latest = 0;
  for (const auto& [id, trend] : trends_) {
    if (trend->empty()) continue;
    latest = any ? std::max(latest, trend->newest().time) : trend->newest().time;
    any = true;
  }
  // With no values in any buffer the clock stands in, so an empty live graph ends at the present
  // time.
  return any ? latest : static_cast<int64_t>(clock_.Now());
}

std::pair<int64_t, int64_t> GraphicsModel::VisibleTimeRange() const {
  const GraphAxis& x = axes_[kAxisX];
  // A locked range wins over everything, then the moving window, then autoscaling; the stored
  // limits count only when locked or when neither of the others is on.
  if (locked_range_ || (!moving_x_axis_ && !x.autoscale)) {
    return {static_cast<int64_t>(x.min), static_cast<int64_t>(x.max)};
  }
  const int64_t latest = LatestTime();
  if (moving_x_axis_) {
    return {latest - static_cast<int64_t>(span_seconds_ * kTicksPerSecond), latest};
  }
  // Autoscaled: from the oldest value held to the newest.
  bool any = false;
  int64_t oldest = latest;
  for (const auto& [id, trend] : trends_) {
    if (trend->empty()) continue;
    oldest = any ? std::min(oldest, trend->oldest().time) : trend->oldest().time;
    any = true;
  }
  // With a single value, or none, both ends coincide; the start moves back one second so that the
  // range is not empty.
  if (oldest >= latest) oldest = latest - static_cast<int64_t>(kTicksPerSecond);
  return {oldest, latest};
}

const TrendBuffer* GraphicsModel::Trend(int32_t id) const {
  const auto it = trends_.find(id);
  return it == trends_.end() ? nullptr : it->second.get();
}

void GraphicsModel::AddValues(std::span<const int32_t> ids, std::span<const double> values,
                              std::span<const int64_t> times, std::span<const uint8_t> qualities) {
  if (locked_range_) return;  // an archived range is shown
  const size_t n = std::min({ids.size(), values.size(), times.size(), qualities.size()});
  TrendBuffer* trend = nullptr;
  int32_t trend_id = 0;
  for (size_t i = 0; i < n; ++i) {
    // Runs of one channel follow each other: look the buffer up once a run.
    if (trend == nullptr || ids[i] != trend_id) {
      const auto it = trends_.find(ids[i]);
      trend_id = ids[i];
      trend = it == trends_.end() ? nullptr : it->second.get();
      if (trend == nullptr) continue;
    }
    trend->Append(times[i], values[i], qualities[i]);
  }
}

void GraphicsModel::OnValues(std::span<const int32_t> ids, std::span<const double> values,
                             std::span<const int64_t> times, std::span<const uint8_t> qualities) {
  AddValues(ids, values, times, qualities);
}

void GraphicsModel::OnArchive(int32_t id, std::span<const double> values,
                              std::span<const int64_t> times, std::span<const uint8_t> qualities) {
  // An answer that arrives after the graph has gone back to live values is dropped.
  if (!locked_range_) return;
  const auto it = trends_.find(id);
  if (it == trends_.end()) return;
  // Using one length for all three spans relies on DisplayConnection::OnArchiveValues, which trims
  // them to the shortest.
  for (size_t i = 0; i < values.size(); ++i) {
    it->second->Append(times[i], values[i], qualities[i]);
  }
  RefreshDisplay();
}

void GraphicsModel::OnChannelInfo(int32_t id, const DisplayChannelInfo& info) {
  for (GraphChannel& channel : channels_) {
    if (channel.id != id) continue;
    channel.name = info.name.empty() ? std::to_string(id) : info.name;
    channel.units = info.units;
  }
}

std::vector<int32_t> GraphicsModel::WantedChannels() const {
  std::vector<int32_t> ids;
  ids.reserve(channels_.size());
  for (const GraphChannel& channel : channels_) ids.push_back(channel.id);
  return ids;
}

void GraphicsModel::SaveToBag(PropertyBag& bag) const {
  auto put = [&bag](const std::string& key, const Variant& value) {
    (void)bag.WriteProperty(key, value);
  };
  put("GfxName", Variant(name_));
  put("TitleText", Variant(title_text_));
  put("ShowDateTime", Variant(show_date_time_));
  put("PointsOnly", Variant(points_only_));
  put("ShowGrid", Variant(show_grid_));
  put("ShowLegend", Variant(show_legend_));
  put("ShowTitle", Variant(show_title_));
  put("MovingXAxis", Variant(moving_x_axis_));
  put("LogValuesOnly", Variant(log_values_only_));
  put("TimeSpan", Variant(span_seconds_));
  for (int32_t axis = kAxisX; axis <= kAxisRightY; ++axis) {
    // A locked range is not kept: the graph opens live again.
    const GraphAxis& a = axis == kAxisX && locked_range_ ? GraphAxis{} : axes_[axis];
    put(std::string(kAxisKeys[axis]) + "Autoscale", Variant(a.autoscale));
    put(std::string(kAxisKeys[axis]) + "Min", Variant(a.min));
    put(std::string(kAxisKeys[axis]) + "Max", Variant(a.max));
  }
  // Entries are numbered from 1 without gaps; Load uses the same numbering but skips missing ones.
  put("NumChannels", Variant(static_cast<int32_t>(channels_.size())));
  for (size_t i = 0; i < channels_.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    put("ChID_" + n, Variant(channels_[i].id));
    put("ChAxis_" + n, Variant(channels_[i].axis));
    put("ChColour_" + n, Variant(static_cast<int32_t>(channels_[i].colour)));
  }
}

void GraphicsModel::Load(const PropertyBag& bag, bool mapped, int32_t base_id,
                         int32_t source_mask) {
  // Read now but applied last through SetName, so that NameChanged reaches the host after the rest
  // of the state is loaded.
  const std::string name = ReadText(bag, "GfxName", name_);
  title_text_ = ReadText(bag, "TitleText", title_text_);
  show_date_time_ = ReadBool(bag, "ShowDateTime", show_date_time_);
  points_only_ = ReadBool(bag, "PointsOnly", points_only_);
  show_grid_ = ReadBool(bag, "ShowGrid", show_grid_);
  show_legend_ = ReadBool(bag, "ShowLegend", show_legend_);
  show_title_ = ReadBool(bag, "ShowTitle", show_title_);
  moving_x_axis_ = ReadBool(bag, "MovingXAxis", moving_x_axis_);
  log_values_only_ = ReadBool(bag, "LogValuesOnly", log_values_only_);
  span_seconds_ = std::clamp(ReadDouble(bag, "TimeSpan", span_seconds_), kMinSpanSeconds,
                             kMaxSpanSeconds);
  for (int32_t axis = kAxisX; axis <= kAxisRightY; ++axis) {
    const std::string key = kAxisKeys[axis];
    GraphAxis a;
    a.autoscale = ReadBool(bag, (key + "Autoscale").c_str(), true);
    a.min = ReadDouble(bag, (key + "Min").c_str(), 0);
    a.max = ReadDouble(bag, (key + "Max").c_str(), 1);
    // Equal, reversed or missing limits that leave no span fall back to a default axis, including
    // its autoscale setting.
    if (!(a.min < a.max)) a = GraphAxis{};
    axes_[axis] = a;
  }
  locked_range_ = false;
  zoom_stack_.clear();
  channels_.clear();
  trends_.clear();
  colours_used_ = 0;
  const int32_t count = std::clamp(ReadInt(bag, "NumChannels", 0), 0,
                                   static_cast<int32_t>(kMaxGraphChannels));
  for (int32_t i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    if (!bag.Contains("ChID_" + n)) continue;
    int32_t id = ReadInt(bag, "ChID_" + n, -1);
    if (id == -1) continue;
    if (mapped) id = MapStoredChannelId(id, base_id, source_mask);
    // Checked after mapping, because two stored identifiers can become one: with an unknown base
    // and mask 0x05000000, both 0x00000007 and 0x05000007 end as 0x05000007, and the second is
    // skipped.
    if (Trend(id) != nullptr) continue;
    // Anything but the right axis becomes the left one, so a channel cannot land on the time axis.
    const int32_t axis = ReadInt(bag, "ChAxis_" + n, kAxisLeftY) == kAxisRightY ? kAxisRightY
                                                                                 : kAxisLeftY;
    // The mask keeps the 24 colour bits. The default comes from the count of channels kept so far,
    // so skipped entries use up no palette colour.
    const uint32_t colour =
        static_cast<uint32_t>(ReadInt(bag, "ChColour_" + n,
                                      static_cast<int32_t>(DefaultColour(colours_used_)))) &
        0xFFFFFFu;
    ++colours_used_;
    channels_.push_back(GraphChannel{id, axis, colour, std::to_string(id), ""});
    trends_.emplace(id, std::make_unique<TrendBuffer>(kTrendCapacity));
  }
  (void)connection_.Sync();
  SetName(name);
  // Needed even after SetName, which returns without redrawing when the name is unchanged.
  RefreshDisplay();
}

}  // namespace mv
