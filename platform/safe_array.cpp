/*
 * Holds typed, multi-dimensional arrays as a type tag, a list of dimensions and one vector whose
 * element type follows from the tag. Create checks type and bounds through CountOf and then picks
 * the vector; Reshape runs the same check and reuses the vector when the type stays. Access by
 * indices goes through FlatIndex to a storage position, where GetFlat and PutFlat turn the element
 * into a Variant or back. Tag, bounds and vector must agree: range checks come from the bounds and
 * the choice of vector from the tag, without a look at the vector's own length.
 */
#include "platform/safe_array.h"

#include <type_traits>

namespace mv {

namespace {

// Arrays larger than this are refused: no caller of the suite needs them and
// the limit keeps a hostile count from exhausting memory.
constexpr size_t kMaxElements = size_t{1} << 28;

// The parentheses matter: with braces, a number type would get one element holding the count.
template <typename T>
std::vector<T> MakeStorage(size_t count) {
  return std::vector<T>(count);
}

}  // namespace

// A type accepted here needs a case in Create, ElementSize, GetFlat and PutFlat as well; without
// one in Create the array would have bounds but no vector behind them.
bool SafeArray::IsSupportedElementType(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_BOOL: case VT_I4: case VT_UI4:
    case VT_I8: case VT_CY: case VT_R4: case VT_R8: case VT_DATE: case VT_BSTR:
    case VT_VARIANT:
      return true;
    default:
      return false;
  }
}

namespace {

// The element count of an array of `vt` with `bounds`, or false when Create
// refuses them.
bool CountOf(VARTYPE vt, std::span<const SafeArrayBound> bounds, size_t* count) {
  if (!SafeArray::IsSupportedElementType(vt) || bounds.empty()) return false;
  size_t n = 1;
  for (const SafeArrayBound& b : bounds) {
    // Dividing first keeps the product from overflowing: with 2^27 elements so far and a dimension
    // of 3, the quotient 89478485 is below 2^27, so the array is refused before the
    // multiplication. An empty dimension skips the division and makes the total 0.
    if (b.elements != 0 && n > kMaxElements / b.elements) return false;
    n *= b.elements;
    // The last index must stay representable as an int32_t.
    if (b.elements != 0 &&
        static_cast<int64_t>(b.lower_bound) + b.elements - 1 > INT32_MAX) {
      // A lower bound of 2147483647 passes with one element; with two, the last index would be
      // 2147483648.
      return false;
    }
  }
  if (n > kMaxElements) return false;
  *count = n;
  return true;
}

}  // namespace

HRESULT SafeArray::Create(VARTYPE vt, std::vector<SafeArrayBound> bounds, SafeArray* out) {
  if (out == nullptr) return E_POINTER;
  size_t count = 0;
  if (!CountOf(vt, bounds, &count)) return E_INVALIDARG;
  // Built aside and moved into `out` at the end, so an allocation that throws leaves the caller's
  // array as it was.
  SafeArray array;
  array.vt_ = vt;
  array.bounds_ = std::move(bounds);
  // VT_I8 and VT_CY, among others, share a vector type, so the vector can't tell them apart and
  // vt_ has to.
  switch (vt) {
    case VT_I1: array.data_ = MakeStorage<int8_t>(count); break;
    case VT_UI1: array.data_ = MakeStorage<uint8_t>(count); break;
    case VT_I2: case VT_BOOL: array.data_ = MakeStorage<int16_t>(count); break;
    case VT_I4: array.data_ = MakeStorage<int32_t>(count); break;
    case VT_UI4: array.data_ = MakeStorage<uint32_t>(count); break;
    case VT_I8: case VT_CY: array.data_ = MakeStorage<int64_t>(count); break;
    case VT_R4: array.data_ = MakeStorage<float>(count); break;
    case VT_R8: case VT_DATE: array.data_ = MakeStorage<double>(count); break;
    case VT_BSTR: array.data_ = MakeStorage<Bstr>(count); break;
    case VT_VARIANT: array.data_ = MakeStorage<Variant>(count); break;
  }
  *out = std::move(array);
  return S_OK;
}

HRESULT SafeArray::Reshape(VARTYPE vt, std::span<const SafeArrayBound> bounds) {
  size_t count = 0;
  if (!CountOf(vt, bounds, &count)) return E_INVALIDARG;
  if (vt != vt_) {
    return Create(vt, std::vector<SafeArrayBound>(bounds.begin(), bounds.end()), this);
  }
  bounds_.assign(bounds.begin(), bounds.end());
  std::visit(
      [count](auto& storage) {
        // std::monostate has no resize, so this branch must drop out at compile time. It isn't met
        // at run time, because CountOf has refused VT_EMPTY, the type of an array without a
        // vector.
        if constexpr (!std::is_same_v<std::decay_t<decltype(storage)>, std::monostate>) {
          // Shrinking keeps the capacity: going from 10 elements to 4 and then to 8 allocates
          // nothing, keeps the first four values and gives positions 4 to 7 fresh ones.
          storage.resize(count);
        }
      },
      data_);
  return S_OK;
}

