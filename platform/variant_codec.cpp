/*
 * Converts a Variant to little-endian bytes and back through two recursive paths that mirror each
 * other. Encode writes the type tag and then the scalar or, through EncodeArray, the array; Decode
 * reads the tag and hands over to DecodeScalar or DecodeArray, and VARIANT elements lead back into
 * Encode or Decode. The framing is passed down each call, but only strings, dimension counts and
 * the depth limit depend on it. The type switches on both sides must stay in step, because a kind
 * written with one width and read with another shifts everything after it. Shape and nesting are
 * checked on the reading side, so a writer asks NestingFits first, as EncodeStoredVariant does.
 */
#include "platform/variant_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/safe_array.h"

namespace mv {
namespace {

// ---- The two framings: strings and dimension counts ----

constexpr uint32_t kStoredNullString = 0xFFFFFFFFu;

// Null and empty are kept apart in both framings. In transport a null string still carries its
// length field, so null is the byte 0 followed by a zero length, and empty is the byte 1 followed
// by a zero length.
void PutString(VariantFraming f, const Bstr& s, ByteWriter* out) {
  if (f == VariantFraming::kTransport) {
    out->U8(s.IsNull() ? 0 : 1);
    out->String(s.Text());
  } else if (s.IsNull()) {
    out->U32(kStoredNullString);
  } else {
    out->String(s.Text());
  }
}

// Reads what PutString wrote and assigns the string only once it has been read completely. In the
// stored form the bytes FF FF FF FF give a null string and 00 00 00 00 an empty one.
bool GetString(VariantFraming f, ByteReader* in, Bstr* s) {
  std::string text;
  if (f == VariantFraming::kTransport) {
    uint8_t present;
    // Only 0 and 1 are accepted, so a string has a single encoding.
    if (!in->U8(&present) || present > 1) return false;
    if (!in->String(&text, in->remaining())) return false;
    if (present == 0) {
      // A null string has no place for text, so a null marker followed by characters is refused
      // rather than dropping them.
      if (!text.empty()) return false;
      *s = Bstr();
    } else {
      *s = Bstr(std::move(text));
    }
    return true;
  }
  uint32_t size;
  if (!in->U32(&size)) return false;
  // The marker must be tested before the number is used as a length.
  if (size == kStoredNullString) {
    *s = Bstr();
    return true;
  }
  if (!in->Text(size, &text)) return false;
  *s = Bstr(std::move(text));
  return true;
}

// Fewest bytes a string takes.
size_t MinStringBytes(VariantFraming f) { return f == VariantFraming::kTransport ? 5 : 4; }

// The decoder accepts at most kMaxArrayDims dimensions, which fits the 16-bit field of the stored
// form.
void PutDims(VariantFraming f, uint32_t dims, ByteWriter* out) {
  if (f == VariantFraming::kTransport) {
    out->U32(dims);
  } else {
    out->U16(static_cast<uint16_t>(dims));
  }
}

// Only reads the count; DecodeArray checks its range.
bool GetDims(VariantFraming f, ByteReader* in, uint32_t* dims) {
  if (f == VariantFraming::kTransport) return in->U32(dims);
  uint16_t d;
  if (!in->U16(&d)) return false;
  *dims = d;
  return true;
}

// Arrays at this depth and deeper are refused: the stored form keeps
// kMaxValueNesting levels of arrays; the transport refuses only values
// deeper than kMaxValueNesting, so its last level may be an array of scalars.
int ArrayDepthLimit(VariantFraming f) {
  // This is the first refused depth, with the outermost value at depth 0: stored arrays may sit at
  // depths 0 to 7, transported ones at 0 to 8.
  return f == VariantFraming::kTransport ? kMaxValueNesting + 1 : kMaxValueNesting;
}

// ---- The shared byte form ----

// Bytes one element of `vt` takes; 0 for the variable-size kinds.
size_t FixedSize(VARTYPE vt) {
  // These sizes must match the widths that PutNumbers and GetNumbers use for the same kind, since
  // the element count is checked against them.
  switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_CY: case VT_R8: case VT_DATE: return 8;
    default: return 0;
  }
}

// Fewest bytes an array element of `vt` takes; bounds the element count
// that the remaining input can describe.
size_t MinElementBytes(VariantFraming f, VARTYPE vt) {
  // The result is never zero, which DecodeArray relies on when it divides by it.
  if (const size_t size = FixedSize(vt); size != 0) return size;
  return vt == VT_BSTR ? MinStringBytes(f) : 2;  // a VARIANT's tag
}

// Arrays of fixed-size numbers are their elements' little-endian bytes in
// order. On a little-endian host that is the elements' memory, so it is
// copied in one piece rather than element by element.
template <typename T>
void PutNumbers(std::span<const T> elements, ByteWriter* out) {
  if constexpr (std::endian::native == std::endian::little) {
    out->Raw(elements.data(), elements.size_bytes());
  } else {
    // The casts to unsigned keep the bit pattern, so a negative number is written in two's
    // complement.
    for (T v : elements) {
      if constexpr (std::is_same_v<T, float>) out->F32(v);
      else if constexpr (std::is_same_v<T, double>) out->F64(v);
      else if constexpr (sizeof(T) == 1) out->U8(static_cast<uint8_t>(v));
      else if constexpr (sizeof(T) == 2) out->U16(static_cast<uint16_t>(v));
      else if constexpr (sizeof(T) == 4) out->U32(static_cast<uint32_t>(v));
      else out->U64(static_cast<uint64_t>(v));
    }
  }
}

// Fills a span that has already been sized from the bounds, so the number of bytes to read follows
// from the span and not from another count in the input.
template <typename T>
bool GetNumbers(std::span<T> elements, ByteReader* in) {
  if constexpr (std::endian::native == std::endian::little) {
    const uint8_t* bytes = nullptr;
    if (!in->Raw(elements.size_bytes(), &bytes)) return false;
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!elements.empty()) std::memcpy(elements.data(), bytes, elements.size_bytes());
    return true;
  } else {
    for (T& v : elements) {
      if constexpr (std::is_same_v<T, float>) {
        if (!in->F32(&v)) return false;
      } else if constexpr (std::is_same_v<T, double>) {
        if (!in->F64(&v)) return false;
      } else {
        // The unsigned value is widened here and narrowed to T below, which restores the sign: the
        // byte 0xFF becomes 255 and then -1 for int8_t.
        uint64_t r = 0;
        if constexpr (sizeof(T) == 1) { uint8_t x; if (!in->U8(&x)) return false; r = x; }
        else if constexpr (sizeof(T) == 2) { uint16_t x; if (!in->U16(&x)) return false; r = x; }
        else if constexpr (sizeof(T) == 4) { uint32_t x; if (!in->U32(&x)) return false; r = x; }
        else { if (!in->U64(&r)) return false; }
        v = static_cast<T>(r);
      }
    }
    return true;
  }
}

