#include "server/vchannels/formula/formula_program.h"

#include <algorithm>

namespace mv {

FormulaProgram::FormulaProgram(std::span<const FormulaCell> cells) {
  if (cells.empty() || cells.size() > kMaxFormulaCells) return;
  // First pass: the numbers and the distinct samples, so that their slots
  // are known before the steps name them.
  size_t numbers = 0;
  for (const FormulaCell& cell : cells) {
    if (cell.IsNumber()) {
      frame_.push_back(cell.NumberValue());
      ++numbers;
    } else if (IsReferenceCode(cell.code)) {
      const FormulaInput input{cell.Channel(), cell.code == kCodePreviousSample};
      const auto found = std::find(inputs_.begin(), inputs_.end(), input);
      references_.push_back(static_cast<uint8_t>(found - inputs_.begin()));
      if (found == inputs_.end()) inputs_.push_back(input);
    }
  }
  first_input_ = static_cast<uint8_t>(numbers);
  const auto first_result = static_cast<uint8_t>(numbers + inputs_.size());
  // Second pass: the postfix stack as slots. A result goes to the slot of
  // the stack depth it lands at; its operands sat at that depth or deeper,
  // so no value still needed is overwritten.
  uint8_t stack[kMaxFormulaCells];
  size_t depth = 0;
  size_t max_depth = 0;
  uint8_t next_number = 0;
  uint8_t next_reference = 0;
  auto push = [&](uint8_t slot) {
    stack[depth++] = slot;
    max_depth = std::max(max_depth, depth);
  };
  for (size_t i = 0; i < cells.size(); ++i) {
    const uint8_t code = cells[i].code;
    if (code == kCodeNumber) {
      push(next_number++);
      continue;
    }
    if (IsReferenceCode(code)) {
      push(static_cast<uint8_t>(first_input_ + references_[next_reference++]));
      continue;
    }
    FormulaStep step{code, 0, 0, 0, next_reference, static_cast<uint8_t>(i), 0, code};
    if (IsBinaryCode(code)) {
      step.a = stack[depth - 2];
      step.b = stack[depth - 1];
      depth -= 2;
    } else if (IsUnaryCode(code)) {
      step.a = stack[depth - 1];
      depth -= 1;
    } else {
      const auto count = static_cast<size_t>(cells[i].ArgCount());
      step.a = static_cast<uint8_t>(arguments_.size());
      step.b = static_cast<uint8_t>(count);
      arguments_.insert(arguments_.end(), stack + depth - count, stack + depth);
      depth -= count;
      if (IsBlockFunctionCode(code)) {
        step.block = static_cast<uint8_t>(block_caches_.size());
        block_caches_.emplace_back();
      }
    }
    step.result = static_cast<uint8_t>(first_result + depth);
    push(step.result);
    steps_.push_back(step);
  }
  // Postfix code ends with its last operator or function, if any: that step
  // computes the formula's value.
  if (!steps_.empty()) steps_.back().routine = static_cast<uint8_t>(steps_.back().code + kStepCodes);
  steps_.push_back({kStepEnd, 0, 0, 0, next_reference, 0, 0, kStepEnd});
  result_ = stack[0];
  input_count_ = static_cast<uint8_t>(inputs_.size());
  reference_count_ = next_reference;
  constant_ = cells.size() == 1 && cells[0].IsNumber();
  block_of_input_ = steps_.size() == 2 && IsBlockFunctionCode(steps_[0].code) && inputs_.size() == 1 &&
                    reference_count_ == 1 && arguments_[steps_[0].a] == first_input_;
  // Room for the samples and for the deepest stack of intermediate results.
  frame_.resize(first_result + max_depth, 0.0);
}

}  // namespace mv
