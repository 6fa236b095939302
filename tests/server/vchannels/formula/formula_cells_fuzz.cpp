// Random compiled cells through the loader, the printer, the folder and the
// evaluator. The first byte picks raw cells (mostly refused) or cells whose
// codes are chosen to keep the postfix stack sound and whose references name
// known channels (often runnable). Checks that refused code never runs and that
// folding keeps code runnable.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "server/vchannels/formula/formula_engine.h"
#include "tests/server/vchannels/formula/fake_channels.h"

namespace {

using namespace mv;

constexpr ChannelID kSelf = 0x02000000;

void Require(bool condition) {
  if (!condition) std::abort();
}

struct Setup {
  Setup() : zone(-5 * 3600), engine(clock, zone) {
    for (ChannelID i = 0; i < 8; ++i) {
      channels.Add(0x01000000 + i, "c" + std::to_string(i), i * 1.5 - 3, static_cast<Quality>(i * 37),
                   i * 1000);
    }
    channels.MarkVirtual(kSelf);
    engine.SetLookups(&channels);
  }
  ManualClock clock;
  FixedTimeZone zone;
  FakeChannels channels;
  CFormulaEngine engine;
};

// Maps 9 input bytes onto a cell that keeps the postfix stack sound (given
// `depth` values on it), except when the last byte asks for the raw cell.
FormulaCell MapCell(const uint8_t* bytes, size_t* depth) {
  FormulaCell cell;
  std::memcpy(&cell, bytes, kFormulaCellSize);
  const uint8_t choice = bytes[8];
  if (choice == 0xFF) return cell;  // raw: probably refused
  const int kind = *depth == 0 ? 0 : choice % 4;
  if (kind == 0) {
    ++*depth;
    if (choice & 0x10) return MakeReferenceCell(0x01000000 + bytes[0] % 9, (bytes[1] & 1) != 0);
    double v;
    std::memcpy(&v, bytes, sizeof v);
    if (!std::isfinite(v) || (choice & 0x20)) v = bytes[0] % 12;  // block lengths, selectors
    return MakeNumberCell(v);
  }
  if (kind == 1 && *depth >= 2) {
    --*depth;
    return MakeOperatorCell(bytes[0] % (kLastBinaryCode + 1));
  }
  if (kind == 2) return MakeOperatorCell(kCodeNegate + bytes[0] % 3);
  const auto code = static_cast<uint8_t>(kFirstFunctionCode + bytes[0] % (kLastFunctionCode - kFirstFunctionCode + 1));
  const auto args = static_cast<int16_t>(bytes[1] % (*depth + 1));
  *depth = *depth - static_cast<size_t>(args) + 1;
  return MakeFunctionCell(code, args);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  CFormulaEngine& engine = setup.engine;
  if (size == 0) return 0;
  const bool mapped = (data[0] & 1) != 0;
  std::vector<FormulaCell> cells;
  size_t depth = 0;
  const size_t limit = mapped ? (data[0] >> 2) % kMaxFormulaCells + 1 : SIZE_MAX;
  for (size_t pos = 1; pos + kFormulaCellSize <= size && cells.size() < limit; pos += kFormulaCellSize) {
    if (mapped) {
      cells.push_back(MapCell(data + pos, &depth));
    } else {
      FormulaCell cell;
      std::memcpy(&cell, data + pos, kFormulaCellSize);
      cells.push_back(cell);
    }
  }
  // Mapped code is closed into one expression where room is left.
  while (mapped && depth > 1 && cells.size() < kMaxFormulaCells) {
    cells.push_back(MakeOperatorCell(kCodeAdd));
    --depth;
  }
  // The printer takes any cells.
  std::string text;
  engine.FormatFormula(cells, &text);

  FormulaCode code;
  const HRESULT hr = FormulaCode::Load(cells, &code);
  Require(SUCCEEDED(hr) == IsRunnableFormulaCode(cells));
  if (FAILED(hr)) {
    Require(code.Empty());
    return 0;
  }
  Require(FormulaCode::FromBytes(code.ToBytes(), &code) == S_OK);
  for (int i = 0; i < 3; ++i) engine.Evaluate(code, kSelf, setup.clock.Now() + i, 0);
  FormulaCode folded = code;
  engine.Simplify(&folded);
  Require(IsRunnableFormulaCode(folded.Cells()));
  Require(folded.Size() <= code.Size());
  engine.FormatFormula(folded.Cells(), &text);
  if ((data[0] & 2) != 0) engine.DropBlockStates(kSelf);
  return 0;
}
