/*
 * Turns Variants into bytes and back: a 16-bit type tag, then a payload whose form the tag
 * decides. EncodeVariant and EncodeArray call each other for arrays of variants; DecodeValue and
 * DecodeArray mirror them and carry a depth that bounds the recursion. Both directions must keep
 * the same order and widths, because the stream holds no field markers to resynchronise on.
 * Decoding checks each read and compares array sizes with the bytes left before it allocates
 * elements. After a failure the reader stays partway through the value, so the rest of the input
 * cannot be used.
 */
#include "platform/rpc/rpc_value_codec.h"

#include <bit>
#include <cstring>
#include <limits>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/safe_array.h"

namespace mv {
namespace {

// Bytes one element of `vt` takes on the wire; 0 for the variable-size kinds
// (text and nested values).
size_t WireSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_CY: case VT_R8: case VT_DATE: return 8;
    default: return 0;
  }
}

// The leading byte keeps a null string apart from an empty one: null is 0, anything else 1. The
// text follows in both cases, so the reader takes the same steps for each.
void EncodeBstr(const Bstr& text, ByteWriter* out) {
  out->U8(text.IsNull() ? 0 : 1);
  out->String(text.Text());
}

bool DecodeBstr(ByteReader* in, Bstr* text) {
  uint8_t present;
  std::string s;
  // Only 0 and 1 are accepted as the presence byte, and a null string that carries text is refused
  // below, so a null has just one valid form.
  if (!in->U8(&present) || present > 1) return false;
  if (!in->String(&s, in->remaining())) return false;
  if (present == 0) {
    if (!s.empty()) return false;
    *text = Bstr();
  } else {
    *text = Bstr(std::move(s));
  }
  return true;
}

// Reached only on hosts that are not little-endian. The casts go to the unsigned type of the same
// width and keep the bit pattern: an int16_t of -2 is written as 0xFFFE.
template <typename T>
void PutInts(std::span<const T> elements, ByteWriter* out) {
  for (T v : elements) {
    if constexpr (sizeof(T) == 1) out->U8(static_cast<uint8_t>(v));
    else if constexpr (sizeof(T) == 2) out->U16(static_cast<uint16_t>(v));
    else if constexpr (sizeof(T) == 4) out->U32(static_cast<uint32_t>(v));
    else out->U64(static_cast<uint64_t>(v));
  }
}

template <typename T>
bool GetInts(std::span<T> elements, ByteReader* in) {
  for (T& v : elements) {
    uint64_t r = 0;
    if constexpr (sizeof(T) == 1) { uint8_t x; if (!in->U8(&x)) return false; r = x; }
    else if constexpr (sizeof(T) == 2) { uint16_t x; if (!in->U16(&x)) return false; r = x; }
    else if constexpr (sizeof(T) == 4) { uint32_t x; if (!in->U32(&x)) return false; r = x; }
    else { if (!in->U64(&r)) return false; }
    // Narrowing to T restores the sign: 0xFFFE read into an int16_t becomes -2 again.
    v = static_cast<T>(r);
  }
  return true;
}

// Arrays of fixed-size numbers travel as their elements' little-endian
// bytes in order. On a little-endian host that is the elements' memory, so
// it is copied in one piece rather than element by element.
template <typename T>
void PutNumbers(std::span<const T> elements, ByteWriter* out) {
  if constexpr (std::endian::native == std::endian::little) {
    out->Raw(elements.data(), elements.size_bytes());
  } else if constexpr (std::is_same_v<T, float>) {
    // Floating-point elements need their own branches, because the integer casts in PutInts would
    // convert the value instead of keeping its bits: 1.5 would go out as 1.
    for (float v : elements) out->F32(v);
  } else if constexpr (std::is_same_v<T, double>) {
    for (double v : elements) out->F64(v);
  } else {
    PutInts(elements, out);
  }
}

template <typename T>
bool GetNumbers(std::span<T> elements, ByteReader* in) {
  if constexpr (std::endian::native == std::endian::little) {
    const uint8_t* bytes = nullptr;
    // Raw yields a pointer to the bytes rather than a copy, and its size check covers the whole
    // array at once.
    if (!in->Raw(elements.size_bytes(), &bytes)) return false;
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!elements.empty()) std::memcpy(elements.data(), bytes, elements.size_bytes());
    return true;
  } else if constexpr (std::is_same_v<T, float>) {
    bool ok = true;
    // The short circuit stops reading at the first failure; later elements keep the values they
    // had.
    for (float& v : elements) ok = ok && in->F32(&v);
    return ok;
  } else if constexpr (std::is_same_v<T, double>) {
    bool ok = true;
    for (double& v : elements) ok = ok && in->F64(&v);
    return ok;
  } else {
    return GetInts(elements, in);
  }
}

