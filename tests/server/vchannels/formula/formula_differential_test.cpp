// The evaluator against a plain cell-by-cell stack machine: random runnable
// code over samples of every kind of quality and value, with faults, block
// functions, repeated references, kept and asked-for sample addresses, and
// block states dropped between calculations. Value (bit for bit), quality and
// time must agree every time.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "server/vchannels/formula/formula_code.h"
#include "server/vchannels/formula/formula_engine.h"
#include "server/vchannels/formula/formula_token_table.h"
#include "tests/server/vchannels/formula/fake_channels.h"
#include "tests/server/vchannels/formula/reference_evaluator.h"

namespace mv {
namespace {

constexpr ChannelID kSelf = 0x02000000;
constexpr ChannelID kFirst = 0x01000001;
constexpr int kChannels = 5;
// A channel the code may name but that has no record: reads out of service.
constexpr ChannelID kUnknown = 0x01000100;
constexpr FileTime kNow = 0x01DA6BF4C0000000ull;

const double kNumbers[] = {0, 1, 2, 0.5, -3, 33, 1e300, -1e300, 4294967294.0, 1e-300, 7, 100};
const double kValues[] = {0,     1,      -2.5, 3,          1e-310, 1e305, -1e305, std::numeric_limits<double>::quiet_NaN(),
                          4e9, 0.001, 1e300, std::numeric_limits<double>::infinity()};
const Quality kQualities[] = {0xC0, 0xE0, 0xC0, 0x40, 0x00, 0x1C, 0xC3, 0xD8, 0x54, 0x80, 0x44, 0xC1, 0x3C};

template <class T, size_t N>
const T& Pick(const T (&items)[N], std::mt19937& rng) {
  return items[rng() % N];
}

FormulaCell RandomOperand(std::mt19937& rng) {
  if (rng() % 3 == 0) return MakeNumberCell(Pick(kNumbers, rng));
  const uint32_t k = rng() % (kChannels + 1);
  const ChannelID id = k == kChannels ? kUnknown : kFirst + k;
  return MakeReferenceCell(id, rng() % 4 == 0);
}

// Random runnable code of up to 64 cells ("rand" left out).
std::vector<FormulaCell> RandomCode(std::mt19937& rng) {
  std::vector<FormulaCell> cells;
  size_t depth = 0;
  const size_t target = 1 + rng() % 40;
  while (cells.size() < target && cells.size() + depth < 56) {
    const uint32_t kind = rng() % 10;
    if (depth == 0 || kind < 4) {
      cells.push_back(RandomOperand(rng));
      ++depth;
    } else if (kind < 6 && depth >= 2) {
      cells.push_back(MakeOperatorCell(static_cast<uint8_t>(rng() % (kLastBinaryCode + 1))));
      --depth;
    } else if (kind < 7) {
      cells.push_back(MakeOperatorCell(static_cast<uint8_t>(kCodeNegate + rng() % 3)));
    } else {
      const auto code = static_cast<uint8_t>(kFirstFunctionCode + rng() % (kLastFunctionCode - kFirstFunctionCode + 1));
      if (code == kCodeRand) continue;
      if (IsBlockFunctionCode(code)) {
        cells.push_back(MakeNumberCell(1 + rng() % 4));  // the block length
        cells.push_back(MakeFunctionCell(code, 2));
        continue;
      }
      const TokenInfo& info = TokenInfoOf(code);
      const size_t most = std::min<size_t>({static_cast<size_t>(info.max_args), depth, 8});
      if (most < static_cast<size_t>(info.min_args)) continue;
      const size_t count = info.min_args + rng() % (most - info.min_args + 1);
      cells.push_back(MakeFunctionCell(code, static_cast<int16_t>(count)));
      depth = depth - count + 1;
    }
  }
  for (; depth > 1; --depth) cells.push_back(MakeOperatorCell(kCodeAdd));
  return cells;
}

void Scramble(FakeChannels& channels, std::mt19937& rng) {
  for (int k = 0; k < kChannels; ++k) {
    channels.Set(kFirst + k, Pick(kValues, rng), Pick(kQualities, rng), kNow + rng() % 5);
    channels.SetPrevious(kFirst + k, Pick(kValues, rng), Pick(kQualities, rng), kNow - rng() % 5);
  }
}

bool SameValue(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

TEST(FormulaDifferentialTest, EvaluatorAgreesWithAPlainStackMachine) {
  ManualClock clock;
  const FixedTimeZone zone(3600);
  FakeChannels channels;
  for (int k = 0; k < kChannels; ++k) channels.Add(kFirst + k, std::string(1, static_cast<char>('a' + k)));
  channels.MarkVirtual(kSelf);
  CFormulaEngine engine(clock, zone);
  engine.SetLookups(&channels);
  ReferenceEvaluator reference(&channels, zone);
  std::mt19937 rng(20240301);
  int compared = 0;
  for (int program = 0; program < 3000; ++program) {
    const std::vector<FormulaCell> cells = RandomCode(rng);
    FormulaCode code;
    ASSERT_EQ(FormulaCode::Load(cells, &code), S_OK) << program;
    // Now and then the look-ups keep no addresses (a new record tells the
    // engine to take them again).
    channels.SetBindSamples(rng() % 4 != 0);
    channels.Add(kFirst + kChannels, "spare");
    for (int run = 0; run < 4; ++run) {
      Scramble(channels, rng);
      const ChannelID channel = rng() % 5 == 0 ? kFirst : kSelf;
      const FileTime start = rng() % 2 == 0 ? 0 : kNow + 2;
      const FormulaResult ours = engine.Evaluate(code, channel, kNow, start);
      const FormulaResult expected = reference.Evaluate(cells, channel, kNow, start);
      ASSERT_TRUE(SameValue(ours.value, expected.value))
          << "program " << program << " run " << run << ": " << ours.value << " vs " << expected.value;
      ASSERT_EQ(ours.quality, expected.quality) << "program " << program << " run " << run;
      ASSERT_EQ(ours.time, expected.time) << "program " << program << " run " << run;
      ++compared;
      if (rng() % 8 == 0) {
        engine.DropBlockStates(kSelf);
        reference.DropBlockStates(kSelf);
      }
    }
  }
  EXPECT_EQ(compared, 12000);
}

// A block function of one sample alone is calculated apart from other code;
// long runs of it (so that blocks finish and states are kept) must agree
// with the stack machine too, as qualities turn faulty and good again,
// values leave the range, states are dropped and the code runs for another
// channel.
TEST(FormulaDifferentialTest, BlockFunctionOfOneSampleAgreesWithAPlainStackMachine) {
  ManualClock clock;
  const FixedTimeZone zone(3600);
  FakeChannels channels;
  channels.Add(kFirst, "a");
  channels.MarkVirtual(kSelf);
  CFormulaEngine engine(clock, zone);
  engine.SetLookups(&channels);
  ReferenceEvaluator reference(&channels, zone);
  std::mt19937 rng(20240302);
  const uint8_t kBlockCodes[] = {kCodeTAvg, kCodeTMax, kCodeTMin};
  for (int program = 0; program < 60; ++program) {
    const std::vector<FormulaCell> cells = {MakeReferenceCell(kFirst, program % 4 == 3),
                                            MakeNumberCell(1 + rng() % 5),
                                            MakeFunctionCell(Pick(kBlockCodes, rng), 2)};
    FormulaCode code;
    ASSERT_EQ(FormulaCode::Load(cells, &code), S_OK) << program;
    // Now and then the look-ups keep no addresses (a new record tells the
    // engine to take them again).
    channels.SetBindSamples(program % 5 != 4);
    channels.Add(kFirst + 1 + program, "spare");
    for (int run = 0; run < 40; ++run) {
      // Mostly plain good samples, so that the common case runs for long.
      const bool plain = rng() % 4 != 0;
      const Quality quality = plain ? (rng() % 3 == 0 ? 0xE0 : kQualityGood) : Pick(kQualities, rng);
      const double value = rng() % 6 == 0 ? Pick(kValues, rng) : static_cast<double>(rng() % 100);
      channels.Set(kFirst, value, quality, kNow + rng() % 5);
      channels.SetPrevious(kFirst, value / 2, quality, kNow - rng() % 5);
      const ChannelID channel = rng() % 20 == 0 ? kFirst : kSelf;
      const FileTime start = rng() % 2 == 0 ? 0 : kNow + 2;
      const FormulaResult ours = engine.Evaluate(code, channel, kNow, start);
      const FormulaResult expected = reference.Evaluate(cells, channel, kNow, start);
      ASSERT_TRUE(SameValue(ours.value, expected.value))
          << "program " << program << " run " << run << ": " << ours.value << " vs " << expected.value;
      ASSERT_EQ(ours.quality, expected.quality) << "program " << program << " run " << run;
      ASSERT_EQ(ours.time, expected.time) << "program " << program << " run " << run;
      if (rng() % 30 == 0) {
        engine.DropBlockStates(kSelf);
        reference.DropBlockStates(kSelf);
      }
    }
  }
}

}  // namespace
}  // namespace mv
