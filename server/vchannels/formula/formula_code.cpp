/*
 * Guards the way into FormulaCode and converts it to and from stored bytes. Cells from outside
 * pass a check that replays the postfix code with a counter in place of a value stack; only then
 * is a FormulaCode built, which also decodes its program. Sample addresses are cached in mutable
 * members and taken again when their stamps no longer match.
 */
#include "server/vchannels/formula/formula_code.h"

#include <cmath>
#include <cstring>

#include "server/vchannels/formula/formula_token_table.h"

namespace mv {

// Tracks only how many values the stack would hold. For two numbers and a binary operator `depth`
// goes 1, 2, 1, while two numbers alone end at 2 and are refused.
bool IsRunnableFormulaCode(std::span<const FormulaCell> cells) {
  if (cells.size() > kMaxFormulaCells) return false;
  size_t depth = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    const FormulaCell& cell = cells[i];
    const uint8_t code = cell.code;
    if (code == kCodeNumber) {
      if (!std::isfinite(cell.NumberValue())) return false;
      ++depth;
    } else if (IsReferenceCode(code)) {
      if (cell.Channel() == kOwnChannelRef) return false;
      ++depth;
    } else if (IsBinaryCode(code)) {
      if (depth < 2) return false;
      --depth;
    } else if (IsUnaryCode(code)) {
      if (depth < 1) return false;
    } else if (IsFunctionCode(code)) {
      const TokenInfo& info = TokenInfoOf(code);
      const int16_t args = cell.ArgCount();
      if (args < info.min_args || args > info.max_args) return false;
      if (depth < static_cast<size_t>(args)) return false;
      if (IsBlockFunctionCode(code)) {
        const bool length_ok = i > 0 && cells[i - 1].IsNumber() &&
                               cells[i - 1].NumberValue() >= 1.0 &&
                               cells[i - 1].NumberValue() <= kMaxBlockLength;
        if (!length_ok) return false;
      }
      // One result replaces the arguments: three arguments at depth 3 leave 1, and a call without
      // arguments adds 1.
      depth = depth - static_cast<size_t>(args) + 1;
    } else {
      return false;  // separators, parentheses, unary plus and unknown codes
    }
  }
  return cells.empty() || depth == 1;
}

HRESULT FormulaCode::Load(std::span<const FormulaCell> cells, FormulaCode* out) {
  if (out == nullptr) return E_POINTER;
  if (!IsRunnableFormulaCode(cells)) return E_INVALIDARG;
  *out = FormulaCode(std::vector<FormulaCell>(cells.begin(), cells.end()));
  return S_OK;
}

HRESULT FormulaCode::FromBytes(std::span<const uint8_t> bytes, FormulaCode* out) {
  if (out == nullptr) return E_POINTER;
  // 18 bytes make two cells, 20 are refused. Bounding the size here turns an oversized block away
  // before memory is allocated for it.
  if (bytes.size() % kFormulaCellSize != 0 || bytes.size() > kMaxFormulaCells * kFormulaCellSize) {
    return E_INVALIDARG;
  }
  std::vector<FormulaCell> cells(bytes.size() / kFormulaCellSize);
  if (!bytes.empty()) std::memcpy(cells.data(), bytes.data(), bytes.size());
  return Load(cells, out);
}

const InputSample* const* FormulaCode::BindSamples(const FormulaLookups& lookups, uint64_t installation,
                                                   uint64_t generation) const {
  const std::span<const FormulaInput> inputs = program_.Inputs();
  bound_.resize(inputs.size());
  bound_complete_ = true;
  for (size_t i = 0; i < inputs.size(); ++i) {
    bound_[i] = lookups.FindSample(inputs[i].channel, inputs[i].previous);
    if (bound_[i] == nullptr) bound_complete_ = false;
  }
  // Stamped even when a sample was missing, so the null answer is cached too and FindSample is not
  // asked again until a stamp changes.
  bound_installation_ = installation;
  bound_generation_ = generation;
  return bound_complete_ ? bound_.data() : nullptr;
}

std::vector<uint8_t> FormulaCode::ToBytes() const {
  std::vector<uint8_t> bytes(cells_.size() * kFormulaCellSize);
  if (!bytes.empty()) std::memcpy(bytes.data(), cells_.data(), bytes.size());
  return bytes;
}

}  // namespace mv
