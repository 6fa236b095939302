#ifndef MV_APP_VIEWS_DISPLAY_DISPLAY_VIEW_FRAME_H_
#define MV_APP_VIEWS_DISPLAY_DISPLAY_VIEW_FRAME_H_

#include <cstdint>
#include <string>

#include "app/views/display/display_view_host.h"
#include "app/views/display/display_window.h"
#include "platform/property_bag.h"

namespace mv {

// Where a new view goes when it loads.
struct ViewPlacement {
  enum class Kind {
    kKeep,    // the framework's default place and size
    kResize,  // only the size changes
    kMove,    // place and size
  };
  Kind kind = Kind::kKeep;
  TwipsRect rect;
  bool operator==(const ViewPlacement&) const = default;
};

// The placement of a new graph view: beside another one 8460 x 5820; the
// first one at 5960, 2710 in a main window large enough, sized to fit.
ViewPlacement GraphicsViewPlacement(bool another_open, TwipsSize inner);
// The placement of a new numeric view: beside another one 5800 x 3600; the
// first one at 80, 2710 in a main window at least 3000 high.
ViewPlacement NumericViewPlacement(bool another_open, TwipsSize inner);

// The first "<base> n" (n = 1, 2, ...) that does not occur in `existing`
// ("|name|name|").
std::string UniqueViewName(const std::string& base, const std::string& existing);

// How the control's part of a view record is read.
struct ControlLoadRule {
  bool mapped = false;
  int32_t base_id = 0;
  int32_t source_mask = 0;
};
// From the file being loaded: version "1.0" maps from an unknown source, a
// base identifier 0 reads as stored, any other maps from that base.
ControlLoadRule ChooseControlLoad(const DisplayViewHost& host);

// The frame the graph and numeric views share: the loaded and silent-close
// flags, the close question and the window keys of the view record.
class DisplayViewFrame {
 public:
  DisplayViewFrame(DisplayWindow* window, DisplayViewHost* host) : window_(window), host_(host) {}

  bool loaded() const { return loaded_; }
  bool silent_close() const { return silent_close_; }
  // The end of loading: the close question is asked again from now on.
  void MarkLoaded() {
    silent_close_ = false;
    loaded_ = true;
  }
  // Closes the window without the question.
  void SilentClose();
  // Whether the window may close now: without asking when the main window
  // closes it (`owner_closing`), after SilentClose or for an automation
  // client; otherwise the user's answer.
  bool QueryClose(bool owner_closing);

  // "Section", "WindowState" (left out when normal), "Left", "Top",
  // "Width", "Height".
  void StoreWindowKeys(PropertyBag& bag, const std::string& section) const;
  // A stored state other than normal is set; otherwise a normal window is
  // moved to the stored place.
  void LoadWindowKeys(const PropertyBag& bag);
  // A view record: the window keys under `section`, then the control's part.
  template <typename Control>
  void StoreRecord(PropertyBag& bag, const std::string& section, const Control& control) const {
    StoreWindowKeys(bag, section);
    control.SaveToBag(bag);
  }
  // Reads a view record: the window keys, then the control's part as
  // ChooseControlLoad says (mapped from another source or as stored).
  template <typename Control>
  void LoadRecord(const PropertyBag& bag, Control& control) {
    LoadWindowKeys(bag);
    const ControlLoadRule rule = ChooseControlLoad(*host_);
    if (rule.mapped) {
      control.LoadFromBagMapped(bag, rule.base_id, rule.source_mask);
    } else {
      control.LoadFromBag(bag);
    }
  }
  void Place(const ViewPlacement& placement);

 private:
  DisplayWindow* window_;
  DisplayViewHost* host_;
  bool loaded_ = false;
  bool silent_close_ = false;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_DISPLAY_VIEW_FRAME_H_
