/*
 * Turns four keys of a property bag into a window rectangle and back. Reading is all or nothing:
 * each key goes through one checked conversion, and a single unusable value discards the whole
 * place.
 */
#include "app/shell/view_place.h"

#include <cmath>
#include <cstdint>

namespace mv {
namespace {

// The stored value, when it is a whole number of twips a Long can hold.
std::optional<int> ReadTwips(const PropertyBag& bag, const char* key) {
  double value = 0;
  if (FAILED(bag.ReadProperty(key, Variant(0.0f)).ToDouble(&value)) || !std::isfinite(value)) {
    return std::nullopt;
  }
  // Rounding comes before the range test, so 2147483647.4 passes as 2147483647 while 2147483647.5
  // becomes 2147483648 and is refused. Casting a double beyond the int range would be undefined.
  value = std::round(value);
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

std::optional<StoredViewPlace> ReadViewPlace(const PropertyBag& bag) {
  const std::optional<int> left = ReadTwips(bag, "Left");
  const std::optional<int> top = ReadTwips(bag, "Top");
  const std::optional<int> width = ReadTwips(bag, "Width");
  const std::optional<int> height = ReadTwips(bag, "Height");
  if (!left || !top || !width || !height || *width < 0 || *height < 0) return std::nullopt;
  return StoredViewPlace{*left, *top, *width, *height};
}

void WriteViewPlace(PropertyBag& bag, const StoredViewPlace& place) {
  (void)bag.WriteProperty("Left", Variant(static_cast<float>(place.left)));
  (void)bag.WriteProperty("Top", Variant(static_cast<float>(place.top)));
  (void)bag.WriteProperty("Width", Variant(static_cast<float>(place.width)));
  (void)bag.WriteProperty("Height", Variant(static_cast<float>(place.height)));
}

}  // namespace mv
