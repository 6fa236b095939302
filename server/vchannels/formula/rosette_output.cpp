/*
 * Turns the strains of two or three gauges into the one output that k selects. RosetteOutput
 * rejects inputs that would divide by zero, derives the correction factor c and hands over to
 * TeeOutput or ThreeGaugeOutput by layout. The three-gauge path computes the whole chain, from
 * corrected strains through principal strains and direction to stresses, before it picks a value.
 * RosetteOutput then replaces an unusable result by 0 with bad quality.
 */
#include "server/vchannels/formula/rosette_output.h"

#include <cmath>
#include <numbers>

#include "common/combine_quality.h"

namespace mv {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// The principal direction from the difference terms of a delta or
// rectangular rosette.
double PrincipalAngle(double s, double d) {
  constexpr double kQuarter = std::numbers::pi / 4;
  constexpr double kHalf = std::numbers::pi / 2;
  // The ratio below would divide by zero; the direction is then 45 degrees to either side, and +45
  // when s is 0 as well.
  if (d == 0.0) return s >= 0.0 ? kQuarter : -kQuarter;
  const double phi0 = 0.5 * std::atan(std::fabs(s / d));
  if (d > 0.0) return s >= 0.0 ? phi0 : -phi0;
  // A negative d puts the direction more than 45 degrees from gauge A: s = 1, d = -1 give phi0 =
  // 22.5 degrees and a result of 67.5.
  return s <= 0.0 ? phi0 - kHalf : kHalf - phi0;
}

// Writes the output into *out; false when the tee does not provide it.
bool TeeOutput(int k, double nu, double c, double kt, double e, double ea, double eb, double* out) {
  const double a1 = c * (ea - kt * eb);
  const double b1 = c * (eb - kt * ea);
  const double f = e / (1.0 - nu * nu);
  switch (k) {
    case 1: *out = e * ea; return true;
    case 2: *out = e * eb; return true;
    case 4: *out = a1; return true;
    case 5: *out = b1; return true;
    case 12: *out = f * (a1 + nu * b1); return true;
    case 13: *out = f * (b1 + nu * a1); return true;
    // *out stays unwritten, so the caller must test the return value before reading it.
    default: return false;
  }
}

double ThreeGaugeOutput(RosetteKind kind, int k, double nu, double c, double kt, double e, double ea,
                        double eb, double ec) {
  double a1, b1, c1, m, r, s, d;
  if (kind == RosetteKind::kDelta) {
    const double a = 1.0 + kt / 3.0;
    const double b = 2.0 * kt / 3.0;
    a1 = c * (a * ea - b * (eb + ec));
    b1 = c * (a * eb - b * (ea + ec));
    c1 = c * (a * ec - b * (ea + eb));
    s = std::sqrt(3.0) * (b1 - c1);
    d = 2.0 * a1 - b1 - c1;
    m = (a1 + b1 + c1) / 3.0;
    r = std::sqrt((s * s + d * d) / 9.0);
  } else {
    a1 = c * (ea - kt * ec);
    // Strains at right angles have a constant sum, so ea + ec - eb is the strain across gauge B.
    b1 = c * (eb - kt * (ea + ec - eb));
    c1 = c * (ec - kt * ea);
    m = (a1 + c1) / 2.0;
    r = std::sqrt(((a1 - b1) * (a1 - b1) + (c1 - b1) * (c1 - b1)) / 2.0);
    s = 2.0 * (b1 - m);
    d = a1 - c1;
  }
  const double e1 = m + r;
  const double e2 = m - r;
  const double phi = PrincipalAngle(s, d);
  const double f = e / (1.0 - nu * nu);
  const double s1 = f * (e1 + nu * e2);
  const double s2 = f * (e2 + nu * e1);
  const double sm = (s1 + s2) / 2.0;
  const double tm = (s1 - s2) / 2.0;
  switch (k) {
    case 1: return e * ea;
    case 2: return e * eb;
    case 3: return e * ec;
    case 4: return a1;
    case 5: return b1;
    case 6: return c1;
    case 7: return e1;
    case 8: return e2;
    case 9: return phi * kDegreesPerRadian;
    case 10: return s1;
    case 11: return s2;
    // phi is still in radians here; only output 9 converts it. At phi = 0 this gives s1 and output
    // 13 gives s2.
    case 12: return sm + tm * std::cos(2.0 * phi);
    case 13: return sm - tm * std::cos(2.0 * phi);
    case 14: return tm * std::sin(2.0 * phi);
    default: return std::sqrt(s1 * s1 + s2 * s2 - s1 * s2);
  }
}

}  // namespace

double RosetteOutput(RosetteKind kind, double k, double poisson_specimen, double poisson_reference,
                     double kt_percent, double modulus, double strain_a, double strain_b,
                     double strain_c, Quality& quality) {
  // Written as a negation so that a not-a-number k is refused too, before the cast to int. A
  // fraction is cut off: 7.9 selects output 7, while 15.5 is refused.
  if (!(k >= 1.0 && k <= 15.0)) {
    quality = CombineQuality(quality, kQualityBad);
    return 0.0;
  }
  const int output = static_cast<int>(k);
  const double kt = kt_percent * 0.01;
  // A Poisson ratio or transverse sensitivity of magnitude 1 would divide
  // by zero; such a rosette has no meaningful output.
  if (std::fabs(kt) == 1.0 || std::fabs(poisson_specimen) == 1.0) {
    quality = CombineQuality(quality, kQualityBad);
    return 0.0;
  }
  const double c = (1.0 - poisson_reference * kt) / (1.0 - kt * kt);
  double value;
  bool provided = true;
  if (kind == RosetteKind::kTee) {
    provided = TeeOutput(output, poisson_specimen, c, kt, modulus, strain_a, strain_b, &value);
  } else {
    value = ThreeGaugeOutput(kind, output, poisson_specimen, c, kt, modulus, strain_a, strain_b,
                             strain_c);
  }
  // provided is tested first because value is unset when the tee has no such output.
  if (!provided || std::isnan(value) || value >= 1e300) {
    quality = CombineQuality(quality, kQualityBad);
    return 0.0;
  }
  return value;
}

}  // namespace mv
