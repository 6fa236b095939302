#include "app/devices/logger/channel_settings.h"

#include "app/document/document_context.h"

namespace mv {
namespace {

// gSettingsClipboard for the card kinds; its kind is the program-wide one.
std::shared_ptr<const clsChannelSettings>& Held() {
  static std::shared_ptr<const clsChannelSettings> record;
  return record;
}

}  // namespace

void PutCardSettingsOnClipboard(int32_t kind, const clsChannelSettings& record) {
  Held() = std::make_shared<const clsChannelSettings>(record);
  Program().settings_clipboard_kind = kind;
}

std::shared_ptr<const clsChannelSettings> CardSettingsOnClipboard(int32_t kind) {
  if (Program().settings_clipboard_kind != kind) return nullptr;
  return Held();
}

}  // namespace mv
