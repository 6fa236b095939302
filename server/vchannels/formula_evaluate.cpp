// The calculation of a formula: CFormulaEngine::Evaluate and the functions
// that need the engine's state. Kept apart from reading and printing
// because it runs at every value batch and is written for speed: one
// dispatch per decoded step, the common operators inline.
#include <cmath>

#include "common/combine_quality.h"
#include "server/vchannels/formula_engine.h"
#include "server/vchannels/formula_operations.h"
#include "server/vchannels/range_limiter.h"

namespace mv {

namespace {

// The binary operators on which calculations spend their time are inline;
// the rest share the general routine.
template <uint8_t kCode>
inline double Binary(double a, double b, Quality& quality) {
  if constexpr (kCode == kCodeAdd) return a + b;
  if constexpr (kCode == kCodeSubtract) return a - b;
  if constexpr (kCode == kCodeMultiply) return a * b;
  if constexpr (kCode == kCodeDivide) return a / b;
  if constexpr (kCode == kCodeGreaterEqual) return a >= b ? 1.0 : 0.0;
  if constexpr (kCode == kCodeLessEqual) return a <= b ? 1.0 : 0.0;
  if constexpr (kCode == kCodeNotEqual) return a != b ? 1.0 : 0.0;
  if constexpr (kCode == kCodeGreater) return a > b ? 1.0 : 0.0;
  if constexpr (kCode == kCodeLess) return a < b ? 1.0 : 0.0;
  if constexpr (kCode == kCodeEqual) return a == b ? 1.0 : 0.0;
  if constexpr (kCode == kCodeAnd) return (a != 0.0 && b != 0.0) ? 1.0 : 0.0;
  if constexpr (kCode == kCodeOr) return (a != 0.0 || b != 0.0) ? 1.0 : 0.0;
  return ApplyBinaryOperator(kCode, a, b, quality);
}

// CombineQuality with the common case (nothing new) inline.
inline Quality Combine(Quality running, Quality sample) {
  if (running == sample && (running & kQualityNotArchived) == 0) return running;
  return CombineQuality(running, sample);
}

}  // namespace

FormulaResult CFormulaEngine::Evaluate(const FormulaCode& code, ChannelID channel,
                                       FileTime evaluation_time, FileTime result_time) {
  const std::span<const FormulaInstruction> program = code.Program();
  if (program.empty()) return {0.0, kQualityBad, result_time};
  // FormulaCode guarantees at most 64 cells and a stack that never
  // underflows, so a fixed stack of 64 values suffices.
  double stack[kMaxFormulaCells];
  double* top = stack;  // one past the last value
  Quality quality = kQualityGood;
  FileTime time = result_time;
  const FormulaLookups* const lookups = lookups_;
  const InputSample* const* const bound = lookups != nullptr ? code.BoundSamples(*lookups, lookups_installation_) : nullptr;
  const FormulaInstruction* const first = program.data();
  auto read = [&](const FormulaInstruction& step, bool previous) {
    const InputSample* address = bound != nullptr ? bound[&step - first] : nullptr;
    const InputSample s = address != nullptr ? *address
                          : lookups != nullptr ? lookups->GetInputSample(step.channel, previous)
                                               : InputSample{};
    quality = Combine(quality, s.quality);
    if (s.time > time) time = s.time;
    return s.value;
  };

#define MV_BINARY_STEPS(c)                                                               \
  case static_cast<FormulaOp>(c): {                                                      \
    --top;                                                                               \
    top[-1] = LimitRange(Binary<c>(top[-1], top[0], quality), quality);                  \
    break;                                                                               \
  }                                                                                      \
  case static_cast<FormulaOp>(kFusedNumberBase + c):                                     \
    top[-1] = LimitRange(Binary<c>(top[-1], step.number, quality), quality);             \
    break;                                                                               \
  case static_cast<FormulaOp>(kFusedLatestBase + c): {                                   \
    const double right = read(step, false);                                      \
    top[-1] = LimitRange(Binary<c>(top[-1], right, quality), quality);                   \
    break;                                                                               \
  }

  for (const FormulaInstruction& step : program) {
    switch (step.op) {
      MV_BINARY_STEPS(0)
      MV_BINARY_STEPS(1)
      MV_BINARY_STEPS(2)
      MV_BINARY_STEPS(3)
      MV_BINARY_STEPS(4)
      MV_BINARY_STEPS(5)
      MV_BINARY_STEPS(6)
      MV_BINARY_STEPS(7)
      MV_BINARY_STEPS(8)
      MV_BINARY_STEPS(9)
      MV_BINARY_STEPS(10)
      MV_BINARY_STEPS(11)
      MV_BINARY_STEPS(12)
      MV_BINARY_STEPS(13)
      MV_BINARY_STEPS(14)
      MV_BINARY_STEPS(15)
      MV_BINARY_STEPS(16)
      MV_BINARY_STEPS(17)
      MV_BINARY_STEPS(18)
      case kOpPushNumber:
        *top++ = step.number;
        break;
      case kOpPushLatest:
        *top++ = read(step, false);
        break;
      case kOpPushPrevious:
        *top++ = read(step, true);
        break;
      case kOpNegate:
        top[-1] = -top[-1];
        break;
      case kOpNot:
        top[-1] = top[-1] == 0.0 ? 1.0 : 0.0;
        break;
      case kOpBitNot:
        top[-1] = ApplyUnaryOperator(kCodeBitNot, top[-1], quality);
        break;
      case kOpMath:
        top[-1] = LimitRange(step.math(top[-1]), quality);
        break;
      case kOpMin: {
        double* args = top - step.args;
        double r = args[0];
        for (int k = 1; k < step.args; ++k) r = args[k] < r ? args[k] : r;
        top = args;
        *top++ = LimitRange(r, quality);
        break;
      }
      case kOpMax: {
        double* args = top - step.args;
        double r = args[0];
        for (int k = 1; k < step.args; ++k) r = args[k] > r ? args[k] : r;
        top = args;
        *top++ = LimitRange(r, quality);
        break;
      }
      case kOpAvg: {
        double* args = top - step.args;
        double sum = 0.0;
        for (int k = 0; k < step.args; ++k) sum += args[k];
        top = args;
        *top++ = LimitRange(sum / step.args, quality);
        break;
      }
      case kOpIf:
        top -= 2;
        top[-1] = LimitRange(top[-1] != 0.0 ? top[0] : top[1], quality);
        break;
      case kOpFunction: {
        const double zero = 0.0;
        double* args = top - step.args;
        const double value = CallFunction(step.code, step.args > 0 ? args : &zero, step.args,
                                          step.position, channel, evaluation_time, quality);
        top = args;
        *top++ = LimitRange(value, quality);
        break;
      }
    }
  }
#undef MV_BINARY_STEPS
  // A formula that is one number is a constant: marked as limited.
  if (code.Size() == 1 && code.Cells()[0].IsNumber()) quality |= kQualityLimitMask;
  return {stack[0], quality, time};
}

double CFormulaEngine::CallFunction(uint8_t code, const double* args, int count, size_t position,
                                    ChannelID channel, FileTime evaluation_time, Quality& quality) {
  switch (code) {
    case kCodeTime:
    case kCodeDate: {
      // Only these two need a time; 0 stands for now.
      const FileTime t = evaluation_time != 0 ? evaluation_time : clock_.Now();
      return code == kCodeTime ? FormulaTime(args[0], t, zone_) : FormulaDate(args[0], t, zone_);
    }
    case kCodeRand: return NextRandom() / 32767.0;
    case kCodeTAvg:
    case kCodeTMax:
    case kCodeTMin:
      return block_states_.Step(code, channel, position, args[0], args[1], lookups_, quality);
    default: return ApplyPlainFunction(code, args, count, quality);
  }
}

uint32_t CFormulaEngine::NextRandom() {
  // splitmix64: every output bit is uniform, so 15 of them give 0-32767.
  random_state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = random_state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<uint32_t>(z >> 49);
}

}  // namespace mv