void Encode(VariantFraming f, const Variant& v, ByteWriter* out);

// No total element count is written; the reader gets it as the product of the dimensions' counts.
// The bounds must therefore come before the elements.
void EncodeArray(VariantFraming f, const SafeArray& array, ByteWriter* out) {
  PutDims(f, array.Dims(), out);
  for (const SafeArrayBound& b : array.Bounds()) {
    out->U32(b.elements);
    out->I32(b.lower_bound);
  }
  switch (array.ElementType()) {
    case VT_I1: PutNumbers(array.Elements<int8_t>(), out); break;
    case VT_UI1: PutNumbers(array.Elements<uint8_t>(), out); break;
    // VT_BOOL shares the 16-bit path and VT_CY the 64-bit one below, so their raw integers are
    // written without conversion.
    case VT_I2: case VT_BOOL: PutNumbers(array.Elements<int16_t>(), out); break;
    case VT_I4: PutNumbers(array.Elements<int32_t>(), out); break;
    case VT_UI4: PutNumbers(array.Elements<uint32_t>(), out); break;
    case VT_I8: case VT_CY: PutNumbers(array.Elements<int64_t>(), out); break;
    case VT_R4: PutNumbers(array.Elements<float>(), out); break;
    case VT_R8: case VT_DATE: PutNumbers(array.Elements<double>(), out); break;
    case VT_BSTR: for (const Bstr& s : array.Elements<Bstr>()) PutString(f, s, out); break;
    case VT_VARIANT: for (const Variant& e : array.Elements<Variant>()) Encode(f, e, out); break;
    default: break;  // the array without dimensions has no elements
  }
}

