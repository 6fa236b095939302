#ifndef MV_SERVER_CORE_ARCHIVE_ARCHIVE_DESCRIPTION_H_
#define MV_SERVER_CORE_ARCHIVE_ARCHIVE_DESCRIPTION_H_

#include <cstdint>
#include <string>

namespace mv {

// The definition of a channel as its archive's description file records
// it, for tools that read an archive without the server.
struct ArchiveDescription {
  std::string name;
  std::string description;
  std::string units;
  int32_t data_type = 0;
  int16_t preferred_exponent = 0;
  float lower_limit = 0.0f;
  float upper_limit = 0.0f;
  int16_t digits = 0;
  int16_t post_comma_digits = 0;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_ARCHIVE_ARCHIVE_DESCRIPTION_H_
