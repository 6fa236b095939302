#ifndef MV_SERVER_CORE_BASE_CHANNEL_NAMES_H_
#define MV_SERVER_CORE_BASE_CHANNEL_NAMES_H_

#include <string>
#include <string_view>

namespace mv {

// The next candidate for a channel name that is taken: the number at the end
// of the name plus one, keeping a zero-padded width ("Force" → "Force2",
// "Force7" → "Force8", "Force007" → "Force008", "Force09" → "Force10",
// "Force99" → "Force100"). Works on the digits as text, so a run of any
// length never overflows.
std::string MakeUniqueChannelName(std::string_view name);

// The part of a registered name after its first '|' ("Tessavo|Tessa" →
// "Tessa"), or the whole name when it has none.
std::string_view ShortSourceName(std::string_view name);

}  // namespace mv

#endif  // MV_SERVER_CORE_BASE_CHANNEL_NAMES_H_
