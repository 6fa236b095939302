#include "platform/variant_codec.h"

#include <algorithm>

#include "platform/safe_array.h"

namespace mv {

namespace {

constexpr uint32_t kNullString = 0xFFFFFFFFu;

void AppendString(const Bstr& s, ByteWriter* out) {
  if (s.IsNull()) {
    out->U32(kNullString);
    return;
  }
  out->U32(static_cast<uint32_t>(s.Length()));
  out->Raw(s.Text().data(), s.Text().size());
}

// The bytes of a scalar of kind `vt` without its tag.
void AppendScalar(const Variant& v, ByteWriter* out) {
  switch (v.vt()) {
    case VT_I1: out->U8(static_cast<uint8_t>(v.I1())); break;
    case VT_UI1: out->U8(v.Ui1()); break;
    case VT_I2: out->I16(v.I2()); break;
    case VT_BOOL: out->U16(static_cast<uint16_t>(v.Bool())); break;
    case VT_I4: out->I32(v.I4()); break;
    case VT_UI4: out->U32(v.Ui4()); break;
    case VT_ERROR: out->U32(static_cast<uint32_t>(v.Scode())); break;
    case VT_R4: out->F32(v.R4()); break;
    case VT_I8: out->I64(v.I8()); break;
    case VT_CY: out->I64(v.CurrencyBits()); break;
    case VT_R8: out->F64(v.R8()); break;
    case VT_DATE: out->F64(v.Date()); break;
    case VT_BSTR: AppendString(v.String(), out); break;
    default: break;  // VT_EMPTY and VT_NULL carry no bytes
  }
}

int Depth(const Variant& v) {
  if (!v.IsArray()) return 0;
  int deepest = 0;
  for (const Variant& element : v.Array().Elements<Variant>()) {
    deepest = std::max(deepest, Depth(element));
  }
  return deepest + 1;
}

void Encode(const Variant& v, ByteWriter* out) {
  out->U16(v.vt());
  if (!v.IsArray()) {
    AppendScalar(v, out);
    return;
  }
  const SafeArray& array = v.Array();
  out->U16(static_cast<uint16_t>(array.Dims()));
  for (const SafeArrayBound& b : array.Bounds()) {
    out->U32(b.elements);
    out->I32(b.lower_bound);
  }
  const size_t count = array.ElementCount();
  for (size_t i = 0; i < count; ++i) {
    Variant element;
    (void)array.GetFlat(i, &element);  // i < ElementCount(): in range
    if (array.ElementType() == VT_VARIANT) {
      Encode(element, out);
    } else {
      AppendScalar(element, out);
    }
  }
}

// Fewest bytes an element of `vt` occupies; bounds the element count that
// the remaining input can describe.
size_t MinElementBytes(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_BOOL: case VT_VARIANT: return 2;
    case VT_I4: case VT_UI4: case VT_R4: case VT_BSTR: return 4;
    default: return 8;
  }
}

bool DecodeScalar(VARTYPE vt, ByteReader* in, Variant* out) {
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
      if (!in->U32(&d)) return false;
      if (d == kNullString) {
        *out = Variant(Bstr());
        return true;
      }
      std::string text;
      if (!in->Text(d, &text)) return false;
      *out = Variant(Bstr(std::move(text)));
      return true;
    }
    default:
      return false;
  }
}

bool Decode(ByteReader* in, int depth, Variant* out) {
  uint16_t vt;
  if (!in->U16(&vt)) return false;
  if ((vt & VT_ARRAY) == 0) return DecodeScalar(vt, in, out);
  if (depth >= kMaxStoredNesting || (vt & ~(VT_ARRAY | VT_TYPEMASK)) != 0) return false;
  const VARTYPE element_type = vt & VT_TYPEMASK;
  uint16_t dims;
  if (!in->U16(&dims)) return false;
  if (dims == 0) {
    // The one array without dimensions: a default SafeArray.
    if (element_type != VT_EMPTY) return false;
    *out = Variant(SafeArray());
    return true;
  }
  if (dims > kMaxStoredDims) return false;
  std::vector<SafeArrayBound> bounds(dims);
  uint64_t count = 1;
  for (SafeArrayBound& b : bounds) {
    uint32_t lower;
    if (!in->U32(&b.elements) || !in->U32(&lower)) return false;
    b.lower_bound = static_cast<int32_t>(lower);
    if (b.elements != 0 && count > UINT64_MAX / b.elements) return false;
    count *= b.elements;
    if (count > in->remaining()) break;  // refused just below; stops overflow too
  }
  if (count > in->remaining() / MinElementBytes(element_type)) return false;
  SafeArray array;
  if (FAILED(SafeArray::Create(element_type, std::move(bounds), &array))) return false;
  for (size_t i = 0; i < count; ++i) {
    Variant element;
    const bool ok = element_type == VT_VARIANT ? Decode(in, depth + 1, &element)
                                               : DecodeScalar(element_type, in, &element);
    if (!ok || FAILED(array.PutFlat(i, element))) return false;
  }
  *out = Variant(std::move(array));
  return true;
}

}  // namespace

HRESULT EncodeStoredVariant(const Variant& value, ByteWriter* out) {
  if (Depth(value) > kMaxStoredNesting) return E_INVALIDARG;
  Encode(value, out);
  return S_OK;
}

bool DecodeStoredVariant(ByteReader* in, Variant* value) { return Decode(in, 0, value); }

}  // namespace mv
