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
#include "server/vchannels/formula/formula_engine.h"
#include "server/vchannels/formula/formula_operations.h"
#include "server/vchannels/formula/range_limiter.h"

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
  // The samples, in the order of FormulaProgram::Inputs(); none changes
  // during a calculation. Their qualities are read from here when folded,
  // not copied up front: faults are rare, and a calculation that stores
  // less has fewer stores for its loads to wait behind.
  const InputSample* const* samples = nullptr;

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
    while (folded < reads_before) quality = Combine(quality, samples[references[folded++]]->quality);
    return quality;
  }
  // Whether the running quality is good and stays so whatever references
  // are folded in.
  bool IsPlainGood() const { return plain && quality == kQualityGood; }

  static const std::array<Handler, kStepRoutines> kHandlers;

  static void Run(const FormulaStep* s, double* v, Machine& m) { kHandlers[s->routine](s, v, m); }
  static void Next(const FormulaStep* s, double* v, Machine& m) { kHandlers[s[1].routine](s + 1, v, m); }
  static double Argument(const FormulaStep* s, const double* v, const Machine& m, int k) {
    return v[m.program.Arguments()[s->a + k]];
  }
  // Takes `r` as the result of `s`. The last step (kLast, whose
  // reads_before counts every reference) hands out the formula's value and
  // quality; the others store `r` and go on.
  template <bool kLast>
  static void Put(const FormulaStep* s, double* v, Machine& m, double r) {
    if constexpr (kLast) {
      m.result.value = r;
      m.result.quality = m.QualityAt(s->reads_before);
    } else {
      v[s->result] = r;
      return Next(s, v, m);
    }
  }
  // Put of `r` passed through the range limiter.
  template <bool kLast>
  static void Store(const FormulaStep* s, double* v, Machine& m, double r) {
    if (!IsInRange(r)) [[unlikely]] return StoreLimited<kLast>(s, v, m, r);
    return Put<kLast>(s, v, m, r);
  }
  template <bool kLast>
  [[gnu::noinline]] static void StoreLimited(const FormulaStep* s, double* v, Machine& m, double r) {
    return Put<kLast>(s, v, m, LimitRangeSlow(r, m.QualityAt(s->reads_before)));
  }

  template <uint8_t kCode, bool kLast>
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
    return Store<kLast>(s, v, m, r);
  }

  // Comparisons and logic give 0 or 1, which the limiter leaves alone.
  template <uint8_t kCode, bool kLast>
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
    return Put<kLast>(s, v, m, Truth(r));
  }

  template <bool kLast>
  static void BitOperator(const FormulaStep* s, double* v, Machine& m) {
    Quality& q = m.QualityAt(s->reads_before);
    return Put<kLast>(s, v, m, LimitRange(ApplyBinaryOperator(s->code, v[s->a], v[s->b], q), q));
  }

  template <bool kLast>
  static void Negate(const FormulaStep* s, double* v, Machine& m) {
    return Put<kLast>(s, v, m, -v[s->a]);
  }
  template <bool kLast>
  static void Not(const FormulaStep* s, double* v, Machine& m) {
    return Put<kLast>(s, v, m, Truth(v[s->a] == 0.0));
  }
  template <bool kLast>
  static void BitNot(const FormulaStep* s, double* v, Machine& m) {
    return Put<kLast>(s, v, m, ApplyUnaryOperator(kCodeBitNot, v[s->a], m.QualityAt(s->reads_before)));
  }

  template <uint8_t kCode, bool kLast>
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
    return Store<kLast>(s, v, m, r);
  }

  template <uint8_t kCode, bool kLast>
  static void Aggregate(const FormulaStep* s, double* v, Machine& m) {
    double r = Argument(s, v, m, 0);
    for (int k = 1; k < s->b; ++k) {
      const double x = Argument(s, v, m, k);
      if constexpr (kCode == kCodeMin) r = x < r ? x : r;
      if constexpr (kCode == kCodeMax) r = x > r ? x : r;
      if constexpr (kCode == kCodeAvg) r += x;
    }
    if constexpr (kCode == kCodeAvg) r /= s->b;
    return Store<kLast>(s, v, m, r);
  }

  template <bool kLast>
  static void If(const FormulaStep* s, double* v, Machine& m) {
    return Store<kLast>(s, v, m, Argument(s, v, m, 0) != 0.0 ? Argument(s, v, m, 1) : Argument(s, v, m, 2));
  }

  // A block function. The common case, a state this call site found
  // before with nothing but good quality so far, is handled here; the rest
  // by BlockStep.
  template <uint8_t kCode, bool kLast>
  static void Block(const FormulaStep* s, double* v, Machine& m) {
    const BlockStateCache& cache = m.program.BlockCaches()[s->block];
    BlockState* const state = m.engine.block_states_.Cached(cache, m.channel, Argument(s, v, m, 1));
    if (state == nullptr || !m.IsPlainGood() || !BlockFunctionStates::IsPlainCall(*state, cache.count))
        [[unlikely]] {
      return BlockStep<kLast>(s, v, m);
    }
    m.folded = s->reads_before;
    if (!BlockFunctionStates::AdvancePlain(*state, kCode, Argument(s, v, m, 0))) m.quality = kQualityBlockPending;
    return Store<kLast>(s, v, m, state->last_result);
  }
  template <bool kLast>
  [[gnu::noinline]] static void BlockStep(const FormulaStep* s, double* v, Machine& m) {
    Quality& q = m.QualityAt(s->reads_before);
    const double r = m.engine.block_states_.Step(s->code, m.channel, s->position, Argument(s, v, m, 0),
                                                 Argument(s, v, m, 1), m.engine.lookups_, q,
                                                 m.program.BlockCaches() + s->block);
    return Put<kLast>(s, v, m, LimitRange(r, q));
  }

  // The functions that take their arguments as an array: time, date, rand,
  // bit, byte and the rosettes. With no arguments, a single 0.
  template <bool kLast>
  static void Function(const FormulaStep* s, double* v, Machine& m) {
    double list[kMaxFormulaCells];
    list[0] = 0.0;
    for (int k = 0; k < s->b; ++k) list[k] = Argument(s, v, m, k);
    Quality& q = m.QualityAt(s->reads_before);
    const double r = m.engine.CallFunction(s->code, list, s->b, m.evaluation_time, q);
    return Put<kLast>(s, v, m, LimitRange(r, q));
  }

  // The step after the last, reached only by code without operators and
  // functions (a number or a sample), hands out the formula's value and
  // quality.
  static void End(const FormulaStep* s, double* v, Machine& m) {
    Quality quality = m.QualityAt(s->reads_before);
    // A formula that is one number is a constant: marked as limited.
    if (m.program.IsConstant()) quality |= kQualityLimitMask;
    m.result.value = v[m.program.ResultSlot()];
    m.result.quality = quality;
  }

  // The calculation of code that is one block function of one sample
  // (FormulaProgram::IsBlockOfInput), with look-ups installed, in the
  // common case: the sample's address is kept, its quality is plain good
  // and the call site's state is cached with good quality so far. Gives
  // what the steps would give, without copying the sample into the slots
  // and without stepping. Returns false, having changed nothing, when the
  // case does not hold.
  static bool RunBlockOfInput(CFormulaEngine& e, const FormulaCode& code, ChannelID channel,
                              FormulaResult& result) {
    const InputSample* const* samples = code.BoundSamples(*e.lookups_, e.lookups_installation_);
    if (samples == nullptr) [[unlikely]] return false;
    const InputSample& sample = *samples[0];
    const FormulaProgram& program = code.Program();
    const FormulaStep& step = program.Steps()[0];
    const BlockStateCache& cache = program.BlockCaches()[step.block];
    const double length = program.Frame()[program.Arguments()[step.a + 1]];
    BlockState* const state = e.block_states_.Cached(cache, channel, length);
    if (state == nullptr || (sample.quality & ~kQualityNotArchived) != kQualityGood ||
        !BlockFunctionStates::IsPlainCall(*state, cache.count)) [[unlikely]] {
      return false;
    }
    if (sample.time > result.time) result.time = sample.time;
    const bool finished = BlockFunctionStates::AdvancePlain(*state, step.code, sample.value);
    Quality quality = finished ? kQualityGood : kQualityBlockPending;
    result.value = LimitRange(state->last_result, quality);
    result.quality = quality;
    return true;
  }

  // Evaluate of any code, through the steps, into `result`, which holds 0,
  // bad quality and the result time.
  [[gnu::always_inline]] static void Calculate(CFormulaEngine& engine, const FormulaCode& code,
                                               ChannelID channel, FileTime evaluation_time,
                                               FormulaResult& result);

  // Steps hold only the codes above (see FormulaProgram).
  [[noreturn]] static void Invalid(const FormulaStep*, double*, Machine&) { std::abort(); }

  template <uint8_t kCode, bool kLast>
  static constexpr Handler HandlerOf() {
    if constexpr (kCode <= kCodeMod) return Arithmetic<kCode, kLast>;
    if constexpr (kCode == kCodeShiftLeft || kCode == kCodeShiftRight) return BitOperator<kLast>;
    if constexpr (kCode >= kCodeGreaterEqual && kCode <= kCodeOr) return Comparison<kCode, kLast>;
    if constexpr (kCode >= kCodeXor && kCode <= kCodeBitOr) return BitOperator<kLast>;
    if constexpr (kCode == kCodeNegate) return Negate<kLast>;
    if constexpr (kCode == kCodeNot) return Not<kLast>;
    if constexpr (kCode == kCodeBitNot) return BitNot<kLast>;
    if constexpr ((kCode >= kCodeSqrt && kCode <= kCodeAbs) || kCode == kCodeAtan2) return Math<kCode, kLast>;
    if constexpr (kCode == kCodeMin || kCode == kCodeMax || kCode == kCodeAvg) return Aggregate<kCode, kLast>;
    if constexpr (kCode == kCodeIf) return If<kLast>;
    if constexpr (IsBlockFunctionCode(kCode)) return Block<kCode, kLast>;
    if constexpr (kCode == kCodeTime || kCode == kCodeDate || kCode == kCodeBit || kCode == kCodeRand ||
                  kCode == kCodeByte || IsRosetteCode(kCode)) {
      return Function<kLast>;
    }
    if constexpr (kCode == kStepEnd && !kLast) return End;
    return Invalid;
  }
  // Routine r runs code r % kStepCodes, as the last step from kStepCodes on.
  template <size_t... kRoutines>
  static constexpr std::array<Handler, sizeof...(kRoutines)> MakeHandlers(std::index_sequence<kRoutines...>) {
    return {HandlerOf<static_cast<uint8_t>(kRoutines % kStepCodes), (kRoutines >= kStepCodes)>()...};
  }
};

