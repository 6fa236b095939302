#ifndef MV_TESTS_SERVER_VCHANNELS_VCHANNEL_TEST_FIXTURE_H_
#define MV_TESTS_SERVER_VCHANNELS_VCHANNEL_TEST_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "server/vchannels/vchannel_server.h"
#include "tests/server/vchannels/fake_core.h"

namespace mv {

// A started virtual-channel server (no calculation thread) over a fake core
// that holds two channels of another source, "a" and "b".
class VChannelServerTest : public ::testing::Test {
 protected:
  static constexpr ChannelID kSource = MakeSourceId(1, 2);  // 167772160
  static constexpr ChannelID kA = MakeChannelId(1, 1, 10);
  static constexpr ChannelID kB = MakeChannelId(1, 1, 11);
  static constexpr ChannelID kC = MakeChannelId(1, 1, 12);
  static constexpr FileTime kSecond = kTicksPerSecond;

  VChannelServerTest() : server(core, clock) {
    core.AddForeign(kA, "a", "m/m", -0.002, 0.003);
    core.AddForeign(kB, "b", "m/m");
    core.AddForeign(kC, "c", "V");
    server.Begin(/*with_thread=*/false);
  }

  // A new virtual channel named `name` with `formula` and `interval`.
  ChannelID Formula(const std::string& name, const std::string& formula, int64_t interval = 0) {
    ChannelID id = kNoChannel;
    VChannelProperties p;
    p.name = name;
    server.SetChannel(&id, p, false);
    EXPECT_NE(id, kNoChannel);
    EXPECT_GE(server.SetChannelFormula(id, formula, interval), 0);
    return id;
  }
  // One value of one channel, as the core hands it over.
  void Feed(ChannelID id, double value, FileTime time, Quality quality = kQualityGood) {
    server.OnNewValues({ChannelValues{id, {ValueRecord{static_cast<float>(value), time, quality}}}});
  }
  double Latest(ChannelID id) { return server.GetChannelVTQ(id).value; }
  std::string PrintedFormula(ChannelID id) {
    std::optional<std::string> text;
    int64_t interval = 0;
    EXPECT_TRUE(server.GetChannelFormula(id, &text, &interval));
    return text.value_or("<none>");
  }

  FakeCore core;
  ManualClock clock;
  CVChannelServer server;
};

}  // namespace mv

#endif  // MV_TESTS_SERVER_VCHANNELS_VCHANNEL_TEST_FIXTURE_H_
