#ifndef MV_TRIPS_CONTROL_FONT_BAG_H_
#define MV_TRIPS_CONTROL_FONT_BAG_H_

#include "common/localize.h"
#include "platform/property_bag.h"

namespace mv {

// A font as the trips control stores it: a bag with Name, Size, Bold,
// Italic, Underline and Strikethrough.
PropertyBag FontToBag(const UiFont& font);

// Reads the values of `bag` into *font; absent or unreadable ones keep what
// *font held.
void FontFromBag(const PropertyBag& bag, UiFont* font);

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_FONT_BAG_H_