const std::array<CFormulaEngine::Machine::Handler, kStepRoutines> CFormulaEngine::Machine::kHandlers =
    MakeHandlers(std::make_index_sequence<kStepRoutines>());

inline void CFormulaEngine::Machine::Calculate(CFormulaEngine& engine, const FormulaCode& code,
                                               ChannelID channel, FileTime evaluation_time,
                                               FormulaResult& result) {
  const FileTime result_time = result.time;
  const FormulaProgram& program = code.Program();
  if (program.Empty()) return;
  double* const v = program.Frame();
  Machine machine(engine, program, channel, evaluation_time, result);

  // The samples, each read once.
  if (const size_t count = program.InputCount(); count != 0) {
    const FormulaLookups* const lookups = engine.lookups_;
    const InputSample* const* samples =
        lookups != nullptr ? code.BoundSamples(*lookups, engine.lookups_installation_) : nullptr;
    if (samples == nullptr) [[unlikely]] samples = engine.FetchSamples(program.Inputs());
    double* const values = v + program.FirstInputSlot();
    FileTime time = result_time;
    Quality mixed = 0;  // every bit by which some sample's quality differs from good
    for (size_t i = 0; i < count; ++i) {
      const InputSample& sample = *samples[i];
      values[i] = sample.value;
      mixed = static_cast<Quality>(mixed | (sample.quality ^ kQualityGood));
      if (sample.time > time) time = sample.time;
    }
    result.time = time;
    machine.samples = samples;
    machine.plain = (mixed & ~kQualityNotArchived) == 0;
  }
  Run(program.Steps().data(), v, machine);
}

FormulaResult CFormulaEngine::Evaluate(const FormulaCode& code, ChannelID channel,
                                       FileTime evaluation_time, FileTime result_time) {
  FormulaResult result{0.0, kQualityBad, result_time};
  // The block function of one sample has a path of its own, which needs
  // none of the set-up of a general calculation.
  if (code.Program().IsBlockOfInput() && lookups_ != nullptr &&
      Machine::RunBlockOfInput(*this, code, channel, result)) {
    return result;
  }
  Machine::Calculate(*this, code, channel, evaluation_time, result);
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
