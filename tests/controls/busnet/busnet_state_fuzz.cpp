// Feeds arbitrary bytes to the simulated networks' state readers (the bus
// network's state bytes and settings text, the module networks' record
// data): each must refuse or accept without reading outside the input, and
// a refused input leaves the control as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/busnet/gantner_ism_bridge.h"
#include "controls/busnet/nodrex_ctrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mv::ManualClock clock;
  static const auto simulation = std::make_shared<mv::BusnetSimulation>(clock);
  static const auto nodrex = mv::NodrexCtrl::Create(simulation);
  static const auto ism = mv::GantnerIsmBridge::Create(simulation);
  static const std::vector<uint8_t> valid = [] {
    nodrex->ShowPropertyWindow("net", "");
    return nodrex->GetControlData();
  }();
  std::vector<uint8_t> bytes(data, data + size);
  // Most inputs start from a valid block, so the readers get past its head.
  if (size > 0 && (data[0] & 1) != 0) {
    bytes = valid;
    for (size_t i = 1; i + 1 < size; i += 2) {
      bytes[(data[i] * 251u + data[i + 1]) % bytes.size()] ^= data[i + 1];
    }
  }
  const int16_t before = nodrex->ChannelCount();
  if (mv::FAILED(nodrex->SetControlData(bytes)) && nodrex->ChannelCount() != before) std::abort();
  (void)nodrex->SetSettingsText(0, 1, 1, std::string(reinterpret_cast<const char*>(data), size));
  mv::PropertyBag bag;
  if (mv::SUCCEEDED(bag.SetContents(bytes))) (void)ism->ReadProperties(bag);
  return 0;
}
