#ifndef MV_TESTS_SERVER_VCHANNELS_FORMULA_REFERENCE_EVALUATOR_H_
#define MV_TESTS_SERVER_VCHANNELS_FORMULA_REFERENCE_EVALUATOR_H_

#include <algorithm>
#include <span>
#include <vector>

#include "common/combine_quality.h"
#include "server/vchannels/formula/block_functions.h"
#include "server/vchannels/formula/formula_calendar.h"
#include "server/vchannels/formula/formula_cell.h"
#include "server/vchannels/formula/formula_engine.h"
#include "server/vchannels/formula/formula_operations.h"
#include "server/vchannels/formula/range_limiter.h"

namespace mv {

// The calculation of compiled code as a plain stack machine that walks the
// cells one by one: every sample read when its cell comes, every quality
// combined at once, no decoding and no shortcuts. The yardstick against
// which tests hold CFormulaEngine::Evaluate. "rand" is not supported (its
// generator is the engine's own). Keeps its own block-function states.
class ReferenceEvaluator {
 public:
  // `lookups` (may be null) and `zone` must outlive the evaluator.
  ReferenceEvaluator(const FormulaLookups* lookups, const TimeZone& zone) : lookups_(lookups), zone_(zone) {}

  // Requires runnable code and an evaluation time other than 0.
  FormulaResult Evaluate(std::span<const FormulaCell> cells, ChannelID channel, FileTime evaluation_time,
                         FileTime result_time) {
    if (cells.empty()) return {0.0, kQualityBad, result_time};
    std::vector<double> stack;
    Quality quality = kQualityGood;
    FileTime time = result_time;
    for (size_t i = 0; i < cells.size(); ++i) {
      const FormulaCell& cell = cells[i];
      const uint8_t code = cell.code;
      if (cell.IsNumber()) {
        stack.push_back(cell.NumberValue());
      } else if (IsReferenceCode(code)) {
        const InputSample s = lookups_ != nullptr
                                  ? lookups_->GetInputSample(cell.Channel(), code == kCodePreviousSample)
                                  : InputSample{};
        quality = CombineQuality(quality, s.quality);
        time = std::max(time, s.time);
        stack.push_back(s.value);
      } else if (IsBinaryCode(code)) {
        const double b = stack.back();
        stack.pop_back();
        stack.back() = LimitRange(ApplyBinaryOperator(code, stack.back(), b, quality), quality);
      } else if (IsUnaryCode(code)) {
        stack.back() = ApplyUnaryOperator(code, stack.back(), quality);
      } else {
        const auto count = static_cast<size_t>(cell.ArgCount());
        std::vector<double> args(stack.end() - static_cast<std::ptrdiff_t>(count), stack.end());
        stack.resize(stack.size() - count);
        if (args.empty()) args.push_back(0.0);
        double value;
        if (code == kCodeTime) {
          value = FormulaTime(args[0], evaluation_time, zone_);
        } else if (code == kCodeDate) {
          value = FormulaDate(args[0], evaluation_time, zone_);
        } else if (IsBlockFunctionCode(code)) {
          value = blocks_.Step(code, channel, i, args[0], args[1], lookups_, quality);
        } else {
          value = ApplyPlainFunction(code, args.data(), static_cast<int>(count), quality);
        }
        stack.push_back(LimitRange(value, quality));
      }
    }
    if (cells.size() == 1 && cells[0].IsNumber()) quality |= kQualityLimitMask;
    return {stack[0], quality, time};
  }

  void DropBlockStates(ChannelID channel) { blocks_.Drop(channel); }

 private:
  const FormulaLookups* lookups_;
  const TimeZone& zone_;
  BlockFunctionStates blocks_;
};

}  // namespace mv

#endif  // MV_TESTS_SERVER_VCHANNELS_FORMULA_REFERENCE_EVALUATOR_H_
