// Feeds arbitrary bytes to the client's JSON reader and value mapping. What
// the reader accepts must write back to text it reads as the same value, and
// every value the mapping accepts must survive a trip through its output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/valdock_client/json_reader.h"
#include "tools/valdock_client/variant_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  mv::JsonValue json;
  std::string error;
  if (!mv::ParseJson(text, &json, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  mv::JsonValue again;
  if (!mv::ParseJson(json.Write(), &again, &error) || !(again == json)) std::abort();
  mv::Variant value;
  if (!mv::VariantFromJson(json, &value, &error)) return 0;
  mv::Variant back;
  if (!mv::VariantFromJson(mv::VariantToJson(value), &back, &error) || back != value) std::abort();
  return 0;
}
