/*
 * Builds the cells of compiled formulas, each from a zeroed cell because operator== compares the
 * whole payload, used or not.
 */
#include "server/vchannels/formula/formula_cell.h"

namespace mv {

FormulaCell MakeNumberCell(double value) {
  FormulaCell cell{};
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  cell.StoreLittle64(bits);
  cell.code = kCodeNumber;
  return cell;
}

FormulaCell MakeReferenceCell(ChannelID id, bool previous) {
  FormulaCell cell{};
  cell.StoreLittle64(id);
  cell.code = previous ? kCodePreviousSample : kCodeLatestSample;
  return cell;
}

FormulaCell MakeOperatorCell(uint8_t code) {
  FormulaCell cell{};
  cell.code = code;
  return cell;
}

FormulaCell MakeFunctionCell(uint8_t code, int16_t arg_count) {
  FormulaCell cell{};
  // Going through unsigned keeps the bit pattern: -1 is stored as 0xFF, 0xFF and ArgCount reads
  // back -1.
  const auto n = static_cast<uint16_t>(arg_count);
  cell.payload[0] = static_cast<uint8_t>(n & 0xFF);
  cell.payload[1] = static_cast<uint8_t>(n >> 8);
  cell.code = code;
  return cell;
}

}  // namespace mv
