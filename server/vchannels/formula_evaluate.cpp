// The calculation of a formula: CFormulaEngine::Evaluate and the functions
// that need the engine's state. Kept apart from reading and printing
// because it runs at every value batch and is written for speed: the
// samples are read once up front, each operator or function is one jump to
// a small routine that works on operand slots, and the qualities of the
// samples are only combined one by one when something else changes the
// running quality.
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <utility>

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

// Whether LimitRange leaves `value` as it is. Doubles without their sign
// bit order as their bit patterns do, so one unsigned compare tells whether
// the magnitude is normal and at most 1e300 (not-a-number lies above); zero
// is the one other value that passes unchanged.
inline bool IsInRange(double value) {
  constexpr uint64_t kLow = std::bit_cast<uint64_t>(DBL_MIN) << 1;
  constexpr uint64_t kHigh = std::bit_cast<uint64_t>(kFormulaValueLimit) << 1;
  const uint64_t magnitude = std::bit_cast<uint64_t>(value) << 1;
  return magnitude - kLow <= kHigh - kLow || magnitude == 0;
}

inline double Truth(bool b) { return b ? 1.0 : 0.0; }

}  // namespace

// One calculation in progress and the steps that make it up. Each kind of
// step is a function that does its work and then hands over to the next
// step's function as its last act, so that the compiler turns the hand-over
// into a jump: a calculation runs as one indirect jump per step, and each
// step keeps in registers only what it uses. Work that is rarely needed
// (the range limiter's changes, quality faults) is a call of its own, so
// that the common case needs no stack frame.
//
// The running quality: a calculation combines the quality of each reference
// as it is read, in the order of the cells, with every fault and block
// function in between; that order matters because CombineQuality is not
// associative. Here the references' qualities are only folded in, in that
// order, when a step is about to change the quality and at the end, which
// gives the same result while a calculation without faults never walks
// them.
struct CFormulaEngine::Machine {
  using Handler = void (*)(const FormulaStep* s, double* v, Machine& m);

  Machine(CFormulaEngine& e, const FormulaProgram& p, ChannelID c, FileTime t, FormulaResult& r)
      : engine(e), program(p), channel(c), evaluation_time(t), result(r) {}

  CFormulaEngine& engine;
  const FormulaProgram& program;
  ChannelID channel;
  FileTime evaluation_time;
  // Receives the outcome; its time is kept up to date as samples are read.
  FormulaResult& result;
  // Whether every sample is plain good (0xC0, with or without the
  // not-archived bit), which leaves a good running quality as it is.
  bool plain = true;
  // How many references `quality` has combined.
  uint8_t folded = 0;
  Quality quality = kQualityGood;
  // The quality of each sample, in the order of FormulaProgram::Inputs().
  Quality inputs[kMaxFormulaCells];

  // The running quality as it stands after the first `reads_before`
  // references, for a step that may change it. Requires reads_before to be
  // at least the value of every earlier call (steps run in cell order).
  Quality& QualityAt(uint8_t reads_before) {
    if (folded != reads_before) {
      if (!IsPlainGood()) [[unlikely]] return FoldTo(reads_before);
      folded = reads_before;
    }
    return quality;
  }
  [[gnu::noinline]] Quality& FoldTo(uint8_t reads_before) {
    const uint8_t* const references = program.References().data();
    while (folded < reads_before) quality = Combine(quality, inputs[references[folded++]]);
    return quality;
  }
  // Whether the running quality is good and stays so whatever references
  // are folded in.
  bool IsPlainGood() const { return plain && quality == kQualityGood; }

  static const std::array<Handler, kStepCodes> kHandlers;

  static void Run(const FormulaStep* s, double* v, Machine& m) { kHandlers[s->code](s, v, m); }
  static void Next(const FormulaStep* s, double* v, Machine& m) { kHandlers[s[1].code](s + 1, v, m); }
  static double Argument(const FormulaStep* s, const double* v, const Machine& m, int k) {
    return v[m.program.Arguments()[s->a + k]];
  }
  // Stores `r`, passed through the range limiter, as the result of `s` and
  // goes on.
  static void Store(const FormulaStep* s, double* v, Machine& m, double r) {
    if (!IsInRange(r)) [[unlikely]] return StoreLimited(s, v, m, r);
    v[s->result] = r;
    return Next(s, v, m);
  }
  [[gnu::noinline]] static void StoreLimited(const FormulaStep* s, double* v, Machine& m, double r) {
    v[s->result] = LimitRangeSlow(r, m.QualityAt(s->reads_before));
    return Next(s, v, m);
  }

  template <uint8_t kCode>
  static void Arithmetic(const FormulaStep* s, double* v, Machine& m) {
    const double x = v[s->a];
    const double y = v[s->b];
    double r;
    if constexpr (kCode == kCodeAdd) r = x + y;
    if constexpr (kCode == kCodeSubtract) r = x - y;
    if constexpr (kCode == kCodeMultiply) r = x * y;
    if constexpr (kCode == kCodeDivide) r = x / y;
    if constexpr (kCode == kCodePower) r = std::pow(x, y);
    if constexpr (kCode == kCodeMod) r = std::fmod(x, y);
    return Store(s, v, m, r);
  }