void Encode(VariantFraming f, const Variant& v, ByteWriter* out) {
  // The tag of an array includes the VT_ARRAY bit, for example 0x2005 for an array of VT_R8, and
  // Decode chooses its path by that bit.
  out->U16(v.vt());
  if (v.IsArray()) {
    EncodeArray(f, v.Array(), out);
    return;
  }
  switch (v.vt()) {
    case VT_I1: out->U8(static_cast<uint8_t>(v.I1())); break;
    case VT_UI1: out->U8(v.Ui1()); break;
    case VT_I2: out->I16(v.I2()); break;
    // The 16 bits are written as they stand: true as -1 gives FF FF.
    case VT_BOOL: out->U16(static_cast<uint16_t>(v.Bool())); break;
    case VT_I4: out->I32(v.I4()); break;
    case VT_UI4: out->U32(v.Ui4()); break;
    case VT_ERROR: out->U32(static_cast<uint32_t>(v.Scode())); break;
    case VT_R4: out->F32(v.R4()); break;
    case VT_I8: out->I64(v.I8()); break;
    case VT_CY: out->I64(v.CurrencyBits()); break;
    case VT_R8: out->F64(v.R8()); break;
    case VT_DATE: out->F64(v.Date()); break;
    case VT_BSTR: PutString(f, v.String(), out); break;
    default: break;  // VT_EMPTY and VT_NULL: the tag says it all
  }
}

// Payloads are read as unsigned integers and then cast or reinterpreted, so the bits survive
// unchanged. On failure `out` has not been assigned.
bool DecodeScalar(VariantFraming f, VARTYPE vt, ByteReader* in, Variant* out) {
  uint8_t b;
  uint16_t w;
  uint32_t d;
  uint64_t q;
  switch (vt) {
    case VT_EMPTY: *out = Variant(); return true;
    case VT_NULL: *out = Variant::Null(); return true;
    case VT_I1: if (!in->U8(&b)) return false; *out = Variant(static_cast<int8_t>(b)); return true;
    case VT_UI1: if (!in->U8(&b)) return false; *out = Variant(b); return true;
    case VT_I2: if (!in->U16(&w)) return false; *out = Variant(static_cast<int16_t>(w)); return true;
    case VT_BOOL:
      // FromVariantBool keeps the 16 bits instead of reducing them to -1 or 0, so encoding the
      // value again gives the same bytes.
      if (!in->U16(&w)) return false;
      *out = Variant::FromVariantBool(static_cast<VARIANT_BOOL>(w));
      return true;
    case VT_I4: if (!in->U32(&d)) return false; *out = Variant(static_cast<int32_t>(d)); return true;
    case VT_UI4: if (!in->U32(&d)) return false; *out = Variant(d); return true;
    case VT_ERROR:
      if (!in->U32(&d)) return false;
      *out = Variant::Error(static_cast<HRESULT>(d));
      return true;
    case VT_R4: if (!in->U32(&d)) return false; *out = Variant(BitsToFloat(d)); return true;
    case VT_I8: if (!in->U64(&q)) return false; *out = Variant(static_cast<int64_t>(q)); return true;
    case VT_CY:
      if (!in->U64(&q)) return false;
      *out = Variant::Currency(static_cast<int64_t>(q));
      return true;
    case VT_R8: if (!in->U64(&q)) return false; *out = Variant(BitsToDouble(q)); return true;
    case VT_DATE: if (!in->U64(&q)) return false; *out = Variant::Date(BitsToDouble(q)); return true;
    case VT_BSTR: {
      Bstr s;
      if (!GetString(f, in, &s)) return false;
      *out = Variant(std::move(s));
      return true;
    }
    // This also refuses VT_VARIANT, which is valid as an array's element type but not as the tag
    // of a value.
    default:
      return false;
  }
}

bool Decode(VariantFraming f, ByteReader* in, int depth, Variant* out);

