#include "platform/variant_codec.h"

#include <algorithm>
#include <cstring>

#include "platform/safe_array.h"

namespace mv {

namespace {

constexpr uint32_t kNullString = 0xFFFFFFFFu;

uint64_t DoubleBits(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

double BitsDouble(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

float BitsFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void AppendString(const Bstr& s, std::vector<uint8_t>* out) {
  if (s.IsNull()) {
    AppendU32(kNullString, out);
    return;
  }
  AppendU32(static_cast<uint32_t>(s.Length()), out);
  out->insert(out->end(), s.Text().begin(), s.Text().end());
}

// The bytes of a scalar of kind `vt` without its tag.
void AppendScalar(const Variant& v, std::vector<uint8_t>* out) {
  switch (v.vt()) {
    case VT_I1: out->push_back(static_cast<uint8_t>(v.I1())); break;
    case VT_UI1: out->push_back(v.Ui1()); break;
    case VT_I2: AppendU16(static_cast<uint16_t>(v.I2()), out); break;
    case VT_BOOL: AppendU16(static_cast<uint16_t>(v.Bool()), out); break;
    case VT_I4: AppendU32(static_cast<uint32_t>(v.I4()), out); break;
    case VT_UI4: AppendU32(v.Ui4(), out); break;
    case VT_ERROR: AppendU32(static_cast<uint32_t>(v.Scode()), out); break;
    case VT_R4: AppendU32(FloatBits(v.R4()), out); break;
    case VT_I8: AppendU64(static_cast<uint64_t>(v.I8()), out); break;
    case VT_CY: AppendU64(static_cast<uint64_t>(v.CurrencyBits()), out); break;
    case VT_R8: AppendU64(DoubleBits(v.R8()), out); break;
    case VT_DATE: AppendU64(DoubleBits(v.Date()), out); break;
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

void Encode(const Variant& v, std::vector<uint8_t>* out) {
  AppendU16(v.vt(), out);
  if (!v.IsArray()) {
    AppendScalar(v, out);
    return;
  }
  const SafeArray& array = v.Array();
  AppendU16(static_cast<uint16_t>(array.Dims()), out);
  for (const SafeArrayBound& b : array.Bounds()) {
    AppendU32(b.elements, out);
    AppendU32(static_cast<uint32_t>(b.lower_bound), out);
  }
  const size_t count = array.ElementCount();
  for (size_t i = 0; i < count; ++i) {
    Variant element;
    array.GetFlat(i, &element);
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

bool DecodeScalar(VARTYPE vt, StoredReader* in, Variant* out) {
  uint8_t b;
  uint16_t w;
  uint32_t d;
  uint64_t q;
  switch (vt) {
    case VT_EMPTY: *out = Variant(); return true;
    case VT_NULL: *out = Variant::Null(); return true;
    case VT_I1: if (!in->ReadU8(&b)) return false; *out = Variant(static_cast<int8_t>(b)); return true;
    case VT_UI1: if (!in->ReadU8(&b)) return false; *out = Variant(b); return true;
    case VT_I2: if (!in->ReadU16(&w)) return false; *out = Variant(static_cast<int16_t>(w)); return true;
    case VT_BOOL:
      if (!in->ReadU16(&w)) return false;
      *out = Variant::FromVariantBool(static_cast<VARIANT_BOOL>(w));
      return true;
    case VT_I4: if (!in->ReadU32(&d)) return false; *out = Variant(static_cast<int32_t>(d)); return true;
    case VT_UI4: if (!in->ReadU32(&d)) return false; *out = Variant(d); return true;
    case VT_ERROR:
      if (!in->ReadU32(&d)) return false;
      *out = Variant::Error(static_cast<HRESULT>(d));
      return true;
    case VT_R4: if (!in->ReadU32(&d)) return false; *out = Variant(BitsFloat(d)); return true;
    case VT_I8: if (!in->ReadU64(&q)) return false; *out = Variant(static_cast<int64_t>(q)); return true;
    case VT_CY:
      if (!in->ReadU64(&q)) return false;
      *out = Variant::Currency(static_cast<int64_t>(q));
      return true;
    case VT_R8: if (!in->ReadU64(&q)) return false; *out = Variant(BitsDouble(q)); return true;
    case VT_DATE: if (!in->ReadU64(&q)) return false; *out = Variant::Date(BitsDouble(q)); return true;
    case VT_BSTR: {
      if (!in->ReadU32(&d)) return false;
      if (d == kNullString) {
        *out = Variant(Bstr());
        return true;
      }
      std::string text;
      if (!in->ReadBytes(d, &text)) return false;
      *out = Variant(Bstr(std::move(text)));
      return true;
    }
    default:
      return false;
  }
}

bool Decode(StoredReader* in, int depth, Variant* out) {
  uint16_t vt;
  if (!in->ReadU16(&vt)) return false;
  if ((vt & VT_ARRAY) == 0) return DecodeScalar(vt, in, out);
  if (depth >= kMaxStoredNesting || (vt & ~(VT_ARRAY | VT_TYPEMASK)) != 0) return false;
  const VARTYPE element_type = vt & VT_TYPEMASK;
  uint16_t dims;
  if (!in->ReadU16(&dims)) return false;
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
    if (!in->ReadU32(&b.elements) || !in->ReadU32(&lower)) return false;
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

void AppendU16(uint16_t v, std::vector<uint8_t>* out) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

void AppendU32(uint32_t v, std::vector<uint8_t>* out) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void AppendU64(uint64_t v, std::vector<uint8_t>* out) {
  for (int i = 0; i < 8; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool StoredReader::ReadU8(uint8_t* v) {
  if (remaining() < 1) return false;
  *v = data_[pos_++];
  return true;
}

bool StoredReader::ReadU16(uint16_t* v) {
  if (remaining() < 2) return false;
  *v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return true;
}

bool StoredReader::ReadU32(uint32_t* v) {
  if (remaining() < 4) return false;
  *v = 0;
  for (int i = 0; i < 4; ++i) *v |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
  pos_ += 4;
  return true;
}

bool StoredReader::ReadU64(uint64_t* v) {
  if (remaining() < 8) return false;
  *v = 0;
  for (int i = 0; i < 8; ++i) *v |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
  pos_ += 8;
  return true;
}

bool StoredReader::ReadBytes(size_t length, std::string* out) {
  if (remaining() < length) return false;
  out->assign(reinterpret_cast<const char*>(data_ + pos_), length);
  pos_ += length;
  return true;
}

HRESULT EncodeStoredVariant(const Variant& value, std::vector<uint8_t>* out) {
  if (Depth(value) > kMaxStoredNesting) return E_INVALIDARG;
  Encode(value, out);
  return S_OK;
}

bool DecodeStoredVariant(StoredReader* in, Variant* value) { return Decode(in, 0, value); }

}  // namespace mv
