// Restores a trips control from property bags built out of arbitrary bytes:
// each record picks one of the control's keys and a value of any type, so
// counts, indexes and texts of every kind reach the reader. Channel-list drag
// data is decoded from the same bytes. Nothing may crash, and what the
// control keeps must store back consistently.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tests/trips_control/fake_trips_server.h"
#include "common/drag_data.h"
#include "trips_control/vx_trips.h"

namespace {

const char* const kKeys[] = {"Font",         "Name",          "ShowAsHistory", "HideTripless",
                             "LogFilename",  "LogActive",     "PresentedAccuracy",
                             "ExternalApp",  "ExecuteExt",    "ExecuteDelay",  "ExecuteTrips",
                             "ExecuteID_0",  "ExecuteTrip_0", "ExecuteID_1",   "NumChannels",
                             "ChID_1",       "ChID_2",        "ChID_3"};

mv::Variant ValueOf(uint8_t type, int32_t raw) {
  switch (type % 6) {
    case 0: return mv::Variant(raw);
    case 1: return mv::Variant(static_cast<int16_t>(raw));
    case 2: return mv::Variant(static_cast<double>(raw) / 7.0);
    case 3: return mv::Variant(raw % 2 == 0);
    case 4: return mv::Variant(std::to_string(raw));
    default: return mv::Variant::Null();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)mv::DecodeChannelDrop(std::span(data, size));

  auto state = std::make_shared<mv::FakeTripsServerState>();
  state->Add(0x09000001, "A");
  state->Add(0x09000002, "B");
  std::unique_ptr<mv::VX_Trips> control;
  if (mv::VX_Trips::Create(std::make_unique<mv::FakeTripsServer>(state), {}, &control) != mv::S_OK) {
    std::abort();
  }
  mv::PropertyBag bag;
  for (size_t at = 0; at + 6 <= size; at += 6) {
    int32_t raw = 0;
    std::memcpy(&raw, data + at + 2, sizeof raw);
    (void)bag.WriteProperty(kKeys[data[at] % std::size(kKeys)], ValueOf(data[at + 1], raw));
  }
  (void)control->LoadProperties(bag);
  mv::PropertyBag stored;
  if (control->StoreProperties(&stored) != mv::S_OK) std::abort();
  int32_t count = -1;
  if (stored.ReadProperty("NumChannels", mv::Variant(int32_t{0})).ToInt32(&count) != mv::S_OK ||
      count != control->ChannelCount()) {
    std::abort();
  }
  if (control->PresentedAccuracy() < mv::kMinAccuracy ||
      control->PresentedAccuracy() > mv::kMaxAccuracy) {
    std::abort();
  }
  return 0;
}
