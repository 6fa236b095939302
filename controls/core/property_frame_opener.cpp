/*
 * Holds the one opener of the process in a function-local static and turns its bool into a
 * FrameAnswer, with a third answer when there is nothing to call or show.
 */
#include "controls/core/property_frame_opener.h"

#include <utility>

namespace mv {
namespace {

PropertyFrameOpener& Installed() {
  static PropertyFrameOpener opener;
  return opener;
}

}  // namespace

void SetPropertyFrameOpener(PropertyFrameOpener opener) { Installed() = std::move(opener); }

FrameAnswer OpenPropertyFrame(const std::string& caption,
                              const std::vector<std::shared_ptr<ControlObject>>& objects) {
  if (objects.empty() || !Installed()) return FrameAnswer::kNotShown;
  return Installed()(caption, objects) ? FrameAnswer::kConfirmed : FrameAnswer::kCancelled;
}

}  // namespace mv
