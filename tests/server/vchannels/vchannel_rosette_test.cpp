/*
 * Checks strain gauge rosettes at three depths: formulas evaluated by a server, direct calls of
 * RosetteOutput, and requests that create, change, find and refuse whole groups of output
 * channels. The server tests feed gauges through OnNewValues or build channels through SetRosette,
 * then read back values, printed formulas and channel information. Output numbers count from 1 in
 * formulas but from 0 in the arrays of a request and the types of a match, so output 12 is 11
 * there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "server/vchannels/formula/rosette_output.h"
#include "tests/server/vchannels/vchannel_test_fixture.h"

namespace mv {
namespace {

// Strain inputs fed to the gauges a, b and c, and outputs expected of one
// rosette function.
struct RosetteCase {
  const char* function;
  double strains[3];
  std::vector<std::pair<int, double>> outputs;  // (k, value)
};

// With 0.001 on gauge a and nothing on b this gives 230.77 for output 12 and, times 0.3, 69.23 for
// output 13.
const double kF = 210000.0 / (1.0 - 0.09);  // E / (1 - nu^2)

const RosetteCase kRosetteCases[] = {
    {"ros_tee", {0.001, 0.0, 0.0},
     {{1, 210}, {2, 0}, {4, 0.001}, {5, 0}, {12, kF * 0.001}, {13, kF * 0.3 * 0.001}}},
    {"ros_delta", {0.001, 0.001, 0.001},
     {{1, 210}, {2, 210}, {3, 210}, {4, 0.001}, {5, 0.001}, {6, 0.001}, {7, 0.001}, {8, 0.001},
      {9, 45}, {10, 300}, {11, 300}, {12, 300}, {13, 300}, {14, 0}, {15, 300}}},
    {"ros_rect", {0.001, 0.0, -0.001},
     // Pure shear along the principal axes of gauge A.
     {{7, 0.001}, {8, -0.001}, {9, 0}, {10, 210000.0 / 1.3 * 0.001}, {11, -210000.0 / 1.3 * 0.001},
      {12, 210000.0 / 1.3 * 0.001}, {14, 0}}},
};

class RosetteValueTest : public VChannelServerTest,
                         public ::testing::WithParamInterface<RosetteCase> {};

TEST_P(RosetteValueTest, OutputsOnKnownStrains) {
  const RosetteCase& c = GetParam();
  // A tee takes two gauges, so its argument list ends after b. The 0 passed as transverse
  // sensitivity leaves the strains uncorrected here.
  const bool tee = std::string(c.function) == "ros_tee";
  std::vector<std::pair<int, ChannelID>> channels;
  for (const auto& [k, expected] : c.outputs) {
    const std::string formula = std::string(c.function) + "(" + std::to_string(k) +
                                ", 0.3, 0.3, 0, 210000, a, b" + (tee ? ")" : ", c)");
    channels.emplace_back(k, Formula("o" + std::to_string(k), formula));
  }
  // The three gauges share one time stamp, so the formulas are calculated on the complete set. The
  // strains pass through float, which is why the comparison below needs a tolerance.
  server.OnNewValues({ChannelValues{kA, {{static_cast<float>(c.strains[0]), 100, 0xC0}}},
                      ChannelValues{kB, {{static_cast<float>(c.strains[1]), 100, 0xC0}}},
                      ChannelValues{kC, {{static_cast<float>(c.strains[2]), 100, 0xC0}}}});
  for (size_t i = 0; i < channels.size(); ++i) {
    const InputSample s = server.GetChannelVTQ(channels[i].second);
    const double expected = c.outputs[i].second;
    EXPECT_NEAR(s.value, expected, 1e-6 * std::max(1.0, std::fabs(expected)))
        << c.function << " output " << channels[i].first;
    EXPECT_EQ(s.quality, kQualityGood) << c.function << " output " << channels[i].first;
  }
}
INSTANTIATE_TEST_SUITE_P(Kinds, RosetteValueTest, ::testing::ValuesIn(kRosetteCases));

// A transverse sensitivity of 2 % with unequal strains (A 0.001, B 0.0007,
// C -0.0002): each gauge's strain is corrected by the others', and the
// principal strains follow from the corrected ones (values worked out by hand
// from the layouts' formulas).
TEST(RosetteOutputTest, TransverseSensitivityCorrectsUnequalStrains) {
  // For the tee, kt is 0.02 and output 4 is (1 - 0.3 * 0.02) * (0.001 - 0.02 * 0.0007) / (1 - 0.02
  // * 0.02) = 0.000980476; output 5 swaps the two strains.
  const struct {
    RosetteKind kind;
    int k;
    double expected;
  } rows[] = {
      {RosetteKind::kTee, 4, 0.0009804761904761905},
      {RosetteKind::kTee, 5, 0.0006761904761904761},
      {RosetteKind::kDelta, 4, 0.0009943977591036412},
      {RosetteKind::kDelta, 5, 0.000690112044817927},
      {RosetteKind::kDelta, 6, -0.00022274509803921568},
      {RosetteKind::kDelta, 7, 0.0012186667321263363},
      {RosetteKind::kDelta, 8, -0.00024415692820476786},
      {RosetteKind::kRectangular, 4, 0.000998375350140056},
      {RosetteKind::kRectangular, 5, 0.0006940896358543416},
      {RosetteKind::kRectangular, 6, -0.0002187675070028011},
      {RosetteKind::kRectangular, 7, 0.0010702074632935633},
      {RosetteKind::kRectangular, 8, -0.0002905996201563084},
  };
  for (const auto& row : rows) {
    Quality q = kQualityGood;
    EXPECT_NEAR(RosetteOutput(row.kind, row.k, 0.3, 0.3, 2.0, 210000, 0.001, 0.0007, -0.0002, q),
                row.expected, 1e-12)
        << static_cast<int>(row.kind) << " output " << row.k;
    EXPECT_EQ(q, kQualityGood);
  }
}

// The ratios used here are those for which 1 - nu * nu or 1 - kt * kt becomes zero, with kt the
// percentage divided by 100.
TEST(RosetteOutputTest, RatiosOfMagnitudeOneAndMissingOutputsGiveBadZero) {
  struct Case {
    RosetteKind kind;
    double k, nu, kt_percent;
  };
  const Case cases[] = {
      {RosetteKind::kTee, 3, 0.3, 2},        // not provided by a tee
      {RosetteKind::kDelta, 16, 0.3, 2},     // beyond 15
      {RosetteKind::kDelta, 10, 1.0, 2},     // nu = 1
      {RosetteKind::kRectangular, 10, -1.0, 2},
      {RosetteKind::kTee, 12, 0.3, 100},     // kt = 1
      {RosetteKind::kDelta, 4, 0.3, -100},
  };
  for (const Case& c : cases) {
    // Starting from good shows that the function itself sets the quality to bad.
    Quality q = kQualityGood;
    EXPECT_EQ(RosetteOutput(c.kind, c.k, c.nu, 0.3, c.kt_percent, 210000, 0.001, 0.002, 0.003, q), 0.0);
    EXPECT_EQ(q, kQualityBad) << c.k << " " << c.nu << " " << c.kt_percent;
  }
}

// A channel counts as a rosette when its whole formula is one rosette call on plain channels. A
// factor behind the call or a calculation inside a gauge argument is enough to lose the mark.
TEST_F(VChannelServerTest, RosetteChannelsAreRecognisedByTheirCode) {
  const ChannelID rosette = Formula("r", "ros_delta(7, 0.3, 0.3, 2, 210000, a, b, c)");
  const ChannelID wrapped = Formula("w", "ros_delta(7, 0.3, 0.3, 2, 210000, a, b, c) * 2");
  const ChannelID computed = Formula("k", "ros_delta(7, 0.3, 0.3, 2, 210000, a * 2, b, c)");
  EXPECT_TRUE(server.IsRosetteChannel(rosette));
  EXPECT_FALSE(server.IsRosetteChannel(wrapped));
  EXPECT_FALSE(server.IsRosetteChannel(computed));
  EXPECT_FALSE(server.IsRosetteChannel(kA));
}

RosetteRequest TeeRequest(ChannelID a, ChannelID b, std::initializer_list<int> outputs) {
  RosetteRequest r;
  r.type = 0;
  r.kt = 1.5;
  r.gauge_a = a;
  r.gauge_b = b;
  for (int k : outputs) {
    // Output k sits at index k - 1. A name marks the output as wanted; outputs left without a name
    // are not created, or are removed by SetRosette if they exist.
    r.names[k - 1] = "out" + std::to_string(k);
    r.descriptions[k - 1] = "desc" + std::to_string(k);
  }
  return r;
}

TEST_F(VChannelServerTest, SetRosetteCreatesKeepsAndRemovesOutputs) {
  ASSERT_TRUE(server.SetRosette(TeeRequest(kA, kB, {12, 13})));
  std::vector<ChannelID> ids = server.GetChannelIDs(100);
  ASSERT_EQ(ids.size(), 2u);
  VChannelInformation info;
  ASSERT_TRUE(server.GetChannelInformation(ids[0], &info));
  EXPECT_EQ(info.name, "out12");
  EXPECT_EQ(info.units, "N/mm\xC2\xB2");
  EXPECT_EQ(info.exponent, 9999);
  // Gauge a's limits -0.002..0.003 scaled by E and rounded to hundreds.
  EXPECT_EQ(info.lower_limit, -300.0);
  EXPECT_EQ(info.upper_limit, 700.0);
  EXPECT_EQ(PrintedFormula(ids[0]), "ros_tee(12, 0.3, 0.3, 1.5, 210000, a, b)");
  EXPECT_TRUE(server.IsRosetteChannel(ids[1]));

  // One output is enough to find the whole group: the search starts at output 13 and also returns
  // 12. Gauge c is -1 for a tee.
  RosetteMatch m = server.FindMatchingRosette(ids[1]);
  EXPECT_EQ(m.type, 0);
  EXPECT_EQ(m.kt, 1.5);
  EXPECT_EQ(m.gauge_a, static_cast<int32_t>(kA));
  EXPECT_EQ(m.gauge_b, static_cast<int32_t>(kB));
  EXPECT_EQ(m.gauge_c, -1);
  EXPECT_EQ(m.output_types, (std::vector<int16_t>{11, 12}));
  EXPECT_EQ(m.output_names, (std::vector<std::string>{"out12\tdesc12", "out13\tdesc13"}));

  // The channel of an output no longer wanted is reused for a new one.
  ASSERT_TRUE(server.SetRosette(TeeRequest(kA, kB, {4, 12})));
  // ids[0] stays with output 12 and ids[1] turns from output 13 into output 4, so both identifiers
  // survive the change.
  EXPECT_EQ(server.GetChannelIDs(100), ids);
  ASSERT_TRUE(server.GetChannelInformation(ids[1], &info));
  EXPECT_EQ(info.name, "out4");
  EXPECT_EQ(info.units, "m/m");
  // A strain output takes the gauge's limit unscaled and in float precision, so the double literal
  // -0.002 would not compare equal.
  EXPECT_EQ(info.lower_limit, -0.002f);
  EXPECT_EQ(PrintedFormula(ids[1]), "ros_tee(4, 0.3, 0.3, 1.5, 210000, a, b)");

  ASSERT_TRUE(server.SetRosette(TeeRequest(kA, kB, {12})));
  EXPECT_EQ(server.GetChannelIDs(100), std::vector<ChannelID>{ids[0]});
  EXPECT_EQ(core.channels.count(ids[1]), 0u);

  ASSERT_TRUE(server.SetRosette(TeeRequest(kA, kB, {})));  // no names: every output goes
  EXPECT_TRUE(server.GetChannelIDs(100).empty());
}

TEST_F(VChannelServerTest, SetRosetteRefusesUnknownTypesAndBadNumbers) {
  RosetteRequest r = TeeRequest(kA, kB, {1});
  // The types in use are 0 to 2; -1 and 3 test both sides of that range.
  for (int16_t type : {-1, 3}) {
    r.type = type;
    EXPECT_FALSE(server.SetRosette(r));
  }
  r.type = 0;
  r.modulus = std::nan("");
  EXPECT_FALSE(server.SetRosette(r));
  EXPECT_TRUE(server.GetChannelIDs(100).empty());
}

// A channel without a rosette formula gives an empty match instead of an error, whether it is
// virtual with a plain formula or comes from another source.
TEST_F(VChannelServerTest, FindMatchingRosetteOfOtherChannelsIsEmpty) {
  const ChannelID plain = Formula("p", "a");
  EXPECT_TRUE(server.FindMatchingRosette(plain).output_types.empty());
  EXPECT_TRUE(server.FindMatchingRosette(kA).output_types.empty());
  const auto inputs = server.GetPossibleRosetteInputs(10);
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0].second, "a");
}

}  // namespace
}  // namespace mv
