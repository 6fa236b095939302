/*
 * Stateless helpers that turn a connection state into an image key and a module's position and
 * serial into its node text.
 */
#include "app/document/device_view.h"

namespace mv {

std::string LoggerImage(bool connected) { return connected ? kImageGood : kImageBad; }

std::string StatusImage(int16_t status) {
  if (status == 1) return kImagePoker;
  if (status == 2) return kImageGood;
  return kImageBad;
}

std::string ConnectStateImage(int16_t state) {
  switch (state) {
    case 0: return kImageBad;
    case 1: return kImagePoker;
    case 2: return kImageGood;
    default: return "";
  }
}

// The mask 10 is bits 8 and 2, and it is tested first, so a bad bit wins over bit 4: 6 gives BAD,
// 4 gives POKER, 1 gives GOOD.
std::string ModuleCommImage(int16_t comm_state) {
  if ((comm_state & 10) != 0) return kImageBad;
  if ((comm_state & 4) != 0) return kImagePoker;
  return kImageGood;
}

namespace {

void ReplaceFirst(std::string* text, std::string_view what, const std::string& with) {
  const size_t at = text->find(what);
  if (at != std::string::npos) text->replace(at, what.size(), with);
}

}  // namespace

std::string MeasuringModuleText(const std::string& own, int16_t port, int16_t address,
                                int32_t serial, const std::string& fallback) {
  // 65 is the character code of "A", so port 0 gives "A" and port 1 gives "B".
  const std::string letter(1, static_cast<char>(65 + port));
  if (own.empty()) {
    std::string text = fallback;
    ReplaceFirst(&text, "|1", letter + std::to_string(address));
    ReplaceFirst(&text, "|2", std::to_string(serial));
    return text;
  }
  return own + " (" + letter + std::to_string(address) + ", SB" + std::to_string(serial) + ")";
}

}  // namespace mv
