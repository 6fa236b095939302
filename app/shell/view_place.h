#ifndef MV_APP_SHELL_VIEW_PLACE_H_
#define MV_APP_SHELL_VIEW_PLACE_H_

#include <optional>

#include "platform/property_bag.h"

namespace mv {

// A view window's place and size in twips as its record keeps them.
struct StoredViewPlace {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const StoredViewPlace&) const = default;
};

// Reads "Left", "Top", "Width" and "Height" of a view record, stored as
// Singles or, in files of earlier versions, as Longs; a missing key reads 0.
// The same rule for every view: nullopt when a value cannot be a window's
// place (not a number, infinite, beyond the range of a Long of twips, or a
// negative width or height). The view then leaves its window where it is;
// the window itself keeps what it is given inside the main window's area.
std::optional<StoredViewPlace> ReadViewPlace(const PropertyBag& bag);

// Writes the four keys as Singles, in that order.
void WriteViewPlace(PropertyBag& bag, const StoredViewPlace& place);

}  // namespace mv

#endif  // MV_APP_SHELL_VIEW_PLACE_H_
