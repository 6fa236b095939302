#ifndef MV_CONTROLS_VCHANNEL_CHANNEL_ROWS_H_
#define MV_CONTROLS_VCHANNEL_CHANNEL_ROWS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace mv {

class VChannel;

// One row of the control's configuration window: what a user can change of
// a virtual channel there.
struct VirtualChannelRow {
  int32_t id = 0;
  std::string name;
  std::string type;     // as TypeText gives it; not changed from here
  // A rosette's formula shows its calculation; it and the rosette's
  // interval are not changed from here.
  std::string formula;
  std::string units;
  double interval_ms = 0;
  std::string description;
  bool formula_editable = true;
};

// The control's channels as rows, in list order.
std::vector<VirtualChannelRow> ChannelRows(const VChannel& control);

// Hands the edited rows to the control through its setters (so the server
// gets every changed channel as with any other change); only what differs
// is set. Every row is checked first: an unknown channel, an empty or
// repeated name, a line break in a text, an interval that is not a finite
// number of at least 0, or a formula that does not compile gives false with
// *error naming the channel, and nothing changes.
bool ApplyChannelRows(VChannel* control, const std::vector<VirtualChannelRow>& rows,
                      std::string* error);

}  // namespace mv

#endif  // MV_CONTROLS_VCHANNEL_CHANNEL_ROWS_H_