// Writes the number of dimensions, then element count and lower bound for each, then the elements.
// The element type is not repeated here, since EncodeVariant has already written it in the tag.
void EncodeArray(const SafeArray& array, ByteWriter* out) {
  const VARTYPE vt = array.ElementType();
  out->U32(array.Dims());
  for (const SafeArrayBound& b : array.Bounds()) {
    out->U32(b.elements);
    out->I32(b.lower_bound);
  }
  switch (vt) {
    case VT_I1: PutNumbers(array.Elements<int8_t>(), out); break;
    case VT_UI1: PutNumbers(array.Elements<uint8_t>(), out); break;
    // Types that share a storage type share a case: VT_BOOL is held as int16_t, VT_CY as int64_t
    // and VT_DATE as double. DecodeArray has to pair them the same way.
    case VT_I2: case VT_BOOL: PutNumbers(array.Elements<int16_t>(), out); break;
    case VT_I4: PutNumbers(array.Elements<int32_t>(), out); break;
    case VT_UI4: PutNumbers(array.Elements<uint32_t>(), out); break;
    case VT_I8: case VT_CY: PutNumbers(array.Elements<int64_t>(), out); break;
    case VT_R4: PutNumbers(array.Elements<float>(), out); break;
    case VT_R8: case VT_DATE: PutNumbers(array.Elements<double>(), out); break;
    case VT_BSTR: for (const Bstr& v : array.Elements<Bstr>()) EncodeBstr(v, out); break;
    // Each element goes out as a complete value with its own tag, so one array can mix types and
    // hold further arrays.
    case VT_VARIANT: for (const Variant& v : array.Elements<Variant>()) EncodeVariant(v, out); break;
    default: break;
  }
}

bool DecodeValue(ByteReader* in, Variant* value, int depth);

// Builds the array in a local and assigns *value only once every element has been read, so a
// failure leaves *value as it was. `vt` is the element type with the array bit already removed.
bool DecodeArray(ByteReader* in, VARTYPE vt, Variant* value, int depth) {
  uint32_t dims;
  // The limit on dimensions is applied before the bounds vector is sized from this number.
  if (!in->U32(&dims) || dims > kMaxArrayDims) return false;
  if (dims == 0) {
    // Only the array without dimensions or element type has no dimensions.
    if (vt != VT_EMPTY) return false;
    *value = Variant(SafeArray());
    return true;
  }
  if (!SafeArray::IsSupportedElementType(vt)) return false;
  std::vector<SafeArrayBound> bounds(dims);
  uint64_t total = 1;
  for (SafeArrayBound& b : bounds) {
    if (!in->U32(&b.elements) || !in->I32(&b.lower_bound)) return false;
    // The test below runs after every factor, so an oversized product is refused before the next
    // multiplication. A 3 by 4 VT_I4 array gives 3, then 12, and the second pass needs at least 48
    // bytes left. A dimension of zero elements makes the total 0.
    total *= b.elements;
    // The elements must fit in what is left of the frame; variable-size
    // elements take at least two bytes each.
    const size_t min_size = WireSize(vt) != 0 ? WireSize(vt) : 2;
    if (total > in->remaining() / min_size) return false;
  }
  SafeArray array;
  // Create allocates all elements up front; the loops below then fill them in place.
  if (FAILED(SafeArray::Create(vt, std::move(bounds), &array))) return false;
  bool ok = true;
  switch (vt) {
    case VT_I1: ok = GetNumbers(array.Elements<int8_t>(), in); break;
    case VT_UI1: ok = GetNumbers(array.Elements<uint8_t>(), in); break;
    case VT_I2: case VT_BOOL: ok = GetNumbers(array.Elements<int16_t>(), in); break;
    case VT_I4: ok = GetNumbers(array.Elements<int32_t>(), in); break;
    case VT_UI4: ok = GetNumbers(array.Elements<uint32_t>(), in); break;
    case VT_I8: case VT_CY: ok = GetNumbers(array.Elements<int64_t>(), in); break;
    case VT_R4: ok = GetNumbers(array.Elements<float>(), in); break;
    case VT_R8: case VT_DATE: ok = GetNumbers(array.Elements<double>(), in); break;
    case VT_BSTR:
      for (Bstr& v : array.Elements<Bstr>()) ok = ok && DecodeBstr(in, &v);
      break;
    case VT_VARIANT:
      // The elements sit one level below their array: for an array at depth 0 they are decoded at
      // depth 1.
      for (Variant& v : array.Elements<Variant>()) ok = ok && DecodeValue(in, &v, depth + 1);
      break;
    default:
      return false;
  }
  if (!ok) return false;
  *value = Variant(std::move(array));
  return true;
}