  // Comparisons and logic give 0 or 1, which the limiter leaves alone.
  template <uint8_t kCode>
  static void Comparison(const FormulaStep* s, double* v, Machine& m) {
    const double x = v[s->a];
    const double y = v[s->b];
    bool r;
    if constexpr (kCode == kCodeGreaterEqual) r = x >= y;
    if constexpr (kCode == kCodeLessEqual) r = x <= y;
    if constexpr (kCode == kCodeNotEqual) r = x != y;
    if constexpr (kCode == kCodeGreater) r = x > y;
    if constexpr (kCode == kCodeLess) r = x < y;
    if constexpr (kCode == kCodeEqual) r = x == y;
    if constexpr (kCode == kCodeAnd) r = x != 0.0 && y != 0.0;
    if constexpr (kCode == kCodeOr) r = x != 0.0 || y != 0.0;
    v[s->result] = Truth(r);
    return Next(s, v, m);
  }

  static void BitOperator(const FormulaStep* s, double* v, Machine& m) {
    Quality& q = m.QualityAt(s->reads_before);
    v[s->result] = LimitRange(ApplyBinaryOperator(s->code, v[s->a], v[s->b], q), q);
    return Next(s, v, m);
  }

  static void Negate(const FormulaStep* s, double* v, Machine& m) {
    v[s->result] = -v[s->a];
    return Next(s, v, m);
  }
  static void Not(const FormulaStep* s, double* v, Machine& m) {
    v[s->result] = Truth(v[s->a] == 0.0);
    return Next(s, v, m);
  }
  static void BitNot(const FormulaStep* s, double* v, Machine& m) {
    v[s->result] = ApplyUnaryOperator(kCodeBitNot, v[s->a], m.QualityAt(s->reads_before));
    return Next(s, v, m);
  }

  template <uint8_t kCode>
  static void Math(const FormulaStep* s, double* v, Machine& m) {
    const double x = Argument(s, v, m, 0);
    double r;
    if constexpr (kCode == kCodeSqrt) r = std::sqrt(x);
    if constexpr (kCode == kCodeExp) r = std::exp(x);
    if constexpr (kCode == kCodeLog10) r = std::log10(x);
    if constexpr (kCode == kCodeLog) r = std::log(x);
    if constexpr (kCode == kCodeCeil) r = std::ceil(x);
    if constexpr (kCode == kCodeFloor) r = std::floor(x);
    if constexpr (kCode == kCodeRound) r = std::floor(x + 0.5);
    if constexpr (kCode == kCodeAsin) r = std::asin(x);
    if constexpr (kCode == kCodeAcos) r = std::acos(x);
    if constexpr (kCode == kCodeAtan) r = std::atan(x);
    if constexpr (kCode == kCodeSinh) r = std::sinh(x);
    if constexpr (kCode == kCodeCosh) r = std::cosh(x);
    if constexpr (kCode == kCodeTanh) r = std::tanh(x);
    if constexpr (kCode == kCodeSin) r = std::sin(x);
    if constexpr (kCode == kCodeCos) r = std::cos(x);
    if constexpr (kCode == kCodeTan) r = std::tan(x);
    if constexpr (kCode == kCodeAbs) r = std::fabs(x);
    if constexpr (kCode == kCodeAtan2) r = std::atan2(x, Argument(s, v, m, 1));
    return Store(s, v, m, r);
  }

  template <uint8_t kCode>
  static void Aggregate(const FormulaStep* s, double* v, Machine& m) {
    double r = Argument(s, v, m, 0);
    for (int k = 1; k < s->b; ++k) {
      const double x = Argument(s, v, m, k);
      if constexpr (kCode == kCodeMin) r = x < r ? x : r;
      if constexpr (kCode == kCodeMax) r = x > r ? x : r;
      if constexpr (kCode == kCodeAvg) r += x;
    }
    if constexpr (kCode == kCodeAvg) r /= s->b;
    return Store(s, v, m, r);
  }

  static void If(const FormulaStep* s, double* v, Machine& m) {
    return Store(s, v, m, Argument(s, v, m, 0) != 0.0 ? Argument(s, v, m, 1) : Argument(s, v, m, 2));
  }

  // A block function. The common case, a state this call site found
  // before with nothing but good quality so far, is handled here; the rest
  // by BlockStep.
  template <uint8_t kCode>
  static void Block(const FormulaStep* s, double* v, Machine& m) {
    const BlockStateCache& cache = m.program.BlockCaches()[s->block];
    BlockState* const state = m.engine.block_states_.Cached(cache, m.channel, Argument(s, v, m, 1));
    if (state == nullptr || !m.IsPlainGood() || !BlockFunctionStates::IsPlainCall(*state, cache.count))
        [[unlikely]] {
      return BlockStep(s, v, m);
    }
    m.folded = s->reads_before;
    if (!BlockFunctionStates::AdvancePlain(*state, kCode, Argument(s, v, m, 0))) m.quality = kQualityBlockPending;
    return Store(s, v, m, state->last_result);
  }
  [[gnu::noinline]] static void BlockStep(const FormulaStep* s, double* v, Machine& m) {
    Quality& q = m.QualityAt(s->reads_before);
    const double r = m.engine.block_states_.Step(s->code, m.channel, s->position, Argument(s, v, m, 0),
                                                 Argument(s, v, m, 1), m.engine.lookups_, q,
                                                 m.program.BlockCaches() + s->block);
    v[s->result] = LimitRange(r, q);
    return Next(s, v, m);
  }

