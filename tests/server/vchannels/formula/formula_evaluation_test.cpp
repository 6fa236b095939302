// Running compiled formulas: operator and function values with their
// qualities, time stamps, time and date, block functions and rosettes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "platform/clock.h"
#include "server/vchannels/formula/block_functions.h"
#include "server/vchannels/formula/formula_engine.h"
#include "server/vchannels/formula/rosette_output.h"
#include "tests/server/vchannels/formula/fake_channels.h"

namespace mv {
namespace {

// Compiles formula texts, or loads hand-built cells, and checks the value, quality and time that
// the engine returns for a virtual channel. The fixture supplies channels with fixed samples, a
// settable clock and a fixed time zone, so every expected number can be worked out by hand. Block
// function tests call Evaluate repeatedly on one compiled code, because the engine keeps their
// state from call to call. The last parts also drive the block states and the rosette calculation
// directly, without a formula.
constexpr ChannelID kSelf = 0x02000000;  // the virtual channel being calculated
constexpr ChannelID kA = 0x01000001, kB = 0x01000002, kC = 0x01000003, kX = 0x01000004,
                    kU = 0x01000005, kMissing = 0x01000006;

// 2024-03-01 12:34:56.789 UTC, a Friday in a leap year.
constexpr FileTime kMarchFirst =
    kUnixEpochFileTime + 1'709'296'496ull * kTicksPerSecond + 789 * kTicksPerMillisecond;

// Gives each test its own engine and channels, so samples, block states and the random sequence
// don't carry over between tests.
class FormulaEvaluationTest : public ::testing::Test {
 protected:
  // The zone is 3600 seconds ahead of UTC. Channel "c" holds 0.001 to serve as a gauge strain in
  // the rosette formulas, and "gone" does have a record, with value 7 but out of service quality.
  // Block functions need kSelf to be marked as virtual.
  FormulaEvaluationTest() : zone_(3600), engine_(clock_, zone_) {
    channels_.Add(kA, "a", 2.0);
    channels_.Add(kB, "b", 3.0);
    channels_.Add(kC, "c", 0.001);
    channels_.Add(kX, "x", 0.0);
    channels_.Add(kU, "u", 1.0, kQualityUncertain);
    channels_.Add(kMissing, "gone", 7.0, kQualityOutOfService);
    channels_.MarkVirtual(kSelf);
    engine_.SetLookups(&channels_);
  }

  // Uses EXPECT because a fatal ASSERT is not possible in a function that returns a value; after a
  // failed compile the test goes on with whatever code holds.
  FormulaCode Compile(const std::string& text) {
    FormulaCode code;
    EXPECT_TRUE(engine_.Compile(text, &code)) << text;
    return code;
  }
  // Passes 0 as the start time, so the result time comes from the samples alone.
  FormulaResult Run(const std::string& text, FileTime evaluation_time = kMarchFirst) {
    return engine_.Evaluate(Compile(text), kSelf, evaluation_time, 0);
  }

