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
// window; returns when the user closes it. The window layer installs it at
// start; tests install their own.
using PropertyFrameOpener = std::function<void(
    const std::string& caption, const std::vector<std::shared_ptr<ControlObject>>& objects)>;

// Installs the opener (an empty one: frames never open). User-interface
// thread only.
void SetPropertyFrameOpener(PropertyFrameOpener opener);

// Opens the frame through the installed opener; nothing happens without one
// or for an empty list.
void OpenPropertyFrame(const std::string& caption,
                       const std::vector<std::shared_ptr<ControlObject>>& objects);

}  // namespace mv

#endif  // MV_CONTROLS_CORE_PROPERTY_FRAME_OPENER_H_
