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

void OpenPropertyFrame(const std::string& caption,
                       const std::vector<std::shared_ptr<ControlObject>>& objects) {
  if (objects.empty() || !Installed()) return;
  Installed()(caption, objects);
}

}  // namespace mv