  // The engine is constructed from the clock and the zone, so both must stay declared before it.
  ManualClock clock_;
  FixedTimeZone zone_;
  FakeChannels channels_;
  CFormulaEngine engine_;
};

struct ValueRow {
  const char* formula;
  double value;
  Quality quality;
};

// Some rows pin down rules that are easy to break: powers group from the left, (2 ^ 3) ^ 2 = 64,
// and a leading minus binds tighter than the power, (-2) ^ 2 = 4. A shift count wraps at 32, so 3
// << 33 is 3 << 1 = 6. Halves round upwards, -2.5 to -2 and 2.5 to 3. The first of eight byte
// arguments is the highest bit, and 2 counts as set there, giving 128.
TEST_F(FormulaEvaluationTest, OperatorsAndFunctionsGiveValueAndQuality) {
  const ValueRow rows[] = {
      {"5", 5, 0xC3},  // a lone number is marked as limited
      {"a + b * 2", 8, 0xC0},
      {"2 ^ 3 ^ 2", 64, 0xC0},
      {"-a ^ 2", 4, 0xC0},
      {"7 mod 3", 1, 0xC0},
      {"-7 mod 3", -1, 0xC0},
      {"1 / 0", 1e300, 0x54},
      {"0 - 1 / 0", -1e300, 0x54},
      {"0 / 0", 0, 0x00},
      {"1e300 * 10", 1e300, 0x54},
      {"log(0)", -1e300, 0x54},
      {"sqrt(0 - 1)", 0, 0x00},
      {"1e-300 / 1e10", 0, 0x00},  // denormal results count as faults
      {"-1 << 2", 0, 0x00},
      {"3 << 33", 6, 0xC0},
      {"256 >> 4", 16, 0xC0},
      {"4294967294 bitor 1", 4294967295.0, 0xC0},
      {"4294967295 bitor 1", 0, 0x00},
      {"12 bitand 10", 8, 0xC0},
      {"12 xor 10", 6, 0xC0},
      {"bitnot 0", 4294967295.0, 0xC0},
      {"bitnot (0 - 1)", 0, 0x00},
      {"not 0", 1, 0xC0},
      {"not 2", 0, 0xC0},
      {"1 and 0", 0, 0xC0},
      {"1 or 0", 1, 0xC0},
      {"2 >= 2", 1, 0xC0},
      {"2 <= 1", 0, 0xC0},
      {"2 <> 2", 0, 0xC0},
      {"2 > 1", 1, 0xC0},
      {"2 < 1", 0, 0xC0},
      {"2 = 2", 1, 0xC0},
      {"min(5)", 5, 0xC0},
      {"min(3, a, 9)", 2, 0xC0},
      {"max(3, a, 9)", 9, 0xC0},
      {"avg(1, 2, 3, 4)", 2.5, 0xC0},
      {"round(0 - 2.5)", -2, 0xC0},
      {"round(2.5)", 3, 0xC0},
      {"ceil(1.2) + floor(1.8)", 3, 0xC0},
      {"abs(0 - 4)", 4, 0xC0},
      {"byte(1, 0, 1)", 5, 0xC0},
      {"byte(a, 0, 0, 0, 0, 0, 0, 0)", 128, 0xC0},
      {"if(0, 1, 2)", 2, 0xC0},
      {"if(a, 1, 2)", 1, 0xC0},
      {"bit(5, 2)", 1, 0xC0},
      {"bit(5, 33)", 0, 0xC0},
      {"bit(0 - 1, 0)", 0, 0x00},
      {"exp(0) + log10(100) + log(1)", 3, 0xC0},
      {"sin(0) + cos(0) + tan(0) + asin(0) + acos(1) + atan(0)", 1, 0xC0},
      {"sinh(0) + cosh(0) + tanh(0)", 1, 0xC0},
      {"asin(2)", 0, 0x00},
      {"a + u", 3, 0x40},      // uncertain input
      {"u + a", 3, 0xC0},      // a plain uncertain running quality gives way to the next input
      {"a + gone", 9, 0x1C},   // out of service wins
      {"1 / 0 + gone", 1e300, 0x1C},
  };
  for (const ValueRow& row : rows) {
    const FormulaResult r = Run(row.formula);
    EXPECT_DOUBLE_EQ(r.value, row.value) << row.formula;
    EXPECT_EQ(r.quality, row.quality) << row.formula;
  }
  EXPECT_DOUBLE_EQ(Run("atan2(1, 0)").value, std::numbers::pi / 2);  // x is the ordinate
}

TEST_F(FormulaEvaluationTest, ChannelWithoutRecordReadsZeroOutOfService) {
  // Without look-ups, a reference must still give a value: 0 + 1 = 1, with the quality showing
  // that the input was not available.
  engine_.SetLookups(nullptr);
  const FormulaCell cells[] = {MakeReferenceCell(0x0100FFFF, false), MakeNumberCell(1),
                               MakeOperatorCell(kCodeAdd)};
  FormulaCode code;
  ASSERT_EQ(FormulaCode::Load(cells, &code), S_OK);
  const FormulaResult r = engine_.Evaluate(code, kSelf, kMarchFirst, 0);
  EXPECT_EQ(r.value, 1.0);
  EXPECT_EQ(r.quality, kQualityOutOfService);
}

TEST_F(FormulaEvaluationTest, SamplesAreReadFreshWithAndWithoutKeptAddresses) {
  for (bool bind : {true, false}) {
    SCOPED_TRACE(bind);
    // The channels outlive the loop pass, and each pass adds this record, so the second pass needs
    // an identifier that is still unknown.
    const ChannelID later = bind ? 0x01000042 : 0x01000043;  // no record yet
    // Postfix for (later + previous a) * latest a.
    const FormulaCell cells[] = {MakeReferenceCell(later, false), MakeReferenceCell(kA, true),
                                 MakeOperatorCell(kCodeAdd), MakeReferenceCell(kA, false),
                                 MakeOperatorCell(kCodeMultiply)};
    FormulaCode code;
    ASSERT_EQ(FormulaCode::Load(cells, &code), S_OK);
    channels_.SetBindSamples(bind);
    // Sets the latest sample back to 2, since the first pass leaves it at 3.
    channels_.Set(kA, 2.0);
    channels_.SetPrevious(kA, 1.0);
    FormulaResult r = engine_.Evaluate(code, kSelf, kMarchFirst, 0);
    EXPECT_EQ(r.value, 2.0);  // (0 + 1) * 2, the missing channel out of service
    EXPECT_EQ(r.quality, kQualityOutOfService);
    // Add raises the sample generation, which tells the engine that addresses it took earlier, or
    // failed to get, are out of date.
    channels_.Add(later, "later", 10.0);  // a new record: addresses are taken again
    // Set leaves the generation alone, so the new value is seen only if the engine reads through
    // the address each time. The result is (10 + 1) * 3 = 33.
    channels_.Set(kA, 3.0);               // a new sample at the kept address
    r = engine_.Evaluate(code, kSelf, kMarchFirst, 0);
    EXPECT_EQ(r.value, 33.0);
    EXPECT_EQ(r.quality, kQualityGood);
  }
}

// The sample times are 500, 900 and 100, so 900 wins over a start of 0, while a start of 1000 is
// newer than all of them.
TEST_F(FormulaEvaluationTest, ResultTimeIsTheNewestOfStartAndSamples) {
  channels_.Set(kA, 2.0, kQualityGood, 500);
  channels_.Set(kB, 3.0, kQualityGood, 900);
  channels_.SetPrevious(kA, 1.0, kQualityGood, 100);
  // The backquote asks for the previous sample of "a", which is why the sum is 2 + 3 + 1 = 6.
  const FormulaCode code = Compile("a + b + a`");
  EXPECT_EQ(engine_.Evaluate(code, kSelf, kMarchFirst, 0).time, 900u);
  EXPECT_EQ(engine_.Evaluate(code, kSelf, kMarchFirst, 1000).time, 1000u);
  const FormulaResult r = engine_.Evaluate(code, kSelf, kMarchFirst, 0);
  EXPECT_EQ(r.value, 6.0);
}

// Selectors outside the known fields fall back to a default: time(101) gives the milliseconds of
// the day as time(0) does, (48896 seconds) * 1000 + 789, and date(-1) gives the day number. The
// day of the year is 31 + 29 + 1 = 61.
TEST_F(FormulaEvaluationTest, TimeAndDateFieldsInLocalTime) {
  // Local time is UTC+1: 13:34:56.789 on Friday 1 March 2024.
  const ValueRow rows[] = {
      {"time(1)", 789, 0xC0},
      {"time(2)", 56, 0xC0},
      {"time(3)", 34, 0xC0},
      {"time(4)", 13, 0xC0},
      {"time(0)", ((13 * 60 + 34) * 60 + 56) * 1000.0 + 789, 0xC0},
      {"time()", ((13 * 60 + 34) * 60 + 56) * 1000.0 + 789, 0xC0},
      {"time(101)", ((13 * 60 + 34) * 60 + 56) * 1000.0 + 789, 0xC0},
      {"time(5)", 16131, 0xC0},  // day number: days since 1980-01-01 UTC
      {"date()", 16131, 0xC0},
      {"date(1)", 1, 0xC0},
      {"date(2)", 3, 0xC0},
      {"date(3)", 2024, 0xC0},
      {"date(4)", 61, 0xC0},  // 1 March of a leap year
      {"date(5)", 5, 0xC0},
      {"date(6)", 16131, 0xC0},
      {"date(0 - 1)", 16131, 0xC0},
  };
  for (const ValueRow& row : rows) {
    const FormulaResult r = Run(row.formula);
    EXPECT_DOUBLE_EQ(r.value, row.value) << row.formula;
    EXPECT_EQ(r.quality, row.quality) << row.formula;
  }
  // Sunday 3 March 2024; late on 29 February UTC is already 1 March locally,
  // while the day number counts UTC days.
  EXPECT_EQ(Run("date(5)", kMarchFirst + 2 * kTicksPerDay).value, 0);
  // Locally this is 00:34 on 1 March, so date(1) gives 1, while date() still gives the number of
  // 29 February, one less than 16131.
  const FileTime leap_day_late = kMarchFirst - 13 * 3600 * kTicksPerSecond;  // 23:34 UTC
  EXPECT_EQ(Run("date(1)", leap_day_late).value, 1);
  EXPECT_EQ(Run("date()", leap_day_late).value, 16130);
  // No evaluation time: the clock's now.
  clock_.Set(kMarchFirst + kTicksPerDay);
  // An evaluation time of 0 selects the clock, which now stands at Saturday 2 March; weekdays
  // count from Sunday as 0, hence 6.
  EXPECT_EQ(Run("date(5)", 0).value, 6);
}

TEST_F(FormulaEvaluationTest, RandIsWithinZeroAndOneAndReproducible) {
  engine_.SeedRandom(42);
  const FormulaCode code = Compile("rand()");
  double first[20];
  for (double& v : first) {
    v = engine_.Evaluate(code, kSelf, kMarchFirst, 0).value;
    EXPECT_GE(v, 0.0);
    EXPECT_LE(v, 1.0);
  }
  // The same seed has to bring back the same 20 draws in the same order, so the values are
  // compared exactly.
  engine_.SeedRandom(42);
  for (double v : first) EXPECT_EQ(engine_.Evaluate(code, kSelf, kMarchFirst, 0).value, v);
}

// The inputs are 1 to 6. The third call finishes the block 1, 2, 3 with average 2, and the sixth
// finishes 4, 5, 6 with 5. Calls in between repeat the last finished result, or 0 before there is
// one, and carry quality 0xE0 instead of 0xC0.
TEST_F(FormulaEvaluationTest, BlockAverageChangesOncePerBlock) {
  const FormulaCode code = Compile("t_avg(x, 3)");
  const double expected[] = {0, 0, 2, 2, 2, 5};
  const Quality qualities[] = {0xE0, 0xE0, 0xC0, 0xE0, 0xE0, 0xC0};
  for (int i = 0; i < 6; ++i) {
    channels_.Set(kX, i + 1.0);
    const FormulaResult r = engine_.Evaluate(code, kSelf, kMarchFirst, 0);
    EXPECT_EQ(r.value, expected[i]) << i;
    EXPECT_EQ(r.quality, qualities[i]) << i;
  }
}

// Both calls read the same channel with the same length, so they can be told apart only by their
// place in the code. Inputs 3 and 1 give 3 * 100 + 1 = 301, which holds through the third call; 5
// and 7 give 7 * 100 + 5 = 705.
TEST_F(FormulaEvaluationTest, BlockMaximumAndMinimumKeepOneStatePerCallSite) {
  const FormulaCode code = Compile("t_max(x, 2) * 100 + t_min(x, 2)");
  const double inputs[] = {3, 1, 5, 7};
  const double expected[] = {0, 301, 301, 705};
  for (int i = 0; i < 4; ++i) {
    channels_.Set(kX, inputs[i]);
    EXPECT_EQ(engine_.Evaluate(code, kSelf, kMarchFirst, 0).value, expected[i]) << i;
  }
  EXPECT_EQ(engine_.BlockStateCount(), 2u);
  engine_.DropBlockStates(kSelf);
  EXPECT_EQ(engine_.BlockStateCount(), 0u);
  // This is the first half of a new block, so the result is 0; states that had survived the drop
  // would still give 705.
  channels_.Set(kX, 9);
  EXPECT_EQ(engine_.Evaluate(code, kSelf, kMarchFirst, 0).value, 0) << "a fresh block";
}

TEST_F(FormulaEvaluationTest, FaultyCalculationInsideABlockShowsInItsResult) {
  // The calls' qualities are combined as formula inputs are, not or-ed bit by
  // bit (which would turn out of service 0x1C into 0xDC, a "good" quality,
  // and a clamped 0x54 into 0xD4).
  const FormulaCode code = Compile("t_avg(x, 3)");
  // Each pass makes six calls, two whole blocks of 3, so the second faulty quality again starts at
  // a block boundary although code and state are shared.
  for (Quality faulty : {kQualityOutOfService, Quality{0x54}}) {
    // The fault sits in the middle of the block, so neither the first nor the last call's quality
    // alone would explain the result.
    const Quality inputs[] = {kQualityGood, faulty, kQualityGood};
    FormulaResult r{};
    for (Quality q : inputs) {
      channels_.Set(kX, 1.0, q);
      r = engine_.Evaluate(code, kSelf, kMarchFirst, 0);
    }
    EXPECT_EQ(r.value, 1.0);
    EXPECT_EQ(r.quality, faulty);
    // The next block starts clean.
    for (int i = 0; i < 3; ++i) {
      channels_.Set(kX, 2.0, kQualityGood);
      r = engine_.Evaluate(code, kSelf, kMarchFirst, 0);
    }
    EXPECT_EQ(r.value, 2.0);
    EXPECT_EQ(r.quality, kQualityGood);
  }
}

TEST_F(FormulaEvaluationTest, BlockFunctionOutsideAVirtualChannelGivesBadZero) {
  // kA is not marked as virtual. A length of 1 would otherwise finish a block at once and give 2,
  // so the zero shows that the call was refused, and no state may be left behind.
  const FormulaResult r = engine_.Evaluate(Compile("t_avg(a, 1)"), kA, kMarchFirst, 0);
  EXPECT_EQ(r.value, 0.0);
  EXPECT_EQ(r.quality, kQualityBad);
  EXPECT_EQ(engine_.BlockStateCount(), 0u);
}

// Calls Step directly, because Load already refuses literal lengths such as 0. The quality is
// passed by reference and changed in place, so it is set back to good before each call that is
// checked.
TEST(BlockFunctionStatesTest, LengthBelowOneOrChangedNeverDividesByZero) {
  FakeChannels channels;
  channels.MarkVirtual(kSelf);
  BlockFunctionStates states;
  for (double length : {0.0, 0.5, -3.0, std::nan(""), 2e6}) {
    Quality q = kQualityGood;
    EXPECT_EQ(states.Step(kCodeTAvg, kSelf, 0, 5.0, length, &channels, q), 0.0);
    EXPECT_EQ(q, kQualityBad);
  }
  // A refused length must not create a state.
  EXPECT_EQ(states.Size(), 0u);
  Quality q = kQualityGood;
  states.Step(kCodeTAvg, kSelf, 3, 4.0, 2.0, &channels, q);  // half of a block of 2
  // The same call site with another length restarts.
  q = kQualityGood;
  // A length of 1 finishes at once with 6; had the earlier 4 been kept, the average would be 5.
  EXPECT_EQ(states.Step(kCodeTAvg, kSelf, 3, 6.0, 1.0, &channels, q), 6.0);
  EXPECT_EQ(q, kQualityGood);
  q = kQualityGood;
  // The limit itself is already out of range as a call position: the same value and length that
  // worked at position 3 are refused here.
  EXPECT_EQ(states.Step(kCodeTAvg, kSelf, kMaxBlockCallPosition, 6.0, 1.0, &channels, q), 0.0);
  EXPECT_EQ(q, kQualityBad);
}

TEST_F(FormulaEvaluationTest, DeltaRosetteOutputs) {
  // Kt 0, nu 0.3, E 210000, all three gauges 0.001.
  const double expected[16] = {0,     210,   210,   210,   0.001, 0.001, 0.001, 0.001,
                               0.001, 45,    300,   300,   300,   300,   0,     300};
  // Output numbers start at 1, so expected[0] is just a filler. With equal strains, 210 is 210000
  // * 0.001 and 300 is 210 / (1 - 0.3), the stress when both directions are strained alike.
  for (int k = 1; k <= 15; ++k) {
    const std::string formula =
        "ros_delta(" + std::to_string(k) + ", 0.3, 0.3, 0, 210000, c, c, c)";
    const FormulaResult r = Run(formula);
    // The tolerance grows with the expected value but never drops below 1e-9, so that the zero
    // output can be compared too.
    EXPECT_NEAR(r.value, expected[k], 1e-9 * std::max(1.0, expected[k])) << k;
    EXPECT_EQ(r.quality, kQualityGood) << k;
  }
}

// The tee layout has no outputs 3 and 9, though other layouts do; the remaining rows lie below 1,
// above 15 or are not a number. Each must give 0 with bad quality.
TEST(RosetteOutputTest, OutputsTheLayoutLacksOrOutOfRangeAreBad) {
  const struct {
    RosetteKind kind;
    double k;
  } rows[] = {{RosetteKind::kTee, 3}, {RosetteKind::kTee, 9}, {RosetteKind::kDelta, 0.5},
              {RosetteKind::kRectangular, 16}, {RosetteKind::kDelta, std::nan("")}};
  for (const auto& row : rows) {
    Quality q = kQualityGood;
    EXPECT_EQ(RosetteOutput(row.kind, row.k, 0.3, 0.3, 2, 210000, 0.001, 0.002, 0.003, q), 0.0);
    EXPECT_EQ(q, kQualityBad) << row.k;
  }
  // Tee: stresses along and across gauge A from Hooke's law.
  Quality q = kQualityGood;
  // With no strain across gauge A, the stress along it is E / (1 - nu * nu) times its strain; 1 -
  // 0.3 * 0.3 = 0.91 gives about 230.77.
  const double sx = RosetteOutput(RosetteKind::kTee, 12, 0.3, 0.3, 0, 210000, 0.001, 0.0, 0, q);
  EXPECT_NEAR(sx, 210000 / 0.91 * 0.001, 1e-9);
  // Rectangular with a pure shear pattern: principal direction at 45 degrees.
  const double phi =
      RosetteOutput(RosetteKind::kRectangular, 9, 0.3, 0.3, 0, 210000, 0.0, 0.001, 0.0, q);
  // The outer gauges read the same, so the usual tangent formula for the angle would divide by
  // zero; the result must still be 45 degrees with good quality.
  EXPECT_NEAR(phi, 45.0, 1e-9);
  EXPECT_EQ(q, kQualityGood);
}

}  // namespace
}  // namespace mv
