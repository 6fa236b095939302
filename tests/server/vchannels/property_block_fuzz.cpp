// Arbitrary bytes as a virtual-channel property block: the reader must never
// read outside them, a refused block must leave the channels as they were,
// and an accepted one must give channels whose block reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/clock.h"
#include "server/vchannels/property_block.h"
#include "server/vchannels/vchannel_server.h"
#include "tests/server/vchannels/fake_core.h"

namespace {

using namespace mv;

void Require(bool condition) {
  if (!condition) std::abort();
}

struct Setup {
  Setup() : server(core, clock) {
    core.AddForeign(MakeChannelId(1, 1, 1), "a");
    server.Begin(false);
  }
  FakeCore core;
  ManualClock clock;
  CVChannelServer server;
};

// The block of a formula channel with trips and a constant channel.
std::vector<uint8_t> GoodBlock() {
  static const std::vector<uint8_t> block = [] {
    Setup s;
    ChannelID id = kNoChannel;
    VChannelProperties p;
    p.name = "x";
    p.units = "V";
    s.server.SetChannel(&id, p, false);
    Require(s.server.SetChannelFormula(id, "t_avg(a, 3) + x`", 100) >= 0);
    TripSetting trips[2] = {{1, "hi", 1, 0.5, 0}, {3, "hold", 2, 0, 50}};
    Require(s.server.SetChannelTrips(id, trips));
    ChannelID constant = kNoChannel;
    s.server.SetChannel(&constant, p, false);
    Require(s.server.SetChannelFormula(constant, "42", 0) >= 0);
    return s.server.GetProperties();
  }();
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup* setup = new Setup;
  CVChannelServer& server = setup->server;
  // A known state: one channel with a formula.
  CPropertyBag start;
  start.PutInt32("VChanCount", 1, 0);
  start.PutInt32("ChID_1", static_cast<int32_t>(server.SourceId() + 3), -1);
  Require(server.SetProperties(start.Serialize()));
  Require(server.SetChannelFormula(server.SourceId() + 3, "a * 2", 0) >= 0);
  const std::vector<uint8_t> before = server.GetProperties();

  // Odd first bytes damage a well-formed block of two channels instead, so
  // that the deeper paths are reached too.
  std::vector<uint8_t> bytes(data, data + size);  // exactly sized, so overreads are caught
  if (size > 1 && (data[0] & 1) != 0) {
    bytes = GoodBlock();
    for (size_t i = 1; i + 1 < size; i += 2) bytes[data[i] % bytes.size()] ^= data[i + 1];
    if ((data[0] & 2) != 0) bytes.resize(data[size - 1] % bytes.size());
  }
  CPropertyBag bag;
  const bool parsed = bag.Parse(bytes);
  const bool accepted = server.SetProperties(bytes);
  Require(parsed == accepted || bytes.empty());
  if (!accepted || bytes.empty()) {
    Require(server.GetProperties() == before);
  } else {
    Require(server.VirtualChannelCount() <= CVChannelServer::kMaxVirtualChannels);
    CPropertyBag again;
    Require(again.Parse(server.GetProperties()));
    // Whatever was restored calculates without fault.
    server.OnNewValues({ChannelValues{MakeChannelId(1, 1, 1), {{1.0f, 10, 0xC0}}}});
    server.RunCalculationPeriod();
  }
  return 0;
}
