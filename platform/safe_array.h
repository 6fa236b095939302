#ifndef MV_PLATFORM_SAFE_ARRAY_H_
#define MV_PLATFORM_SAFE_ARRAY_H_

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/bstr.h"
#include "platform/hresult.h"
#include "platform/var_type.h"
#include "platform/variant.h"

namespace mv {

// One dimension of a SafeArray: its element count and the index of its first
// element (often 0, but VB callers may pass any lower bound).
struct SafeArrayBound {
  uint32_t elements = 0;
  int32_t lower_bound = 0;
  friend bool operator==(const SafeArrayBound&, const SafeArrayBound&) = default;
};

// An OLE Automation array: an element type, one or more dimensions each with
// its own lower bound and count, and the elements stored contiguously with the
// first dimension varying fastest (as VB lays out arrays). Servers check all
// four of type, dimension count, lower bound and count before they trust a
// caller's array, so all four survive copy and move unchanged.
//
// Element types and their storage: VT_I1 int8_t, VT_UI1 uint8_t, VT_I2 and
// VT_BOOL int16_t (VARIANT_BOOL), VT_I4 int32_t, VT_UI4 uint32_t, VT_I8 and
// VT_CY int64_t (the raw CY integer), VT_R4 float, VT_R8 and VT_DATE double,
// VT_BSTR Bstr, VT_VARIANT Variant. A value type; not thread-safe.
class SafeArray {
 public:
  // An array without dimensions or elements, of element type VT_EMPTY.
  SafeArray() = default;

  // Makes an array of `vt` with `bounds` (dimension 1 first), elements zero,
  // null or empty. E_INVALIDARG for an element type outside the list, no
  // dimensions, or more than 2^28 elements in all; `out` is left alone then.
  [[nodiscard]] static HRESULT Create(VARTYPE vt, std::vector<SafeArrayBound> bounds,
                                      SafeArray* out);
  // Makes this an array of `vt` with `bounds` as Create does, but keeps the
  // memory of its elements when it already holds `vt`: a reader that decodes
  // array after array into one SafeArray allocates only when one outgrows
  // the memory of those before it. The elements' values are then left as
  // they were (the caller overwrites them all); elements beyond the old
  // count are zero, null or empty. E_INVALIDARG as Create, the array then
  // unchanged.
  [[nodiscard]] HRESULT Reshape(VARTYPE vt, std::span<const SafeArrayBound> bounds);
  // A one-dimensional array of `count` elements starting at `lower_bound`.
  // `vt` must be one of the element types above (checked by assertion of
  // Create; an unknown type yields an empty VT_EMPTY array).
  static SafeArray Vector(VARTYPE vt, uint32_t count, int32_t lower_bound = 0);
  // A zero-based one-dimensional array holding `values`.
  template <typename T>
  static SafeArray FromVector(VARTYPE vt, const std::vector<T>& values);

  // True for the element types listed above.
  static bool IsSupportedElementType(VARTYPE vt);

  VARTYPE ElementType() const { return vt_; }
  // Number of dimensions (0 only for the default-constructed array).
  uint32_t Dims() const { return static_cast<uint32_t>(bounds_.size()); }
  // Dimension `dim`, counted from 1 as SafeArrayGetLBound does. DISP_E_BADINDEX
  // when `dim` is 0 or above Dims().
  [[nodiscard]] HRESULT GetLBound(uint32_t dim, int32_t* lower) const;
  // Index of the last element of dimension `dim`: lower bound + count - 1
  // (so lower bound - 1 for an empty dimension).
  [[nodiscard]] HRESULT GetUBound(uint32_t dim, int32_t* upper) const;
  const std::vector<SafeArrayBound>& Bounds() const { return bounds_; }
  // Number of elements over all dimensions.
  size_t ElementCount() const;
  // Bytes per element as a 32-bit automation client sees it (a BSTR is a
  // 4-byte pointer, a VARIANT 16 bytes); callers check it like cbElements.
  uint32_t ElementSize() const;

  // The elements in storage order. An empty span when T is not the storage
  // type of the element type (see the class comment).
  template <typename T>
  std::span<T> Elements();
  template <typename T>
  std::span<const T> Elements() const;

  // Position in storage of the element at `indices` (one per dimension,
  // dimension 1 first). DISP_E_BADINDEX on a wrong index count or an index
  // outside its dimension.
  [[nodiscard]] HRESULT FlatIndex(std::span<const int32_t> indices, size_t* flat) const;
  // The element at `indices` as a Variant of the element type (the element
  // itself for VT_VARIANT arrays). DISP_E_BADINDEX as FlatIndex.
  [[nodiscard]] HRESULT GetElement(std::span<const int32_t> indices, Variant* out) const;
  // Stores `value` at `indices`, changed to the element type first
  // (DISP_E_TYPEMISMATCH / DISP_E_OVERFLOW as Variant::ChangeType).
  [[nodiscard]] HRESULT PutElement(std::span<const int32_t> indices, const Variant& value);
  // The same, addressed by storage position; DISP_E_BADINDEX when out of range.
  [[nodiscard]] HRESULT GetFlat(size_t flat, Variant* out) const;
  HRESULT PutFlat(size_t flat, const Variant& value);

  // Same element type, same bounds and equal elements (Variant equality).
  friend bool operator==(const SafeArray& a, const SafeArray& b);

  // "[0..2] {1, 2, 3}" style text, at most the first 16 elements.
  std::string DebugString() const;

 private:
  using Storage = std::variant<std::monostate, std::vector<int8_t>, std::vector<uint8_t>,
                               std::vector<int16_t>, std::vector<int32_t>,
                               std::vector<uint32_t>, std::vector<int64_t>,
                               std::vector<float>, std::vector<double>, std::vector<Bstr>,
                               std::vector<Variant>>;

  VARTYPE vt_ = VT_EMPTY;
  std::vector<SafeArrayBound> bounds_;
  Storage data_;
};

template <typename T>
std::span<T> SafeArray::Elements() {
  if (auto* v = std::get_if<std::vector<T>>(&data_)) return std::span<T>(*v);
  return {};
}

template <typename T>
std::span<const T> SafeArray::Elements() const {
  if (const auto* v = std::get_if<std::vector<T>>(&data_)) return std::span<const T>(*v);
  return {};
}

template <typename T>
SafeArray SafeArray::FromVector(VARTYPE vt, const std::vector<T>& values) {
  SafeArray array = Vector(vt, static_cast<uint32_t>(values.size()));
  auto elements = array.Elements<T>();
  for (size_t i = 0; i < elements.size() && i < values.size(); ++i) elements[i] = values[i];
  return array;
}

}  // namespace mv

#endif  // MV_PLATFORM_SAFE_ARRAY_H_
