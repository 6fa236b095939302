#ifndef MV_TRIPS_CONTROL_SELECT_CHANNELS_MODEL_H_
#define MV_TRIPS_CONTROL_SELECT_CHANNELS_MODEL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/hresult.h"
#include "trips_control/trips_server.h"

namespace mv {

class VX_Trips;

// The channel-selection dialog without its window: the server's channels not
// shown by the control on the left, the control's channels in display order
// on the right, each line with its own selection mark.
class SelectChannelsModel {
 public:
  struct Line {
    int32_t id = 0;
    std::string text;
    bool selected = false;
    bool operator==(const Line&) const = default;
  };

  // Fills both lists: every channel the server can describe ("name" or
  // "name (description)"), in the server's order, and the owner's channels
  // (described by the owner when the server does not know them). Fails
  // only when a server call fails.
  [[nodiscard]] HRESULT Load(TripsServer& server, const VX_Trips& owner);

  // Appends the selected lines of the left list to the right one, top to
  // bottom, and removes them from the left; Remove does the reverse.
  void Select();
  void Remove();
  // Moves every selected line of the right list one place up or down; a
  // block moves together, and selected lines at the end stay.
  void MoveUp();
  void MoveDown();

  // The right list's identifiers in list order: what OK hands to SetChannels.
  std::vector<int32_t> ChosenIds() const;

  std::vector<Line>& available() { return available_; }
  std::vector<Line>& chosen() { return chosen_; }

 private:
  std::vector<Line> available_;
  std::vector<Line> chosen_;
};

// The text of a channel in the lists.
std::string ChannelDisplayText(const std::string& name, const std::string& description);

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_SELECT_CHANNELS_MODEL_H_
