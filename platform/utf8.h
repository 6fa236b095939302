#ifndef MV_PLATFORM_UTF8_H_
#define MV_PLATFORM_UTF8_H_

#include <cstdint>
#include <string>

namespace mv {

// Appends the UTF-8 bytes of Unicode code point `code` to `out`; nothing
// for a number above U+10FFFF, which no character has.
inline void AppendUtf8(uint32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x110000) {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// The UTF-8 text of code point `code` (a character code of a key press);
// empty for a number that is no code point.
inline std::string Utf8Of(int32_t code) {
  std::string out;
  if (code >= 0) AppendUtf8(static_cast<uint32_t>(code), &out);
  return out;
}

}  // namespace mv

#endif  // MV_PLATFORM_UTF8_H_