// Takes the element type without the VT_ARRAY bit. The shape is checked against the remaining
// input before Reshape sizes the array, so a few bytes cannot ask for a huge allocation.
bool DecodeArray(VariantFraming f, VARTYPE vt, ByteReader* in, int depth, Variant* out) {
  uint32_t dims;
  if (!GetDims(f, in, &dims) || dims > kMaxArrayDims) return false;
  // Encode gives such an array the bare VT_ARRAY tag, so its element type arrives here as
  // VT_EMPTY; a typed array without dimensions is refused.
  if (dims == 0) {
    // The one array without dimensions: a default SafeArray.
    if (vt != VT_EMPTY) return false;
    *out = Variant(SafeArray());
    return true;
  }
  if (!SafeArray::IsSupportedElementType(vt)) return false;
  SafeArrayBound bounds_read[kMaxArrayDims];
  const std::span<SafeArrayBound> bounds(bounds_read, dims);
  uint64_t count = 1;
  for (SafeArrayBound& b : bounds) {
    if (!in->U32(&b.elements) || !in->I32(&b.lower_bound)) return false;
    // The test for zero guards the division; once a dimension is empty, the product stays 0.
    if (b.elements != 0 && count > UINT64_MAX / b.elements) return false;
    count *= b.elements;
    // An element takes at least one byte, so this early limit holds for all kinds; the exact
    // minimum follows after the loop.
    if (count > in->remaining()) return false;  // also keeps the product from overflowing
  }
  // Dividing the bytes left avoids a product that could overflow. With 20 bytes left and 8-byte
  // elements, 20 / 8 gives 2, so a count of 3 is refused.
  if (count > in->remaining() / MinElementBytes(f, vt)) return false;
  // An array of the same element type already in `out` is decoded into in
  // place, keeping its memory; any other value is replaced.
  SafeArray* const reused = out->vt() == (VT_ARRAY | vt) ? out->MutableArray() : nullptr;
  // Stays unused when the array in `out` is reused. In that case a later failure can leave `out`
  // partly overwritten, while a failure in `fresh` leaves it as it was.
  SafeArray fresh;
  SafeArray& array = reused != nullptr ? *reused : fresh;
  if (FAILED(array.Reshape(vt, bounds))) return false;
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
      // After the first failure `ok` stops further reads, though the loop still runs to its end.
      for (Bstr& s : array.Elements<Bstr>()) ok = ok && GetString(f, in, &s);
      break;
    case VT_VARIANT:
      // Each level of VARIANT elements adds one to the depth, and Decode checks it against the
      // limit.
      for (Variant& e : array.Elements<Variant>()) ok = ok && Decode(f, in, depth + 1, &e);
      break;
    default:
      return false;
  }
  if (!ok) return false;
  if (reused == nullptr) *out = Variant(std::move(fresh));
  return true;
}

// The depth is checked before any input is read, which bounds the recursion whatever the bytes
// say.
bool Decode(VariantFraming f, ByteReader* in, int depth, Variant* out) {
  if (depth > kMaxValueNesting) return false;
  uint16_t vt;
  if (!in->U16(&vt)) return false;
  if ((vt & VT_ARRAY) == 0) return DecodeScalar(f, vt, in, out);
  // Bits beyond VT_ARRAY and the type mask, such as VT_BYREF, are refused here; on a tag without
  // VT_ARRAY they match no case in DecodeScalar.
  if (depth >= ArrayDepthLimit(f) || (vt & ~(VT_ARRAY | VT_TYPEMASK)) != 0) return false;
  return DecodeArray(f, vt & VT_TYPEMASK, in, depth, out);
}

// The decoder's nesting rules on a value in memory: what Decode refuses at
// `depth`, this refuses too.
bool NestingFitsAt(VariantFraming f, const Variant& v, int depth) {
  if (depth > kMaxValueNesting) return false;
  if (!v.IsArray()) return true;
  if (depth >= ArrayDepthLimit(f)) return false;
  // Only VARIANT elements can hold further arrays, so arrays of other kinds need no walk through
  // their elements.
  if (v.Array().ElementType() != VT_VARIANT) return true;
  // A transported VARIANT array at depth 8 passes when it has no elements, but fails with even
  // one, since that element would be at depth 9.
  for (const Variant& element : v.Array().Elements<Variant>()) {
    if (!NestingFitsAt(f, element, depth + 1)) return false;
  }
  return true;
}

}  // namespace

// Does not check the nesting, so a value that is too deep is written in full and then refused by
// the reader.
void EncodeVariantBytes(VariantFraming framing, const Variant& value, ByteWriter* out) {
  Encode(framing, value, out);
}

// Starts at depth 0 and reads one value; bytes that follow it stay in the reader for the caller.
bool DecodeVariantBytes(VariantFraming framing, ByteReader* in, Variant* value) {
  return Decode(framing, in, 0, value);
}

bool NestingFits(VariantFraming framing, const Variant& value) {
  return NestingFitsAt(framing, value, 0);
}

HRESULT EncodeStoredVariant(const Variant& value, ByteWriter* out) {
  // The check must come before the first write, because bytes already appended to `out` are not
  // taken back.
  if (!NestingFits(VariantFraming::kStored, value)) return E_INVALIDARG;
  Encode(VariantFraming::kStored, value, out);
  return S_OK;
}

bool DecodeStoredVariant(ByteReader* in, Variant* value) {
  return DecodeVariantBytes(VariantFraming::kStored, in, value);
}

}  // namespace mv
