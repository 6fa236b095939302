#ifndef MV_CONTROLS_CORE_PROPERTY_FRAME_OPENER_H_
#define MV_CONTROLS_CORE_PROPERTY_FRAME_OPENER_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/core/control_object.h"

namespace mv {

// How the program shows the property frame over one or several controls
// (the pages named by the first control) titled `caption`, owned by its main
// window; returns when the user closes it: true when the user left it with
// OK, false with Cancel. The window layer installs it at start; tests
// install their own.
using PropertyFrameOpener = std::function<bool(
    const std::string& caption, const std::vector<std::shared_ptr<ControlObject>>& objects)>;

// Installs the opener (an empty one: frames never open). User-interface
// thread only.
void SetPropertyFrameOpener(PropertyFrameOpener opener);

// How a property frame ended.
enum class FrameAnswer {
  kNotShown,   // no opener installed, or nothing to show
  kConfirmed,  // left with OK
  kCancelled,  // left with Cancel (or closed)
};

// Opens the frame through the installed opener; nothing happens without one
// or for an empty list.
FrameAnswer OpenPropertyFrame(const std::string& caption,
                              const std::vector<std::shared_ptr<ControlObject>>& objects);

}  // namespace mv

#endif  // MV_CONTROLS_CORE_PROPERTY_FRAME_OPENER_H_
