// CVChannelServer: strain-gauge rosettes, whose outputs are virtual channels
// with a formula of one rosette call.
#include <cmath>

#include "platform/mutex.h"
#include "server/vchannels/vchannel_server.h"

namespace mv {

namespace {

// Stores each rosette output as an ordinary virtual channel, so the formula cells alone show which
// channels belong together. Their order is fixed: output number, the two Poisson values, kt,
// modulus, gauges A, B and, for three-gauge types, C, then the function code. SetRosette writes
// this layout, and both it and FindMatchingRosette read it back by position, so the three places
// must change together. Channels count as one rosette when function code and gauges agree.
constexpr size_t kMaxRosetteCells = 10;
constexpr size_t kMaxRosetteMatches = 50;

// The units and preferred exponent of each output. Texts are held as UTF-8
// throughout the server, as clients hand them in.
struct RosetteOutputKind {
  const char* units;
  int16_t exponent;
};
// Row k - 1 belongs to output k: 1 to 3 and 10 to 15 are stresses, 4 to 8 strains and 9 an angle.
// The first byte of the units also picks the limit rule in SetRosette, so editing a unit text can
// change the limits.
constexpr RosetteOutputKind kOutputKinds[kRosetteOutputs] = {
    {"N/mm\xC2\xB2", 9999}, {"N/mm\xC2\xB2", 9999}, {"N/mm\xC2\xB2", 9999}, {"m/m", -6},
    {"m/m", -6},        {"m/m", -6},        {"m/m", -6},        {"m/m", -6},
    {"\xC2\xB0", 0},        {"N/mm\xC2\xB2", 9999}, {"N/mm\xC2\xB2", 9999}, {"N/mm\xC2\xB2", 9999},
    {"N/mm\xC2\xB2", 9999}, {"N/mm\xC2\xB2", 9999}, {"N/mm\xC2\xB2", 9999}};

// Whether the cells are one rosette call: a number (the output), then only
// numbers and latest-sample references, then the rosette function.
bool IsRosetteCells(std::span<const FormulaCell> cells) {
  // Two cells, output and function, are enough to pass, so callers can't assume that each
  // parameter or gauge is present.
  if (cells.size() < 2 || cells.size() > kMaxRosetteCells) return false;
  if (!IsRosetteCode(cells.back().code) || !cells.front().IsNumber()) return false;
  for (size_t i = 1; i + 1 < cells.size(); ++i) {
    if (!cells[i].IsNumber() && cells[i].code != kCodeLatestSample) return false;
  }
  return true;
}

// The channel cell `i` refers to, or nothing.
std::optional<ChannelID> RefAt(std::span<const FormulaCell> cells, size_t i) {
  // The last cell is the function and is excluded, so asking an eight-cell call for cell 7 gives
  // nothing.
  if (i + 1 >= cells.size() || cells[i].code != kCodeLatestSample) return std::nullopt;
  return cells[i].Channel();
}

double NumberAt(std::span<const FormulaCell> cells, size_t i, double fallback) {
  return i + 1 < cells.size() && cells[i].IsNumber() ? cells[i].NumberValue() : fallback;
}

}  // namespace

bool CVChannelServer::IsRosetteChannel(ChannelID id) const {
  MutexLock lock(core_.GlobalLock());
  const CVChannel* channel = Find(id);
  return channel != nullptr && IsRosetteCells(channel->code.Cells());
}

// The parameters come from this channel alone; then the channels with the same function and gauges
// are listed, the asked one among them if the list has room. Poisson values, kt and modulus are
// not compared, so outputs that differ in them still match.
RosetteMatch CVChannelServer::FindMatchingRosette(ChannelID id) const {
  MutexLock lock(core_.GlobalLock());
  RosetteMatch match;
  const CVChannel* channel = Find(id);
  if (channel == nullptr || !IsRosetteCells(channel->code.Cells())) return match;
  const std::span<const FormulaCell> cells = channel->code.Cells();
  const uint8_t function = cells.back().code;
  match.type = static_cast<int16_t>(function - kCodeRosTee);
  match.poisson_spec = NumberAt(cells, 1, 0.3);
  match.poisson_ref = NumberAt(cells, 2, 0.3);
  match.kt = NumberAt(cells, 3, 2.0);
  match.modulus = NumberAt(cells, 4, 210000.0);
  const std::optional<ChannelID> a = RefAt(cells, 5);
  const std::optional<ChannelID> b = RefAt(cells, 6);
  const bool three = cells.size() == 9;
  std::optional<ChannelID> c;
  if (three) c = RefAt(cells, 7);
  match.gauge_a = a ? static_cast<int32_t>(*a) : -1;
  match.gauge_b = b ? static_cast<int32_t>(*b) : -1;
  match.gauge_c = c ? static_cast<int32_t>(*c) : -1;
  // Without its full set of gauges a rosette can't be matched, so the result carries only the
  // parameters and the gauges found.
  if (!a || !b || (three && !c)) return match;
  for (const auto& [other_id, other] : channels_) {
    if (match.output_types.size() >= kMaxRosetteMatches) break;
    const std::span<const FormulaCell> oc = other->code.Cells();
    if (!IsRosetteCells(oc) || oc.back().code != function) continue;
    if (RefAt(oc, 5) != a || RefAt(oc, 6) != b || (three && RefAt(oc, 7) != c)) continue;
    // Outputs count from 1 in the cell and from 0 in the result, so 3 becomes 2.
    match.output_types.push_back(static_cast<int16_t>(std::trunc(oc[0].NumberValue()) - 1));
    match.output_names.push_back(other->name.value_or("") + "\t" + other->description.value_or(""));
  }
  return match;
}

// Works in two passes: matching channels that hold a wanted output are rebuilt in place, then
// missing outputs take over leftover channels before new ones are made. If outputs 1 and 2 exist
// and 1 and 3 are wanted, the first channel is rebuilt, the second becomes output 3 and none is
// removed.
bool CVChannelServer::SetRosette(const RosetteRequest& r) {
  if (r.type < 0 || r.type > 2) return false;
  for (double v : {r.poisson_spec, r.poisson_ref, r.kt, r.modulus}) {
    if (!std::isfinite(v)) return false;
  }
  MutexLock lock(core_.GlobalLock());
  const uint8_t function = static_cast<uint8_t>(kCodeRosTee + r.type);
  const bool three = r.type != 0;
  auto wanted = [&](int k) { return r.names[k - 1].has_value() && !r.names[k - 1]->empty(); };

  // The limits of each output follow gauge A's limits.
  CoreChannelInfo gauge;
  double lower_a = 0.0, upper_a = 1.0;
  if (core_.GetChannelInformation(r.gauge_a, &gauge)) {
    lower_a = gauge.lower_limit;
    upper_a = gauge.upper_limit;
  }
  auto limits = [&](int k, double* lower, double* upper) {
    const char first = kOutputKinds[k - 1].units[0];
    if (first == 'N') {
      *lower = std::trunc((lower_a * r.modulus + 99) / 100) * 100;
      *upper = std::trunc((upper_a * r.modulus + 99) / 100) * 100;
    } else if (first == 'm') {
      *lower = std::trunc(lower_a * 1000) / 1000;
      *upper = std::trunc(upper_a * 1000) / 1000;
    } else {
      *lower = -90.0;
      *upper = 90.0;
    }
  };
  // Gives channel `id` the rosette code of output k and the output's
  // properties.
  auto build = [&](ChannelID id, int k) REQUIRES(core_.GlobalLock()) {
    std::vector<FormulaCell> cells = {MakeNumberCell(k),          MakeNumberCell(r.poisson_spec),
                                      MakeNumberCell(r.poisson_ref), MakeNumberCell(r.kt),
                                      MakeNumberCell(r.modulus),   MakeReferenceCell(r.gauge_a, false),
                                      MakeReferenceCell(r.gauge_b, false)};
    if (three) cells.push_back(MakeReferenceCell(r.gauge_c, false));
    // The count is the number of cells before the function: output, four parameters and two or
    // three gauges, so 7 or 8.
    cells.push_back(MakeFunctionCell(function, static_cast<int16_t>(three ? 8 : 7)));
    FormulaCode code;
    if (SUCCEEDED(FormulaCode::Load(cells, &code))) (void)SetFormulaCode(id, code, true);
    const CVChannel* channel = Find(id);
    VChannelProperties p;
    p.name = r.names[k - 1];
    p.description = r.descriptions[k - 1].value_or("");
    p.units = kOutputKinds[k - 1].units;
    p.exponent = kOutputKinds[k - 1].exponent;
    limits(k, &p.lower_limit, &p.upper_limit);
    // SetChannel overwrites the digits too, so they are copied from the channel to survive the
    // rebuild.
    p.digits = channel->digits;
    p.post_comma_digits = channel->post_comma_digits;
    ChannelID target = id;
    SetChannel(&target, p, false);
  };

  bool handled[kRosetteOutputs + 1] = {};
  std::vector<ChannelID> existing;
  for (const auto& [id, channel] : channels_) existing.push_back(id);
  std::vector<ChannelID> spares;
  for (ChannelID id : existing) {
    const std::span<const FormulaCell> cells = Find(id)->code.Cells();
    if (!IsRosetteCells(cells) || cells.back().code != function) continue;
    if (RefAt(cells, 5) != r.gauge_a || RefAt(cells, 6) != r.gauge_b) continue;
    if (cells.size() > 8 && RefAt(cells, 7) != r.gauge_c) continue;
    // Taken out before build replaces the code that cells views; cells must not be read after that
    // call.
    const double k = std::trunc(cells[0].NumberValue());
    if (k >= 1 && k <= kRosetteOutputs && wanted(static_cast<int>(k)) && !handled[static_cast<int>(k)]) {
      build(id, static_cast<int>(k));
      handled[static_cast<int>(k)] = true;
    } else if (spares.size() < kMaxRosetteMatches) {
      // Unwanted outputs, duplicates of a handled one and numbers outside 1 to 15 land here. Once
      // 50 are held, further ones are left as they are.
      spares.push_back(id);
    }
  }
  size_t next_spare = 0;
  for (int k = 1; k <= kRosetteOutputs; ++k) {
    if (!wanted(k) || handled[k]) continue;
    ChannelID id = kNoChannel;
    if (next_spare < spares.size()) {
      id = spares[next_spare++];
    } else {
      VChannelProperties p;
      p.name = r.names[k - 1];
      p.description = r.descriptions[k - 1].value_or("");
      p.units = kOutputKinds[k - 1].units;
      p.exponent = kOutputKinds[k - 1].exponent;
      SetChannel(&id, p, false);
      // No channel number is free: this output is skipped, and the method still returns true.
      if (id == kNoChannel) continue;
    }
    build(id, k);
    handled[k] = true;
  }
  for (size_t i = next_spare; i < spares.size(); ++i) RemoveVirtualChannel(spares[i], true);
  return true;
}

std::vector<std::pair<ChannelID, std::string>> CVChannelServer::GetPossibleRosetteInputs(size_t n) {
  MutexLock lock(core_.GlobalLock());
  return core_.GetPossibleRosetteInputs(n);
}

}  // namespace mv
