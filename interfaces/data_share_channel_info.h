#ifndef MV_INTERFACES_DATA_SHARE_CHANNEL_INFO_H_
#define MV_INTERFACES_DATA_SHARE_CHANNEL_INFO_H_

#include <cstdint>
#include <string>

namespace mv {

// What the server's GetChannelInformation tells about one channel.
struct DataShareChannelInfo {
  std::string name;
  std::string description;
  std::string units;
  int16_t preferred_exponent = 0;
  double lower_limit = 0;
  double upper_limit = 0;
};

}  // namespace mv

#endif  // MV_INTERFACES_DATA_SHARE_CHANNEL_INFO_H_
