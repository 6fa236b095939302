/*
 * Holds the table of rosette outputs and the rules for a valid rosette, and turns one output into
 * the server's stored formula code. Output numbers count from 1 and index the table, the names and
 * the descriptions at k - 1. DefaultRosette fills a definition without judging it, and
 * CheckRosette is the gate before it is built. RosetteCodeBytes makes no such check of its own and
 * expects a type and gauges that have passed one.
 */
#include "controls/vchannel/rosette.h"

#include <cmath>

#include "server/vchannels/formula/formula_cell.h"
#include "server/vchannels/formula/formula_code.h"

namespace mv {
namespace {

// The escapes are the UTF-8 bytes of the superscript two, so the text does not depend on the
// encoding of the source.
constexpr const char* kStress = "N/mm\xC2\xB2";
constexpr const char* kStrain = "m/m";

// The order is fixed: entry k - 1 is output k, and k is also the first argument of the server's
// formula. Moving an entry would change what existing output numbers mean and break the default
// lists below.
constexpr RosetteOutputInfo kOutputs[kRosetteOutputCount] = {
    {"E_epsA", "gauge A strain times the modulus", kStress, 9999, true},
    {"E_epsB", "gauge B strain times the modulus", kStress, 9999, true},
    {"E_epsC", "gauge C strain times the modulus", kStress, 9999, false},
    {"epsA", "gauge A strain, corrected for transverse sensitivity", kStrain, -6, true},
    {"epsB", "gauge B strain, corrected for transverse sensitivity", kStrain, -6, true},
    {"epsC", "gauge C strain, corrected for transverse sensitivity", kStrain, -6, false},
    {"eps1", "largest principal strain", kStrain, -6, false},
    {"eps2", "smallest principal strain", kStrain, -6, false},
    {"phi", "angle of the principal direction from gauge A", "\xC2\xB0", 0, false},
    {"sigma1", "largest principal stress", kStress, 9999, false},
    {"sigma2", "smallest principal stress", kStress, 9999, false},
    {"sigmaX", "normal stress in the direction of gauge A", kStress, 9999, true},
    {"sigmaY", "normal stress at right angles to gauge A", kStress, 9999, true},
    {"tauXY", "shear stress", kStress, 9999, false},
    {"sigmaV", "equivalent (von Mises) stress", kStress, 9999, false}};

// sigmaX and sigmaY.
constexpr int kTeeDefaults[] = {12, 13};
// eps1, eps2, phi, sigma1, sigma2 and sigmaV.
constexpr int kThreeGaugeDefaults[] = {7, 8, 9, 10, 11, 15};

// Any value but the tee counts as three gauges, even an unknown one; RosetteProvides and
// CheckRosette therefore test the range first.
bool ThreeGauges(int16_t type) { return type != kRosetteTee; }

}  // namespace

const RosetteOutputInfo& RosetteOutput(int k) {
  // A number outside 1 to 15 falls back to output 1 instead of reading past the table.
  return kOutputs[k >= 1 && k <= kRosetteOutputCount ? k - 1 : 0];
}

bool RosetteProvides(int16_t type, int k) {
  if (k < 1 || k > kRosetteOutputCount || type < kRosetteTee || type > kRosetteRectangular) {
    return false;
  }
  return ThreeGauges(type) || kOutputs[k - 1].tee;
}

const char* RosetteTypeName(int16_t type) {
  switch (type) {
    case kRosetteTee: return "Tee";
    case kRosetteDelta: return "Delta";
    // Covers the rectangular type and any unknown number.
    default: return "Rectangular";
  }
}

RosetteDefinition DefaultRosette(int16_t type, const std::array<int32_t, 3>& gauges,
                                 const std::string& stem) {
  RosetteDefinition rosette;
  rosette.parameters.type = type;
  rosette.gauges = gauges;
  if (!ThreeGauges(type)) rosette.gauges[2] = 0;
  // Naming an output is what makes it wanted; the outputs not passed here keep empty names.
  auto want = [&](int k) {
    rosette.names[k - 1] = stem + "_" + kOutputs[k - 1].suffix;
    rosette.descriptions[k - 1] = kOutputs[k - 1].description;
  };
  if (ThreeGauges(type)) {
    for (const int k : kThreeGaugeDefaults) want(k);
  } else {
    for (const int k : kTeeDefaults) want(k);
  }
  return rosette;
}

// Stops at the first fault, so *error tells of one thing only; error may be null. The type is
// tested first because the later rules depend on it.
bool CheckRosette(const RosetteDefinition& rosette, std::string* error) {
  const RosetteParameters& p = rosette.parameters;
  auto fail = [error](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (p.type < kRosetteTee || p.type > kRosetteRectangular) return fail("Unknown rosette type");
  for (const double v : {p.poisson_spec, p.poisson_ref, p.kt, p.modulus}) {
    if (!std::isfinite(v)) return fail("The rosette's material values must be numbers");
  }
  const auto& g = rosette.gauges;
  // 0 stands for no gauge, and the same channel cannot serve as both A and B.
  if (g[0] == 0 || g[1] == 0 || g[0] == g[1]) return fail("The rosette needs gauges A and B");
  if (ThreeGauges(p.type) && (g[2] == 0 || g[2] == g[0] || g[2] == g[1])) {
    return fail("A delta or rectangular rosette needs gauge C");
  }
  bool any = false;
  for (int k = 1; k <= kRosetteOutputCount; ++k) {
    if (rosette.names[k - 1].empty()) continue;
    // A tee that names output 7, for example, fails with "A Tee rosette has no output eps1".
    if (!RosetteProvides(p.type, k)) {
      return fail(std::string("A ") + RosetteTypeName(p.type) + " rosette has no output " +
                  kOutputs[k - 1].suffix);
    }
    any = true;
  }
  if (!any) return fail("Name at least one output of the rosette");
  return true;
}

std::vector<uint8_t> RosetteCodeBytes(const RosetteParameters& p,
                                      const std::array<int32_t, 3>& gauges, int k) {
  const bool three = ThreeGauges(p.type);
  // The arguments come first, in the order of the formula's parameters, and the function cell
  // follows them.
  std::vector<FormulaCell> cells = {MakeNumberCell(k),
                                    MakeNumberCell(p.poisson_spec),
                                    MakeNumberCell(p.poisson_ref),
                                    MakeNumberCell(p.kt),
                                    MakeNumberCell(p.modulus),
                                    MakeReferenceCell(static_cast<ChannelID>(gauges[0]), false),
                                    MakeReferenceCell(static_cast<ChannelID>(gauges[1]), false)};
  if (three) cells.push_back(MakeReferenceCell(static_cast<ChannelID>(gauges[2]), false));
  // Adding the type to the tee's code relies on the codes of the three functions following each
  // other as tee, delta, rectangular. The argument count is the output number, four material
  // values and two gauges, 7 in all, or 8 with gauge C.
  cells.push_back(MakeFunctionCell(static_cast<uint8_t>(kCodeRosTee + p.type),
                                   static_cast<int16_t>(three ? 8 : 7)));
  FormulaCode code;
  // An empty result tells the caller that the cells could not be loaded as a formula.
  if (FAILED(FormulaCode::Load(cells, &code))) return {};
  return code.ToBytes();
}

}  // namespace mv
