/*
 * Builds two small values for the device families: list text, where {4, 12} gives "4,12" and no
 * numbers give "", and channel entries for views.
 */
#include "app/document/adapter_family.h"

namespace mv {

std::string JoinNumbers(const std::vector<int>& numbers) {
  std::string text;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(numbers[i]);
  }
  return text;
}

ViewChannel ViewChannelOf(clsSettings& document, int32_t id) {
  const ChannelPtr channel = document.GetChannelByID(id);
  return {id, channel != nullptr ? channel->Name() : ""};
}

}  // namespace mv