SafeArray SafeArray::Vector(VARTYPE vt, uint32_t count, int32_t lower_bound) {
  SafeArray array;
  // A count above the limit ends in the default array too, so a caller can tell a refusal by
  // Dims() being 0.
  if (FAILED(Create(vt, {SafeArrayBound{count, lower_bound}}, &array))) return SafeArray();
  return array;
}

HRESULT SafeArray::GetLBound(uint32_t dim, int32_t* lower) const {
  if (lower == nullptr) return E_POINTER;
  // Zero is tested separately because dim - 1 is unsigned and would wrap.
  if (dim == 0 || dim > bounds_.size()) return DISP_E_BADINDEX;
  *lower = bounds_[dim - 1].lower_bound;
  return S_OK;
}

HRESULT SafeArray::GetUBound(uint32_t dim, int32_t* upper) const {
  if (upper == nullptr) return E_POINTER;
  if (dim == 0 || dim > bounds_.size()) return DISP_E_BADINDEX;
  // The sum is done in 64 bits since the count is unsigned: a lower bound of -1 with 3 elements
  // gives 1.
  const SafeArrayBound& b = bounds_[dim - 1];
  *upper = static_cast<int32_t>(static_cast<int64_t>(b.lower_bound) + b.elements - 1);
  return S_OK;
}

size_t SafeArray::ElementCount() const {
  // Without this the empty product would report one element for an array that has none.
  if (bounds_.empty()) return 0;
  size_t count = 1;
  for (const SafeArrayBound& b : bounds_) count *= b.elements;
  return count;
}

uint32_t SafeArray::ElementSize() const {
  switch (vt_) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_R4: case VT_BSTR: return 4;
    case VT_I8: case VT_CY: case VT_R8: case VT_DATE: return 8;
    case VT_VARIANT: return 16;
    default: return 0;
  }
}

HRESULT SafeArray::FlatIndex(std::span<const int32_t> indices, size_t* flat) const {
  if (flat == nullptr) return E_POINTER;
  if (indices.size() != bounds_.size() || bounds_.empty()) return DISP_E_BADINDEX;
  // With 3 elements from 0 and then 2 from 1, indices (2, 2) give offsets 2 and 1, so the position
  // is 2 * 1 + 1 * 3 = 5, the last of six.
  size_t position = 0;
  size_t stride = 1;
  for (size_t d = 0; d < bounds_.size(); ++d) {
    const int64_t offset = static_cast<int64_t>(indices[d]) - bounds_[d].lower_bound;
    if (offset < 0 || offset >= static_cast<int64_t>(bounds_[d].elements)) return DISP_E_BADINDEX;
    position += static_cast<size_t>(offset) * stride;
    stride *= bounds_[d].elements;
  }
  *flat = position;
  return S_OK;
}

HRESULT SafeArray::GetFlat(size_t flat, Variant* out) const {
  if (out == nullptr) return E_POINTER;
  // Turns away the default array as well, before std::get, which throws when the vector isn't of
  // the type asked for.
  if (flat >= ElementCount()) return DISP_E_BADINDEX;
  switch (vt_) {
    case VT_I1: *out = Variant(std::get<std::vector<int8_t>>(data_)[flat]); break;
    case VT_UI1: *out = Variant(std::get<std::vector<uint8_t>>(data_)[flat]); break;
    case VT_I2: *out = Variant(std::get<std::vector<int16_t>>(data_)[flat]); break;
    // The stored type is the same as for VT_I2, so the plain constructor couldn't tell the two
    // apart; VT_CY and VT_DATE use named makers for the same reason.
    case VT_BOOL:
      *out = Variant::FromVariantBool(std::get<std::vector<int16_t>>(data_)[flat]);
      break;
    case VT_I4: *out = Variant(std::get<std::vector<int32_t>>(data_)[flat]); break;
    case VT_UI4: *out = Variant(std::get<std::vector<uint32_t>>(data_)[flat]); break;
    case VT_I8: *out = Variant(std::get<std::vector<int64_t>>(data_)[flat]); break;
    case VT_CY: *out = Variant::Currency(std::get<std::vector<int64_t>>(data_)[flat]); break;
    case VT_R4: *out = Variant(std::get<std::vector<float>>(data_)[flat]); break;
    case VT_R8: *out = Variant(std::get<std::vector<double>>(data_)[flat]); break;
    case VT_DATE: *out = Variant::Date(std::get<std::vector<double>>(data_)[flat]); break;
    case VT_BSTR: *out = Variant(std::get<std::vector<Bstr>>(data_)[flat]); break;
    case VT_VARIANT: *out = std::get<std::vector<Variant>>(data_)[flat]; break;
    default: return DISP_E_BADINDEX;
  }
  return S_OK;
}

