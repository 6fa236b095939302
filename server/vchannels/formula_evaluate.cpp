// The calculation of a formula: CFormulaEngine::Evaluate and the functions
// that need the engine's state. Kept apart from reading and printing
// because it runs at every value batch and is written for speed: the
// samples are read once up front, each operator or function is one
// dispatch over operand slots, and the qualities of the samples are only
// combined one by one when something else changes the running quality.
#include <bit>
#include <cfloat>
#include <cmath>

#include "common/combine_quality.h"
#include "server/vchannels/formula_engine.h"
#include "server/vchannels/formula_operations.h"
#include "server/vchannels/range_limiter.h"

namespace mv {

namespace {

// CombineQuality with the common case (nothing new) inline.
inline Quality Combine(Quality running, Quality sample) {
  if (running == sample && (running & kQualityNotArchived) == 0) return running;
  return CombineQuality(running, sample);
}

// The running quality of one calculation. A calculation combines the
// quality of each reference as it is read, in the order of the cells, with
// every fault and block function in between; that order matters because
// CombineQuality is not associative. Here the references' qualities are
// only folded in, in that order, when a step is about to change the quality
// and at the end, which gives the same result while a calculation without
// faults never walks them.
class RunningQuality {
 public:
  // `inputs` holds the quality of each sample, `references` for each
  // reference cell the index of its sample; `plain` says that every sample
  // is plain good (0xC0, with or without the not-archived bit), which leaves
  // a good running quality as it is. Both arrays must outlive this object.
  RunningQuality(const Quality* inputs, const uint8_t* references, bool plain)
      : inputs_(inputs), references_(references), plain_(plain) {}

  // The running quality as it stands after the first `reads_before`
  // references, for a step that may change it. Requires reads_before to be
  // at least the value of every earlier call (steps run in cell order).
  Quality& At(uint8_t reads_before) {
    if (plain_ && value_ == kQualityGood) {
      folded_ = reads_before;
    } else {
      while (folded_ < reads_before) value_ = Combine(value_, inputs_[references_[folded_++]]);
    }
    return value_;
  }

