#ifndef MV_TOOLS_VALDOCK_CLIENT_JSON_READER_H_
#define MV_TOOLS_VALDOCK_CLIENT_JSON_READER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "tools/valdock_client/json_value.h"

namespace mv {

// Input comes from people and scripts, one line per command: a line larger
// than this, or nested deeper, is refused before it can exhaust memory or
// the stack. A line of 10000 channels' values stays far below it.
inline constexpr size_t kMaxJsonTextBytes = 16u << 20;
inline constexpr int kMaxJsonDepth = 64;

// Reads exactly one JSON value (RFC 8259) from `text`; white space may
// surround it, nothing else may follow. Strings must be UTF-8 ( \u escapes,
// surrogate pairs included, are turned into UTF-8); object keys must be
// unique. A number without fraction or exponent that fits in 64 bits is an
// integer, every other number a double; a number beyond the double range is
// refused. On failure returns false, leaves `out` alone and sets `error` to
// a text naming the byte offset and the fault ("at byte 7: expected ':'").
bool ParseJson(std::string_view text, JsonValue* out, std::string* error);

}  // namespace mv

#endif  // MV_TOOLS_VALDOCK_CLIENT_JSON_READER_H_
