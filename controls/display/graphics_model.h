#ifndef MV_CONTROLS_DISPLAY_GRAPHICS_MODEL_H_
#define MV_CONTROLS_DISPLAY_GRAPHICS_MODEL_H_

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/display/display_connection.h"
#include "controls/display/trend_buffer.h"
#include "platform/clock.h"
#include "platform/property_bag.h"

namespace mv {

// Axis numbers of AxisSelect.
inline constexpr int32_t kAxisX = 0;
inline constexpr int32_t kAxisLeftY = 1;
inline constexpr int32_t kAxisRightY = 2;

// Values each channel of a graph keeps (about 80 s at 100 Hz).
inline constexpr size_t kTrendCapacity = 8192;
// The most channels one graph shows.
inline constexpr size_t kMaxGraphChannels = 256;

// What the graphics control tells its host, in the control's event order.
class GraphicsEvents {
 public:
  virtual ~GraphicsEvents() = default;
  virtual void NameChanged() {}
  // A range of archived data is to be exported (times as FILETIME counts).
  virtual void ExportRequest(int64_t /*start*/, int64_t /*end*/, bool /*flag*/,
                             int32_t /*number*/) {}
  virtual void SettingsChanged() {}
};

// One axis: autoscaled, or the fixed range. The X axis holds FILETIME
// counts, the Y axes values.
struct GraphAxis {
  bool autoscale = true;
  double min = 0;
  double max = 1;
  bool operator==(const GraphAxis&) const = default;
};

// One channel of the graph.
struct GraphChannel {
  int32_t id = 0;
  int32_t axis = kAxisLeftY;
  uint32_t colour = 0;  // 0xRRGGBB
  std::string name;     // from the server; the identifier until known
  std::string units;
};

// The graphics control VXGraphics without its window: the shown channels
// with their latest values, the axes with autoscale, zoom and the moving
// time axis, the display options, the archived time range, and the
// settings it keeps in its host's property bag. It obtains its values
// itself through a sink of its own at the data-sharing server. The window
// (controls/display/qt) overrides the members that need a display.
// User-interface thread only.
class GraphicsModel : public DisplayConnectionClient {
 public:
  // `connect` makes the control's own server connection, on first need;
  // unset: the control never connects. `clock` gives "now" before any value
  // arrived.
  explicit GraphicsModel(DisplayServerFactory connect = {},
                         const Clock& clock = SystemClock::Instance());
  ~GraphicsModel() override;

  void SetEvents(GraphicsEvents* events) { events_ = events; }

  // --- Properties ---
  const std::string& Name() const { return name_; }
  // Raises NameChanged when the name changes.
  void SetName(const std::string& name);
  const std::string& TitleText() const { return title_text_; }
  void SetTitleText(const std::string& text);
  bool ShowDateTime() const { return show_date_time_; }
  void SetShowDateTime(bool on) { SetFlag(&show_date_time_, on); }
  bool PointsOnly() const { return points_only_; }
  void SetPointsOnly(bool on) { SetFlag(&points_only_, on); }
  bool ShowGrid() const { return show_grid_; }
  void SetShowGrid(bool on) { SetFlag(&show_grid_, on); }
  bool ShowLegend() const { return show_legend_; }
  void SetShowLegend(bool on) { SetFlag(&show_legend_, on); }
  bool ShowTitle() const { return show_title_; }
  void SetShowTitle(bool on) { SetFlag(&show_title_, on); }
  bool MovingXAxis() const { return moving_x_axis_; }
  void SetMovingXAxis(bool on);
  bool StartupFlag() const { return startup_flag_; }
  void SetStartupFlag(bool on) { startup_flag_ = on; }
  // True while an archived time range is shown: the time axis is fixed.
  bool XAxisLocked() const { return locked_range_; }
  bool LogValuesOnly() const { return log_values_only_; }
  void SetLogValuesOnly(bool on) { SetFlag(&log_values_only_, on); }
  int32_t AxisSelect() const { return axis_select_; }
  // Values outside 0..2 are ignored.
  void SetAxisSelect(int32_t axis);
  bool AxisAutoscale() const { return axes_[axis_select_].autoscale; }
  void SetAxisAutoscale(bool on);
  int32_t GraphChannelCount() const { return static_cast<int32_t>(channels_.size()); }
  // The width of the moving time axis, seconds (1 s to 1 day).
  double TimeSpanSeconds() const { return span_seconds_; }
  void SetTimeSpanSeconds(double seconds);

