#ifndef MV_CONTROLS_VCHANNEL_ROSETTE_H_
#define MV_CONTROLS_VCHANNEL_ROSETTE_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mv {

// A strain-gauge rosette as the virtual-channel control keeps it: its kind,
// its material values and its gauges; each wanted output is a virtual
// channel that the virtual-channel server calculates with the rosette
// formula of that output (ros_tee, ros_delta, ros_rect).
inline constexpr int kRosetteOutputCount = 15;
inline constexpr int16_t kRosetteTee = 0;
inline constexpr int16_t kRosetteDelta = 1;
inline constexpr int16_t kRosetteRectangular = 2;

struct RosetteParameters {
  int16_t type = kRosetteRectangular;
  double poisson_spec = 0.3;  // Poisson ratio of the specimen
  double poisson_ref = 0.3;   // of the gauge-factor calibration
  double kt = 2.0;            // transverse sensitivity of the gauges, %
  double modulus = 210000.0;  // modulus of elasticity, N/mm²
  friend bool operator==(const RosetteParameters&, const RosetteParameters&) = default;
};

// One rosette to define: output k (1..15) is wanted when names[k - 1] is
// not empty. A tee has no gauge C (gauges[2] is not used).
struct RosetteDefinition {
  RosetteParameters parameters;
  std::array<int32_t, 3> gauges{};
  std::array<std::string, kRosetteOutputCount> names;
  std::array<std::string, kRosetteOutputCount> descriptions;
};

// A channel that can be a gauge of a rosette.
struct RosetteGauge {
  int32_t id = 0;
  std::string name;
  friend bool operator==(const RosetteGauge&, const RosetteGauge&) = default;
};

// What output k is: the suffix of its default channel name, its
// description, units (UTF-8) and preferred exponent, and whether a tee
// provides it.
struct RosetteOutputInfo {
  const char* suffix;
  const char* description;
  const char* units;
  int16_t exponent;
  bool tee;
};
// k from 1 to kRosetteOutputCount.
const RosetteOutputInfo& RosetteOutput(int k);
bool RosetteProvides(int16_t type, int k);
// "Tee", "Delta", "Rectangular".
const char* RosetteTypeName(int16_t type);

// A new rosette of `type` on `gauges` with the outputs a user most often
// wants (a tee: the two normal stresses; delta and rectangular: the
// principal strains, the angle, the principal and the equivalent stresses),
// named `stem` + "_" + the output's suffix.
RosetteDefinition DefaultRosette(int16_t type, const std::array<int32_t, 3>& gauges,
                                 const std::string& stem);

// Whether the definition can be built: a known type, finite material
// values, the gauges the type needs (distinct, not 0), at least one
// output, and only outputs the type provides. False with *error.
bool CheckRosette(const RosetteDefinition& rosette, std::string* error);

// The server's compiled code of output k of a rosette, in the stored form of
// the virtual channels' property block.
std::vector<uint8_t> RosetteCodeBytes(const RosetteParameters& parameters,
                                      const std::array<int32_t, 3>& gauges, int k);

}  // namespace mv

#endif  // MV_CONTROLS_VCHANNEL_ROSETTE_H_
