#include "server/core/base/channel_names.h"

#include <cctype>

namespace mv {

std::string MakeUniqueChannelName(std::string_view name) {
  size_t begin = name.size();
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(name[begin - 1]))) --begin;
  std::string result(name.substr(0, begin));
  if (begin == name.size()) return result + "2";
  // Adding one to the digits as text keeps the width of a zero-padded run
  // and only grows it on a carry out of the first digit.
  std::string digits(name.substr(begin));
  size_t i = digits.size();
  while (i > 0) {
    --i;
    if (digits[i] != '9') {
      ++digits[i];
      return result + digits;
    }
    digits[i] = '0';
  }
  return result + "1" + digits;
}

std::string_view ShortSourceName(std::string_view name) {
  const size_t bar = name.find('|');
  return bar == std::string_view::npos ? name : name.substr(bar + 1);
}

}  // namespace mv
