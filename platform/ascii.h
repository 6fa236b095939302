#ifndef MV_PLATFORM_ASCII_H_
#define MV_PLATFORM_ASCII_H_

#include <string_view>

namespace mv {

// Equality without regard to ASCII case, as Windows compares registry and
// property names; other bytes must match exactly.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace mv

#endif  // MV_PLATFORM_ASCII_H_
