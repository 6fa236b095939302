/*
 * Converts a font to a property bag and back. Both directions must use the same six key names, or
 * a stored value is silently replaced by the font's current one.
 */
#include "trips_control/font_bag.h"

namespace mv {

PropertyBag FontToBag(const UiFont& font) {
  PropertyBag bag;
  (void)bag.WriteProperty("Name", Variant(font.name));
  (void)bag.WriteProperty("Size", Variant(font.size));
  (void)bag.WriteProperty("Bold", Variant(font.bold));
  (void)bag.WriteProperty("Italic", Variant(font.italic));
  (void)bag.WriteProperty("Underline", Variant(font.underline));
  (void)bag.WriteProperty("Strikethrough", Variant(font.strikeout));
  return bag;
}

void FontFromBag(const PropertyBag& bag, UiFont* font) {
  UiFont read = *font;
  // The current value serves as default for a missing key; the assignment below undoes anything a
  // failed conversion left behind.
  if (FAILED(bag.ReadProperty("Name", Variant(font->name)).ToString(&read.name))) {
    read.name = font->name;
  }
  if (FAILED(bag.ReadProperty("Size", Variant(font->size)).ToDouble(&read.size))) {
    read.size = font->size;
  }
  auto flag = [&bag](const char* name, bool* value) {
    bool b = *value;
    // Writes only after a successful conversion, so flags need no restoring.
    if (SUCCEEDED(bag.ReadProperty(name, Variant(b)).ToBool(&b))) *value = b;
  };
  flag("Bold", &read.bold);
  flag("Italic", &read.italic);
  flag("Underline", &read.underline);
  flag("Strikethrough", &read.strikeout);
  *font = read;
}

}  // namespace mv