 private:
  const Quality* inputs_;
  const uint8_t* references_;
  bool plain_;
  uint8_t folded_ = 0;
  Quality value_ = kQualityGood;
};

[[gnu::noinline]] double LimitSlow(double value, RunningQuality& quality, uint8_t reads_before) {
  return LimitRangeSlow(value, quality.At(reads_before));
}

// LimitRange for the result of `step`, the check inline. Doubles without
// their sign bit order as their bit patterns do, so one unsigned compare
// tells whether the magnitude is normal and at most 1e300 (not-a-number
// lies above); zero is the one other value that passes unchanged.
inline double Limit(double value, RunningQuality& quality, const FormulaStep& step) {
  constexpr uint64_t kLow = std::bit_cast<uint64_t>(DBL_MIN) << 1;
  constexpr uint64_t kHigh = std::bit_cast<uint64_t>(kFormulaValueLimit) << 1;
  const uint64_t magnitude = std::bit_cast<uint64_t>(value) << 1;
  if (magnitude - kLow <= kHigh - kLow || magnitude == 0) [[likely]] return value;
  return LimitSlow(value, quality, step.reads_before);
}

inline double Truth(bool b) { return b ? 1.0 : 0.0; }

}  // namespace

FormulaResult CFormulaEngine::Evaluate(const FormulaCode& code, ChannelID channel,
                                       FileTime evaluation_time, FileTime result_time) {
  if (code.Empty()) return {0.0, kQualityBad, result_time};
  const FormulaProgram& program = code.Program();
  double* const v = program.Frame();

  // The samples, each read once.
  const std::span<const FormulaInput> inputs = program.Inputs();
  Quality input_qualities[kMaxFormulaCells];
  FileTime time = result_time;
  Quality mixed = 0;  // any bit other than 0x20 by which a sample differs from good
  if (!inputs.empty()) {
    const InputSample* const* samples =
        lookups_ != nullptr ? code.BoundSamples(*lookups_, lookups_installation_) : nullptr;
    if (samples == nullptr) [[unlikely]] samples = FetchSamples(inputs);
    double* const values = v + program.FirstInputSlot();
    for (size_t i = 0; i < inputs.size(); ++i) {
      const InputSample& sample = *samples[i];
      values[i] = sample.value;
      input_qualities[i] = sample.quality;
      mixed |= static_cast<Quality>((sample.quality ^ kQualityGood) & ~kQualityNotArchived);
      if (sample.time > time) time = sample.time;
    }
  }

  RunningQuality quality(input_qualities, program.References().data(), mixed == 0);
  const uint8_t* const arguments = program.Arguments().data();
  for (const FormulaStep& s : program.Steps()) {
    // Operators name their operands' slots; functions their argument list.
#define X v[s.a]
#define Y v[s.b]
#define ARG(k) v[arguments[s.a + (k)]]
    double& result = v[s.result];
    switch (s.code) {
      case kCodeAdd: result = Limit(X + Y, quality, s); break;
      case kCodeSubtract: result = Limit(X - Y, quality, s); break;
      case kCodeMultiply: result = Limit(X * Y, quality, s); break;
      case kCodeDivide: result = Limit(X / Y, quality, s); break;
      case kCodePower: result = Limit(std::pow(X, Y), quality, s); break;
      case kCodeMod: result = Limit(std::fmod(X, Y), quality, s); break;
      // Comparisons and logic give 0 or 1, which the limiter leaves alone.
      case kCodeGreaterEqual: result = Truth(X >= Y); break;
      case kCodeLessEqual: result = Truth(X <= Y); break;
      case kCodeNotEqual: result = Truth(X != Y); break;
      case kCodeGreater: result = Truth(X > Y); break;
      case kCodeLess: result = Truth(X < Y); break;
      case kCodeEqual: result = Truth(X == Y); break;
      case kCodeAnd: result = Truth(X != 0.0 && Y != 0.0); break;
      case kCodeOr: result = Truth(X != 0.0 || Y != 0.0); break;
      case kCodeShiftLeft:
      case kCodeShiftRight:
      case kCodeXor:
      case kCodeBitAnd:
      case kCodeBitOr: {
        Quality& q = quality.At(s.reads_before);
        result = LimitRange(ApplyBinaryOperator(s.code, X, Y, q), q);
        break;
      }
      case kCodeNegate: result = -X; break;
      case kCodeNot: result = Truth(X == 0.0); break;
      case kCodeBitNot: result = ApplyUnaryOperator(kCodeBitNot, X, quality.At(s.reads_before)); break;
      case kCodeSqrt: result = Limit(std::sqrt(ARG(0)), quality, s); break;
      case kCodeExp: result = Limit(std::exp(ARG(0)), quality, s); break;
      case kCodeLog10: result = Limit(std::log10(ARG(0)), quality, s); break;
      case kCodeLog: result = Limit(std::log(ARG(0)), quality, s); break;
      case kCodeCeil: result = Limit(std::ceil(ARG(0)), quality, s); break;
      case kCodeFloor: result = Limit(std::floor(ARG(0)), quality, s); break;
      case kCodeRound: result = Limit(std::floor(ARG(0) + 0.5), quality, s); break;
      case kCodeAsin: result = Limit(std::asin(ARG(0)), quality, s); break;
      case kCodeAcos: result = Limit(std::acos(ARG(0)), quality, s); break;
      case kCodeAtan: result = Limit(std::atan(ARG(0)), quality, s); break;
      case kCodeSinh: result = Limit(std::sinh(ARG(0)), quality, s); break;
      case kCodeCosh: result = Limit(std::cosh(ARG(0)), quality, s); break;
      case kCodeTanh: result = Limit(std::tanh(ARG(0)), quality, s); break;
      case kCodeSin: result = Limit(std::sin(ARG(0)), quality, s); break;
      case kCodeCos: result = Limit(std::cos(ARG(0)), quality, s); break;
      case kCodeTan: result = Limit(std::tan(ARG(0)), quality, s); break;
      case kCodeAbs: result = Limit(std::fabs(ARG(0)), quality, s); break;
      case kCodeAtan2: result = Limit(std::atan2(ARG(0), ARG(1)), quality, s); break;
      case kCodeMin: {
        double r = ARG(0);
        for (int k = 1; k < s.b; ++k) r = ARG(k) < r ? ARG(k) : r;
        result = Limit(r, quality, s);
        break;
      }
      case kCodeMax: {
        double r = ARG(0);
        for (int k = 1; k < s.b; ++k) r = ARG(k) > r ? ARG(k) : r;
        result = Limit(r, quality, s);
        break;
      }
      case kCodeAvg: {
        double sum = 0.0;
        for (int k = 0; k < s.b; ++k) sum += ARG(k);
        result = Limit(sum / s.b, quality, s);
        break;
      }
      case kCodeIf: result = Limit(ARG(0) != 0.0 ? ARG(1) : ARG(2), quality, s); break;
      case kCodeTAvg:
      case kCodeTMax:
      case kCodeTMin: {
        Quality& q = quality.At(s.reads_before);
        const double value = block_states_.Step(s.code, channel, s.position, ARG(0), ARG(1), lookups_, q,
                                                program.BlockCaches() + s.block);
        result = LimitRange(value, q);
        break;
      }
      case kCodeTime:
      case kCodeDate:
      case kCodeBit:
      case kCodeRand:
      case kCodeByte:
      case kCodeRosTee:
      case kCodeRosDelta:
      case kCodeRosRect: {
        // These read their arguments as an array; with none, a single 0.
        double list[kMaxFormulaCells];
        list[0] = 0.0;
        for (int k = 0; k < s.b; ++k) list[k] = ARG(k);
        Quality& q = quality.At(s.reads_before);
        result = LimitRange(CallFunction(s.code, list, s.b, evaluation_time, q), q);
        break;
      }
      default:
        // Steps hold only the codes above (see FormulaProgram).
        __builtin_unreachable();
    }
#undef X
#undef Y
#undef ARG
  }
  Quality final_quality = quality.At(static_cast<uint8_t>(program.References().size()));
  // A formula that is one number is a constant: marked as limited.
  if (program.IsConstant()) final_quality |= kQualityLimitMask;
  return {v[program.ResultSlot()], final_quality, time};
}

const InputSample* const* CFormulaEngine::FetchSamples(std::span<const FormulaInput> inputs) {
  for (size_t i = 0; i < inputs.size(); ++i) {
    fetched_[i] = lookups_ != nullptr ? lookups_->GetInputSample(inputs[i].channel, inputs[i].previous)
                                      : InputSample{};
    fetched_addresses_[i] = &fetched_[i];
  }
  return fetched_addresses_;
}

double CFormulaEngine::CallFunction(uint8_t code, const double* args, int count, FileTime evaluation_time,
                                    Quality& quality) {
  switch (code) {
    case kCodeTime:
    case kCodeDate: {
      // Only these two need a time; 0 stands for now.
      const FileTime t = evaluation_time != 0 ? evaluation_time : clock_.Now();
      return code == kCodeTime ? FormulaTime(args[0], t, zone_) : FormulaDate(args[0], t, zone_);
    }
    case kCodeRand: return NextRandom() / 32767.0;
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
