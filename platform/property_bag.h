#ifndef MV_PLATFORM_PROPERTY_BAG_H_
#define MV_PLATFORM_PROPERTY_BAG_H_

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/hresult.h"
#include "platform/variant.h"
#include "platform/variant_codec.h"

namespace mv {

// Named typed values serialised to a byte array and back, in place of the
// forms engine's property bag: objects store their settings into one
// (WriteProperty), the configuration file keeps the bag's Contents() bytes
// unchanged, and a later run reads them back (SetContents, ReadProperty).
// Names compare without regard to ASCII case; writing a name again replaces
// its value in place, so the order of first writing is kept. A nested bag is
// stored as a byte array (VT_ARRAY | VT_UI1) of its contents. The byte form
// is described in doc/property_bag_format.md. A value type; not thread-safe.
class PropertyBag {
 public:
  PropertyBag() = default;

  // Stores `value` under `name`. E_INVALIDARG (bag unchanged) when arrays
  // inside `value` nest deeper than kMaxValueNesting.
  [[nodiscard]] HRESULT WriteProperty(const std::string& name, const Variant& value);
  // As above, but leaves the value out (and removes an earlier one) when it
  // equals `default_value`: the reader supplies the same default.
  [[nodiscard]] HRESULT WriteProperty(const std::string& name, const Variant& value,
                                      const Variant& default_value);
  // The stored value, or `default_value` when `name` is absent.
  Variant ReadProperty(const std::string& name, const Variant& default_value = Variant()) const;
  bool Contains(const std::string& name) const;
  // Names in stored order.
  std::vector<std::string> Names() const;
  size_t size() const { return entries_.size(); }

  // Stores `bag` under `name` as a byte array of its contents.
  [[nodiscard]] HRESULT WriteBag(const std::string& name, const PropertyBag& bag);
  // Reads a bag stored by WriteBag. DISP_E_PARAMNOTFOUND when absent,
  // DISP_E_TYPEMISMATCH when the value is no byte array, E_INVALIDARG when
  // its bytes are damaged; `out` is unchanged on failure.
  [[nodiscard]] HRESULT ReadBag(const std::string& name, PropertyBag* out) const;

  // The whole bag as bytes.
  std::vector<uint8_t> Contents() const;
  // Replaces the bag by the one encoded in `bytes`. E_INVALIDARG when the
  // bytes are damaged in any way (wrong magic or version, length or checksum
  // mismatch, truncated or malformed value, duplicate name, trailing bytes);
  // the bag is then unchanged.
  [[nodiscard]] HRESULT SetContents(std::span<const uint8_t> bytes);

  friend bool operator==(const PropertyBag& a, const PropertyBag& b) {
    return a.entries_ == b.entries_;
  }

 private:
  std::vector<std::pair<std::string, Variant>>::iterator Find(const std::string& name);
  std::vector<std::pair<std::string, Variant>>::const_iterator Find(const std::string& name) const;

  // Rebuilds index_ after entries moved.
  void Reindex();

  std::vector<std::pair<std::string, Variant>> entries_;
  // Each entry's position by its name in lower case: lookups do not grow
  // with the bag.
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace mv

#endif  // MV_PLATFORM_PROPERTY_BAG_H_