bool DecodeValue(ByteReader* in, Variant* value, int depth) {
  // Arrays of variants can nest, and each level costs only a few bytes of input but several stack
  // frames. This bounds the recursion; a value at exactly kMaxValueNesting is still accepted.
  if (depth > kMaxValueNesting) return false;
  uint16_t vt;
  if (!in->U16(&vt)) return false;
  if (vt & VT_ARRAY) {
    // Flag bits besides VT_ARRAY, such as VT_BYREF, are refused. On a value that is not an array
    // they match no case below and fail there.
    if ((vt & ~(VT_ARRAY | VT_TYPEMASK)) != 0) return false;
    return DecodeArray(in, vt & VT_TYPEMASK, value, depth);
  }
  uint8_t u8; uint16_t u16; uint32_t u32; uint64_t u64; float f; double d;
  switch (vt) {
    case VT_EMPTY: *value = Variant(); return true;
    case VT_NULL: *value = Variant::Null(); return true;
    // Signed types are read as unsigned and cast back, so a byte of 0xFF becomes -1.
    case VT_I1: if (!in->U8(&u8)) return false; *value = Variant(static_cast<int8_t>(u8)); return true;
    case VT_UI1: if (!in->U8(&u8)) return false; *value = Variant(u8); return true;
    case VT_I2: if (!in->U16(&u16)) return false; *value = Variant(static_cast<int16_t>(u16)); return true;
    case VT_BOOL:
      if (!in->U16(&u16)) return false;
      *value = Variant::FromVariantBool(static_cast<VARIANT_BOOL>(u16));
      return true;
    case VT_I4: if (!in->U32(&u32)) return false; *value = Variant(static_cast<int32_t>(u32)); return true;
    case VT_UI4: if (!in->U32(&u32)) return false; *value = Variant(u32); return true;
    case VT_ERROR: if (!in->U32(&u32)) return false; *value = Variant::Error(static_cast<HRESULT>(u32)); return true;
    case VT_I8: if (!in->U64(&u64)) return false; *value = Variant(static_cast<int64_t>(u64)); return true;
    case VT_CY: if (!in->U64(&u64)) return false; *value = Variant::Currency(static_cast<int64_t>(u64)); return true;
    case VT_R4: if (!in->F32(&f)) return false; *value = Variant(f); return true;
    case VT_R8: if (!in->F64(&d)) return false; *value = Variant(d); return true;
    case VT_DATE: if (!in->F64(&d)) return false; *value = Variant::Date(d); return true;
    case VT_BSTR: {
      Bstr text;
      if (!DecodeBstr(in, &text)) return false;
      *value = Variant(std::move(text));
      return true;
    }
    // This also refuses a bare VT_VARIANT, which is valid only as the element type of an array.
    default:
      return false;
  }
}

}  // namespace

void EncodeVariant(const Variant& value, ByteWriter* out) {
  const VARTYPE vt = value.vt();
  out->U16(vt);
  // Arrays have to be handled before the switch: a tag with the array bit matches no case there,
  // and the value would go out as a tag without contents.
  if (value.IsArray()) {
    EncodeArray(value.Array(), out);
    return;
  }
  switch (vt) {
    case VT_I1: out->U8(static_cast<uint8_t>(value.I1())); break;
    case VT_UI1: out->U8(value.Ui1()); break;
    case VT_I2: out->U16(static_cast<uint16_t>(value.I2())); break;
    case VT_BOOL: out->U16(static_cast<uint16_t>(value.Bool())); break;
    case VT_I4: out->I32(value.I4()); break;
    case VT_UI4: out->U32(value.Ui4()); break;
    case VT_ERROR: out->I32(value.Scode()); break;
    case VT_I8: out->I64(value.I8()); break;
    // A currency value travels as its scaled 64-bit integer, in units of 1/10000, so 1.5 is sent
    // as 15000 and nothing is rounded.
    case VT_CY: out->I64(value.CurrencyBits()); break;
    case VT_R4: out->F32(value.R4()); break;
    case VT_R8: out->F64(value.R8()); break;
    case VT_DATE: out->F64(value.Date()); break;
    case VT_BSTR: EncodeBstr(value.String(), out); break;
    default: break;  // VT_EMPTY, VT_NULL: the tag says it all
  }
}

// The outermost value has depth 0. Bytes after it stay in the reader, so values written one after
// another can be read with repeated calls.
bool DecodeVariant(ByteReader* in, Variant* value) { return DecodeValue(in, value, 0); }

}  // namespace mv