  // --- Methods ---
  // Adds one channel; false when it is in the graph already or the graph is
  // full.
  bool AddGraphChannel(int32_t id);
  bool RemoveGraphChannel(int32_t id);
  // Replaces the channels by `ids` (those already shown keep their values).
  void SetGraphChannels(const std::vector<int32_t>& ids);
  // Empties the graph: no channels, no values, the live time axis again.
  void ClearGraph();
  // Raises ExportRequest for the shown time range.
  void ExportVisible();
  void ZoomBack();
  void ZoomIn() { Zoom(true, true, 0.5); }
  void ZoomInX() { Zoom(true, false, 0.5); }
  void ZoomInY() { Zoom(false, true, 0.5); }
  void ZoomOut() { Zoom(true, true, 2.0); }
  void ZoomOutX() { Zoom(true, false, 2.0); }
  void ZoomOutY() { Zoom(false, true, 2.0); }
  // Shows the archived values of every channel from `start` to `end`
  // (FILETIME): the time axis is fixed there and locked; `name` becomes the
  // title when not empty.
  void ShowTimeRange(int64_t start, int64_t end, const std::string& name);
  // The control's settings in its host's bag, and back. Loading replaces
  // the channels; LoadFromBagMapped moves the stored channel identifiers of
  // an older file (see MapStoredChannelId).
  void SaveToBag(PropertyBag& bag) const;
  void LoadFromBag(const PropertyBag& bag) { Load(bag, false, 0, 0); }
  void LoadFromBagMapped(const PropertyBag& bag, int32_t base_id, int32_t source_mask) {
    Load(bag, true, base_id, source_mask);
  }

  // --- What the window provides (no display: nothing) ---
  virtual void SelectChannels() {}
  virtual void ShowSettings() {}
  virtual void PrintDisplay() {}
  virtual void CopyToClipboard() {}
  virtual void RefreshDisplay() {}

  // --- Data for drawing ---
  const std::vector<GraphChannel>& channels() const { return channels_; }
  // The values of a shown channel; null for another.
  const TrendBuffer* Trend(int32_t id) const;
  const GraphAxis& Axis(int32_t axis) const { return axes_[axis]; }
  // The shown time range [first, second] in FILETIME counts.
  std::pair<int64_t, int64_t> VisibleTimeRange() const;
  // Feeds values as the server delivers them (also used by tests and
  // benchmarks without a server).
  void AddValues(std::span<const int32_t> ids, std::span<const double> values,
                 std::span<const int64_t> times, std::span<const uint8_t> qualities);
  // Fixes a Y axis range (autoscale off), as the settings dialog does.
  void SetAxisRange(int32_t axis, double min, double max);
  // The colour of the n-th channel added.
  static uint32_t DefaultColour(size_t n);
  // The range a Y axis was last drawn with (the painter keeps it here, so a
  // zoom of an autoscaled axis starts from what is shown).
  std::pair<double, double> DrawnYRange(int32_t axis) const { return drawn_y_[axis]; }
  void SetDrawnYRange(int32_t axis, std::pair<double, double> range) { drawn_y_[axis] = range; }
  // The server connection, for the channel-selection dialog.
  DisplayConnection& connection() { return connection_; }

 protected:
  // DisplayConnectionClient.
  void OnValues(std::span<const int32_t> ids, std::span<const double> values,
                std::span<const int64_t> times, std::span<const uint8_t> qualities) override;
  void OnArchive(int32_t id, std::span<const double> values, std::span<const int64_t> times,
                 std::span<const uint8_t> qualities) override;
  void OnChannelInfo(int32_t id, const DisplayChannelInfo& info) override;
  std::vector<int32_t> WantedChannels() const override;

 private:
  struct AxesState {
    std::array<GraphAxis, 3> axes;
    double span_seconds;
  };

  void SetFlag(bool* flag, bool on);
  void Changed();
  void Zoom(bool x, bool y, double factor);
  void Load(const PropertyBag& bag, bool mapped, int32_t base_id, int32_t source_mask);
  int64_t LatestTime() const;
  // The range the Y axes autoscale over is worked out when drawing; a zoom
  // starts from the range last drawn.
  std::pair<double, double> CurrentYRange(int32_t axis) const;

  DisplayConnection connection_;
  const Clock& clock_;
  GraphicsEvents* events_ = nullptr;
  std::string name_ = "Graph";
  std::string title_text_;
  bool show_date_time_ = true;
  bool points_only_ = false;
  bool show_grid_ = true;
  bool show_legend_ = true;
  bool show_title_ = true;
  bool moving_x_axis_ = true;
  bool startup_flag_ = false;
  bool log_values_only_ = false;
  bool locked_range_ = false;
  int32_t axis_select_ = kAxisX;
  std::array<GraphAxis, 3> axes_{};
  double span_seconds_ = 60;
  std::vector<GraphChannel> channels_;
  std::map<int32_t, std::unique_ptr<TrendBuffer>> trends_;
  std::vector<AxesState> zoom_stack_;
  size_t colours_used_ = 0;
  // The Y ranges last drawn, kept by the painter for zooming.
  std::array<std::pair<double, double>, 3> drawn_y_{};
};

}  // namespace mv

#endif  // MV_CONTROLS_DISPLAY_GRAPHICS_MODEL_H_