HRESULT SafeArray::PutFlat(size_t flat, const Variant& value) {
  if (flat >= ElementCount()) return DISP_E_BADINDEX;
  if (vt_ == VT_VARIANT) {
    std::get<std::vector<Variant>>(data_)[flat] = value;
    return S_OK;
  }
  // Converted aside first, so a value that can't be changed to the element type leaves the old
  // element in place.
  Variant converted;
  const HRESULT hr = value.ChangeType(vt_, &converted);
  if (FAILED(hr)) return hr;
  switch (vt_) {
    case VT_I1: std::get<std::vector<int8_t>>(data_)[flat] = converted.I1(); break;
    case VT_UI1: std::get<std::vector<uint8_t>>(data_)[flat] = converted.Ui1(); break;
    case VT_I2: std::get<std::vector<int16_t>>(data_)[flat] = converted.I2(); break;
    case VT_BOOL: std::get<std::vector<int16_t>>(data_)[flat] = converted.Bool(); break;
    case VT_I4: std::get<std::vector<int32_t>>(data_)[flat] = converted.I4(); break;
    case VT_UI4: std::get<std::vector<uint32_t>>(data_)[flat] = converted.Ui4(); break;
    case VT_I8: std::get<std::vector<int64_t>>(data_)[flat] = converted.I8(); break;
    case VT_CY: std::get<std::vector<int64_t>>(data_)[flat] = converted.CurrencyBits(); break;
    case VT_R4: std::get<std::vector<float>>(data_)[flat] = converted.R4(); break;
    case VT_R8: std::get<std::vector<double>>(data_)[flat] = converted.R8(); break;
    case VT_DATE: std::get<std::vector<double>>(data_)[flat] = converted.Date(); break;
    case VT_BSTR: std::get<std::vector<Bstr>>(data_)[flat] = converted.String(); break;
    default: return DISP_E_BADINDEX;
  }
  return S_OK;
}

HRESULT SafeArray::GetElement(std::span<const int32_t> indices, Variant* out) const {
  size_t flat = 0;
  const HRESULT hr = FlatIndex(indices, &flat);
  return FAILED(hr) ? hr : GetFlat(flat, out);
}

HRESULT SafeArray::PutElement(std::span<const int32_t> indices, const Variant& value) {
  size_t flat = 0;
  const HRESULT hr = FlatIndex(indices, &flat);
  return FAILED(hr) ? hr : PutFlat(flat, value);
}

bool operator==(const SafeArray& a, const SafeArray& b) {
  // Equal bounds let one count serve both arrays below. Arrays with the same elements but lower
  // bounds 0 and 1 differ.
  if (a.vt_ != b.vt_ || a.bounds_ != b.bounds_) return false;
  const size_t count = a.ElementCount();
  for (size_t i = 0; i < count; ++i) {
    Variant x;
    Variant y;
    // Both hold `count` elements (equal bounds): in range.
    (void)a.GetFlat(i, &x);
    (void)b.GetFlat(i, &y);
    if (x != y) return false;
  }
  return true;
}

std::string SafeArray::DebugString() const {
  std::string text;
  for (const SafeArrayBound& b : bounds_) {
    text += "[" + std::to_string(b.lower_bound) + ".." +
            std::to_string(static_cast<int64_t>(b.lower_bound) + b.elements - 1) + "]";
  }
  text += " {";
  const size_t count = ElementCount();
  constexpr size_t kShown = 16;
  for (size_t i = 0; i < count && i < kShown; ++i) {
    Variant element;
    (void)GetFlat(i, &element);  // i < ElementCount(): in range
    std::string item = element.DebugString();
    // Drop the type tag of each element: the array's type says it once.
    if (vt_ != VT_VARIANT) {
      // Cuts at the first space, so later spaces inside a string element stay.
      const size_t space = item.find(' ');
      item = space == std::string::npos ? item : item.substr(space + 1);
    }
    text += (i ? ", " : "") + item;
  }
  // 16 elements print in full; a 17th shows as the ellipsis.
  if (count > kShown) text += ", …";
  text += "}";
  return text;
}

}  // namespace mv