  // The functions that take their arguments as an array: time, date, rand,
  // bit, byte and the rosettes. With no arguments, a single 0.
  static void Function(const FormulaStep* s, double* v, Machine& m) {
    double list[kMaxFormulaCells];
    list[0] = 0.0;
    for (int k = 0; k < s->b; ++k) list[k] = Argument(s, v, m, k);
    Quality& q = m.QualityAt(s->reads_before);
    v[s->result] = LimitRange(m.engine.CallFunction(s->code, list, s->b, m.evaluation_time, q), q);
    return Next(s, v, m);
  }

  // The last step (whose reads_before counts every reference) hands out the
  // value of the formula and its quality.
  static void End(const FormulaStep* s, double* v, Machine& m) {
    Quality quality = m.QualityAt(s->reads_before);
    // A formula that is one number is a constant: marked as limited.
    if (m.program.IsConstant()) quality |= kQualityLimitMask;
    m.result.value = v[m.program.ResultSlot()];
    m.result.quality = quality;
  }

  // Steps hold only the codes above (see FormulaProgram).
  [[noreturn]] static void Invalid(const FormulaStep*, double*, Machine&) { std::abort(); }

  template <uint8_t kCode>
  static constexpr Handler HandlerOf() {
    if constexpr (kCode <= kCodeMod) return Arithmetic<kCode>;
    if constexpr (kCode == kCodeShiftLeft || kCode == kCodeShiftRight) return BitOperator;
    if constexpr (kCode >= kCodeGreaterEqual && kCode <= kCodeOr) return Comparison<kCode>;
    if constexpr (kCode >= kCodeXor && kCode <= kCodeBitOr) return BitOperator;
    if constexpr (kCode == kCodeNegate) return Negate;
    if constexpr (kCode == kCodeNot) return Not;
    if constexpr (kCode == kCodeBitNot) return BitNot;
    if constexpr ((kCode >= kCodeSqrt && kCode <= kCodeAbs) || kCode == kCodeAtan2) return Math<kCode>;
    if constexpr (kCode == kCodeMin || kCode == kCodeMax || kCode == kCodeAvg) return Aggregate<kCode>;
    if constexpr (kCode == kCodeIf) return If;
    if constexpr (IsBlockFunctionCode(kCode)) return Block<kCode>;
    if constexpr (kCode == kCodeTime || kCode == kCodeDate || kCode == kCodeBit || kCode == kCodeRand ||
                  kCode == kCodeByte || IsRosetteCode(kCode)) {
      return Function;
    }
    if constexpr (kCode == kStepEnd) return End;
    return Invalid;
  }
  template <size_t... kCodes>
  static constexpr std::array<Handler, sizeof...(kCodes)> MakeHandlers(std::index_sequence<kCodes...>) {
    return {HandlerOf<static_cast<uint8_t>(kCodes)>()...};
  }
};

const std::array<CFormulaEngine::Machine::Handler, kStepCodes> CFormulaEngine::Machine::kHandlers =
    MakeHandlers(std::make_index_sequence<kStepCodes>());

FormulaResult CFormulaEngine::Evaluate(const FormulaCode& code, ChannelID channel,
                                       FileTime evaluation_time, FileTime result_time) {
  FormulaResult result{0.0, kQualityBad, result_time};
  const FormulaProgram& program = code.Program();
  if (program.Empty()) return result;
  double* const v = program.Frame();
  Machine machine(*this, program, channel, evaluation_time, result);

  // The samples, each read once.
  if (const size_t count = program.InputCount(); count != 0) {
    const InputSample* const* samples =
        lookups_ != nullptr ? code.BoundSamples(*lookups_, lookups_installation_) : nullptr;
    if (samples == nullptr) [[unlikely]] samples = FetchSamples(program.Inputs());
    double* const values = v + program.FirstInputSlot();
    FileTime time = result_time;
    Quality mixed = 0;  // any bit other than 0x20 by which a sample differs from good
    for (size_t i = 0; i < count; ++i) {
      const InputSample& sample = *samples[i];
      values[i] = sample.value;
      machine.inputs[i] = sample.quality;
      mixed |= static_cast<Quality>((sample.quality ^ kQualityGood) & ~kQualityNotArchived);
      if (sample.time > time) time = sample.time;
    }
    result.time = time;
    machine.plain = mixed == 0;
  }
  Machine::Run(program.Steps().data(), v, machine);
  return result;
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
