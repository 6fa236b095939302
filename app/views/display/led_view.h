#ifndef MV_APP_VIEWS_DISPLAY_LED_VIEW_H_
#define MV_APP_VIEWS_DISPLAY_LED_VIEW_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/document_view.h"
#include "app/views/display/display_view_host.h"
#include "app/views/display/display_window.h"
#include "controls/display/display_server.h"
#include "controls/display/glowrow_model.h"

namespace mv {

// The LED view's sink: channel changes, double values, registered channels
// only (0x01 | 0x08 | 0x40), at most every 100 ms per channel.
inline constexpr int32_t kLedSinkMask = 73;
inline constexpr int64_t kLedSinkIntervalMs = 100;

// One shown channel (clsLEDBar).
struct LedBar {
  int32_t id = 0;
  bool valid = true;   // false: dropped at the next rebuild
  int number = 0;      // the LED's index, 1 .. n, from the last rebuild
  float max_value = 0;
  float min_value = 0;
  std::string name;
  std::string units;
  bool start_block = false;
  int16_t preferred_exponent = 0;
};

// The LED view frmLeds without its window: the shown channels in display
// order, each described by the data-sharing server and fed with the last
// value of each run through a sink of the view's own; it fills the LED
// control and keeps its record "WindowLEDs". The control, window and host
// outlive the view.
class LedView : public DocumentView, private DisplayServerEvents, private GlowrowEvents {
 public:
  // Loads the view: connects to the server through `servers` (an error box
  // when it cannot, unless embedded), registers the sink and sizes the window.
  LedView(GlowrowModel* control, DisplayWindow* window, DisplayViewHost* host,
          const DisplayServerFactory& servers);
  ~LedView() override;

  std::string TypeName() const override { return kLedView; }
  void RefreshContents() override { control_->RefreshDisplay(); }
  // Never asks: the window closes.
  void SilentClose() override { window_->Close(); }
  void StoreProperties(PropertyBag& bag) override;
  void LoadProperties(const PropertyBag& bag) override;
  std::string Caption() const override { return window_->Title(); }
  void Show() override { window_->Show(); }
  bool Visible() const override { return window_->Visible(); }
  void ShowAndActivate() override { window_->ShowAndActivate(); }

  // Shows `id` before `insert_before` (-1: at the end); a shown one moves
  // with its description kept. A channel the server does not know, or whose
  // limits do not increase, is not shown.
  void AddLedChannel(int32_t id, int32_t insert_before);
  void RemoveLedChannel(int32_t id);
  void ConfigureLedChannel(int32_t id);

  const std::vector<LedBar>& bars() const { return bars_; }
  bool connected() const { return server_ != nullptr; }

 private:
  LedBar* Find(int32_t id);
  void UpdateLedInfo(LedBar& bar);
  void RebuildLeds();
  void PutDescription(const LedBar& bar);
  void NewMeasValue(int32_t id, double value);
  // DisplayServerEvents.
  void OnNewMeasValues(std::span<const int32_t> ids, std::span<const double> values,
                       std::span<const int64_t> times,
                       std::span<const uint8_t> qualities) override;
  void OnChannelChanged(int32_t id) override;
  // GlowrowEvents.
  void ConfigureChannelRequest(int32_t id) override { ConfigureLedChannel(id); }
  void AddChannelRequest(int32_t id, int32_t* insert_before) override;
  void RemoveChannelRequest(int32_t id) override { RemoveLedChannel(id); }

  GlowrowModel* control_;
  DisplayWindow* window_;
  DisplayViewHost* host_;
  std::unique_ptr<DisplayServer> server_;
  std::vector<LedBar> bars_;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_LED_VIEW_H_
